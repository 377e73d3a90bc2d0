// Text labels: the glyph coverage of the font's atlas (its alpha) tints the
// text colour; outside the glyphs the quad is clear.
//
// Uniforms:
//   u_texture0      the glyph atlas (unit 0), coverage in alpha.
//   u_diffuseColor  the text colour (the material's alpha times its opacity).

uniform sampler2D u_texture0;
uniform vec4 u_diffuseColor;

varying vec2 v_texCoord0;

void main()
{
    float coverage = texture2D(u_texture0, v_texCoord0).a;
    gl_FragColor = vec4(u_diffuseColor.rgb, u_diffuseColor.a * coverage);
}

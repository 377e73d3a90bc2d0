// The backdrop's image over its colour: where the image is transparent the
// skin's background colour shows through; the result is opaque.
//
// Uniforms:
//   u_texture0      the image (unit 0).
//   u_diffuseColor  the skin's background colour.

uniform sampler2D u_texture0;
uniform vec4 u_diffuseColor;

varying vec2 v_texCoord0;

void main()
{
    vec4 texel = texture2D(u_texture0, v_texCoord0);
    gl_FragColor = vec4(mix(u_diffuseColor.rgb, texel.rgb, texel.a), 1.0);
}

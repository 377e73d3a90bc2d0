// The texel of u_texture0 times the material's colour: a white picture takes
// the colour, a coloured one is dimmed or made translucent by it.
//
// Uniforms:
//   u_texture0      the texture (unit 0).
//   u_diffuseColor  the tint, alpha included (the material's alpha times its
//                   opacity).

uniform sampler2D u_texture0;
uniform vec4 u_diffuseColor;

varying vec2 v_texCoord0;

void main()
{
    gl_FragColor = texture2D(u_texture0, v_texCoord0) * u_diffuseColor;
}

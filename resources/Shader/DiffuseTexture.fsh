// The texel of u_texture0 as it is, alpha included: textured unlit surfaces
// and the copy of an off-screen picture, which must not change a pixel.
//
// Uniforms:
//   u_texture0  the texture (unit 0).

uniform sampler2D u_texture0;

varying vec2 v_texCoord0;

void main()
{
    gl_FragColor = texture2D(u_texture0, v_texCoord0);
}

// Object ids: every renderable drawn in its own id colour, exactly, so that
// a pixel read back decodes to the renderable.
//
// Uniforms:
//   u_diffuseColor  the renderable's id colour (three bytes over 255).
//   u_texture0      the material's texture when it has alpha (unit 0):
//                   texels below half opacity are cut out. Without one,
//                   nothing is bound and every texel reads as opaque.

uniform vec3 u_diffuseColor;
uniform sampler2D u_texture0;

varying vec2 v_texCoord0;

void main()
{
    if (texture2D(u_texture0, v_texCoord0).a < 0.5)
    {
        discard;
    }
    gl_FragColor = vec4(u_diffuseColor, 1.0);
}

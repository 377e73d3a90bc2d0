// Flat colour (unlit surfaces, lines and the opaque shadow casters).
//
// Uniforms:
//   u_diffuseColor  the colour written, alpha included (the material's alpha
//                   times its opacity).

uniform vec4 u_diffuseColor;

void main()
{
    gl_FragColor = u_diffuseColor;
}

// A small object-id fragment shader for the tests: the object's colour, cut
// out where its alpha texture is clear.
uniform vec3 u_diffuseColor;
uniform sampler2D u_texture0;

void main()
{
    if (texture2D(u_texture0, vec2(0.5, 0.5)).a < 0.5)
        discard;
    gl_FragColor = vec4(u_diffuseColor, 1.0);
}

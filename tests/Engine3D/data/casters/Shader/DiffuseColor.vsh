// A small opaque shadow-caster vertex shader for the tests.
uniform mat4 u_viewProjectionMatrix;
uniform mat4 u_modelMatrix;

attribute vec3 in_position3D;

void main()
{
    gl_Position = u_viewProjectionMatrix * u_modelMatrix * vec4(in_position3D, 1.0);
}

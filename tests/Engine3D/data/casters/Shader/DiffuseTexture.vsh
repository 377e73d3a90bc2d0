// A small textured shadow-caster vertex shader for the tests.
uniform mat4 u_viewProjectionMatrix;
uniform mat4 u_modelMatrix;

attribute vec3 in_position3D;
attribute vec2 in_texCoord0;
varying vec2 v_texCoord0;

void main()
{
    v_texCoord0 = in_texCoord0;
    gl_Position = u_viewProjectionMatrix * u_modelMatrix * vec4(in_position3D, 1.0);
}

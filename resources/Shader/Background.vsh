// The plan view's backdrop: a textured quad drawn unlit, its texture
// coordinates passed on as they are (above 1 they repeat the image when the
// texture wraps).
//
// Uniforms:
//   u_viewProjectionMatrix  world to clip space.
//   u_modelMatrix           object to world.
//
// Attributes: in_position3D, in_texCoord0 (passed on as v_texCoord0).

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

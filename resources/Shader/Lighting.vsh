// Lit surfaces: the vertex half of the lighting program. The program puts
// the common prologue and a block of defines (the material's features and
// the render options) before this text.
//
// Uniforms:
//   u_viewProjectionMatrix  world to clip space of the camera.
//   u_modelMatrices         [0] the renderable's model matrix (object to
//                           world), [1] its normal matrix (the inverse
//                           transpose of [0]), which turns normals and tangents.
//
// Attributes:
//   in_position3D  object-space position.
//   in_normal      normal as three raw signed bytes (-128 to 127); 128 is one.
//   in_tangent     tangent, packed like the normal (normal maps only).
//   in_texCoord0   texture coordinates of the diffuse texture and normal map.

uniform mat4 u_viewProjectionMatrix;
uniform mat4 u_modelMatrices[2];

attribute vec3 in_position3D;
attribute vec3 in_normal;
#ifdef NORMALMAP
attribute vec3 in_tangent;
varying vec3 v_tangent;
#endif
#if defined(DIFFUSE_TEXTURE) || defined(NORMALMAP)
attribute vec2 in_texCoord0;
varying vec2 v_texCoord0;
#endif

varying vec3 v_position;
varying vec3 v_normal;

// The packed bytes hold a unit component times 128.
const float kByteScale = 1.0 / 128.0;

void main()
{
    vec4 world = u_modelMatrices[0] * vec4(in_position3D, 1.0);
    v_position = world.xyz;
    v_normal = mat3(u_modelMatrices[1]) * (in_normal * kByteScale);
#ifdef NORMALMAP
    // A tangent lies in the surface: it turns with the model matrix itself.
    v_tangent = mat3(u_modelMatrices[0]) * (in_tangent * kByteScale);
#endif
#if defined(DIFFUSE_TEXTURE) || defined(NORMALMAP)
    v_texCoord0 = in_texCoord0;
#endif
    gl_Position = u_viewProjectionMatrix * world;
}

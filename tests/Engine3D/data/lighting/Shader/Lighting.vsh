// A small lighting vertex shader for the tests: every block of defines the
// material and render options can produce must compile with it.
uniform mat4 u_viewProjectionMatrix;
uniform mat4 u_modelMatrix;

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
#if SHADOW_MAP_COUNT > 0
uniform mat4 u_CPS_to_LPS_matrices[SHADOW_MAP_COUNT];
varying vec4 v_shadowPositions[SHADOW_MAP_COUNT];
#endif

varying vec3 v_position;
varying vec3 v_normal;

void main()
{
    vec4 world = u_modelMatrix * vec4(in_position3D, 1.0);
    v_position = world.xyz;
    v_normal = mat3(u_modelMatrix) * in_normal;
#ifdef NORMALMAP
    v_tangent = mat3(u_modelMatrix) * in_tangent;
#endif
#if defined(DIFFUSE_TEXTURE) || defined(NORMALMAP)
    v_texCoord0 = in_texCoord0;
#endif
#if SHADOW_MAP_COUNT > 0
    for (int i = 0; i < SHADOW_MAP_COUNT; ++i)
    {
        v_shadowPositions[i] = u_CPS_to_LPS_matrices[i] * world;
    }
#endif
    gl_Position = u_viewProjectionMatrix * world;
}

// Lit surfaces: the fragment half of the lighting program. The program puts
// the common prologue and a block of defines before this text.
//
// The lighting model, kept plain:
//   colour = diffuse colour (times the diffuse texture)
//   light  = ambient + sun + point lights, each shadowed     when lit
//          = 1, shadowed                                       otherwise
//   result = colour x light, then the overlay and highlight tints.
// A variant is lit when it has the sun (SUN_LIGHT) or point lights
// (POINT_LIGHT_COUNT above 0); without either, the render options have
// lighting off and surfaces show their own colour.
// Each light adds its colour times the Lambert term max(N.L, 0); point lights
// are divided by a + b d + c d^2 at distance d. With CELSHADING the Lambert
// term is rounded to the bands 0, 1/3, 2/3 and 1 (a cartoon look: a surface
// is unlit, lit by a third, by two thirds or fully).
//
// Uniforms:
//   u_diffuseColor          RGBA of the material (alpha times its opacity).
//   u_ambientColor          ambient light: the scene's for sun-lit materials,
//                           the material's own otherwise.
//   u_ambientRatio          share of the ambient light that reaches a surface
//                           without the sun.
//   u_sunLightAmbientRatio  the same share for sun-lit surfaces.
//   u_sunLightColor         colour of the sun (SUN_LIGHT).
//   u_sunLightDirection     direction from the surface towards the sun, not
//                           necessarily of unit length (SUN_LIGHT).
//   u_lights                LIGHT_NB_PARAMETER_VECTORS vectors per point
//                           light: world position, colour x intensity, and the
//                           attenuation coefficients (a, b, c).
//   u_overlayColor          colour laid half-way over the surface (OVERLAY_COLOR).
//   u_highlightColor        colour added to highlighted surfaces, scaled by
//                           its alpha (USE_FILTER FILTER_HIGHLIGHT).
//   u_texture0              diffuse texture (DIFFUSE_TEXTURE).
//   u_texture1              tangent-space normal map, RGB = (N + 1) / 2 (NORMALMAP).
//   u_objectIdColor         the renderable's id colour, written to the second
//                           target (DRAW_OBJECT_ID).
//   Shadows, one element per shadow map (SHADOW_MAP_COUNT above 0):
//   u_shadowMaps            depth textures (units 8 and up).
//   u_CPS_to_LPS_matrices   world to clip space of each light's shadow camera.
//   u_shadowLightTypes      LIGHT_TYPE_DIRECTIONAL, _POINT or _SPOT.
//   u_shadowLightVectors    direction of travel of a directional light's
//                           rays, or the position of another light.
//   u_shadowIntensities     how much light the shadow takes away (0 to 1).
//   u_shadowBaseBiases      distance in metres that the looked-up point is
//                           moved along the normal, so that a surface does
//                           not shadow itself.
//   u_shadowCosTheta        a surface whose N.L towards a shadow light is
//                           below this value faces away from it and lies in
//                           its shadow without a look-up.

uniform vec4 u_diffuseColor;
uniform vec3 u_ambientColor;
#ifdef SUN_LIGHT
uniform float u_sunLightAmbientRatio;
uniform vec3 u_sunLightColor;
uniform vec3 u_sunLightDirection;
#else
uniform float u_ambientRatio;
#endif
#ifdef OVERLAY_COLOR
uniform vec3 u_overlayColor;
#endif
#if USE_FILTER == FILTER_HIGHLIGHT
uniform vec4 u_highlightColor;
#endif
#ifdef DIFFUSE_TEXTURE
uniform sampler2D u_texture0;
#endif
#ifdef NORMALMAP
uniform sampler2D u_texture1;
varying vec3 v_tangent;
#endif
#if defined(DIFFUSE_TEXTURE) || defined(NORMALMAP)
varying vec2 v_texCoord0;
#endif
#if POINT_LIGHT_COUNT > 0
uniform vec3 u_lights[POINT_LIGHT_COUNT * LIGHT_NB_PARAMETER_VECTORS];
#endif
#if SHADOW_MAP_COUNT > 0
uniform sampler2D u_shadowMaps[SHADOW_MAP_COUNT];
uniform mat4 u_CPS_to_LPS_matrices[SHADOW_MAP_COUNT];
uniform int u_shadowLightTypes[SHADOW_MAP_COUNT];
uniform vec3 u_shadowLightVectors[SHADOW_MAP_COUNT];
uniform float u_shadowIntensities[SHADOW_MAP_COUNT];
uniform float u_shadowBaseBiases[SHADOW_MAP_COUNT];
uniform float u_shadowCosTheta;
#endif
#ifdef DRAW_OBJECT_ID
uniform vec3 u_objectIdColor;
#endif

varying vec3 v_position;
varying vec3 v_normal;

#if defined(SUN_LIGHT) || POINT_LIGHT_COUNT > 0
#define LIT
#endif

// Lambert's term of a unit normal and a unit vector towards the light.
float lambert(vec3 normal, vec3 toLight)
{
    float d = max(dot(normal, toLight), 0.0);
#ifdef CELSHADING
    d = floor(d * 3.0 + 0.5) / 3.0;
#endif
    return d;
}

vec3 unitOr(vec3 v, vec3 fallback)
{
    float length2 = dot(v, v);
    return length2 > 1e-12 ? v * inversesqrt(length2) : fallback;
}

#if SHADOW_MAP_COUNT > 0
// The light left by shadow map i: 1 outside its shadow, 1 - intensity inside.
float shadowOf(sampler2D map, mat4 toLight, int type, vec3 lightVector, float intensity, float bias, vec3 normal)
{
    vec3 toLightDirection = type == LIGHT_TYPE_DIRECTIONAL ? unitOr(-lightVector, normal)
                                                           : unitOr(lightVector - v_position, normal);
    float facing = dot(normal, toLightDirection);
    if (facing < u_shadowCosTheta)
    {
        return 1.0 - intensity;
    }
    vec4 clip = toLight * vec4(v_position + normal * bias, 1.0);
    if (clip.w <= 0.0)
    {
        return 1.0;
    }
    vec3 window = clip.xyz / clip.w * 0.5 + 0.5;
    if (window.x < 0.0 || window.x > 1.0 || window.y < 0.0 || window.y > 1.0 || window.z > 1.0)
    {
        return 1.0;
    }
    // A small margin against the depth buffer's rounding.
    float occluder = texture2D(map, window.xy).r;
    return occluder + 0.0005 < window.z ? 1.0 - intensity : 1.0;
}
// Shadows of directional lights take away from the sun, the others from the
// point lights.
void addShadow(int type, float left, inout float sunShadow, inout float pointShadow)
{
    if (type == LIGHT_TYPE_DIRECTIONAL)
    {
        sunShadow *= left;
    }
    else
    {
        pointShadow *= left;
    }
}
#define SHADOW(i) addShadow(u_shadowLightTypes[i], shadowOf(u_shadowMaps[i], u_CPS_to_LPS_matrices[i], u_shadowLightTypes[i], u_shadowLightVectors[i], u_shadowIntensities[i], u_shadowBaseBiases[i], normal), sunShadow, pointShadow)
#endif

void main()
{
    vec3 normal = unitOr(v_normal, vec3(0.0, 0.0, 1.0));
#ifdef NORMALMAP
    // Tangent space: the tangent made orthogonal to the normal, the
    // bitangent across both. Without a tangent the map is not applied.
    vec3 tangent = v_tangent - normal * dot(normal, v_tangent);
    if (dot(tangent, tangent) > 1e-12)
    {
        tangent = normalize(tangent);
        vec3 bitangent = cross(normal, tangent);
        vec3 mapped = texture2D(u_texture1, v_texCoord0).rgb * 2.0 - 1.0;
        normal = unitOr(mat3(tangent, bitangent, normal) * mapped, normal);
    }
#endif

    vec4 colour = u_diffuseColor;
#ifdef DIFFUSE_TEXTURE
    colour *= texture2D(u_texture0, v_texCoord0);
#endif

    float sunShadow = 1.0;
    float pointShadow = 1.0;
#if SHADOW_MAP_COUNT > 0
    SHADOW(0);
#if SHADOW_MAP_COUNT > 1
    SHADOW(1);
#endif
#if SHADOW_MAP_COUNT > 2
    SHADOW(2);
#endif
#if SHADOW_MAP_COUNT > 3
    SHADOW(3);
#endif
#if SHADOW_MAP_COUNT > 4
    SHADOW(4);
#endif
#if SHADOW_MAP_COUNT > 5
    SHADOW(5);
#endif
#if SHADOW_MAP_COUNT > 6
    SHADOW(6);
#endif
#if SHADOW_MAP_COUNT > 7
    SHADOW(7);
#endif
#endif
#ifdef LIT
#ifdef SUN_LIGHT
    vec3 light = u_ambientColor * u_sunLightAmbientRatio;
    light += sunShadow * u_sunLightColor * lambert(normal, unitOr(u_sunLightDirection, vec3(0.0)));
#else
    vec3 light = u_ambientColor * u_ambientRatio;
#endif
#if POINT_LIGHT_COUNT > 0
    for (int i = 0; i < POINT_LIGHT_COUNT; ++i)
    {
        vec3 position = u_lights[i * LIGHT_NB_PARAMETER_VECTORS];
        vec3 lightColour = u_lights[i * LIGHT_NB_PARAMETER_VECTORS + 1];
        vec3 attenuation = u_lights[i * LIGHT_NB_PARAMETER_VECTORS + 2];
        vec3 toLight = position - v_position;
        float lightDistance = length(toLight);
        float factor = 1.0;
#if USE_FILTER != FILTER_NO_LIGHT_ATTENUATION
        factor = 1.0 / max(attenuation.x + (attenuation.y + attenuation.z * lightDistance) * lightDistance, 1e-4);
#endif
        light += pointShadow * lightColour * lambert(normal, unitOr(toLight, normal)) * factor;
    }
#endif
#else
    vec3 light = vec3(sunShadow * pointShadow);
#endif
    colour.rgb *= light;

#ifdef OVERLAY_COLOR
    colour.rgb = mix(colour.rgb, u_overlayColor, 0.5);
#endif
#if USE_FILTER == FILTER_HIGHLIGHT
    colour.rgb += u_highlightColor.rgb * (0.35 * u_highlightColor.a);
#endif

#ifdef TRANSPARENCY_TYPE_ALL_OR_NOTHING
    // Cut out: below half opacity nothing is written, colour or depth.
    if (colour.a < 0.5)
    {
        discard;
    }
    colour.a = 1.0;
#endif
#ifdef NO_TRANSPARENCY
    colour.a = 1.0;
#endif

#ifdef ENABLE_MRT
    gl_FragData[0] = colour;
#ifdef DRAW_OBJECT_ID
    gl_FragData[1] = vec4(u_objectIdColor, 1.0);
#endif
#else
    gl_FragColor = colour;
#endif
}

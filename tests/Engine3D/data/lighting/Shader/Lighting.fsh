// A small lighting fragment shader for the tests: every block of defines the
// material and render options can produce must compile with it.
uniform vec4 u_diffuseColor;
uniform vec3 u_ambientColor;
uniform vec3 u_eyePosition;
#ifdef OVERLAY_COLOR
uniform vec3 u_overlayColor;
#endif
#if USE_FILTER == FILTER_HIGHLIGHT
uniform vec4 u_highlightColor;
#endif
#ifdef SUN_LIGHT
uniform vec3 u_sunLightColor;
uniform vec3 u_sunLightDirection;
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
uniform vec4 u_lights[POINT_LIGHT_COUNT * LIGHT_NB_PARAMETER_VECTORS];
#endif
#if SHADOW_MAP_COUNT > 0
uniform sampler2D u_shadowMaps[SHADOW_MAP_COUNT];
uniform float u_shadowIntensities[SHADOW_MAP_COUNT];
varying vec4 v_shadowPositions[SHADOW_MAP_COUNT];
#endif
#ifdef DRAW_OBJECT_ID
uniform vec4 u_objectIdColor;
#endif

varying vec3 v_position;
varying vec3 v_normal;

float diffuseTerm(vec3 normal, vec3 toLight)
{
    float d = max(dot(normal, toLight), 0.0);
#ifdef CELSHADING
    d = floor(d * 3.0 + 0.5) / 3.0;
#endif
    return d;
}

void main()
{
    vec3 normal = normalize(v_normal);
#ifdef NORMALMAP
    vec3 t = normalize(v_tangent);
    vec3 b = cross(normal, t);
    vec3 n = texture2D(u_texture1, v_texCoord0).xyz * 2.0 - 1.0;
    normal = normalize(mat3(t, b, normal) * n);
#endif
    vec4 colour = u_diffuseColor;
#ifdef DIFFUSE_TEXTURE
    colour *= texture2D(u_texture0, v_texCoord0);
#endif
    vec3 light = u_ambientColor;
#ifdef SUN_LIGHT
    light += u_sunLightColor * diffuseTerm(normal, -normalize(u_sunLightDirection));
#endif
#if POINT_LIGHT_COUNT > 0
    for (int i = 0; i < POINT_LIGHT_COUNT; ++i)
    {
        vec4 position = u_lights[i * LIGHT_NB_PARAMETER_VECTORS];
        vec4 lightColour = u_lights[i * LIGHT_NB_PARAMETER_VECTORS + 1];
        vec4 attenuation = u_lights[i * LIGHT_NB_PARAMETER_VECTORS + 2];
        vec3 toLight = position.xyz - v_position;
        float lightDistance = length(toLight);
        float factor = 1.0;
#if USE_FILTER != FILTER_NO_LIGHT_ATTENUATION
        factor = 1.0 / (attenuation.x + attenuation.y * lightDistance + attenuation.z * lightDistance * lightDistance);
#endif
        light += lightColour.rgb * diffuseTerm(normal, toLight / max(lightDistance, 0.0001)) * factor;
    }
#endif
#if SHADOW_MAP_COUNT > 0
    // The first shadow map darkens; the others only count here.
    vec3 shadowPosition = v_shadowPositions[0].xyz / v_shadowPositions[0].w;
    if (texture2D(u_shadowMaps[0], shadowPosition.xy).r < shadowPosition.z)
    {
        light *= 1.0 - u_shadowIntensities[0];
    }
#endif
    colour.rgb *= light;
#ifdef OVERLAY_COLOR
    colour.rgb = mix(colour.rgb, u_overlayColor, 0.5);
#endif
#if USE_FILTER == FILTER_HIGHLIGHT
    colour.rgb = mix(colour.rgb, u_highlightColor.rgb, u_highlightColor.a);
#endif
#ifdef TRANSPARENCY_TYPE_ALL_OR_NOTHING
    if (colour.a < 0.5)
    {
        discard;
    }
#endif
#ifdef NO_TRANSPARENCY
    colour.a = 1.0;
#endif
    colour.rgb += vec3(0.0) * u_eyePosition;
#ifdef ENABLE_MRT
    gl_FragData[0] = colour;
#ifdef DRAW_OBJECT_ID
    gl_FragData[1] = u_objectIdColor;
#else
    gl_FragData[1] = vec4(normal * 0.5 + 0.5, 1.0);
#endif
#else
    gl_FragColor = colour;
#endif
}

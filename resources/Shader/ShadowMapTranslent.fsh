// Translucent shadow casters: only the depth of the texels that are at least
// half opaque reaches the shadow map; the others are dropped.
//
// Uniforms:
//   u_texture0  the caster's diffuse texture (unit 0); its alpha decides.

uniform sampler2D u_texture0;

varying vec2 v_texCoord0;

void main()
{
    if (texture2D(u_texture0, v_texCoord0).a < 0.5)
    {
        discard;
    }
    // The shadow map keeps depth only; the colour is not stored.
    gl_FragColor = vec4(1.0);
}

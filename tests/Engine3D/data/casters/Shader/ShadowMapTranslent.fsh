// A small shadow-caster fragment shader for the tests: texels whose alpha
// is below one half cast no shadow.
uniform sampler2D u_texture0;
varying vec2 v_texCoord0;

void main()
{
    vec4 texel = texture2D(u_texture0, v_texCoord0);
    if (texel.a < 0.5)
        discard;
    gl_FragColor = texel;
}

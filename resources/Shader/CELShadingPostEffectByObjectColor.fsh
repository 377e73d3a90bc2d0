// Cartoon outlines: a pixel whose neighbours at the outline's distance show
// another renderable in the object-id picture is drawn dark; elsewhere the
// picture is kept as it is.
//
// Uniforms:
//   u_texture0  the picture (unit 0).
//   u_texture1  the object-id picture: every renderable in its own colour (unit 1).
//   u_custom0   the outline's half width in pixels, across and up.
//   u_custom1   the picture's size in pixels.

uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform vec2 u_custom0;
uniform vec2 u_custom1;

varying vec2 v_texCoord0;

// The darkening of an outline pixel.
const float kOutline = 0.25;

bool differs(vec3 id, vec2 offset)
{
    vec3 other = texture2D(u_texture1, v_texCoord0 + offset).rgb;
    vec3 d = abs(other - id);
    return max(d.r, max(d.g, d.b)) > 0.5 / 255.0;
}

void main()
{
    vec4 colour = texture2D(u_texture0, v_texCoord0);
    vec3 id = texture2D(u_texture1, v_texCoord0).rgb;
    vec2 step = u_custom0 / max(u_custom1, vec2(1.0));
    bool edge = differs(id, vec2(step.x, 0.0)) || differs(id, vec2(-step.x, 0.0)) ||
                differs(id, vec2(0.0, step.y)) || differs(id, vec2(0.0, -step.y));
    gl_FragColor = edge ? vec4(colour.rgb * kOutline, colour.a) : colour;
}

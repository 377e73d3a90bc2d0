// Light shafts: every pixel gathers the sky (the pixels at the far end of the
// depth buffer) along its line towards the sun's place on the screen, and
// adds it, in the sun's colour, to the picture.
//
// Uniforms:
//   u_texture0      the picture (unit 0).
//   u_texture1      its depth (unit 1); 1.0 is the sky.
//   exposure        scale of the gathered light.
//   decay           how much each step along the line weighs less than the one before.
//   density         share of the way to the sun that the steps cover.
//   weight          weight of one sky sample.
//   lightScreenPos  the sun's place in texture coordinates.
//   lightColor      the sun's colour (its shadow intensity, grey).
//   ratio           0 to 1: how directly the view faces the sun; 0 adds nothing.

uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform float exposure;
uniform float decay;
uniform float density;
uniform float weight;
uniform vec2 lightScreenPos;
uniform vec3 lightColor;
uniform float ratio;

varying vec2 v_texCoord0;

const int kSamples = 48;

void main()
{
    vec4 colour = texture2D(u_texture0, v_texCoord0);
    vec2 step = (v_texCoord0 - lightScreenPos) * (density / float(kSamples));
    vec2 coordinate = v_texCoord0;
    float illumination = 1.0;
    float gathered = 0.0;
    for (int i = 0; i < kSamples; ++i)
    {
        coordinate -= step;
        float sky = texture2D(u_texture1, clamp(coordinate, 0.0, 1.0)).r >= 1.0 ? 1.0 : 0.0;
        gathered += sky * illumination * weight;
        illumination *= decay;
    }
    gl_FragColor = vec4(colour.rgb + lightColor * (gathered * exposure * ratio), colour.a);
}

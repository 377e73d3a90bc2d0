// Light shafts: the full-screen quad, given in clip space.
//
// Attributes: in_position2D (clip-space x and y), in_texCoord0.

attribute vec2 in_position2D;
attribute vec2 in_texCoord0;

varying vec2 v_texCoord0;

void main()
{
    v_texCoord0 = in_texCoord0;
    gl_Position = vec4(in_position2D, 0.0, 1.0);
}

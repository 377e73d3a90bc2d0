#pragma once

#include <cstdint>

namespace math
{
// Identifiers of the easing curves: ten families, each as in, out, in-out.
enum EEasingCurve : int32_t
{
    eEasingCurveInSine = 0,
    eEasingCurveOutSine = 1,
    eEasingCurveInOutSine = 2,
    eEasingCurveInQuad = 3,
    eEasingCurveOutQuad = 4,
    eEasingCurveInOutQuad = 5,
    eEasingCurveInCubic = 6,
    eEasingCurveOutCubic = 7,
    eEasingCurveInOutCubic = 8,
    eEasingCurveInQuart = 9,
    eEasingCurveOutQuart = 10,
    eEasingCurveInOutQuart = 11,
    eEasingCurveInQuint = 12,
    eEasingCurveOutQuint = 13,
    eEasingCurveInOutQuint = 14,
    eEasingCurveInExpo = 15,
    eEasingCurveOutExpo = 16,
    eEasingCurveInOutExpo = 17,
    eEasingCurveInCirc = 18,
    eEasingCurveOutCirc = 19,
    eEasingCurveInOutCirc = 20,
    eEasingCurveInBack = 21,
    eEasingCurveOutBack = 22,
    eEasingCurveInOutBack = 23,
    eEasingCurveInElastic = 24,
    eEasingCurveOutElastic = 25,
    eEasingCurveInOutElastic = 26,
    eEasingCurveInBounce = 27,
    eEasingCurveOutBounce = 28,
    eEasingCurveInOutBounce = 29,
};

// Maps a normalised time in [0, 1] to an eased progress. Results are not
// clamped: the back curves overshoot, the elastic and bounce curves oscillate,
// and the circular curves give NaN outside [0, 1].
using EasingFunction = double (*)(double);

// The curve of an identifier, or null for any value outside 0 to 29.
EasingFunction easingCurve(int32_t identifier);
} // namespace math

/*
 * Turns mouse and touch input into taps, pans and pinches for the registered listeners. The press,
 * move and touch handlers record pointer positions by identifier, the mouse using 0, and update
 * analyses them once a frame, looking for a pinch and then for a pan. Taps are recognised when a
 * pointer is released, which also ends running gestures and forgets all pointers. Every listener
 * receives the same mEvent, so its fields and flags must be set before each notification.
 */
#include "Engine3D/GUIGestureRecognizer.h"

#include "Engine3D/GUIGestureRecognizerListener.h"
#include "Engine3D/GUIMouseEvent.h"
#include "Engine3D/GUITouchEvent.h"
#include "Platform/PlatformSpecifications.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine3D
{
namespace
{
using Position = GUIGestureEvent::Position;

// Two directions agree when the cosine between them reaches this.
constexpr double kDirectionAgreement = 0.94;
// Inches in one centimetre (1 / 2.54): multiplying a length in centimetres by it gives inches.
constexpr double kCentimetresPerInch = 0.39370078;

double length(double x, double y)
{
    return std::sqrt(x * x + y * y);
}

float distanceBetween(const Position& a, const Position& b)
{
    // Widening to double before subtracting keeps unset positions, which hold INT_MAX, from
    // overflowing.
    return static_cast<float>(length(double(b.x) - a.x, double(b.y) - a.y));
}

// The unit vector from a to b; (0, 0) when the two points coincide.
std::pair<double, double> direction(const Position& a, const Position& b)
{
    const double x = double(b.x) - a.x;
    const double y = double(b.y) - a.y;
    const double l = length(x, y);
    // Avoids dividing by zero. The zero vector has cosine 0 with any direction, so it fails the
    // agreement tests.
    if (l == 0.0)
        return {0.0, 0.0};
    return {x / l, y / l};
}

double cosine(const std::pair<double, double>& u, const std::pair<double, double>& v)
{
    // The dot product equals the cosine only because direction returns unit vectors.
    return u.first * v.first + u.second * v.second;
}
} // namespace

GUIGestureRecognizer::GUIGestureRecognizer(platform::PlatformSpecifications* platform,
                                           utilities::Stopwatch::TimeSource clock)
    : mTapStopwatch(std::move(clock)), mPlatform(platform)
{
}

GUIGestureRecognizer::~GUIGestureRecognizer() = default;

void GUIGestureRecognizer::addListener(GUIGestureRecognizerListener* listener)
{
    mListeners.push_back(listener);
}

void GUIGestureRecognizer::removeListener(GUIGestureRecognizerListener* listener)
{
    // Drops one registration; a listener added twice still gets one call per notification.
    const auto found = std::find(mListeners.begin(), mListeners.end(), listener);
    if (found != mListeners.end())
        mListeners.erase(found);
}

platform::PlatformSpecifications* GUIGestureRecognizer::platformObject() const
{
    // The object given at construction wins over the global instance. Callers must handle null.
    return mPlatform ? mPlatform : platform::PlatformSpecifications::instance();
}

double GUIGestureRecognizer::movementThreshold() const
{
    platform::PlatformSpecifications* screen = platformObject();
    if (!screen)
    {
        // Without a platform object (a tool run without the application),
        // assume a 96-dpi desktop screen rather than fail.
        return 9.6;
    }
    // At 96 dpi and a pixel ratio of 1 this gives 9.6 pixels, the same as the fallback; a ratio of
    // 2 gives 19.2, or 13.44 on a phone.
    double threshold = 10.0 * (screen->dpi() * screen->devicePixelRatio() / 100.0);
    if (screen->deviceType() == platform::PlatformSpecifications::DeviceTypePhone)
        threshold *= 0.7;
    return threshold;
}

double GUIGestureRecognizer::doubleTapDistance() const
{
    platform::PlatformSpecifications* screen = platformObject();
    const double pixelsPerInch = screen ? screen->dpi() * screen->devicePixelRatio() : 96.0;
    // Half a centimetre in pixels: about 18.9 at 96 pixels per inch.
    return 0.5 * kCentimetresPerInch * pixelsPerInch;
}

void GUIGestureRecognizer::notify(Notification notification)
{
    // A copy: a listener may add or remove listeners meanwhile.
    const std::vector<GUIGestureRecognizerListener*> listeners = mListeners;
    // A listener removed during the round is still called in it, and one added waits for the next
    // notification.
    for (GUIGestureRecognizerListener* listener : listeners)
        (listener->*notification)(&mEvent);
}

void GUIGestureRecognizer::pressed(const GUIMouseEvent* event)
{
    // Pressing a second button while one is held keeps the original start position and only
    // refreshes the buttons and modifiers.
    if (mEvent.pointerCount() == 0)
    {
        mEvent.setStartPosition(event->position());
        mEvent.setPosition(event->position());
        mEvent.setPreviousPosition(event->position());
        mStartPositions[0] = event->position();
        mCurrentPositions[0] = event->position();
        mEvent.setPointerCount(1);
    }
    mEvent.setButtons(event->buttons());
    mEvent.setModifiers(event->modifiers());
}

void GUIGestureRecognizer::moved(const GUIMouseEvent* event)
{
    // Without a press there is no entry, so hovering is ignored.
    const auto current = mCurrentPositions.find(0);
    if (current != mCurrentPositions.end())
        current->second = event->position();
}

void GUIGestureRecognizer::released(const GUIMouseEvent* event)
{
    // Distance is not measured here: only a pan already begun by update keeps the release from
    // being a tap.
    if (!mEvent.panning())
    {
        mEvent.setPosition(event->position());
        tap();
    }
    else
    {
        // Moves are analysed once a frame. On a busy machine the pointer's
        // last moves and its release can fall between two frames: the pan is
        // first brought to where the button was let go, so that what it draws
        // or drags ends there, not where the last frame left it.
        if (event->position() != mEvent.position())
        {
            mEvent.setPreviousPosition(mEvent.position());
            mEvent.setPosition(event->position());
            notify(&GUIGestureRecognizerListener::panUpdated);
        }
        // Listeners run while panning is still set; the flag falls only afterwards.
        notify(&GUIGestureRecognizerListener::panEnded);
        mEvent.setPanning(false);
    }
    forgetPointers();
    // Cleared last, so that the tap and pan listeners above still see the button and modifiers of
    // the gesture.
    mEvent.setButtons(0);
    mEvent.setModifiers(0);
}

// The caller must have set the event's position. The pointer count is already 0 when listeners
// run.
void GUIGestureRecognizer::tap()
{
    mEvent.setTapping(true);
    mEvent.setBeginPosition(mEvent.position());
    mEvent.setPointerCount(0);
    const double distance = distanceBetween(mLastTapPosition, mEvent.position());
    // The first tap is always single. Later ones are double only if they come before the delay has
    // run out and close enough: at 96 pixels per inch, 18 pixels away still counts and 19 does
    // not. A double tap leaves the stopwatch running, so a third tap is timed from the last single
    // one.
    const bool single = !mTapStopwatchStarted || mTapStopwatch.elapsedMs() >= int64_t(mDoubleTapDelay) ||
                        distance > doubleTapDistance();
    if (single)
    {
        notify(&GUIGestureRecognizerListener::tapped);
        mTapStopwatch.restart();
        mTapStopwatchStarted = true;
    }
    else
    {
        // Each listener gets tapped and doubleTapped back to back, which two calls of notify would
        // not give.
        const std::vector<GUIGestureRecognizerListener*> listeners = mListeners;
        for (GUIGestureRecognizerListener* listener : listeners)
        {
            listener->tapped(&mEvent);
            listener->doubleTapped(&mEvent);
        }
    }
    mEvent.setTapping(false);
    mLastTapPosition = mEvent.position();
}

void GUIGestureRecognizer::forgetPointers()
{
    mStartPositions.clear();
    mCurrentPositions.clear();
    mEvent.setPointerCount(0);
}

Position GUIGestureRecognizer::meanOfCurrentPositions() const
{
    // Guards the division; between gestures update therefore puts the event at (0, 0).
    if (mCurrentPositions.empty())
        return {0, 0};
    int64_t x = 0;
    int64_t y = 0;
    for (const auto& pointer : mCurrentPositions)
    {
        x += pointer.second.x;
        y += pointer.second.y;
    }
    // Sums are 64-bit so that large coordinates cannot overflow; the division drops fractions, so
    // 1 and 4 average to 2.
    const int64_t count = int64_t(mCurrentPositions.size());
    return {int32_t(x / count), int32_t(y / count)};
}

void GUIGestureRecognizer::touchBegan(const GUITouchEvent* event)
{
    // A finger landing during a gesture is never recorded, so its moves and its lifting are
    // ignored too.
    if (mEvent.tapping() || mEvent.panning() || mEvent.pinching())
        return;
    mStartPositions[event->touchId()] = event->position();
    mCurrentPositions[event->touchId()] = event->position();
    mEvent.setPointerCount(mEvent.pointerCount() + 1);
    // Each new finger shifts the centroid: one at (0, 0) joined by one at (100, 0) gives (50, 0).
    // Resetting start, current and previous position together keeps that jump from looking like
    // movement.
    mEvent.setStartPosition(meanOfCurrentPositions());
    mEvent.setPosition(mEvent.startPosition());
    mEvent.setPreviousPosition(mEvent.startPosition());
    if (mCurrentPositions.size() >= 2)
    {
        // The map's ends are the smallest and largest identifiers; further fingers affect only the
        // centroid.
        const Position& first = mCurrentPositions.begin()->second;
        const Position& last = mCurrentPositions.rbegin()->second;
        const float distance = distanceBetween(first, last);
        mEvent.setPinchStart(first, last, distance);
        mEvent.setPinchPoints(first, last);
        mEvent.setDistance(distance);
    }
}

void GUIGestureRecognizer::touchUpdated(const GUITouchEvent* event)
{
    const auto current = mCurrentPositions.find(event->touchId());
    if (current != mCurrentPositions.end())
        current->second = event->position();
}

void GUIGestureRecognizer::touchEnded(const GUITouchEvent* event)
{
    if (mCurrentPositions.find(event->touchId()) == mCurrentPositions.end())
        return;
    // Several fingers lifted before any pan or pinch began produce no notification.
    if (mEvent.pinching() || mEvent.panning())
        endPinchAndPan();
    else if (mEvent.pointerCount() == 1)
        tap();
    // Lifting one finger of several ends the whole gesture: the others are
    // forgotten and their later events ignored.
    forgetPointers();
}

void GUIGestureRecognizer::endPinchAndPan()
{
    // Both gestures can be running at once, so each flag is checked separately.
    if (mEvent.pinching())
    {
        notify(&GUIGestureRecognizerListener::pinchEnded);
        mEvent.setPinching(false);
    }
    if (mEvent.panning())
    {
        notify(&GUIGestureRecognizerListener::panEnded);
        mEvent.setPanning(false);
    }
}

void GUIGestureRecognizer::update(float /*seconds*/)
{
    // The old position and distance must be saved before they are overwritten, since listeners
    // read movement from the pair.
    mEvent.setPreviousPosition(mEvent.position());
    mEvent.setPosition(meanOfCurrentPositions());
    mEvent.setPreviousDistance(mEvent.distance());
    if (mCurrentPositions.size() >= 2)
    {
        mEvent.setPinchPoints(mCurrentPositions.begin()->second, mCurrentPositions.rbegin()->second);
        mEvent.setDistance(distanceBetween(mEvent.pinchPoint0(), mEvent.pinchPoint1()));
        if (mEvent.pinchStartDistance() > 0.0f)
        {
            const float scale = mEvent.distance() / mEvent.pinchStartDistance();
            // A distance of 150 over a start of 100 gives 1.5. Two fingers on the same pixel would
            // give 0, which is replaced so that the scale stays positive.
            mEvent.setScale(scale == 0.0f ? 0.001f : scale);
        }
    }
    analysePinch();
    analysePan();
}

void GUIGestureRecognizer::analysePinch()
{
    if (mEvent.pinching())
    {
        notify(&GUIGestureRecognizerListener::pinchUpdated);
        return;
    }
    // A third finger keeps a pinch from beginning.
    if (mEvent.pointerCount() != 2)
        return;
    const double change = std::fabs(double(mEvent.distance()) - mEvent.pinchStartDistance());
    const double agreement = cosine(direction(mEvent.pinchStartPoint1(), mEvent.pinchStartPoint0()),
                                    direction(mEvent.pinchPoint1(), mEvent.pinchPoint0()));
    // The fingers must change their distance by more than the threshold while the line between
    // them turns by less than about 20 degrees. With a threshold of 9.6, going from 100 to 110
    // pixels is enough and 109 is not.
    if (change <= movementThreshold() || agreement <= kDirectionAgreement)
        return;
    // The distance at recognition becomes the new base, so the scale starts at 1 instead of
    // jumping to 110 / 100; a later distance of 121 then reads 1.1.
    mEvent.setPinchStart(mEvent.pinchPoint0(), mEvent.pinchPoint1(), mEvent.distance());
    mEvent.setBeginPosition(mEvent.position());
    mEvent.setPinching(true);
    mEvent.setScale(1.0f);
    notify(&GUIGestureRecognizerListener::pinchBegan);
}

void GUIGestureRecognizer::analysePan()
{
    if (mEvent.panning())
    {
        notify(&GUIGestureRecognizerListener::panUpdated);
        return;
    }
    if (mEvent.pointerCount() < 1)
        return;
    const double threshold = movementThreshold();
    const Position& start = mEvent.startPosition();
    const Position& now = mEvent.position();
    std::pair<double, double> centroidDirection = direction(start, now);
    // Positions are whole pixels, so this means that the centroid has not moved; a fixed direction
    // along y then stands in for its own.
    if (length(double(now.x) - start.x, double(now.y) - start.y) <= 1.1920929e-07)
        centroidDirection = {0.0, 1.0};
    // One pointer that moved too little, or away from the centroid's direction, vetoes the pan.
    // Two fingers spreading apart therefore do not pan.
    for (const auto& pointer : mCurrentPositions)
    {
        const auto pointerStart = mStartPositions.find(pointer.first);
        if (pointerStart == mStartPositions.end())
            return;
        const Position& from = pointerStart->second;
        const Position& to = pointer.second;
        if (length(double(to.x) - from.x, double(to.y) - from.y) < threshold ||
            cosine(direction(from, to), centroidDirection) < kDirectionAgreement)
            return;
    }
    // The pan begins where it was recognised; the start position still tells where the pointers
    // went down.
    mEvent.setBeginPosition(now);
    mEvent.setPanning(true);
    notify(&GUIGestureRecognizerListener::panBegan);
}
} // namespace engine3D

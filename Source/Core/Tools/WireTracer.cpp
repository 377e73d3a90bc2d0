/*
 * Draws one wire per drag and, once it exists, moves its end in place instead of rebuilding it.
 * panBegan() fixes the start and opens the storey's validity frame, panUpdated() creates the wire
 * when the drag is long enough, and panEnded() commits or cancels it. A non-null mStorey marks a
 * drag under way, while mCommandGroup and mWire stay null until the wire is built, so a short drag
 * has no group to close.
 */
#include "Core/Tools/WireTracer.h"

#include "Architecture/Storey.h"
#include "Architecture/Wire.h"
#include "Architecture/WireSnapshot.h"
#include "Core/Application/Application.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/WireEntity.h"
#include "Core/Scene/SceneManager.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Tools/TracerGesture.h"
#include "Engine3D/GUIGestureEvent.h"

namespace core
{
WireTracer::WireTracer() = default;

WireTracer::~WireTracer()
{
    cancelWire();
}

void WireTracer::cancelWire()
{
    if (mCommandGroup)
    {
        if (Application* application = Application::instance())
            application->cancelCommandGroup();
        mCommandGroup = nullptr;
    }
    // The pointer is dropped with the group, because cancelling takes back the creation of the
    // wire it refers to.
    mWire = nullptr;
}

void WireTracer::finish()
{
    cancelWire();
    // Without this the storey's frame would stay open and the camera would
    // keep its edge-pan hold until the next drag.
    if (mStorey)
    {
        mStorey->endValidityFrame();
        if (CameraManager* cameraManager = CameraManager::instance())
            cameraManager->setEdgePanHold(false);
    }
    mStorey = nullptr;
}

bool WireTracer::tapped(engine3D::GUIGestureEvent* event)
{
    if (TracerGesture::hasButtonsWithoutLeft(*event))
        return false;
    if (Application* application = Application::instance())
        application->updateToolsForVisitorMode();
    return true;
}

bool WireTracer::panBegan(engine3D::GUILocatedEvent* event)
{
    if (TracerGesture::isDeclined(*event))
        return false;
    arch::Storey* storey = TracerGesture::currentStorey();
    SceneManager* scene = SceneManager::instance();
    if (!storey || !scene)
        return false;
    // A drag whose end never came is dropped before a new one starts.
    finish();
    if (CameraManager* cameraManager = CameraManager::instance())
        cameraManager->setEdgePanHold(true);
    mStorey = storey;
    mStartPoint = TracerGesture::groundPoint(*event);
    // Start and end are both flattened to z = 0, so the length compared with the snap distance is
    // measured in plan.
    mStartPoint.z = 0.0f;
    mStorey->beginValidityFrame();
    scene->snapPoint(mWire, mStartPoint, scene->snapDistance(mStartPoint));
    return true;
}

bool WireTracer::panUpdated(engine3D::GUILocatedEvent* event)
{
    if (TracerGesture::isDeclined(*event))
        return false;
    if (CameraManager* cameraManager = CameraManager::instance())
        cameraManager->updateEdgePan(event->position().x, event->position().y, false, false);
    SceneManager* scene = SceneManager::instance();
    if (!mStorey || !scene)
        return false;
    math::Vector3<float> end = TracerGesture::groundPoint(*event);
    end.z = 0.0f;
    // The minimum length counts only until the wire exists. Pulling the pointer back towards the
    // start afterwards shortens the wire but does not remove it.
    if (mWire)
    {
        scene->snapPoint(mWire, end, scene->snapDistance(end));
        mWire->setPoints(mStartPoint, end);
        return true;
    }
    const float length = mStartPoint.distance(end);
    // Still true: the drag belongs to this tool even though there is nothing to show yet.
    if (!TracerGesture::isLongEnough(length, scene->snapDistance(mStartPoint)))
        return true;

    Application* application = Application::instance();
    if (!application)
        return true;
    mCommandGroup = application->beginCommandGroup("WireTracer::panUpdated wire created", false);
    arch::WireSnapshot snapshot;
    snapshot.startPoint = mStartPoint;
    snapshot.endPoint = end;
    mWire = mStorey->createWire(snapshot);
    if (!mWire)
    {
        // Nothing was built: no empty step is left on the undo stack.
        cancelWire();
        return true;
    }
    ArchitectureSite* site = TracerGesture::currentSite();
    TracerGesture::selectAlone(site ? site->getWireEntity(mWire) : nullptr);
    return true;
}

bool WireTracer::panEnded(engine3D::GUILocatedEvent* event)
{
    if (TracerGesture::isDeclined(*event) || !mStorey)
        return false;
    if (CameraManager* cameraManager = CameraManager::instance())
        cameraManager->endEdgePan(event->position().x, event->position().y, false);
    bool kept = false;
    if (mWire)
    {
        // Asked while the validity frame opened in panBegan() is still open; the frame ends only
        // after the wire's fate is settled.
        if (mStorey->hasNewInvalidElements())
        {
            cancelWire();
        }
        else
        {
            if (Application* application = Application::instance())
                application->endCommandGroup();
            kept = true;
        }
    }
    // Cleared on the committed path too, or a later cancelWire() would try to cancel a group that
    // has already ended.
    mCommandGroup = nullptr;
    mWire = nullptr;
    // Reported for a wire that stays only: a drag that drew nothing, or
    // whose wire was taken back, added no wire.
    if (kept)
        TracerGesture::logAnalyticsEvent("Add_new_wire");
    mStorey->endValidityFrame();
    mStorey = nullptr;
    return true;
}
} // namespace core

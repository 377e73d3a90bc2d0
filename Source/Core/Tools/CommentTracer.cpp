#include "Core/Tools/CommentTracer.h"

#include "Architecture/Comment.h"
#include "Architecture/CommentSnapshot.h"
#include "Architecture/Storey.h"
#include "Core/Application/Application.h"
#include "Core/Entities/CommentEntity.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Tools/TracerGesture.h"
#include "Engine3D/GUIGestureEvent.h"

#include <climits>

namespace core
{
namespace
{
// A new comment's colour (red, green, blue, alpha).
const math::Vector4<float> kCommentColor(0.0f, 0.34f, 0.78f, 1.0f);
} // namespace

CommentTracer::CommentTracer() = default;

CommentTracer::~CommentTracer() = default;

void CommentTracer::finish() {}

bool CommentTracer::tapped(engine3D::GUIGestureEvent* event)
{
    if (TracerGesture::hasButtonsWithoutLeft(*event))
        return false;
    Application* application = Application::instance();
    arch::Storey* storey = TracerGesture::currentStorey();
    if (!application || !storey)
        return false;

    application->beginCommandGroup("CommentTracer::tapped", false);
    arch::CommentSnapshot snapshot;
    snapshot.position = TracerGesture::groundPoint(*event);
    snapshot.text.clear();
    snapshot.color = kCommentColor;
    // The largest number sorts the new comment last; the storey renumbers.
    snapshot.number = INT_MAX;
    arch::Comment* comment = storey->createComment(snapshot);
    if (comment)
    {
        ArchitectureSite* site = TracerGesture::currentSite();
        TracerGesture::selectAlone(site ? site->getCommentEntity(comment) : nullptr);
        TracerGesture::logAnalyticsEvent("Add_new_comment");
        application->endCommandGroup();
    }
    else
    {
        // Nothing was built: no empty step is left on the undo stack.
        application->cancelCommandGroup();
    }
    application->updateToolsForVisitorMode();
    return true;
}
} // namespace core

/*
 * Keeps QML's copy of the dimension label that the application is showing and passes a typed value
 * back to it. The application calls onCotationShown and onCotationHidden, which update the held
 * line and signal QML. A value from QML takes the opposite path through setCotationValue, and
 * mApplying separates that write from the answer it causes.
 */
#include "GUI_QML/Plan/CotationWrapper.h"

#include "Core/Application/Application.h"

#include <QtQml>

namespace qml
{
CotationWrapper::CotationWrapper(QObject* parent) : QObject(parent)
{
    if (core::Application* application = core::Application::instance())
        application->addListener(this);
}

CotationWrapper::~CotationWrapper()
{
    if (core::Application* application = core::Application::instance())
        application->removeListener(this);
}

void CotationWrapper::registerQmlType()
{
    qmlRegisterType<CotationWrapper>("CotationEditor", 1, 0, "CotationEditor");
}

void CotationWrapper::store(core::ObjectCotationEntity* dimension, float value, float rangeMax, int x, int y,
                            bool show)
{
    mDimension = dimension;
    mCotationValue = value;
    mRangeMax = rangeMax;
    mPositionX = static_cast<float>(x);
    mPositionY = static_cast<float>(y);
    mVisible = show;
}

void CotationWrapper::onCotationShown(core::ObjectCotationEntity* dimension, float value, float rangeMax, int x,
                                      int y, bool show)
{
    if (mApplying && dimension == mDimension)
        return;
    if (mDimension)
    {
        if (dimension == mDimension)
        {
            store(dimension, value, rangeMax, x, y, show);
            if (!show)
                mDimension = nullptr;
            emit visibilityChanged(show);
        }
        else if (!dimension)
        {
            // The application forgot its line, which may be the held one
            // being deleted: keeping it would leave a write to freed memory.
            if (show)
                return;
            const bool wasVisible = mVisible;
            mDimension = nullptr;
            mVisible = false;
            if (wasVisible)
                emit visibilityChanged(false);
        }
        else if (show)
        {
            // Moving from one held line to another is told as a hide and then a show. During the
            // first signal the old value and position are still readable, and the new ones are
            // stored before the second.
            mVisible = false;
            emit visibilityChanged(false);
            store(dimension, value, rangeMax, x, y, true);
            emit visibilityChanged(true);
        }
        return;
    }
    // With no line held, only a real line that is being shown matters. A hide, or a null line, has
    // nothing to close and emits nothing.
    if (dimension && show)
    {
        store(dimension, value, rangeMax, x, y, true);
        emit visibilityChanged(true);
    }
}

void CotationWrapper::onCotationHidden()
{
    store(nullptr, 0.0f, 0.0f, 0, 0, false);
    emit visibilityChanged(false);
}

void CotationWrapper::setCotationValue(float value)
{
    mCotationValue = value;
    core::Application* application = core::Application::instance();
    // A held line that is no longer the application's shown one may have been
    // deleted since (a line tells the application only while it is shown).
    if (mVisible && mDimension && application && application->shownCotation().entity == mDimension)
    {
        // The flag must surround the call, because the answer arrives before setShownCotationValue
        // returns. Without it onCotationShown would drop the line and emit a second signal.
        mApplying = true;
        application->setShownCotationValue(value);
        mApplying = false;
    }
    mVisible = false;
    emit visibilityChanged(false);
}
} // namespace qml

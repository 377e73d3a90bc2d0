/*
 * Destroys an element while a property binding still depends on its destroyed flag, and checks
 * that the flag is already up when the binding hears of it and that the id is free afterwards. The
 * probe has to be read once before the destruction, so that its binding has run and can go out of
 * date. A second test pins the text of debug names.
 */
#include "ModelFixture.h"
#include "TestElement.h"

#include "Utilities/DirtySlotProperty.h"

#include <gtest/gtest.h>

#include <memory>

using arch::Id;
using arch_test::TestElement;

namespace
{
// A binding that reads an element's destroyed flag, and remembers what the
// flag said the first time the binding was told it is out of date.
class DestroyedProbe
{
public:
    explicit DestroyedProbe(const arch::Element* element) : mElement(element), mValue(this) {}

    bool read() const { return mValue.get(); }
    bool isDirty() const { return mValue.state() == utilities::ePropertyStateDirty; }

    bool notified = false;
    bool flagWhenNotified = false;

private:
    bool binding() { return mElement->isDestroyed(); }
    void emptySlot() {}
    void onDirty()
    {
        // Only the first notice counts: a later one could see the flag raised and hide that the
        // first came too early.
        if (notified)
            return;
        notified = true;
        flagWhenNotified = mElement->isDestroyed();
    }

    const arch::Element* mElement;
    utilities::DirtySlotProperty<bool, DestroyedProbe, &DestroyedProbe::binding, &DestroyedProbe::emptySlot,
                                 &DestroyedProbe::onDirty>
        mValue;
};

using ElementLifetime = arch_test::ModelFixture;

TEST_F(ElementLifetime, DestructionRaisesTheDestroyedFlagBeforeMembersGoAndReleasesTheId)
{
    const Id id = architecture.newId();
    auto element = std::make_unique<TestElement>(&storey, id);
    EXPECT_TRUE(element->isValid());
    DestroyedProbe probe(element.get());
    EXPECT_FALSE(probe.read());

    element.reset();
    // The probe's pointer dangles from here on, so only its state is asked; read() could run the
    // binding on the dead element.
    EXPECT_TRUE(probe.isDirty());
    ASSERT_TRUE(probe.notified);
    EXPECT_TRUE(probe.flagWhenNotified) << "readers were told before the flag was raised";
    EXPECT_FALSE(architecture.isIdUsed(id));
}

TEST_F(ElementLifetime, DebugNameIsTheIdAndTheKindName)
{
    TestElement element(&storey, Id(12));
    EXPECT_EQ("12 eElementTypeElement", element.getDebugName());
    EXPECT_STREQ("eElementTypeNodeList", arch::elementTypeName(arch::eElementTypeNodeList));
}
} // namespace

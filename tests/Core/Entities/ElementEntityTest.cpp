/*
 * Tests how an element entity and its model element stay bound to each other, and when such an
 * entity accepts selection. The link has two ends, the entity's element() and the element's
 * getEntity(), and the binding test follows them through rebinding, unbinding, the entity's
 * deletion and the element's destruction. ElementReader watches the entity's end as a property
 * binding, while CountingEntity shows whether the selection hooks ran.
 */
#include "StoreyNodeFixture.h"

#include <gtest/gtest.h>

using entitytest::StoreyNodeFixture;

namespace
{
// A binding that reads the entity's element and counts its evaluations.
struct ElementReader
{
    // Reading once here makes the property follow the entity's element from the start, so
    // evaluations is already 1 before a test acts.
    explicit ElementReader(const core::ElementEntity& entity) : mEntity(entity) { value.get(); }
    arch::Element* binding()
    {
        ++evaluations;
        return mEntity.element();
    }
    void changed() {}
    int evaluations = 0;

private:
    const core::ElementEntity& mEntity;

public:
    utilities::Property<arch::Element*, ElementReader, &ElementReader::binding, &ElementReader::changed> value{this};
};

// An element entity that counts the calls it receives on selection.
class CountingEntity : public core::ElementEntity
{
public:
    using core::ElementEntity::ElementEntity;
    // Both hooks raise the same counter, so 0 means that neither ran, and 1 rules out a select
    // followed by a deselect.
    void selected() override { ++selections; }
    void deselected() override { ++selections; }
    int selections = 0;
};
} // namespace

TEST(ElementEntity, Binding)
{
    StoreyNodeFixture f;
    arch::ControlPoint* point = f.controlPoint();
    arch::ControlPoint* other = f.controlPoint();
    f.node.reset(); // nothing else binds the control points

    {
        SCOPED_TRACE("setElement with the bound element");
        core::ElementEntity entity(point, nullptr);
        ElementReader reader(entity);
        // Clears only the element's end of the link. setElement has to restore it although the
        // entity's own value stays the same, which is why the reader is not evaluated a second
        // time.
        point->setEntity(nullptr);
        entity.setElement(point);
        EXPECT_EQ(point->getEntity(), &entity);
        EXPECT_EQ(reader.value.get(), point);
        EXPECT_EQ(reader.evaluations, 1);
    }
    EXPECT_EQ(point->getEntity(), nullptr) << "the deleted entity unbinds";
    {
        SCOPED_TRACE("setElement(nullptr)");
        core::ElementEntity entity(point, nullptr);
        entity.setElement(nullptr);
        EXPECT_EQ(point->getEntity(), nullptr);
        EXPECT_EQ(entity.element(), nullptr);
        EXPECT_FALSE(entity.isElementValid());
    }
    {
        SCOPED_TRACE("another element");
        core::ElementEntity entity(point, nullptr);
        entity.setElement(other);
        EXPECT_EQ(point->getEntity(), nullptr);
        EXPECT_EQ(other->getEntity(), &entity);
        EXPECT_EQ(entity.element(), other);
    }
    {
        SCOPED_TRACE("the element's destruction");
        CountingEntity entity(point, nullptr);
        ElementReader reader(entity);
        // Has to be the last block, because point dangles from here on.
        f.storey.destroyControlPointWithoutCommand(point);
        EXPECT_EQ(entity.element(), nullptr);
        EXPECT_EQ(reader.value.get(), nullptr);
        EXPECT_EQ(entity.selections, 0);
    }
}

TEST(ElementEntity, SelectionFollowsTheModelOnTheCurrentStoreyOnly)
{
    struct Case
    {
        const char* name;
        bool current;
        bool expected;
    };
    for (const Case& c : {Case{"current storey", true, true}, Case{"other storey", false, false}})
    {
        StoreyNodeFixture f;
        if (c.current)
            f.node->activate();
        CountingEntity entity(f.controlPoint(), f.node.get());
        EXPECT_EQ(entity.isOnCurrentStorey(), c.current) << c.name;
        // An entity that is not selectable ignores selection, so on the other storey select()
        // leaves the counter at 0.
        entity.setSelectable(entity.isOnCurrentStorey());
        EXPECT_FALSE(entity.isSelected()) << c.name;
        f.selection.select(&entity);
        EXPECT_EQ(entity.isSelected(), c.expected) << c.name;
        EXPECT_EQ(entity.selections, c.expected ? 1 : 0) << c.name;
    }
}

TEST(ElementEntity, NoStateMeansNotOnTheCurrentStorey)
{
    // With neither element nor node, the queries have to answer false or null instead of following
    // a null pointer.
    core::ElementEntity withoutNode(nullptr, nullptr);
    EXPECT_FALSE(withoutNode.isOnCurrentStorey());
    EXPECT_FALSE(withoutNode.isElementValid());
    EXPECT_EQ(withoutNode.architectureSite(), nullptr);
}

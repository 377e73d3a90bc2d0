/*
 * Checks that property commands find their target by id when they run. A setter adds a command to
 * the open group, and undo() and redo() then write the old or new value to the element registered
 * under that id at that moment. The cases replace the element, edit one keyed part, leave no group
 * open, or destroy the element first.
 */
#include "LogCapture.h"
#include "ModelFixture.h"
#include "TestElement.h"

#include <gtest/gtest.h>

#include <memory>

using arch::Id;
using arch_test::TestElement;
using testing_support::LogCapture;

namespace
{
// The tests own their elements and hand each one to destroy() explicitly.
class PropertyCommands : public arch_test::ModelFixture
{
protected:
    std::unique_ptr<TestElement> create(Id id) { return arch_test::createRegistered(storey, id); }
    void destroy(std::unique_ptr<TestElement>& element) { arch_test::destroyRegistered(element); }
};

TEST_F(PropertyCommands, UndoFindsTheElementReCreatedUnderTheSameId)
{
    const Id id = architecture.newId();
    std::unique_ptr<TestElement> element = create(id);
    begin();
    EXPECT_TRUE(element->setLevel(5));
    EXPECT_EQ(5, element->level());
    end();
    ASSERT_EQ(1u, commandCount());
    EXPECT_EQ(-1, group->commands()[0]->kind());

    destroy(element);
    std::unique_ptr<TestElement> replacement = create(id);
    // The value 7 differs from both 0 and 5, so the results below must have been written by the
    // command.
    replacement->setLevelWithoutCommand(7);
    undo();
    EXPECT_EQ(0, replacement->level());
    redo();
    EXPECT_EQ(5, replacement->level());
    destroy(replacement);
}

TEST_F(PropertyCommands, SubObjectCommandChangesOnlyTheKeyedPart)
{
    std::unique_ptr<TestElement> element = create(architecture.newId());
    const TestElement::Key key{1, 1};
    begin();
    EXPECT_TRUE(element->setPartValue(key, 3));
    end();
    ASSERT_EQ(1u, commandCount());
    EXPECT_EQ(-1, group->commands()[0]->kind());
    // The first round checks the state after the setter, the second the state after a redo.
    for (int round = 0; round < 2; ++round)
    {
        for (const auto& entry : element->parts)
            EXPECT_EQ(entry.first == key ? 3 : 0, entry.second.value) << entry.first.first << entry.first.second;
        undo();
        for (const auto& entry : element->parts)
            EXPECT_EQ(0, entry.second.value);
        redo();
    }
    destroy(element);
}

TEST_F(PropertyCommands, WithoutAnOpenGroupTheSetterLogsAndChangesNothing)
{
    std::unique_ptr<TestElement> element = create(architecture.newId());
    LogCapture log;
    EXPECT_FALSE(element->setLevel(5));
    EXPECT_FALSE(element->setPartValue({0, 1}, 5));
    EXPECT_EQ(0, element->level());
    EXPECT_EQ(0, element->part({0, 1})->value);
    EXPECT_EQ(2, log.count(eLogLevelError, "No command group is open"));
    destroy(element);
}

TEST_F(PropertyCommands, CommandWhoseIdNoLongerResolvesLogsAndSkipsItsRun)
{
    std::unique_ptr<TestElement> element = create(architecture.newId());
    const Id id = element->getId();
    begin();
    element->setLevel(5);
    element->setPartValue({1, 0}, 2);
    end();
    destroy(element);

    LogCapture log;
    undo();
    redo();
    // Two commands, each run once by undo and once by redo, give four errors, and problems()
    // confirms that nothing else was counted.
    EXPECT_EQ(4, log.count(eLogLevelError, "no element has id " + std::to_string(id.value())));
    EXPECT_EQ(4, log.problems());
}
} // namespace

// Defining properties from descriptor objects, reading descriptors back, and
// the index characters of String objects.

#include "ScriptEngine/CTinyJS.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

const char* const ACCESSOR_WITH_VALUE =
    "property descriptors must not specify a value or be writable when a getter or setter has been specified";
const char* const NOT_CONFIGURABLE = "can't redefine non-configurable property";

void noop(const CScriptVarScopeFncPtr&, void*) {}

class ScriptProperties : public ::testing::Test
{
protected:
    CScriptVarPtr number(int n) { return newNumberVar(&engine, CScriptNumber(n)); }
    CScriptVarPtr truth(bool on) { return on ? engine.trueValue : engine.falseValue; }

    // A descriptor object with the given own children.
    CScriptVarPtr descriptor(const std::vector<std::pair<const char*, CScriptVarPtr>>& fields)
    {
        CScriptVarPtr d = newObjectVar(&engine);
        for (const auto& field : fields)
            d->addChild(field.first, field.second);
        return d;
    }

    // The text of the descriptor of `name`: "undefined", or its fields as
    // name=value pairs.
    std::string described(const CScriptVarPtr& target, const std::string& name)
    {
        CScriptVarPtr d = target->getOwnPropertyDescriptor(name);
        if (d->isUndefined())
            return "undefined";
        std::string out;
        for (const char* field : {"value", "writable", "get", "set", "enumerable", "configurable"})
            if (CScriptVarEntryPtr child = d->findChild(field))
                out += (out.empty() ? "" : " ") + std::string(field) + "=" + child->value->toText();
        return out;
    }

    CTinyJS engine;
};

TEST_F(ScriptProperties, DefinitionTable)
{
    CScriptVarPtr o = newObjectVar(&engine);
    CScriptVarPtr getter = newNativeCallbackVar(&engine, noop, nullptr);

    struct Step
    {
        const char* name;
        CScriptVarPtr descriptor;
        std::string failure;   // empty for success
        std::string afterwards;  // the descriptor of the property after the step
    };
    const Step steps[] = {
        // Only a value: read-only, not enumerable, not configurable.
        {"x", descriptor({{"value", number(1)}}), "", "value=1 writable=false enumerable=false configurable=false"},
        {"x", descriptor({{"value", number(1)}}), "", "value=1 writable=false enumerable=false configurable=false"},
        {"x", descriptor({{"value", newStringVar(&engine, "1")}}), "",
         "value=1 writable=false enumerable=false configurable=false"},
        {"x", descriptor({{"value", number(2)}}), NOT_CONFIGURABLE,
         "value=1 writable=false enumerable=false configurable=false"},
        {"x", descriptor({{"configurable", truth(true)}}), NOT_CONFIGURABLE,
         "value=1 writable=false enumerable=false configurable=false"},
        {"x", descriptor({{"enumerable", truth(true)}}), NOT_CONFIGURABLE,
         "value=1 writable=false enumerable=false configurable=false"},
        {"x", descriptor({{"writable", truth(true)}}), NOT_CONFIGURABLE,
         "value=1 writable=false enumerable=false configurable=false"},
        {"x", descriptor({{"get", getter}}), NOT_CONFIGURABLE,
         "value=1 writable=false enumerable=false configurable=false"},
        // get together with value defines nothing.
        {"y", descriptor({{"get", getter}, {"value", number(1)}}), ACCESSOR_WITH_VALUE, "undefined"},
        {"y", descriptor({{"set", getter}, {"writable", truth(false)}}), ACCESSOR_WITH_VALUE, "undefined"},
        // A configurable data property given only enumerable keeps its value.
        {"z", descriptor({{"value", number(5)}, {"configurable", truth(true)}, {"writable", truth(true)}}), "",
         "value=5 writable=true enumerable=false configurable=true"},
        {"z", descriptor({{"enumerable", truth(true)}}), "", "value=5 writable=true enumerable=true configurable=true"},
        // A configurable property turns into an accessor and back.
        {"z", descriptor({{"get", getter}}), "",
         "get=" + getter->toText() + " set=undefined enumerable=true configurable=true"},
        {"z", descriptor({{"value", number(7)}}), "", "value=7 writable=false enumerable=true configurable=true"},
    };
    for (const Step& step : steps)
    {
        const std::string what = std::string(step.name) + " " + step.descriptor->getParsableString();
        EXPECT_EQ(o->defineProperty(step.name, step.descriptor), step.failure) << what;
        EXPECT_EQ(described(o, step.name), step.afterwards) << what;
    }
    EXPECT_FALSE(o->findChild("y")) << "a refused definition adds nothing";
}

TEST_F(ScriptProperties, NonExtensibleTargetRefusesNewPropertiesOnly)
{
    CScriptVarPtr o = newObjectVar(&engine);
    o->addChild("kept", number(1));
    o->setExtensible(false);
    EXPECT_EQ(o->defineProperty("added", descriptor({{"value", number(1)}})), "is not extensible");
    EXPECT_FALSE(o->findChild("added"));
    EXPECT_EQ(o->defineProperty("kept", descriptor({{"value", number(2)}})), "");
    EXPECT_EQ(o->findChild("kept")->value->toText(), "2");
}

TEST_F(ScriptProperties, UndefinedValueHasNoDescriptor)
{
    CScriptVarPtr o = newObjectVar(&engine);
    o->addChild("u", engine.undefinedValue);
    o->addChild("wrapped", newWrapperObjectVar(&engine, number(3), engine.numberProto));
    EXPECT_EQ(described(o, "u"), "undefined");
    EXPECT_EQ(described(o, "missing"), "undefined");
    EXPECT_EQ(described(o, "wrapped"), "value=3 writable=true enumerable=true configurable=true")
        << "a wrapper object is described by its primitive";
}

TEST_F(ScriptProperties, StringObjectIndexCharacters)
{
    CScriptVarPtr s = newWrapperObjectVar(&engine, newStringVar(&engine, "abc"), engine.stringProto);
    struct Case
    {
        const char* name;
        std::string value;  // "<none>" when not a property
        std::string descriptor;
    };
    const Case cases[] = {
        {"1", "b", "value=b writable=false enumerable=true configurable=false"},
        {"0", "a", "value=a writable=false enumerable=true configurable=false"},
        {"01", "<none>", "undefined"},
        {"3", "undefined", "undefined"},
        {"x", "<none>", "undefined"},
    };
    for (const Case& c : cases)
    {
        CScriptVarEntryRef ref = s->findOwnProperty(c.name);
        EXPECT_EQ(ref ? ref->value->toText() : "<none>", c.value) << c.name;
        if (ref)
        {
            EXPECT_EQ(ref->flags, SCRIPTVARENTRY_ENUMERABLE) << c.name;
            EXPECT_EQ(ref.object.get(), s.get()) << c.name;
        }
        EXPECT_EQ(described(s, c.name), c.descriptor) << c.name;
    }
    EXPECT_EQ(s->defineProperty("1", descriptor({{"value", newStringVar(&engine, "z")}})), NOT_CONFIGURABLE);
    EXPECT_EQ(s->defineProperty("1", descriptor({{"value", newStringVar(&engine, "b")}})), "");
}

}  // namespace

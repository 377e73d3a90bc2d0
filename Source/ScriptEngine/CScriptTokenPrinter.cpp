/*
 * Rebuilds source text by walking a token list and appending to a growing string. Nested lists get
 * a fresh printer: function bodies and try blocks inherit the current indentation, while loop
 * parts and literal elements are put on one line. Between tokens the printer remembers whether a
 * line break is owed, whether the last token was a word and how many semicolons of a for header
 * are still to come. An owed break is written by the token after it, so the text does not end with
 * a stray one.
 */
#include "ScriptEngine/CScriptTokenPrinter.h"

#include "ScriptEngine/ScriptText.h"
#include "ScriptEngine/ScriptTokenizer.h"
#include "ScriptEngine/ScriptVar.h"

#include <vector>

namespace
{
// Relies on the function token ids forming one unbroken range; an id placed between the two bounds
// would be printed through functionText.
bool isFunctionToken(int id)
{
    return id >= LEX_FUNCTION_STATEMENT && id <= LEX_SETTER;
}

// Tokens printed as text that needs a space from a neighbouring word.
bool isWordToken(int id)
{
    if ((id >= LEX_ID && id <= LEX_FLOAT) || id == LEX_INT || id == LEX_DESTRUCTURING_VAR)
        return true;
    bool word = false;
    tokenToText(id, &word);
    return word && keywordToken(tokenToText(id)) == id;
}
} // namespace

CScriptTokenPrinter::CScriptTokenPrinter(const std::string& indent, const std::string& indentUnit)
    : indentation(indent), unit(indentUnit), separator(indentUnit.empty() ? " " : "\n")
{
}

// The text is appended to what earlier calls left in out, so the helpers build a new printer for
// each list. A range past the end stops at the last token.
std::string CScriptTokenPrinter::print(const TOKEN_VECT& list, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to && i < list.size(); ++i)
        printToken(list, i);
    return out;
}

std::string CScriptTokenPrinter::argumentsString(const CScriptTokenDataFnc& function)
{
    std::string text = "(";
    for (std::size_t i = 0; i < function.parameters.size(); ++i)
    {
        if (i)
            text += ", ";
        const CScriptToken& parameter = function.parameters[i];
        if (parameter.id() == LEX_DESTRUCTURING_VAR)
            text += patternText(parameter.destructuringVar());
        else if (parameter.id() == LEX_ID)
            text += parameter.string().text;
    }
    return text + ") ";
}

// The pattern is a flat list of key and target pairs in which a bracket as target opens or closes
// a level. The targets {, a, [ (with key b), c, ] and } come out as {a, b: [c]}, as long as
// quotePropertyName leaves b bare.
std::string CScriptTokenPrinter::patternText(const CScriptTokenDataDestructuringVar& pattern)
{
    std::string text;
    // Per open level: whether it is an object pattern and whether an element was written.
    std::vector<std::pair<bool, bool>> levels;
    for (const auto& [key, target] : pattern.pattern)
    {
        // A closing bracket is no element, so it gets no comma or key. An element a and a hole
        // leave "[a, " behind, and the extra comma makes it "[a, ,]".
        if (target == "]" || target == "}")
        {
            // A hole at the end needs its comma, or reading the text again drops it.
            if (target == "]" && !text.empty() && text.back() == ' ' && text.size() >= 2 &&
                text[text.size() - 2] == ',')
                text += ",";
            text += target;
            if (!levels.empty())
                levels.pop_back();
            continue;
        }
        if (!levels.empty())
        {
            if (levels.back().second)
                text += ", ";
            levels.back().second = true;
            const bool opens = target == "[" || target == "{";
            // {a} stays short because key and target agree. Testing for an opening bracket keeps
            // the key of a nested pattern even if the property is itself called "[".
            if (levels.back().first && (opens || key != target))
                text += quotePropertyName(key) + ": ";
        }
        text += target;
        if (target == "[" || target == "{")
            levels.emplace_back(target == "{", false);
    }
    return text;
}

std::string CScriptTokenPrinter::oneLine(const TOKEN_VECT& list, std::size_t count)
{
    CScriptTokenPrinter printer{std::string(), std::string()};
    return printer.print(list, 0, count);
}

// The order matters: "}" is handled before an owed break, since it writes its own; then come the
// break, the space that keeps two tokens apart, and the text itself.
void CScriptTokenPrinter::printToken(const TOKEN_VECT& list, std::size_t index)
{
    const CScriptToken& token = list[index];
    const int id = token.id();
    const bool word = isWordToken(id);
    const bool startsWithKeyword =
        isFunctionToken(id) || id == LEX_LOOP || id == LEX_FOR_IN || id == LEX_TRY_STATEMENT;

    if (id == '}')
    {
        // Limited to what is there, because a range may start inside a block and hold more "}"
        // than "{".
        const std::size_t shrink = std::min(unit.size(), indentation.size());
        indentation.resize(indentation.size() - shrink);
        // An empty block prints as {}; otherwise "}" goes on a line of its own.
        if (!out.empty() && out.back() == '{')
            out += "}";
        else
            out += separator + indentation + "}";
        breakPending = true;
        previousWord = false;
        return;
    }
    if (breakPending)
    {
        out += separator + indentation;
        breakPending = false;
        previousWord = false;
    }
    if ((word || startsWithKeyword) && previousWord)
        out += ' ';
    // Two operators that would scan as one ("a - -b", "a + ++b") keep a space
    // between them, and so does a number before a member access ("1 .x").
    if (!out.empty() && !word && !startsWithKeyword)
    {
        const std::string text = tokenToText(id);
        // Looks at the text already written rather than at the last token. For a, -, -, b the
        // second minus finds a minus there, and the result is "a- -b".
        const char last = out.back();
        if (((last == '+' || last == '-') && !text.empty() && text[0] == last) ||
            (id == '.' && last >= '0' && last <= '9'))
            out += ' ';
    }

    switch (id)
    {
    // These print nothing and leave previousWord alone, so words on both sides of one still get
    // their space.
    case LEX_SKIP:
    case LEX_T_FORWARD:
        return;
    case LEX_ID:
    case LEX_LABEL:
    case LEX_LOOP_LABEL:
        out += token.string().text;
        break;
    case LEX_STRING:
        out += quoteString(token.string().text);
        break;
    case LEX_INT:
        out += std::to_string(token.intData());
        break;
    case LEX_FLOAT:
        out += numberToText(CScriptNumber(token.floatData()), 10);
        break;
    case LEX_DESTRUCTURING_VAR:
        out += patternText(token.destructuringVar());
        break;
    case LEX_OBJECT_LITERAL:
        out += literalText(token.objectLiteral());
        break;
    case LEX_LOOP:
    case LEX_FOR_IN:
        out += loopText(token.loop());
        breakPending = true;
        break;
    case LEX_TRY_STATEMENT:
        out += tryText(token.tryData());
        breakPending = true;
        break;
    case '{':
        out += "{";
        indentation += unit;
        breakPending = true;
        break;
    case ';':
        out += ";";
        // In for(i=0;i<3;++i)x; the first two semicolons bring the counter from 2 to 0 and stay on
        // the line; the third ends the statement and owes a break.
        if (unbrokenSemicolons > 0)
            --unbrokenSemicolons;
        else
            breakPending = true;
        break;
    default:
        if (isFunctionToken(id))
        {
            out += functionText(token);
            if (id == LEX_FUNCTION_STATEMENT || id == LEX_FUNCTION_HOISTED)
                breakPending = true;
        }
        else
        {
            if (id == LEX_R_FOR)
                unbrokenSemicolons = 2;
            out += tokenToText(id);
        }
        break;
    }
    previousWord = word;
}

std::string CScriptTokenPrinter::functionText(const CScriptToken& token) const
{
    const CScriptTokenDataFnc& function = token.fnc();
    // Accessors print as accessors, so that reading the text again gives
    // accessors and not functions stored under their names.
    std::string text = token.id() == LEX_GETTER ? "get " : token.id() == LEX_SETTER ? "set " : "function ";
    if (!function.name.empty())
        text += function.name;
    text += argumentsString(function);
    CScriptTokenPrinter body(indentation, unit);
    text += body.print(function.body);
    if (function.body.empty() || function.body.front().id() != '{')
        text += ";";
    return text;
}

std::string CScriptTokenPrinter::loopText(const CScriptTokenDataLoop& loop) const
{
    // Both tables are indexed by the loop kind, and the comparisons below lean on the same order:
    // the three in/of forms, then for, while and do.
    static const char* const heads[] = {"for each(", "for(", "for(", "for(", "while(", "do "};
    static const char* const separators[] = {" in ", " in ", " of ", "; "};
    // A kind outside the table is treated as a plain for, which keeps the index in range.
    const int kind = loop.kind >= 0 && loop.kind <= 5 ? loop.kind : CScriptTokenDataLoop::FOR;
    const bool forIn = kind <= CScriptTokenDataLoop::FOR_OF;
    std::string text = heads[kind];
    // No separator is written between init and condition, so the semicolon there has to come from
    // the tokens. With init "i=0;", condition "i<3" and iteration "++i" the head reads
    // "for(i=0;i<3; ++i)".
    if (kind == CScriptTokenDataLoop::FOR)
        text += oneLine(loop.init, loop.init.size());
    if (kind <= CScriptTokenDataLoop::WHILE)
    {
        // A for-in condition ends with the seven tokens of the iterator step.
        const std::size_t count =
            forIn && loop.condition.size() >= 7 ? loop.condition.size() - 7 : loop.condition.size();
        text += oneLine(loop.condition, count);
    }
    if (kind <= CScriptTokenDataLoop::FOR)
        text += std::string(separators[kind]) + oneLine(loop.iteration, loop.iteration.size());
    if (kind <= CScriptTokenDataLoop::WHILE)
        text += ")";
    text += oneLine(loop.body, loop.body.size());
    if (kind == CScriptTokenDataLoop::DO)
        text += " while(" + oneLine(loop.condition, loop.condition.size()) + ");";
    return text;
}

std::string CScriptTokenPrinter::tryText(const CScriptTokenDataTry& data) const
{
    std::string text = "try " + CScriptTokenPrinter(indentation, unit).print(data.tryBlock);
    for (const CScriptTokenDataTry::CatchClause& clause : data.catchClauses)
    {
        text += separator + indentation + "catch(";
        if (clause.binding)
            text += patternText(*clause.binding);
        // The first token of head is left out; what follows it is the guard of the clause, and a
        // head of one token means there is none.
        if (clause.head.size() > 1)
            text += " if " + oneLine(TOKEN_VECT(clause.head.begin() + 1, clause.head.end()), clause.head.size() - 1);
        text += ") " + CScriptTokenPrinter(indentation, unit).print(clause.block);
    }
    if (!data.finallyBlock.empty())
        text += separator + indentation + "finally " + CScriptTokenPrinter(indentation, unit).print(data.finallyBlock);
    return text;
}

std::string CScriptTokenPrinter::literalText(const CScriptTokenDataObjectLiteral& literal) const
{
    const bool isObject = literal.kind == CScriptTokenDataObjectLiteral::OBJECT;
    std::string text = isObject ? "{ " : "[ ";
    for (std::size_t i = 0; i < literal.elements.size(); ++i)
    {
        const CScriptTokenDataObjectLiteral::Element& element = literal.elements[i];
        if (i)
            text += ", ";
        // functionText already writes "get" or "set" and the name, so a key in front would repeat
        // it.
        const bool accessor = element.value.size() == 1 &&
                              (element.value[0].id() == LEX_GETTER || element.value[0].id() == LEX_SETTER);
        if (isObject && !accessor)
            text += quotePropertyName(element.key) + " : ";
        text += oneLine(element.value, element.value.size());
    }
    // A hole at the end needs its comma, or reading the text again drops it.
    if (!isObject && !literal.elements.empty() && literal.elements.back().value.empty())
        text += ",";
    // An array of 1 and a hole gives "[ 1, , ]": one comma separates the two elements, the other
    // stands for the hole.
    return text + (isObject ? " }" : " ]");
}

std::string CScriptTokenDataFnc::getArgumentsString() const
{
    return CScriptTokenPrinter::argumentsString(*this);
}

std::string tokensToSource(const TOKEN_VECT& list, std::size_t from, std::size_t to, const std::string& indentation,
                           const std::string& unit)
{
    CScriptTokenPrinter printer(indentation, unit);
    return printer.print(list, from, to);
}

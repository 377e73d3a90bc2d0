#pragma once

// Test helpers over finished token lists: a plain text form for comparisons
// and a checker of skip links.

#include "ScriptEngine/CScriptToken.h"

#include <memory>
#include <string>
#include <vector>

class CScriptException;
class CScriptTokenParser;

namespace scripttest
{
// Parses `source`; a script exception is a test failure and gives null.
std::unique_ptr<CScriptTokenParser> parse(const std::string& source, const char* fileName = "p.js");

// The script exception that parsing `source` raises, or null.
std::unique_ptr<CScriptException> parseError(const std::string& source, const char* fileName = "p.js");

// Space-separated tokens: names and labels as written, numbers, strings in
// double quotes, every other token by its display text.
std::string describe(const TOKEN_VECT& list);

// Checks every skip link of `list` and of every payload list below it;
// returns one line per wrong link (empty when all land right after their
// construct).
std::vector<std::string> checkSkipLinks(const TOKEN_VECT& list);

// Scripts covering every statement kind, labels, guarded catch clauses, let
// heads and let expressions, for each, for-of, try/catch/finally, literals,
// accessors and patterns.
const std::vector<std::string>& corpus();
} // namespace scripttest

// The engine's byte and keyword tables and the lookups over them.
#include <string_view>
#include <unordered_set>

#include "engine/ScriptShrinker.h"
#include "engine/TokenKinds.h"

// Operator characters: each one is a token of its own. Keep this order.
const char CScriptShrinker::s_operatorChars[24] = {'+', '-', '*', '/', '%', '<', '=', '>', '!', '&', '|', '^',
                                                   '~', '?', ':', '(', ')', '{', '}', '.', ';', ',', '[', ']'};

// Bytes that separate tokens inside a line.
const char CScriptShrinker::s_spaceChars[4] = {' ', '\t', '\r', '\n'};

// Keywords, zero-padded fields of 32 bytes, in this order.
const char CScriptShrinker::s_keywords[59][32] = {
    "abstract", "boolean",  "break",      "byte",       "case",      "catch",        "char",    "class",
    "const",    "continue", "debugger",   "default",    "delete",    "do",           "double",  "else",
    "enum",     "export",   "extends",    "false",      "final",     "finally",      "float",   "for",
    "function", "goto",     "if",         "implements", "import",    "in",           "instanceof", "int",
    "interface", "long",    "native",     "new",        "null",      "package",      "private", "protected",
    "public",   "return",   "short",      "static",     "super",     "switch",       "synchronized", "this",
    "throw",    "throws",   "transient",  "true",       "try",       "typeof",       "var",     "void",
    "volatile", "while",    "with"};

// The same keywords without the four that are values ("false", "null", "this", "true").
const char CScriptShrinker::s_nonValueKeywords[55][32] = {
    "abstract", "boolean",  "break",      "byte",       "case",      "catch",     "char",    "class",
    "const",    "continue", "debugger",   "default",    "delete",    "do",        "double",  "else",
    "enum",     "export",   "extends",    "final",      "finally",   "float",     "for",     "function",
    "goto",     "if",       "implements", "import",     "in",        "instanceof", "int",    "interface",
    "long",     "native",   "new",        "package",    "private",   "protected", "public",  "return",
    "short",    "static",   "super",      "switch",     "synchronized", "throw",  "throws",  "transient",
    "try",      "typeof",   "var",        "void",       "volatile",  "while",     "with"};

namespace {

// A set over the entries of a table of zero-padded fields, so that a lookup costs one hash.
template <size_t N>
std::unordered_set<std::string_view> MakeSet(const char (&table)[N][32]) {
    std::unordered_set<std::string_view> set;
    for (const auto& entry : table) set.emplace(entry, std::char_traits<char>::length(entry));
    return set;
}

const std::unordered_set<std::string_view>& KeywordSet() {
    static const auto set = MakeSet(CScriptShrinker::s_keywords);
    return set;
}

const std::unordered_set<std::string_view>& NonValueKeywordSet() {
    static const auto set = MakeSet(CScriptShrinker::s_nonValueKeywords);
    return set;
}

}  // namespace

int CScriptShrinker::IsOperatorChar(char ch) { return TokenKinds::IsOperatorByte(ch) ? 1 : 0; }

int CScriptShrinker::IsSpaceChar(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

int CScriptShrinker::IsKeyword(const CString& s) { return TokenKinds::IsKeyword(s.View()) ? 1 : 0; }

int CScriptShrinker::IsNonValueKeyword(const CString& s) { return TokenKinds::IsNonValueKeyword(s.View()) ? 1 : 0; }

int CScriptShrinker::IsInList(const CStringArray& list, const CString& s) {
    for (const CString& entry : list)
        if (entry == s) return 1;
    return 0;
}

namespace TokenKinds {

bool IsKeyword(std::string_view s) { return s.size() < 32 && KeywordSet().count(s) != 0; }

bool IsNonValueKeyword(std::string_view s) { return s.size() < 32 && NonValueKeywordSet().count(s) != 0; }

}  // namespace TokenKinds

// The engine's byte and keyword tables and the lookups over them.
#include <string_view>
#include <vector>

#include "engine/ScriptShrinker.h"
#include "engine/TokenKinds.h"

// Operator characters: each one is a token of its own. Keep this order.
const char CScriptShrinker::s_operatorChars[24] = {'+', '-', '*', '/', '%', '<', '=', '>', '!', '&', '|', '^',
                                                   '~', '?', ':', '(', ')', '{', '}', '.', ';', ',', '[', ']'};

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

// The entries of a keyword table by length and first letter, so that a lookup compares
// a token with at most a few entries.
class CKeywordIndex {
public:
    template <size_t N>
    explicit CKeywordIndex(const char (&table)[N][32]) {
        for (const auto& entry : table) {
            const std::string_view word(entry, std::char_traits<char>::length(entry));
            m_buckets[word.size()][word[0] - 'a'].push_back(word);
        }
    }
    bool Contains(std::string_view s) const {
        if (s.empty() || s.size() >= 32 || s[0] < 'a' || s[0] > 'z') return false;
        for (std::string_view word : m_buckets[s.size()][s[0] - 'a'])
            if (word == s) return true;
        return false;
    }

private:
    std::vector<std::string_view> m_buckets[32][26];
};

const CKeywordIndex& KeywordSet() {
    static const CKeywordIndex index(CScriptShrinker::s_keywords);
    return index;
}

const CKeywordIndex& NonValueKeywordSet() {
    static const CKeywordIndex index(CScriptShrinker::s_nonValueKeywords);
    return index;
}

}  // namespace

int CScriptShrinker::IsOperatorChar(char ch) { return TokenKinds::IsOperatorByte(ch) ? 1 : 0; }

int CScriptShrinker::IsSpaceChar(char ch) { return TokenKinds::IsSpaceByte(ch) ? 1 : 0; }

int CScriptShrinker::IsKeyword(const CString& s) { return TokenKinds::IsKeyword(s.View()) ? 1 : 0; }

int CScriptShrinker::IsNonValueKeyword(const CString& s) { return TokenKinds::IsNonValueKeyword(s.View()) ? 1 : 0; }

int CScriptShrinker::IsInList(const CStringArray& list, const CString& s) {
    for (const CString& entry : list)
        if (entry == s) return 1;
    return 0;
}

namespace TokenKinds {

bool IsKeyword(std::string_view s) { return KeywordSet().Contains(s); }

bool IsNonValueKeyword(std::string_view s) { return NonValueKeywordSet().Contains(s); }

}  // namespace TokenKinds

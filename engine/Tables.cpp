// The engine's byte and keyword tables and the lookups over them.
#include <string_view>
#include <vector>

#include "engine/ScriptShrinker.h"
#include "engine/ShortNameTable.h"
#include "engine/TokenKinds.h"

// Operator characters: each one is a token of its own. Keep this order.
const char CScriptShrinker::s_operatorChars[24] = {'+', '-', '*', '/', '%', '<', '=', '>', '!', '&', '|', '^',
                                                   '~', '?', ':', '(', ')', '{', '}', '.', ';', ',', '[', ']'};

// Keywords, zero-padded fields of 32 bytes, in this order.
const char CScriptShrinker::s_keywords[59][32] = {
    "abstract",   "boolean",      "break",    "byte",       "case",   "catch",     "char",     "class",  "const",
    "continue",   "debugger",     "default",  "delete",     "do",     "double",    "else",     "enum",   "export",
    "extends",    "false",        "final",    "finally",    "float",  "for",       "function", "goto",   "if",
    "implements", "import",       "in",       "instanceof", "int",    "interface", "long",     "native", "new",
    "null",       "package",      "private",  "protected",  "public", "return",    "short",    "static", "super",
    "switch",     "synchronized", "this",     "throw",      "throws", "transient", "true",     "try",    "typeof",
    "var",        "void",         "volatile", "while",      "with"};

// The same keywords without the four that are values ("false", "null", "this", "true").
const char CScriptShrinker::s_nonValueKeywords[55][32] = {
    "abstract", "boolean",  "break",      "byte",    "case",         "catch",      "char",   "class",
    "const",    "continue", "debugger",   "default", "delete",       "do",         "double", "else",
    "enum",     "export",   "extends",    "final",   "finally",      "float",      "for",    "function",
    "goto",     "if",       "implements", "import",  "in",           "instanceof", "int",    "interface",
    "long",     "native",   "new",        "package", "private",      "protected",  "public", "return",
    "short",    "static",   "super",      "switch",  "synchronized", "throw",      "throws", "transient",
    "try",      "typeof",   "var",        "void",    "volatile",     "while",      "with"};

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

CShortNameTable::CShortNameTable() : m_nextWord(512) {
    // "a" to "z", then "aa" to "az", "ba" to "bz", ... up to "sr": 512 names.
    char fast = 'a';
    char slow = 'a';
    for (int i = 0; i < 512; ++i) {
        if (i < 26) {
            m_names.Add(CString(fast));
        } else {
            CString name;
            name.Format("%s%s", CString(slow).GetString(), CString(fast).GetString());
            m_names.Add(name);
            if (fast == 'z') ++slow;
        }
        fast = fast == 'z' ? 'a' : static_cast<char>(fast + 1);
    }
}

const CString& CShortNameTable::At(int x) {
    if (x < 0) throw CInvalidArgException();
    while (m_names.GetSize() <= x) {
        const std::string word = WordAt(m_nextWord++);
        if (!IsReservedWord(word)) m_names.Add(CString(word));
    }
    return m_names[x];
}

std::string CShortNameTable::WordAt(long long ordinal) {
    // 26 words of one letter come first, then 26 * 26 of two letters, and so on.
    size_t length = 1;
    long long count = 26;
    while (ordinal >= count) {
        ordinal -= count;
        count *= 26;
        ++length;
    }
    std::string word(length, 'a');
    for (size_t k = length; k-- > 0; ordinal /= 26) word[k] = static_cast<char>('a' + ordinal % 26);
    return word;
}

bool CShortNameTable::IsReservedWord(std::string_view word) {
    // Reserved and contextual words of JavaScript that the keyword table lacks, and
    // names a program cannot shadow without changing what it means.
    static const std::string_view s_more[] = {"let", "yield", "await", "async", "of",        "as",
                                              "get", "set",   "from",  "eval",  "arguments", "undefined"};
    if (TokenKinds::IsKeyword(word)) return true;
    for (std::string_view w : s_more)
        if (w == word) return true;
    return false;
}

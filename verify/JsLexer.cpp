// The parser's tokenizer (see JsLexer.h).
#include "verify/JsLexer.h"

#include <unicode/uchar.h>

#include <array>
#include <cstring>

namespace JsSyntax {

namespace {

// kStringStop: a byte where a plain run of string characters ends (a quote, "\", a
// line end, or a byte past ASCII); kTemplateStop: the same in a template.
enum : std::uint8_t { kIdS = 1, kIdP = 2, kDig = 4, kHexD = 8, kBlank = 16, kStringStop = 32, kTemplateStop = 64 };

constexpr std::array<std::uint8_t, 256> MakeClasses() {
    std::array<std::uint8_t, 256> c{};
    for (int b = 'a'; b <= 'z'; ++b) c[b] = kIdS | kIdP;
    for (int b = 'A'; b <= 'Z'; ++b) c[b] = kIdS | kIdP;
    for (int b = '0'; b <= '9'; ++b) c[b] = kIdP | kDig | kHexD;
    for (int b : {'a', 'b', 'c', 'd', 'e', 'f', 'A', 'B', 'C', 'D', 'E', 'F'}) c[b] |= kHexD;
    c['$'] = c['_'] = kIdS | kIdP;
    for (int b : {' ', '\t', '\v', '\f'}) c[b] = kBlank;
    for (int b : {'"', '\'', '\\', '\n', '\r'}) c[b] |= kStringStop;
    for (int b : {'`', '$', '\\'}) c[b] |= kTemplateStop;
    for (int b = 0x80; b < 0x100; ++b) c[b] |= kStringStop | kTemplateStop;
    return c;
}

constexpr std::array<std::uint8_t, 256> s_class = MakeClasses();

inline std::uint8_t ClassOf(char ch) { return s_class[static_cast<unsigned char>(ch)]; }

inline int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The words of Kw in the order of that enum from Kw::Await on (keep in this order).
constexpr std::string_view s_words[] = {
    "await", "break", "case", "catch", "class", "const", "continue", "debugger", "default", "delete",
    "do", "else", "enum", "export", "extends", "false", "finally", "for", "function", "if", "import",
    "in", "instanceof", "new", "null", "return", "super", "switch", "this", "throw", "true", "try",
    "typeof", "var", "void", "while", "with", "yield", "implements", "interface", "let", "package",
    "private", "protected", "public", "static", "as", "async", "from", "get", "of", "set", "target",
    "meta", "arguments", "eval", "constructor", "__proto__", "accessor", "using",
};


}  // namespace

void AppendUtf8(std::string& s, std::uint32_t cp) {
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

namespace {

// The words by a hash of their length, first and last letters, in a table of 512
// slots with linear probing, made once.
inline unsigned WordHash(std::string_view w) {
    return (static_cast<unsigned>(w.size()) * 61u + static_cast<unsigned char>(w[0]) * 7u +
            static_cast<unsigned char>(w[w.size() - 1]) * 3u + static_cast<unsigned char>(w[1])) & 511u;
}

struct WordTable {
    std::array<std::uint8_t, 512> slot{};  // index into s_words + 1, 0: empty
    WordTable() {
        for (size_t i = 0; i < std::size(s_words); ++i) {
            unsigned h = WordHash(s_words[i]);
            while (slot[h]) h = (h + 1) & 511u;
            slot[h] = static_cast<std::uint8_t>(i + 1);
        }
    }
};

const WordTable s_wordTable;

}  // namespace

Kw KeywordOf(std::string_view name) {
    if (name.size() < 2 || name.size() > 11) return Kw::None;
    const char c = name[0];
    if (!((c >= 'a' && c <= 'y') || c == '_')) return Kw::None;
    for (unsigned h = WordHash(name);; h = (h + 1) & 511u) {
        const std::uint8_t s = s_wordTable.slot[h];
        if (s == 0) return Kw::None;
        if (s_words[s - 1] == name) return static_cast<Kw>(s - 1 + static_cast<size_t>(Kw::Await));
    }
}

bool IsIdStart(std::uint32_t cp) {
    if (cp < 0x80) return ClassOf(static_cast<char>(cp)) & kIdS;
    return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ID_START);
}

bool IsIdPart(std::uint32_t cp) {
    if (cp < 0x80) return ClassOf(static_cast<char>(cp)) & kIdP;
    if (cp == 0x200C || cp == 0x200D) return true;
    return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ID_CONTINUE);
}

CLexer::CLexer(std::string_view text, Encoding encoding, bool module)
    : m_text(text), m_encoding(encoding), m_module(module) {}

std::string_view CLexer::Keep(std::string s) {
    m_kept.push_back(std::move(s));
    return m_kept.back();
}

Token CLexer::Fail(std::uint32_t at, const char* message) {
    if (m_error.empty()) {
        m_error = message;
        m_errorPos = at;
    }
    Token t;
    t.type = Tok::Error;
    t.start = at;
    t.end = at;
    return t;
}

std::uint32_t CLexer::CodePointAt(std::uint32_t p, std::uint32_t& len) const {
    const size_t n = m_text.size();
    const auto b0 = static_cast<unsigned char>(m_text[p]);
    len = 1;
    if (b0 < 0x80) return b0;
    if (m_encoding == Encoding::SingleByte) return b0 == 0xA0 ? 0xA0 : 0x10000 + b0;
    if (m_encoding == Encoding::ShiftJis) {
        // Characters past ASCII stand for letters, except the ideographic space.
        if ((b0 >= 0x81 && b0 <= 0x9F) || (b0 >= 0xE0 && b0 <= 0xFC)) {
            if (p + 1 >= n) return ~0u;
            len = 2;
            if (b0 == 0x81 && m_text[p + 1] == '\x40') return 0x3000;
        }
        return 0x10000 + b0;
    }
    int extra = 0;
    std::uint32_t cp = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) extra = 1, cp = b0 & 0x1F;
    else if (b0 >= 0xE0 && b0 <= 0xEF) extra = 2, cp = b0 & 0x0F;
    else if (b0 >= 0xF0 && b0 <= 0xF4) extra = 3, cp = b0 & 0x07;
    else return ~0u;
    if (p + extra >= n) return ~0u;
    for (int i = 1; i <= extra; ++i) {
        const auto b = static_cast<unsigned char>(m_text[p + i]);
        if ((b & 0xC0) != 0x80) return ~0u;
        cp = (cp << 6) | (b & 0x3F);
    }
    if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
        return ~0u;
    len = static_cast<std::uint32_t>(extra + 1);
    return cp;
}

bool CLexer::IsLineEndAt(std::uint32_t p, std::uint32_t& len) const {
    const char c = m_text[p];
    len = 1;
    if (c == '\n') return true;
    if (c == '\r') {
        if (p + 1 < m_text.size() && m_text[p + 1] == '\n') len = 2;
        return true;
    }
    if (c == '\xE2' && m_encoding == Encoding::Utf8 && p + 2 < m_text.size() && m_text[p + 1] == '\x80' &&
        (m_text[p + 2] == '\xA8' || m_text[p + 2] == '\xA9')) {
        len = 3;
        return true;
    }
    return false;
}

bool CLexer::IsSpaceAt(std::uint32_t p, std::uint32_t& len) const {
    const std::uint32_t cp = CodePointAt(p, len);
    if (cp < 0x80) return ClassOf(static_cast<char>(cp)) & kBlank;
    if (cp == 0xA0 || cp == 0xFEFF || cp == 0x1680 || cp == 0x202F || cp == 0x205F || cp == 0x3000) return true;
    return cp >= 0x2000 && cp <= 0x200A;
}

// Passes over a block comment at "/*": true when it holds a line terminator. When it
// does not end, m_pos stays at the "/*".
bool CLexer::SkipBlockComment() {
    const char* const text = m_text.data();
    const std::uint32_t n = static_cast<std::uint32_t>(m_text.size());
    bool lineEnd = false;
    for (std::uint32_t p = m_pos + 2; p + 1 < n; ++p) {
        const char c = text[p];
        if (c == '*' && text[p + 1] == '/') {
            m_pos = p + 2;
            if (lineEnd) m_lineStart = true;
            return lineEnd;
        }
        std::uint32_t len;
        if (!lineEnd && (c == '\n' || c == '\r' || c == '\xE2') && IsLineEndAt(p, len)) lineEnd = true;
    }
    return false;
}

void CLexer::SkipLineComment() {
    const std::uint32_t n = static_cast<std::uint32_t>(m_text.size());
    while (m_pos < n) {
        const char c = m_text[m_pos];
        if (c == '\n' || c == '\r') return;
        std::uint32_t len;
        if (c == '\xE2' && IsLineEndAt(m_pos, len)) return;
        ++m_pos;
    }
}

// Skips white space and comments; returns false on a comment that does not end.
// Runs of spaces and tabs, the bulk of indentation, are passed over in a tight loop;
// everything else past them is told by its first byte.
bool CLexer::SkipBlanks(std::uint8_t& flags) {
    const char* const text = m_text.data();
    const std::uint32_t n = static_cast<std::uint32_t>(m_text.size());
    std::uint32_t p = m_pos;
    while (p < n) {
        const char c = text[p];
        if (c == ' ' || c == '\t') {
            ++p;
            continue;
        }
        if (c == '\n') {
            ++p;
            flags |= kNewlineBefore;
            m_lineStart = true;
            continue;
        }
        if (static_cast<unsigned char>(c) > '/' && c != '<' && static_cast<unsigned char>(c) < 0x80) break;
        std::uint32_t len;
        if (c == '\r' || (c == '\xE2' && IsLineEndAt(p, len))) {
            IsLineEndAt(p, len);
            p += len;
            flags |= kNewlineBefore;
            m_lineStart = true;
        } else if (c == '/' && p + 1 < n && text[p + 1] == '/') {
            m_pos = p;
            SkipLineComment();
            Record(p);
            p = m_pos;
        } else if (c == '/' && p + 1 < n && text[p + 1] == '*') {
            m_pos = p;
            if (!SkipBlockComment()) {
                if (m_pos == p) return false;  // no "*/"
            } else {
                flags |= kNewlineBefore;
            }
            Record(p);
            p = m_pos;
        } else if (!m_module && c == '<' && m_text.substr(p, 4) == "<!--") {
            m_pos = p;
            SkipLineComment();
            Record(p);
            p = m_pos;
        } else if (!m_module && c == '-' && m_lineStart && m_text.substr(p, 3) == "-->") {
            m_pos = p;
            SkipLineComment();
            Record(p);
            p = m_pos;
        } else if ((static_cast<unsigned char>(c) >= 0x80 || c == '\v' || c == '\f') && IsSpaceAt(p, len)) {
            p += len;
        } else {
            break;
        }
    }
    m_pos = p;
    return true;
}

Token CLexer::Next(bool regexAllowed) {
    std::uint8_t flags = 0;
    if (m_pos == 0 && m_text.substr(0, 2) == "#!") {
        SkipLineComment();
        Record(0);
    }
    if (!SkipBlanks(flags)) return Fail(m_pos, "a comment does not end");
    m_lineStart = false;
    const std::uint32_t start = m_pos;
    Token t;
    if (m_pos >= m_text.size()) {
        t.type = Tok::End;
        t.start = t.end = start;
    } else {
        const char c = m_text[m_pos];
        const std::uint8_t cls = ClassOf(c);
        if (cls & kIdS) t = ReadName(start, false);
        else if (cls & kDig) t = ReadNumber(start);
        else if (c == '"' || c == '\'') t = ReadString(start);
        else if (c == '`') t = ReadTemplatePart(start, true);
        else if (c == '.' && m_pos + 1 < m_text.size() && (ClassOf(m_text[m_pos + 1]) & kDig)) t = ReadNumber(start);
        else if (c == '/' && regexAllowed) t = ReadRegExp(start);
        else if (c == '#' && m_pos + 1 < m_text.size()) t = ReadName(start, true);
        else if (c == '\\' || static_cast<unsigned char>(c) >= 0x80) t = ReadName(start, false);
        else t = ReadPunct(start);
    }
    t.flags |= flags;
    return t;
}

bool CLexer::ReadEscapedCodePoint(std::uint32_t& cp) {
    // at "\u"
    const std::uint32_t n = static_cast<std::uint32_t>(m_text.size());
    if (m_pos + 1 >= n || m_text[m_pos + 1] != 'u') return false;
    m_pos += 2;
    cp = 0;
    if (m_pos < n && m_text[m_pos] == '{') {
        ++m_pos;
        int digits = 0;
        while (m_pos < n && HexValue(m_text[m_pos]) >= 0) {
            cp = cp * 16 + static_cast<std::uint32_t>(HexValue(m_text[m_pos++]));
            if (cp > 0x10FFFF) return false;
            ++digits;
        }
        if (digits == 0 || m_pos >= n || m_text[m_pos] != '}') return false;
        ++m_pos;
        return true;
    }
    for (int i = 0; i < 4; ++i) {
        if (m_pos >= n || HexValue(m_text[m_pos]) < 0) return false;
        cp = cp * 16 + static_cast<std::uint32_t>(HexValue(m_text[m_pos++]));
    }
    return true;
}

Token CLexer::ReadName(std::uint32_t start, bool priv) {
    const std::uint32_t n = static_cast<std::uint32_t>(m_text.size());
    if (priv) ++m_pos;
    const std::uint32_t nameStart = m_pos;
    // the common case first: a name of ASCII letters, digits, "$" and "_" only
    if (m_pos < n && (ClassOf(m_text[m_pos]) & kIdS)) {
        const char* const text = m_text.data();
        std::uint32_t p = m_pos + 1;
        while (p < n && (ClassOf(text[p]) & kIdP)) ++p;
        if (p >= n || (text[p] != '\\' && static_cast<unsigned char>(text[p]) < 0x80)) {
            m_pos = p;
            Token t;
            t.type = priv ? Tok::PrivateName : Tok::Name;
            t.start = start;
            t.end = p;
            t.value = m_text.substr(nameStart, p - nameStart);
            if (!priv) t.kw = KeywordOf(t.value);
            return t;
        }
    }
    std::string decoded;
    bool escaped = false;
    while (m_pos < n) {
        const char c = m_text[m_pos];
        const bool first = m_pos == nameStart;
        if (ClassOf(c) & (first ? kIdS : kIdP)) {
            if (escaped) decoded += c;
            ++m_pos;
            continue;
        }
        std::uint32_t cp, len = 0;
        const std::uint32_t at = m_pos;
        if (c == '\\') {
            if (!ReadEscapedCodePoint(cp)) return Fail(at, "an escape in a name is not valid");
            if (!(first ? IsIdStart(cp) : IsIdPart(cp))) return Fail(at, "an escape in a name stands for no letter");
            if (!escaped) decoded.assign(m_text.substr(nameStart, at - nameStart));
            escaped = true;
            AppendUtf8(decoded, cp);
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x80) break;
        cp = CodePointAt(m_pos, len);
        if (cp == ~0u) return Fail(m_pos, "the text is not valid in its encoding");
        if (!(first ? IsIdStart(cp) : IsIdPart(cp))) break;
        if (escaped) decoded.append(m_text.substr(m_pos, len));
        m_pos += len;
    }
    if (m_pos == nameStart) {
        if (priv) return Fail(start, "a \"#\" is not followed by a name");
        std::uint32_t len;
        const std::uint32_t cp = CodePointAt(m_pos, len);
        return Fail(start, cp == ~0u ? "the text is not valid in its encoding" : "a character that cannot stand here");
    }
    Token t;
    t.type = priv ? Tok::PrivateName : Tok::Name;
    t.start = start;
    t.end = m_pos;
    t.value = escaped ? Keep(std::move(decoded)) : m_text.substr(nameStart, m_pos - nameStart);
    if (escaped) t.flags |= kEscaped;
    if (!priv) t.kw = KeywordOf(t.value);
    return t;
}

// Digits of base with "_" between two digits where allowed; false on a misplaced "_".
bool CLexer::ReadDigits(int base, bool allowSeparators) {
    const std::uint32_t n = static_cast<std::uint32_t>(m_text.size());
    bool lastDigit = false;
    while (m_pos < n) {
        const char c = m_text[m_pos];
        if (c == '_') {
            if (!allowSeparators || !lastDigit) return false;
            lastDigit = false;
            ++m_pos;
            continue;
        }
        const int v = HexValue(c);
        if (v < 0 || v >= base) break;
        lastDigit = true;
        ++m_pos;
    }
    return lastDigit || m_pos == 0 || m_text[m_pos - 1] != '_';
}

Token CLexer::ReadNumber(std::uint32_t start) {
    const std::uint32_t n = static_cast<std::uint32_t>(m_text.size());
    Token t;
    t.type = Tok::Number;
    t.start = start;
    const char c0 = m_text[m_pos];
    const char c1 = m_pos + 1 < n ? static_cast<char>(m_text[m_pos + 1] | 0x20) : 0;
    bool integerOnly = false;
    if (c0 == '0' && (c1 == 'x' || c1 == 'o' || c1 == 'b')) {
        m_pos += 2;
        const std::uint32_t digitsAt = m_pos;
        if (!ReadDigits(c1 == 'x' ? 16 : c1 == 'o' ? 8 : 2, true) || m_pos == digitsAt)
            return Fail(start, "a number is not written correctly");
    } else if (c0 == '0' && m_pos + 1 < n && (ClassOf(m_text[m_pos + 1]) & kDig)) {
        // 017 (octal) and 019 (decimal) of old code
        t.flags |= kLegacyOctal;
        ++m_pos;
        bool octal = true;
        while (m_pos < n && (ClassOf(m_text[m_pos]) & kDig)) {
            if (m_text[m_pos] >= '8') octal = false;
            ++m_pos;
        }
        integerOnly = octal;
        if (!octal && m_pos < n && m_text[m_pos] == '.') {
            ++m_pos;
            if (!ReadDigits(10, false)) return Fail(start, "a number is not written correctly");
        }
        if (octal && m_pos < n && m_text[m_pos] == 'n') return Fail(start, "a number is not written correctly");
    } else {
        bool fraction = false;
        if (c0 != '.') {
            if (c0 == '0' && m_pos + 1 < n && m_text[m_pos + 1] == '_') return Fail(start, "a number is not written correctly");
            if (!ReadDigits(10, true)) return Fail(start, "a number is not written correctly");
        }
        if (m_pos < n && m_text[m_pos] == '.') {
            fraction = true;
            ++m_pos;
            if (m_pos < n && m_text[m_pos] == '_') return Fail(start, "a number is not written correctly");
            if (!ReadDigits(10, true)) return Fail(start, "a number is not written correctly");
        }
        if (m_pos < n && (m_text[m_pos] | 0x20) == 'e') {
            fraction = true;
            ++m_pos;
            if (m_pos < n && (m_text[m_pos] == '+' || m_text[m_pos] == '-')) ++m_pos;
            const std::uint32_t digitsAt = m_pos;
            if (m_pos < n && m_text[m_pos] == '_') return Fail(start, "a number is not written correctly");
            if (!ReadDigits(10, true) || m_pos == digitsAt) return Fail(start, "a number is not written correctly");
        }
        if (fraction && m_pos < n && m_text[m_pos] == 'n') return Fail(start, "a number is not written correctly");
    }
    (void)integerOnly;
    if (m_pos < n && m_text[m_pos] == 'n' && !(t.flags & kLegacyOctal)) {
        ++m_pos;
        t.type = Tok::BigInt;
    }
    if (m_pos < n) {
        std::uint32_t len;
        const char c = m_text[m_pos];
        const std::uint32_t cp = static_cast<unsigned char>(c) < 0x80 ? static_cast<unsigned char>(c) : CodePointAt(m_pos, len);
        if (c == '\\' || (cp != ~0u && IsIdStart(cp)) || (ClassOf(c) & kDig))
            return Fail(m_pos, "a name or digit follows a number directly");
    }
    t.end = m_pos;
    t.value = m_text.substr(start, m_pos - start);
    return t;
}

// One escape after "\" in a string or template; false when it is not valid. In a
// template, octal escapes are not valid either.
bool CLexer::ReadEscape(char quote, std::uint8_t& flags, bool inTemplate) {
    const std::uint32_t n = static_cast<std::uint32_t>(m_text.size());
    (void)quote;
    if (m_pos >= n) return false;
    const char c = m_text[m_pos];
    std::uint32_t len;
    if (IsLineEndAt(m_pos, len)) {
        m_pos += len;
        flags |= kHasLineEnd;
        return true;
    }
    if (c == 'x') {
        if (m_pos + 2 >= n || HexValue(m_text[m_pos + 1]) < 0 || HexValue(m_text[m_pos + 2]) < 0) {
            ++m_pos;
            return false;
        }
        m_pos += 3;
        return true;
    }
    if (c == 'u') {
        std::uint32_t cp;
        --m_pos;
        return ReadEscapedCodePoint(cp);
    }
    if (c >= '0' && c <= '9') {
        const bool nextDigit = m_pos + 1 < n && (ClassOf(m_text[m_pos + 1]) & kDig);
        if (c == '0' && !nextDigit) {
            ++m_pos;
            return true;
        }
        if (inTemplate) {
            ++m_pos;
            return false;
        }
        flags |= kLegacyOctal;
        if (c >= '8') {
            ++m_pos;
            return true;
        }
        // up to three octal digits, the first of them 0-3 for three
        const int maxDigits = c <= '3' ? 3 : 2;
        for (int i = 0; i < maxDigits && m_pos < n && m_text[m_pos] >= '0' && m_text[m_pos] <= '7'; ++i) ++m_pos;
        return true;
    }
    const std::uint32_t cp = CodePointAt(m_pos, len);
    if (cp == ~0u) return false;
    m_pos += len;
    return true;
}

Token CLexer::ReadString(std::uint32_t start) {
    const std::uint32_t n = static_cast<std::uint32_t>(m_text.size());
    const char quote = m_text[m_pos++];
    Token t;
    t.type = Tok::String;
    t.start = start;
    while (true) {
        while (m_pos < n && !(ClassOf(m_text[m_pos]) & kStringStop)) ++m_pos;
        if (m_pos >= n) return Fail(start, "a string does not end");
        const char c = m_text[m_pos];
        if (c == quote) break;
        if (c == '\\') {
            ++m_pos;
            t.flags |= kEscaped;
            if (!ReadEscape(quote, t.flags, false)) return Fail(start, "a string holds an escape that is not valid");
            continue;
        }
        if (c == '\n' || c == '\r') return Fail(start, "a string does not end on its line");
        if (static_cast<unsigned char>(c) >= 0x80) {
            std::uint32_t len;
            if (CodePointAt(m_pos, len) == ~0u) return Fail(m_pos, "the text is not valid in its encoding");
            m_pos += len;
            continue;
        }
        ++m_pos;
    }
    ++m_pos;
    t.end = m_pos;
    t.value = m_text.substr(start + 1, m_pos - start - 2);
    return t;
}

// A template part from "`" (head) or "}" up to "`" or "${".
Token CLexer::ReadTemplatePart(std::uint32_t start, bool head) {
    const std::uint32_t n = static_cast<std::uint32_t>(m_text.size());
    ++m_pos;
    Token t;
    t.start = start;
    while (true) {
        while (m_pos < n && !(ClassOf(m_text[m_pos]) & kTemplateStop)) ++m_pos;
        if (m_pos >= n) return Fail(start, "a template does not end");
        const char c = m_text[m_pos];
        if (c == '`') {
            ++m_pos;
            t.type = head ? Tok::Template : Tok::TemplateTail;
            break;
        }
        if (c == '$' && m_pos + 1 < n && m_text[m_pos + 1] == '{') {
            m_pos += 2;
            t.type = head ? Tok::TemplateHead : Tok::TemplateMiddle;
            break;
        }
        if (c == '\\') {
            ++m_pos;
            std::uint8_t f = 0;
            if (!ReadEscape('`', f, true)) t.flags |= kBadEscape;
            continue;
        }
        std::uint32_t len = 1;
        if (static_cast<unsigned char>(c) >= 0x80 && CodePointAt(m_pos, len) == ~0u)
            return Fail(m_pos, "the text is not valid in its encoding");
        m_pos += len;
    }
    t.end = m_pos;
    t.value = m_text.substr(start, m_pos - start);
    return t;
}

Token CLexer::ContinueTemplate(const Token& t) {
    m_pos = t.start;
    return ReadTemplatePart(t.start, false);
}

Token CLexer::ReadRegExp(std::uint32_t start) {
    const std::uint32_t n = static_cast<std::uint32_t>(m_text.size());
    ++m_pos;
    bool inClass = false;
    while (true) {
        if (m_pos >= n) return Fail(start, "a regular expression does not end");
        const char c = m_text[m_pos];
        std::uint32_t len = 1;
        if (IsLineEndAt(m_pos, len)) return Fail(start, "a regular expression does not end on its line");
        if (c == '\\') {
            ++m_pos;
            if (m_pos >= n || IsLineEndAt(m_pos, len)) return Fail(start, "a regular expression does not end on its line");
        } else if (c == '[') {
            inClass = true;
        } else if (c == ']') {
            inClass = false;
        } else if (c == '/' && !inClass) {
            break;
        }
        if (static_cast<unsigned char>(m_text[m_pos]) >= 0x80 && CodePointAt(m_pos, len) == ~0u)
            return Fail(m_pos, "the text is not valid in its encoding");
        m_pos += static_cast<unsigned char>(m_text[m_pos]) >= 0x80 ? len : 1;
    }
    ++m_pos;
    const std::uint32_t flagsAt = m_pos;
    while (m_pos < n) {
        std::uint32_t len;
        const char c = m_text[m_pos];
        const std::uint32_t cp = static_cast<unsigned char>(c) < 0x80 ? static_cast<unsigned char>(c) : CodePointAt(m_pos, len);
        if (c == '\\') return Fail(m_pos, "a flag of a regular expression is escaped");
        if (cp == ~0u || !IsIdPart(cp)) break;
        m_pos += static_cast<unsigned char>(c) < 0x80 ? 1 : len;
    }
    Token t;
    t.type = Tok::RegExp;
    t.start = start;
    t.end = m_pos;
    t.value = m_text.substr(start, m_pos - start);
    (void)flagsAt;
    return t;
}

namespace {

struct Punct {
    std::string_view text;
    Tok tok;
};

// Longest first within each first character.
constexpr Punct s_puncts[] = {
    {">>>=", Tok::ShrAssign}, {"...", Tok::Ellipsis}, {"===", Tok::EqEqEq}, {"!==", Tok::NeEq},
    {"**=", Tok::StarStarAssign}, {"<<=", Tok::ShlAssign}, {">>=", Tok::SarAssign}, {">>>", Tok::Shr},
    {"&&=", Tok::AmpAmpAssign}, {"||=", Tok::PipePipeAssign}, {"?\?=", Tok::QQAssign},
    {"=>", Tok::Arrow}, {"==", Tok::EqEq}, {"!=", Tok::Ne}, {"<=", Tok::Le}, {">=", Tok::Ge},
    {"**", Tok::StarStar}, {"++", Tok::PlusPlus}, {"--", Tok::MinusMinus}, {"<<", Tok::Shl},
    {">>", Tok::Sar}, {"&&", Tok::AmpAmp}, {"||", Tok::PipePipe}, {"??", Tok::QQ},
    {"+=", Tok::PlusAssign}, {"-=", Tok::MinusAssign}, {"*=", Tok::StarAssign}, {"%=", Tok::PercentAssign},
    {"&=", Tok::AmpAssign}, {"|=", Tok::PipeAssign}, {"^=", Tok::CaretAssign}, {"/=", Tok::SlashAssign},
    {"{", Tok::LBrace}, {"}", Tok::RBrace}, {"(", Tok::LParen}, {")", Tok::RParen}, {"[", Tok::LBracket},
    {"]", Tok::RBracket}, {".", Tok::Dot}, {";", Tok::Semicolon}, {",", Tok::Comma}, {"<", Tok::Lt},
    {">", Tok::Gt}, {"+", Tok::Plus}, {"-", Tok::Minus}, {"*", Tok::Star}, {"%", Tok::Percent},
    {"&", Tok::Amp}, {"|", Tok::Pipe}, {"^", Tok::Caret}, {"!", Tok::Bang}, {"~", Tok::Tilde},
    {"?", Tok::Question}, {":", Tok::Colon}, {"=", Tok::Assign}, {"/", Tok::Slash}, {"@", Tok::At},
};

// The punctuators by their first character, longest first.
struct PunctsByFirst {
    struct List {
        std::uint8_t count = 0;
        std::uint8_t index[6] = {};
    };
    std::array<List, 256> of{};
    PunctsByFirst() {
        for (size_t i = 0; i < std::size(s_puncts); ++i) {
            List& l = of[static_cast<unsigned char>(s_puncts[i].text[0])];
            l.index[l.count++] = static_cast<std::uint8_t>(i);
        }
    }
};

const PunctsByFirst s_punctsByFirst;

}  // namespace

Token CLexer::ReadPunct(std::uint32_t start) {
    const char* const text = m_text.data();
    const std::uint32_t n = static_cast<std::uint32_t>(m_text.size());
    Token t;
    t.start = start;
    // the one-character punctuators that begin no longer one
    Tok single = Tok::Error;
    switch (text[m_pos]) {
    case '{': single = Tok::LBrace; break;
    case '}': single = Tok::RBrace; break;
    case '(': single = Tok::LParen; break;
    case ')': single = Tok::RParen; break;
    case '[': single = Tok::LBracket; break;
    case ']': single = Tok::RBracket; break;
    case ';': single = Tok::Semicolon; break;
    case ',': single = Tok::Comma; break;
    case '~': single = Tok::Tilde; break;
    case ':': single = Tok::Colon; break;
    case '@': single = Tok::At; break;
    case '.':
        if (!(m_pos + 2 < n && text[m_pos + 1] == '.' && text[m_pos + 2] == '.')) single = Tok::Dot;
        break;
    default: break;
    }
    if (single != Tok::Error) {
        t.type = single;
        t.end = ++m_pos;
        return t;
    }
    const std::string_view rest = m_text.substr(m_pos, 4);
    if (rest.size() >= 2 && rest[0] == '?' && rest[1] == '.') {
        // "?." before a digit is "?" and a number
        if (!(rest.size() >= 3 && (ClassOf(rest[2]) & kDig))) {
            t.type = Tok::QDot;
            m_pos += 2;
            t.end = m_pos;
            return t;
        }
    }
    const auto& candidates = s_punctsByFirst.of[static_cast<unsigned char>(rest[0])];
    for (std::uint8_t k = 0; k < candidates.count; ++k) {
        const Punct& p = s_puncts[candidates.index[k]];
        if (rest.size() >= p.text.size() && std::memcmp(rest.data(), p.text.data(), p.text.size()) == 0) {
            t.type = p.tok;
            m_pos += static_cast<std::uint32_t>(p.text.size());
            t.end = m_pos;
            return t;
        }
    }
    return Fail(start, "a character that cannot stand here");
}

}  // namespace JsSyntax

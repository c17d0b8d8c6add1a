// The parser's tokenizer (see JsLexer.h).
#include "verify/JsLexer.h"

#include <unicode/uchar.h>

#include <array>
#include <cstring>

namespace JsSyntax {

namespace {

// kStringStop: a byte where a plain run of string characters ends (a quote, "\", a
// line end, or a byte past ASCII); kTemplateStop: the same in a template;
// kBlankStart: a byte other than " " that may begin white space, a line end or a
// comment.
enum : std::uint8_t {
    // The eight flags fill one byte, so a ninth would need a wider table. kIdS marks a byte that
    // may begin a name and kIdP one that may go on with it: "a" has kIdS, kIdP and kHexD (1 + 2 +
    // 8 = 11), "7" has kIdP, kDig and kHexD (2 + 4 + 8 = 14).
    kIdS = 1, kIdP = 2, kDig = 4, kHexD = 8, kBlank = 16, kStringStop = 32, kTemplateStop = 64, kBlankStart = 128,
};

constexpr std::array<std::uint8_t, 256> MakeClasses() {
    std::array<std::uint8_t, 256> c{};
    // The cast matters where char is signed: a byte from 0x80 on would otherwise index before the
    // table.
    const auto add = [&c](char b, std::uint8_t bits) { c[static_cast<unsigned char>(b)] |= bits; };
    for (char b = 'a'; b <= 'z'; ++b) add(b, kIdS | kIdP);
    for (char b = 'A'; b <= 'Z'; ++b) add(b, kIdS | kIdP);
    for (char b = '0'; b <= '9'; ++b) add(b, kIdP | kDig | kHexD);
    for (char b : {'a', 'b', 'c', 'd', 'e', 'f', 'A', 'B', 'C', 'D', 'E', 'F'}) add(b, kHexD);
    add('$', kIdS | kIdP);
    add('_', kIdS | kIdP);
    for (char b : {' ', '\t', '\v', '\f'}) add(b, kBlank);
    // Both quotes stop a run, whichever one opened the string. ReadString compares the byte with
    // its own quote and steps over the other.
    for (char b : {'"', '\'', '\\', '\n', '\r'}) add(b, kStringStop);
    // A line end is no stop here, since a template may span lines.
    for (char b : {'`', '$', '\\'}) add(b, kTemplateStop);
    for (char b : {'\t', '\n', '\r', '\v', '\f', '/', '<', '-'}) add(b, kBlankStart);
    // Bytes past ASCII get no name bits, so the quick loops over names stop at them and leave the
    // decision to the decoded character.
    for (size_t b = 0x80; b < 0x100; ++b) c[b] |= kStringStop | kTemplateStop | kBlankStart;
    return c;
}

constexpr std::array<std::uint8_t, 256> s_class = MakeClasses();

inline std::uint8_t ClassOf(char ch) { return s_class[static_cast<unsigned char>(ch)]; }

// Gives -1 for anything but a hex digit, so callers test the sign first. ReadDigits uses it for
// the other bases too, by comparing the value with the base.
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

// Expects cp to be at most 0x10FFFF and does not check it. U+00E9 takes the two-byte form: 0xC0 |
// 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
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
inline unsigned WordHash(std::uint64_t key, size_t n) { return static_cast<unsigned>(NameKeyHash(key, n) >> 55); }

// Open addressing: a word sits at its hash or in the next free slot after it, wrapping from 511 to
// 0. There are far fewer words than slots, so a search comes to an empty slot and ends. The index
// is kept plus one in a byte, which limits s_words to 255 entries.
struct WordTable {
    std::array<std::uint8_t, 512> slot{};  // index into s_words + 1, 0: empty
    // Kept beside the slots so that a probe compares one integer before it touches the text of a
    // word.
    std::array<std::uint64_t, std::size(s_words)> key{};
    WordTable() {
        for (size_t i = 0; i < std::size(s_words); ++i) {
            key[i] = NameKey(s_words[i]);
            unsigned h = WordHash(key[i], s_words[i].size());
            while (slot[h]) h = (h + 1) & 511u;
            slot[h] = static_cast<std::uint8_t>(i + 1);
        }
    }
};

// Filled by a constructor at program start, so KeywordOf must not be called from the initializer
// of a static object in another source file, which may run earlier.
const WordTable s_wordTable;

}  // namespace

namespace {

// For each first byte, the lengths (as bits) of the words that begin with it.
struct WordLengths {
    // Bit n is set when some word of length n begins with that byte. For "d" these are "do",
    // "delete", "default" and "debugger": 4 + 64 + 128 + 256 = 452. Sixteen bits allow lengths up
    // to 15, and 128 entries need words that begin with an ASCII byte.
    std::array<std::uint16_t, 128> of{};
    WordLengths() {
        for (const std::string_view w : s_words) of[static_cast<unsigned char>(w[0])] |= static_cast<std::uint16_t>(1u << w.size());
    }
};

const WordLengths s_wordLengths;

}  // namespace

// Rejects by length and first byte before any hashing, as most names in a program are no keywords.
// "data" has length 4, and bit 4 is not set for "d", so it returns at once.
Kw KeywordOf(std::string_view name) {
    // 2 and 11 are the lengths of the shortest words and of "constructor", the longest. A longer
    // word in s_words would not be found until this limit is raised; the limit also keeps the
    // shift below in range.
    if (name.size() < 2 || name.size() > 11) return Kw::None;
    const auto c = static_cast<unsigned char>(name[0]);
    if (c >= 128 || !(s_wordLengths.of[c] & (1u << name.size()))) return Kw::None;
    const std::uint64_t key = NameKey(name);
    // Probes in the same order as the WordTable constructor placed the words. Both must use the
    // same hash and the same step, or words that were moved on by a collision are missed.
    for (unsigned h = WordHash(key, name.size());; h = (h + 1) & 511u) {
        // The slot holds the index plus one: "await" is index 0, is stored as 1, and comes back as
        // Kw::Await + 0.
        const std::uint8_t s = s_wordTable.slot[h];
        if (s == 0) return Kw::None;
        // the key tells words of up to eight bytes apart
        if (s_wordTable.key[s - 1] == key && s_words[s - 1].size() == name.size() &&
            (name.size() <= 8 || s_words[s - 1] == name))
            return static_cast<Kw>(s - 1 + static_cast<size_t>(Kw::Await));
    }
}

bool IsIdStart(std::uint32_t cp) {
    // The table answers for ASCII because "$" and "_" may begin a name in JavaScript but do not
    // have the Unicode property asked for below.
    if (cp < 0x80) return ClassOf(static_cast<char>(cp)) & kIdS;
    return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ID_START);
}

bool IsIdPart(std::uint32_t cp) {
    if (cp < 0x80) return ClassOf(static_cast<char>(cp)) & kIdP;
    // The zero width non-joiner and joiner, which ECMAScript allows inside a name but not at its
    // start.
    if (cp == 0x200C || cp == 0x200D) return true;
    return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ID_CONTINUE);
}

// Token values are slices of the text, so the text must outlive the tokens. Offsets have 32 bits,
// which bounds the length of a text.
CLexer::CLexer(std::string_view text, Encoding encoding, bool module)
    : m_text(text), m_encoding(encoding), m_module(module) {}

// Gives a decoded name a home, since its characters do not stand in the text as such. The views
// handed out stay valid only while m_kept does not move its strings when it grows: a short string
// may hold its bytes in the object itself.
std::string_view CLexer::Keep(std::string s) {
    m_kept.push_back(std::move(s));
    return m_kept.back();
}

// Turns t into an empty error token at the given offset and drops whatever a reader had already
// put in it. m_pos stays where the reader left it.
void CLexer::Fail(Token& t, std::uint32_t at, const char* message) {
    // The first error wins, so a caller that reads on after a failure still reports the place
    // where things went wrong.
    if (m_error.empty()) {
        m_error = message;
        m_errorPos = at;
    }
    t = Token{};
    t.type = Tok::Error;
    t.start = at;
    t.end = at;
}

// Decodes the character at p, which must be inside the text, and sets len to its bytes. Text that
// is not valid gives ~0u with len 1. For the encodings other than UTF-8 the result serves only to
// tell spaces from other characters, and is not the real code point.
std::uint32_t CLexer::CodePointAt(std::uint32_t p, std::uint32_t& len) const {
    const size_t n = m_text.size();
    const auto b0 = static_cast<unsigned char>(m_text[p]);
    len = 1;
    if (b0 < 0x80) return b0;
    // The no-break space keeps its number so that IsSpaceAt knows it. Other bytes are moved up, as
    // 0xE9 to 0x100E9, clear of every number IsSpaceAt looks for.
    if (m_encoding == Encoding::SingleByte) return b0 == 0xA0 ? 0xA0 : 0x10000 + b0;
    if (m_encoding == Encoding::ShiftJis) {
        // Characters past ASCII stand for letters, except the ideographic space.
        if ((b0 >= 0x81 && b0 <= 0x9F) || (b0 >= 0xE0 && b0 <= 0xFC)) {
            if (p + 1 >= n) return ~0u;
            // The second byte belongs to the character even where it looks like ASCII: in 0x83
            // 0x5C the second byte equals a backslash, and stepping over one byte only would begin
            // an escape there.
            len = 2;
            if (b0 == 0x81 && m_text[p + 1] == '\x40') return 0x3000;
        }
        return 0x10000 + b0;
    }
    int extra = 0;
    std::uint32_t cp = 0;
    // 0xC0 and 0xC1 are missing because they could begin only overlong forms, and bytes from 0xF5
    // on because they would lead past 0x10FFFF.
    if (b0 >= 0xC2 && b0 <= 0xDF) extra = 1, cp = b0 & 0x1F;
    else if (b0 >= 0xE0 && b0 <= 0xEF) extra = 2, cp = b0 & 0x0F;
    else if (b0 >= 0xF0 && b0 <= 0xF4) extra = 3, cp = b0 & 0x07;
    else return ~0u;
    // p + extra is the last byte of the character, so a character cut off by the end of the text
    // is refused before it is read.
    if (p + static_cast<std::uint32_t>(extra) >= n) return ~0u;
    for (int i = 1; i <= extra; ++i) {
        const auto b = static_cast<unsigned char>(m_text[p + static_cast<std::uint32_t>(i)]);
        if ((b & 0xC0) != 0x80) return ~0u;
        // Each further byte adds six bits. E2 82 AC starts with 0x02, becomes 0x82 and then
        // 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Refuses overlong forms, surrogates and numbers past the Unicode range. Two-byte forms need
    // no test: from 0xC2 on they give at least 0x80.
    if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
        return ~0u;
    len = static_cast<std::uint32_t>(extra + 1);
    return cp;
}

// CR LF counts as one line end of two bytes. len is 1 when the answer is false.
bool CLexer::IsLineEndAt(std::uint32_t p, std::uint32_t& len) const {
    const char c = m_text[p];
    len = 1;
    if (c == '\n') return true;
    if (c == '\r') {
        if (p + 1 < m_text.size() && m_text[p + 1] == '\n') len = 2;
        return true;
    }
    // U+2028 and U+2029, which end a line in JavaScript. In the other encodings the same three
    // bytes are other characters, hence the test of the encoding.
    if (c == '\xE2' && m_encoding == Encoding::Utf8 && p + 2 < m_text.size() && m_text[p + 1] == '\x80' &&
        (m_text[p + 2] == '\xA8' || m_text[p + 2] == '\xA9')) {
        len = 3;
        return true;
    }
    return false;
}

bool CLexer::IsSpaceAt(std::uint32_t p, std::uint32_t& len) const {
    const std::uint32_t cp = CodePointAt(p, len);
    // Line ends have no kBlank bit, so they are not taken for plain space here and the newline
    // flag is not lost. A character that is not valid (~0u) fails each test below and is left for
    // ReadName to report.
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
            // After a comment that spans lines, what follows counts as being at the start of a
            // line, which lets a "-->" there begin a comment.
            if (lineEnd) m_lineStart = true;
            return lineEnd;
        }
        std::uint32_t len;
        // One line end is enough for the answer. The test of c spares a call for nearly all bytes.
        if (!lineEnd && (c == '\n' || c == '\r' || c == '\xE2') && IsLineEndAt(p, len)) lineEnd = true;
    }
    // Also the answer for a closed comment on one line. The caller tells the two apart by whether
    // m_pos has moved.
    return false;
}

// Stops before the line end and does not pass it, so that SkipBlanks meets it next and sets
// kNewlineBefore. The same skip serves "//", "<!--", "-->" and "#!".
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
    // p runs ahead of m_pos here. The two are brought together around each call that works on
    // m_pos, and again at the end.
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
        // The quick way out for letters, digits and most punctuation. Of the ASCII bytes above
        // "/", only "<" may still begin a comment.
        if (static_cast<unsigned char>(c) > '/' && c != '<' && static_cast<unsigned char>(c) < 0x80) break;
        std::uint32_t len;
        if (c == '\r' || (c == '\xE2' && IsLineEndAt(p, len))) {
            // For "\r" the condition above ends before its call, so len is not set yet; this call
            // sets it, 2 for CR LF.
            IsLineEndAt(p, len);
            p += len;
            flags |= kNewlineBefore;
            m_lineStart = true;
        } else if (c == '/' && p + 1 < n && text[p + 1] == '/') {
            m_pos = p;
            SkipLineComment();
            // Called once m_pos stands at the end of the comment, with p still at its start.
            // Recording before the skip would lose the end.
            Record(p);
            p = m_pos;
        } else if (c == '/' && p + 1 < n && text[p + 1] == '*') {
            m_pos = p;
            if (!SkipBlockComment()) {
                if (m_pos == p) return false;  // no "*/"
            } else {
                // A block comment that holds a line end counts as a line end itself, as the rules
                // for a missing ";" require.
                flags |= kNewlineBefore;
            }
            Record(p);
            p = m_pos;
        } else if (!m_module && c == '<' && m_text.substr(p, 4) == "<!--") {
            // Scripts take "<!--" as a comment to the end of the line; modules do not, and there
            // it is read as operators.
            m_pos = p;
            SkipLineComment();
            Record(p);
            p = m_pos;
        } else if (!m_module && c == '-' && m_lineStart && m_text.substr(p, 3) == "-->") {
            // Only at the start of a line, with nothing but blanks and comments before it. In
            // "x-->0" the name has cleared m_lineStart, so the text is read as "--" and ">".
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

// Reads one token from m_pos. The tokenizer cannot tell a division from a regular expression, so
// the caller says through regexAllowed which of the two a "/" begins at this point. The end of the
// text gives an empty End token that still carries the newline flag.
void CLexer::Read(bool regexAllowed, Token& t) {
    t = Token{};
    std::uint8_t flags = 0;
    const char* const text = m_text.data();
    const std::uint32_t n = static_cast<std::uint32_t>(m_text.size());
    // "#!" is a comment at offset 0 only. Afterwards m_pos is past 0, so the test does not succeed
    // a second time.
    if (m_pos == 0 && m_text.substr(0, 2) == "#!") {
        SkipLineComment();
        Record(0);
    }
    // most tokens follow a single space or none
    std::uint32_t p = m_pos;
    while (p < n && text[p] == ' ') ++p;
    // SkipBlanks starts from m_pos, so the spaces passed over must be stored first.
    m_pos = p;
    // The bit says "perhaps": the "-" of "a - b" has it too, and SkipBlanks then returns without
    // moving.
    if (p < n && (ClassOf(text[p]) & kBlankStart)) {
        if (!SkipBlanks(flags)) return Fail(t, m_pos, "a comment does not end");
        p = m_pos;
    }
    // Has to come after SkipBlanks, which both sets and reads it; from here on a token stands on
    // the line.
    m_lineStart = false;
    const std::uint32_t start = p;
    if (p >= n) {
        t.type = Tok::End;
        t.start = t.end = start;
        t.flags = flags;
        return;
    }
    const char c = text[p];
    const std::uint8_t cls = ClassOf(c);
    if (cls & kIdS) {
        // a name of ASCII letters, digits, "$" and "_" only, else the full reading
        std::uint32_t q = p + 1;
        while (q < n && (ClassOf(text[q]) & kIdP)) ++q;
        // m_pos is still at the start of the name, so ReadName begins again and drops what was
        // scanned here.
        if (q < n && (text[q] == '\\' || static_cast<unsigned char>(text[q]) >= 0x80)) {
            ReadName(start, false, t);
        } else {
            m_pos = q;
            t.type = Tok::Name;
            t.start = start;
            t.end = q;
            t.value = m_text.substr(start, q - start);
            t.kw = KeywordOf(t.value);
        }
    } else if (cls & kDig) {
        ReadNumber(start, t);
    } else if (c == '"' || c == '\'') {
        ReadString(start, t);
    } else if (c == '`') {
        ReadTemplatePart(start, true, t);
    } else if (c == '.' && p + 1 < n && (ClassOf(text[p + 1]) & kDig)) {
        ReadNumber(start, t);
    } else if (c == '/' && regexAllowed) {
        // Without regexAllowed the same "/" goes to ReadPunct, so "/=" can be either an operator
        // or the beginning of an expression.
        ReadRegExp(start, t);
    } else if (c == '#' && p + 1 < n) {
        // A "#" that is the last byte of the text falls through to ReadPunct, which refuses it.
        ReadName(start, true, t);
    } else if (c == '\\' || static_cast<unsigned char>(c) >= 0x80) {
        ReadName(start, false, t);
    } else {
        ReadPunct(start, t);
    }
    // Joined at the end, because the readers set flags of their own and Fail clears the token.
    t.flags |= flags;
}

bool CLexer::ReadEscapedCodePoint(std::uint32_t& cp) {
    // at "\u"
    const std::uint32_t n = static_cast<std::uint32_t>(m_text.size());
    // Callers stand at the backslash, not after it. On false, m_pos may have moved over the part
    // that was read.
    if (m_pos + 1 >= n || m_text[m_pos + 1] != 'u') return false;
    m_pos += 2;
    cp = 0;
    if (m_pos < n && m_text[m_pos] == '{') {
        ++m_pos;
        int digits = 0;
        while (m_pos < n && HexValue(m_text[m_pos]) >= 0) {
            cp = cp * 16 + static_cast<std::uint32_t>(HexValue(m_text[m_pos++]));
            // Tested within the loop, so that cp cannot overflow however many digits follow;
            // leading zeros are allowed in any number.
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

void CLexer::ReadName(std::uint32_t start, bool priv, Token& t) {
    const std::uint32_t n = static_cast<std::uint32_t>(m_text.size());
    if (priv) ++m_pos;
    // The token starts at the "#" of a private name, but its value starts here and leaves the "#"
    // out.
    const std::uint32_t nameStart = m_pos;
    // the common case first: a name of ASCII letters, digits, "$" and "_" only
    if (m_pos < n && (ClassOf(m_text[m_pos]) & kIdS)) {
        const char* const text = m_text.data();
        std::uint32_t p = m_pos + 1;
        while (p < n && (ClassOf(text[p]) & kIdP)) ++p;
        if (p >= n || (text[p] != '\\' && static_cast<unsigned char>(text[p]) < 0x80)) {
            m_pos = p;
            t.type = priv ? Tok::PrivateName : Tok::Name;
            t.start = start;
            t.end = p;
            t.value = m_text.substr(nameStart, p - nameStart);
            if (!priv) t.kw = KeywordOf(t.value);
            return;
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
            if (!ReadEscapedCodePoint(cp)) return Fail(t, at, "an escape in a name is not valid");
            if (!(first ? IsIdStart(cp) : IsIdPart(cp))) return Fail(t, at, "an escape in a name stands for no letter");
            if (!escaped) decoded.assign(m_text.substr(nameStart, at - nameStart));
            escaped = true;
            AppendUtf8(decoded, cp);
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x80) break;
        cp = CodePointAt(m_pos, len);
        if (cp == ~0u) return Fail(t, m_pos, "the text is not valid in its encoding");
        // A valid character that is no letter, such as a no-break space, ends the name and is left
        // for the next read.
        if (!(first ? IsIdStart(cp) : IsIdPart(cp))) break;
        if (escaped) decoded.append(m_text.substr(m_pos, len));
        m_pos += len;
    }
    // Nothing was read: either a "#" without a name, or a character past ASCII that cannot begin
    // one.
    if (m_pos == nameStart) {
        if (priv) return Fail(t, start, "a \"#\" is not followed by a name");
        std::uint32_t len;
        const std::uint32_t cp = CodePointAt(m_pos, len);
        return Fail(t, start, cp == ~0u ? "the text is not valid in its encoding" : "a character that cannot stand here");
    }
    t.type = priv ? Tok::PrivateName : Tok::Name;
    t.start = start;
    t.end = m_pos;
    t.value = escaped ? Keep(std::move(decoded)) : m_text.substr(nameStart, m_pos - nameStart);
    if (escaped) t.flags |= kEscaped;
    if (!priv) t.kw = KeywordOf(t.value);
    return;
}

// Digits of base with "_" between two digits where allowed; false on a misplaced "_".
bool CLexer::ReadDigits(int base, bool allowSeparators) {
    const std::uint32_t n = static_cast<std::uint32_t>(m_text.size());
    bool lastDigit = false;
    while (m_pos < n) {
        const char c = m_text[m_pos];
        if (c == '_') {
            // Refuses a "_" at the beginning and a second one in a row, as in "1__0".
            if (!allowSeparators || !lastDigit) return false;
            lastDigit = false;
            ++m_pos;
            continue;
        }
        const int v = HexValue(c);
        // Also ends the run at the "e" of an exponent: its value 14 is not below 10.
        if (v < 0 || v >= base) break;
        lastDigit = true;
        ++m_pos;
    }
    // An empty run is accepted, which "1." needs. Callers that require a digit compare m_pos with
    // where they started.
    return lastDigit || m_pos == 0 || m_text[m_pos - 1] != '_';
}

void CLexer::ReadNumber(std::uint32_t start, Token& t) {
    const std::uint32_t n = static_cast<std::uint32_t>(m_text.size());
    t.type = Tok::Number;
    t.start = start;
    const char c0 = m_text[m_pos];
    // Setting bit 0x20 turns capitals into small letters, so "0X", "0O" and "0B" are covered too.
    const char c1 = m_pos + 1 < n ? static_cast<char>(m_text[m_pos + 1] | 0x20) : 0;
    bool integerOnly = false;
    if (c0 == '0' && (c1 == 'x' || c1 == 'o' || c1 == 'b')) {
        m_pos += 2;
        const std::uint32_t digitsAt = m_pos;
        // ReadDigits alone would accept a bare "0x". In "0b12" it stops at the 2, which the test
        // at the end of this method then refuses.
        if (!ReadDigits(c1 == 'x' ? 16 : c1 == 'o' ? 8 : 2, true) || m_pos == digitsAt)
            return Fail(t, start, "a number is not written correctly");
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
        // Only the decimal kind takes a fraction, as in 019.5. After 017 the "." is left for the
        // next token, so 017.toString is a member access.
        if (!octal && m_pos < n && m_text[m_pos] == '.') {
            ++m_pos;
            if (!ReadDigits(10, false)) return Fail(t, start, "a number is not written correctly");
        }
        if (octal && m_pos < n && m_text[m_pos] == 'n') return Fail(t, start, "a number is not written correctly");
    } else {
        bool fraction = false;
        if (c0 != '.') {
            // ReadDigits would accept "0_1", but a separator may not follow a leading zero.
            if (c0 == '0' && m_pos + 1 < n && m_text[m_pos + 1] == '_') return Fail(t, start, "a number is not written correctly");
            if (!ReadDigits(10, true)) return Fail(t, start, "a number is not written correctly");
        }
        if (m_pos < n && m_text[m_pos] == '.') {
            // Remembered because a number with a fraction or an exponent cannot be a BigInt:
            // "1.5n" and "1e3n" are refused below.
            fraction = true;
            ++m_pos;
            if (m_pos < n && m_text[m_pos] == '_') return Fail(t, start, "a number is not written correctly");
            if (!ReadDigits(10, true)) return Fail(t, start, "a number is not written correctly");
        }
        if (m_pos < n && (m_text[m_pos] | 0x20) == 'e') {
            fraction = true;
            ++m_pos;
            if (m_pos < n && (m_text[m_pos] == '+' || m_text[m_pos] == '-')) ++m_pos;
            const std::uint32_t digitsAt = m_pos;
            if (m_pos < n && m_text[m_pos] == '_') return Fail(t, start, "a number is not written correctly");
            // An exponent needs at least one digit, so "1e+" fails here.
            if (!ReadDigits(10, true) || m_pos == digitsAt) return Fail(t, start, "a number is not written correctly");
        }
        if (fraction && m_pos < n && m_text[m_pos] == 'n') return Fail(t, start, "a number is not written correctly");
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
        // Without this, "3in" would come out as the two tokens 3 and in. The error is placed at
        // the character that follows, not at the number.
        if (c == '\\' || (cp != ~0u && IsIdStart(cp)) || (ClassOf(c) & kDig))
            return Fail(t, m_pos, "a name or digit follows a number directly");
    }
    t.end = m_pos;
    // The value is the number as written, with its prefix, separators and the "n" of a BigInt;
    // nothing is converted here.
    t.value = m_text.substr(start, m_pos - start);
    return;
}

// One escape after "\" in a string or template; false when it is not valid. In a
// template, octal escapes are not valid either.
bool CLexer::ReadEscape(char quote, std::uint8_t& flags, bool inTemplate) {
    const std::uint32_t n = static_cast<std::uint32_t>(m_text.size());
    (void)quote;
    // Called with m_pos just after the backslash. On false in a template the caller goes on
    // scanning from m_pos, so the failing branches must not pass over a "`" or "${" that ends the
    // part.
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
        // Back to the backslash, where ReadEscapedCodePoint begins.
        --m_pos;
        return ReadEscapedCodePoint(cp);
    }
    if (c >= '0' && c <= '9') {
        const bool nextDigit = m_pos + 1 < n && (ClassOf(m_text[m_pos + 1]) & kDig);
        // \0 with no digit after it is the NUL character, not an old octal escape, and is valid in
        // templates as well.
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
        // This keeps the value within a byte: \377 is one escape of 255, while \400 is \40
        // followed by the character "0".
        for (int i = 0; i < maxDigits && m_pos < n && m_text[m_pos] >= '0' && m_text[m_pos] <= '7'; ++i) ++m_pos;
        return true;
    }
    // Any other character stands for itself. It is passed as a whole, so that the second byte of a
    // two-byte character is not read on its own.
    const std::uint32_t cp = CodePointAt(m_pos, len);
    if (cp == ~0u) return false;
    m_pos += len;
    return true;
}

void CLexer::ReadString(std::uint32_t start, Token& t) {
    const std::uint32_t n = static_cast<std::uint32_t>(m_text.size());
    const char quote = m_text[m_pos++];
    t.type = Tok::String;
    t.start = start;
    while (true) {
        while (m_pos < n && !(ClassOf(m_text[m_pos]) & kStringStop)) ++m_pos;
        if (m_pos >= n) return Fail(t, start, "a string does not end");
        const char c = m_text[m_pos];
        if (c == quote) break;
        if (c == '\\') {
            ++m_pos;
            t.flags |= kEscaped;
            if (!ReadEscape(quote, t.flags, false)) return Fail(t, start, "a string holds an escape that is not valid");
            continue;
        }
        // Only CR and LF end the line here. U+2028 and U+2029 go to the branch below, as
        // JavaScript allows them in strings.
        if (c == '\n' || c == '\r') return Fail(t, start, "a string does not end on its line");
        if (static_cast<unsigned char>(c) >= 0x80) {
            std::uint32_t len;
            if (CodePointAt(m_pos, len) == ~0u) return Fail(t, m_pos, "the text is not valid in its encoding");
            m_pos += len;
            continue;
        }
        ++m_pos;
    }
    ++m_pos;
    t.end = m_pos;
    // The text between the quotes with its escapes left as written. For a string "ab" at 10, m_pos
    // is 14, and the value is 14 - 10 - 2 = 2 bytes from 11.
    t.value = m_text.substr(start + 1, m_pos - start - 2);
    return;
}

// A template part from "`" (head) or "}" up to "`" or "${".
void CLexer::ReadTemplatePart(std::uint32_t start, bool head, Token& t) {
    const std::uint32_t n = static_cast<std::uint32_t>(m_text.size());
    // Past the "`" or "}" that begins the part.
    ++m_pos;
    t.start = start;
    while (true) {
        while (m_pos < n && !(ClassOf(m_text[m_pos]) & kTemplateStop)) ++m_pos;
        if (m_pos >= n) return Fail(t, start, "a template does not end");
        const char c = m_text[m_pos];
        if (c == '`') {
            ++m_pos;
            t.type = head ? Tok::Template : Tok::TemplateTail;
            break;
        }
        // A "$" without "{" is ordinary text and is stepped over at the end of the loop.
        if (c == '$' && m_pos + 1 < n && m_text[m_pos + 1] == '{') {
            m_pos += 2;
            t.type = head ? Tok::TemplateHead : Tok::TemplateMiddle;
            break;
        }
        if (c == '\\') {
            ++m_pos;
            std::uint8_t f = 0;
            // An escape that is not valid is only flagged, not an error: a tagged template may
            // hold one, and whether there is a tag is not known here. The flags collected in f are
            // dropped.
            if (!ReadEscape('`', f, true)) t.flags |= kBadEscape;
            continue;
        }
        std::uint32_t len = 1;
        if (static_cast<unsigned char>(c) >= 0x80 && CodePointAt(m_pos, len) == ~0u)
            return Fail(t, m_pos, "the text is not valid in its encoding");
        m_pos += len;
    }
    t.end = m_pos;
    // Unlike the value of a string, this one keeps the delimiters, as in `a${ for a head.
    t.value = m_text.substr(start, m_pos - start);
    return;
}

// Read gives every "}" as RBrace, since only the parser knows which one closes a substitution. It
// passes that token here, and the text is read again from its start as a template part. Any token
// read after the "}" must be discarded, as m_pos goes back.
Token CLexer::ContinueTemplate(const Token& t) {
    m_pos = t.start;
    Token part;
    ReadTemplatePart(t.start, false, part);
    return part;
}

void CLexer::ReadRegExp(std::uint32_t start, Token& t) {
    const std::uint32_t n = static_cast<std::uint32_t>(m_text.size());
    ++m_pos;
    // Inside [ ] a "/" does not end the expression: /[/]/ is one token.
    bool inClass = false;
    while (true) {
        if (m_pos >= n) return Fail(t, start, "a regular expression does not end");
        const char c = m_text[m_pos];
        std::uint32_t len = 1;
        if (IsLineEndAt(m_pos, len)) return Fail(t, start, "a regular expression does not end on its line");
        if (c == '\\') {
            // Moves onto the escaped character, which the end of the loop then passes without
            // judging it. So "\/" does not end the expression and "\[" does not open a class.
            ++m_pos;
            if (m_pos >= n || IsLineEndAt(m_pos, len)) return Fail(t, start, "a regular expression does not end on its line");
        } else if (c == '[') {
            inClass = true;
        } else if (c == ']') {
            inClass = false;
        } else if (c == '/' && !inClass) {
            break;
        }
        // Reads the byte at m_pos anew instead of using c, which is still the backslash after an
        // escape.
        if (static_cast<unsigned char>(m_text[m_pos]) >= 0x80 && CodePointAt(m_pos, len) == ~0u)
            return Fail(t, m_pos, "the text is not valid in its encoding");
        m_pos += static_cast<unsigned char>(m_text[m_pos]) >= 0x80 ? len : 1;
    }
    ++m_pos;
    const std::uint32_t flagsAt = m_pos;
    while (m_pos < n) {
        std::uint32_t len;
        const char c = m_text[m_pos];
        const std::uint32_t cp = static_cast<unsigned char>(c) < 0x80 ? static_cast<unsigned char>(c) : CodePointAt(m_pos, len);
        if (c == '\\') return Fail(t, m_pos, "a flag of a regular expression is escaped");
        // Takes every character that may go on a name, whether or not it is a known flag. A byte
        // that is not valid ends the flags and is reported by the next read.
        if (cp == ~0u || !IsIdPart(cp)) break;
        m_pos += static_cast<unsigned char>(c) < 0x80 ? 1 : len;
    }
    t.type = Tok::RegExp;
    t.start = start;
    t.end = m_pos;
    t.value = m_text.substr(start, m_pos - start);
    (void)flagsAt;
    return;
}

void CLexer::ReadPunct(std::uint32_t start, Token& t) {
    const char* const text = m_text.data();
    const std::uint32_t n = static_cast<std::uint32_t>(m_text.size());
    // the byte k places on, 0 past the end (no punctuator goes on with a NUL)
    const auto at = [&](std::uint32_t k) { return m_pos + k < n ? text[m_pos + k] : '\0'; };
    t.start = start;
    Tok tok = Tok::Error;
    std::uint32_t len = 1;
    // the longest punctuator that begins here
    const auto pick = [&](Tok one, char c2, Tok two, char c3 = 0, Tok three = Tok::Error) {
        // Handles operators that grow by one fixed second and third character: for "=" the call
        // below gives "=", "==" or "===". It sets len along with the kind, so the two agree.
        if (at(1) != c2) return one;
        len = 2;
        if (c3 && at(2) == c3) return len = 3, three;
        return two;
    };
    switch (text[m_pos]) {
    case '{': tok = Tok::LBrace; break;
    case '}': tok = Tok::RBrace; break;
    case '(': tok = Tok::LParen; break;
    case ')': tok = Tok::RParen; break;
    case '[': tok = Tok::LBracket; break;
    case ']': tok = Tok::RBracket; break;
    case ';': tok = Tok::Semicolon; break;
    case ',': tok = Tok::Comma; break;
    case '~': tok = Tok::Tilde; break;
    case ':': tok = Tok::Colon; break;
    case '@': tok = Tok::At; break;
    case '.':
        tok = Tok::Dot;
        // Two dots alone stay a Dot of one byte, and the second dot becomes the next token.
        if (at(1) == '.' && at(2) == '.') tok = Tok::Ellipsis, len = 3;
        break;
    case '<':
        // pick follows a single second character, so "<=" is tested apart and "<<" and "<<=" are
        // left to it. The cases with two possible second characters below do the same.
        tok = at(1) == '=' ? (len = 2, Tok::Le) : pick(Tok::Lt, '<', Tok::Shl, '=', Tok::ShlAssign);
        break;
    case '>':
        // Written out because this operator grows to four characters: ">>>=" fails the first four
        // tests and is then told from ">>>" by its last byte.
        if (at(1) == '=') {
            tok = Tok::Ge, len = 2;
        } else if (at(1) != '>') {
            tok = Tok::Gt;
        } else if (at(2) == '=') {
            tok = Tok::SarAssign, len = 3;
        } else if (at(2) != '>') {
            tok = Tok::Sar, len = 2;
        } else {
            tok = at(3) == '=' ? (len = 4, Tok::ShrAssign) : (len = 3, Tok::Shr);
        }
        break;
    case '=':
        tok = at(1) == '>' ? (len = 2, Tok::Arrow) : pick(Tok::Assign, '=', Tok::EqEq, '=', Tok::EqEqEq);
        break;
    case '!': tok = pick(Tok::Bang, '=', Tok::Ne, '=', Tok::NeEq); break;
    case '+': tok = at(1) == '+' ? (len = 2, Tok::PlusPlus) : pick(Tok::Plus, '=', Tok::PlusAssign); break;
    case '-': tok = at(1) == '-' ? (len = 2, Tok::MinusMinus) : pick(Tok::Minus, '=', Tok::MinusAssign); break;
    case '*':
        tok = at(1) == '=' ? (len = 2, Tok::StarAssign) : pick(Tok::Star, '*', Tok::StarStar, '=', Tok::StarStarAssign);
        break;
    case '%': tok = pick(Tok::Percent, '=', Tok::PercentAssign); break;
    case '&':
        tok = at(1) == '=' ? (len = 2, Tok::AmpAssign) : pick(Tok::Amp, '&', Tok::AmpAmp, '=', Tok::AmpAmpAssign);
        break;
    case '|':
        tok = at(1) == '=' ? (len = 2, Tok::PipeAssign) : pick(Tok::Pipe, '|', Tok::PipePipe, '=', Tok::PipePipeAssign);
        break;
    case '^': tok = pick(Tok::Caret, '=', Tok::CaretAssign); break;
    case '/': tok = pick(Tok::Slash, '=', Tok::SlashAssign); break;
    case '?':
        // "?." before a digit is "?" and a number
        if (at(1) == '.' && !(ClassOf(at(2)) & kDig)) tok = Tok::QDot, len = 2;
        else tok = pick(Tok::Question, '?', Tok::QQ, '=', Tok::QQAssign);
        break;
    default: return Fail(t, start, "a character that cannot stand here");
    }
    t.type = tok;
    // Moved only now, since at() counts from m_pos while the operator is being chosen.
    m_pos += len;
    t.end = m_pos;
}

}  // namespace JsSyntax

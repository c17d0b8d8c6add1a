// The output check's tokenizer of current JavaScript (see CheckLexer.h).
#include "engine/CheckLexer.h"

#include <array>
#include <cstring>

namespace OutputCheck {

namespace {

using namespace Bytes;

// What a token that begins with a byte is, for the tokens Next reads without its
// general path; kStartOther for every other byte.
enum : std::uint8_t { kStartOther, kStartName, kStartDigit, kStartQuote, kStartOperator, kStartSingle, kStartDot };

// Runs at compile time. A byte that is not listed keeps 0, which is kStartOther, so "?", "#", a
// backslash, a backquote and the bytes from 0x80 up leave the quick path of ReadOne and are read
// by NextOther.
constexpr std::array<std::uint8_t, 256> MakeStarts() {
    std::array<std::uint8_t, 256> c{};
    for (int b = 'a'; b <= 'z'; ++b) c[b] = kStartName;
    for (int b = 'A'; b <= 'Z'; ++b) c[b] = kStartName;
    c['$'] = c['_'] = kStartName;
    for (int b = '0'; b <= '9'; ++b) c[b] = kStartDigit;
    c['"'] = c['\''] = kStartQuote;
    // Punctuators none of which opens or closes a context.
    for (const unsigned char b : {',', '<', '>', '!', '~', '*', '%', '&', '|', '^', '/', '=', '+', '-'})
        c[b] = kStartOperator;
    // Punctuators of one byte that change the context.
    for (const unsigned char b : {'(', ')', '[', ']', '{', '}', ';', ':'}) c[b] = kStartSingle;
    c['.'] = kStartDot;
    return c;
}

constexpr std::array<std::uint8_t, 256> kStart = MakeStarts();

// The P code of the len (1 to 4) bytes of a punctuator at s.
inline std::uint32_t PunctCode(const char* s, size_t len) {
    // The first byte goes to the lowest place: "=>" is 0x3D then 0x3E and gives 0x3E3D. A
    // punctuator of one byte is therefore its own code, which lets ReadOne store the byte itself
    // for brackets, ";" and ".".
    std::uint32_t code = static_cast<unsigned char>(s[0]);
    for (size_t i = 1; i < len && i < 4; ++i)
        code |= static_cast<std::uint32_t>(static_cast<unsigned char>(s[i])) << (8 * i);
    return code;
}

// Whether the eight bytes at p may hold a line terminator: a "\n", "\r" or the first
// byte of U+2028 and U+2029.
inline bool MayHoldLineEnd(const char* p) {
    // The caller makes sure that eight bytes are left at p. The copy makes the read valid at any
    // alignment.
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    const auto hasByte = [&](unsigned char b) {
        // x has a zero byte exactly where w holds b. Subtracting one from each byte then sets the
        // high bit of a zero byte, and "& ~x" drops bytes whose high bit was already set, so the
        // result is nonzero only when b occurs.
        const std::uint64_t x = w ^ (kOnes * b);
        return (x - kOnes) & ~x & kHighs;
    };
    // 0xE2 also begins other characters, such as U+20AC (E2 82 AC), so true means only that the
    // caller must go on byte by byte.
    return (hasByte('\n') | hasByte('\r') | hasByte(0xE2)) != 0;
}

// The length of a Unicode blank or line terminator in UTF-8 at p (0 when there is none);
// lineEnd tells the line terminators U+2028 and U+2029.
size_t UnicodeBlank(std::string_view s, size_t p, bool& lineEnd) {
    lineEnd = false;
    // Reads 0 past the end, so a sequence cut off by the end of the text matches none of the cases
    // below.
    const auto at = [&](size_t i) { return p + i < s.size() ? static_cast<unsigned char>(s[p + i]) : 0u; };
    const unsigned b0 = at(0), b1 = at(1), b2 = at(2);
    if (b0 == 0xC2 && b1 == 0xA0) return 2;                // U+00A0
    if (b0 == 0xE1 && b1 == 0x9A && b2 == 0x80) return 3;  // U+1680
    if (b0 == 0xE2 && b1 == 0x80) {
        if (b2 >= 0x80 && b2 <= 0x8A) return 3;  // U+2000 to U+200A
        if (b2 == 0xA8 || b2 == 0xA9) {          // U+2028, U+2029
            // Only these two set lineEnd, and the caller counts them as a line break. Every other
            // blank here merely separates tokens.
            lineEnd = true;
            return 3;
        }
        if (b2 == 0xAF) return 3;  // U+202F
    }
    if (b0 == 0xE2 && b1 == 0x81 && b2 == 0x9F) return 3;  // U+205F
    if (b0 == 0xE3 && b1 == 0x80 && b2 == 0x80) return 3;  // U+3000
    if (b0 == 0xEF && b1 == 0xBB && b2 == 0xBF) return 3;  // U+FEFF
    return 0;
}

// p must be inside the text. Only the first byte of U+2028 or U+2029 answers true, so a scan that
// starts in the middle of one would miss it.
inline bool IsLineEndAt(std::string_view s, size_t p) {
    const char ch = s[p];
    if (ch == '\n' || ch == '\r') return true;
    return ch == '\xE2' && p + 2 < s.size() && s[p + 1] == '\x80' && (s[p + 2] == '\xA8' || s[p + 2] == '\xA9');
}

// Names after which an operand begins, so that a "/" opens a regular expression.
bool KeywordBeforeExpression(std::uint32_t kw) {
    switch (kw) {
    case kwIn:
    case kwDo:
    case kwNew:
    case kwCase:
    case kwElse:
    case kwVoid:
    case kwThrow:
    case kwYield:
    case kwAwait:
    case kwReturn:
    case kwTypeof:
    case kwDelete:
    case kwExtends:
    case kwInstanceof: return true;
    default: return false;
    }
}

// Keywords that are operands themselves.
bool ValueKeyword(std::uint32_t kw) {
    // ReadOne handles these like plain names: in "this / 2" the slash divides, while in "return
    // /2/" it opens a regular expression.
    return kw == kwThis || kw == kwSuper || kw == kwNull || kw == kwTrue || kw == kwFalse;
}

// Keywords after which a line break ends the statement.
bool RestrictedKeyword(std::uint32_t kw) {
    // In "return", line break, "x", the "x" is flagged as the start of a statement although
    // "return" by itself would let an operand follow.
    return kw == kwReturn || kw == kwBreak || kw == kwContinue || kw == kwThrow || kw == kwYield;
}

// The keywords by length and first letter.
class CKeywordTable {
public:
    CKeywordTable() {
        static constexpr std::pair<std::string_view, Kw> kWords[] = {{"await", kwAwait},
                                                                     {"break", kwBreak},
                                                                     {"case", kwCase},
                                                                     {"catch", kwCatch},
                                                                     {"class", kwClass},
                                                                     {"const", kwConst},
                                                                     {"continue", kwContinue},
                                                                     {"debugger", kwDebugger},
                                                                     {"default", kwDefault},
                                                                     {"delete", kwDelete},
                                                                     {"do", kwDo},
                                                                     {"else", kwElse},
                                                                     {"enum", kwEnum},
                                                                     {"export", kwExport},
                                                                     {"extends", kwExtends},
                                                                     {"false", kwFalse},
                                                                     {"finally", kwFinally},
                                                                     {"for", kwFor},
                                                                     {"function", kwFunction},
                                                                     {"if", kwIf},
                                                                     {"implements", kwImplements},
                                                                     {"import", kwImport},
                                                                     {"in", kwIn},
                                                                     {"instanceof", kwInstanceof},
                                                                     {"interface", kwInterface},
                                                                     {"let", kwLet},
                                                                     {"new", kwNew},
                                                                     {"null", kwNull},
                                                                     {"package", kwPackage},
                                                                     {"private", kwPrivate},
                                                                     {"protected", kwProtected},
                                                                     {"public", kwPublic},
                                                                     {"return", kwReturn},
                                                                     {"static", kwStatic},
                                                                     {"super", kwSuper},
                                                                     {"switch", kwSwitch},
                                                                     {"this", kwThis},
                                                                     {"throw", kwThrow},
                                                                     {"true", kwTrue},
                                                                     {"try", kwTry},
                                                                     {"typeof", kwTypeof},
                                                                     {"var", kwVar},
                                                                     {"void", kwVoid},
                                                                     {"while", kwWhile},
                                                                     {"with", kwWith},
                                                                     {"yield", kwYield},
                                                                     {"accessor", kwAccessor},
                                                                     {"as", kwAs},
                                                                     {"async", kwAsync},
                                                                     {"from", kwFrom},
                                                                     {"get", kwGet},
                                                                     {"of", kwOf},
                                                                     {"set", kwSet}};
        // No two words share their length and first two letters, so one place holds each.
        constexpr auto kPlacesDiffer = [] {
            // Compares every pair at compile time. A new word that shares its length and first two
            // letters with another one stops the build here instead of silently taking over the
            // other's place in m_index.
            for (const auto& [a, ka] : kWords)
                for (const auto& [b, kb] : kWords)
                    if (ka != kb && a.size() == b.size() && a[0] == b[0] && a[1] == b[1]) return false;
            return true;
        };
        static_assert(kPlacesDiffer());
        for (const auto& [word, kw] : kWords) {
            // Counting up before storing leaves m_words[0] empty, so a 0 in m_index can mean that
            // no word has this place. With 64 entries there is room for 63 words.
            m_words[++m_count] = {word.data(), kw};
            m_index[word.size()][word[0] - 'a'][word[1] - 'a'] = m_count;
        }
    }
    Kw Find(std::string_view s) const { return Find(s.data(), s.size()); }
    Kw Find(const char* s, size_t len) const {
        // The shortest words have two letters ("do", "if", "in") and the longest ten
        // ("instanceof", "implements"). The test also keeps len inside m_index and makes the
        // reading of s[1] valid. A longer word needs a larger first dimension and a new limit
        // here.
        if (len < 2 || len > 10) return kwNone;
        // Unsigned on purpose: a byte below 'a' wraps round to a huge number, so the one
        // comparison with 26 refuses bytes on both sides of the alphabet.
        const unsigned first = static_cast<unsigned char>(s[0]) - 'a';
        const unsigned second = static_cast<unsigned char>(s[1]) - 'a';
        if (first >= 26 || second >= 26) return kwNone;
        const std::uint8_t i = m_index[len][first][second];
        if (i == 0) return kwNone;
        // The index has already settled the length and the first two letters, so only the rest is
        // compared. For "typical" the place found by 7, "t", "y" is empty; for "tyPeof" the place
        // of "typeof" is found and the rest "Peof" differs.
        return SameStart(m_words[i].text + 2, s + 2, len - 2) ? m_words[i].kw : kwNone;
    }

private:
    struct Word {
        // Points at a string literal of kWords, which lives as long as the program, so nothing is
        // owned here.
        const char* text = nullptr;
        Kw kw = kwNone;
    };
    Word m_words[64];
    std::uint8_t m_count = 0;
    // By length, first and second letter: the place of the only word that may match.
    std::uint8_t m_index[11][26][26] = {};
};

}  // namespace

namespace {
// One table serves every lexer; nothing changes it once it is built.
const CKeywordTable s_keywords;
}  // namespace

Kw KeywordOf(std::string_view name) { return s_keywords.Find(name.data(), name.size()); }

// The lexer keeps a view, not a copy, so the text must outlive it. Token positions are offsets
// into that text.
CCheckLexer::CCheckLexer(std::string_view text) : m_text(text), m_readable(text.size()) {
    m_stack.reserve(64);
    m_stack.push_back({Ctx::Top, 0});  // the frame of the whole text, at depth 0
    // A "#!" line at the very start is a comment.
    if (m_text.size() >= 2 && m_text[0] == '#' && m_text[1] == '!') {
        // The line end itself is left in place, so SkipBlanks meets it and the first token is
        // marked as having a line break before it.
        m_pos = 2;
        while (m_pos < m_text.size() && !IsLineEndAt(m_text, m_pos)) ++m_pos;
    }
}

// Moves m_pos over white space and comments. newline is only ever set, never cleared, so the
// caller starts it at false. False comes back only for a block comment that does not end; m_pos
// then stands at the comment's first byte, which is the position the error token reports.
bool CCheckLexer::SkipBlanks(bool& newline) {
    const std::string_view s = m_text;
    const size_t n = s.size();
    size_t p = m_pos;
    while (p < n) {
        const char ch = s[p];
        if (ClassOf(ch) & kSpace) {
            ++p;
        } else if (ch == '\n' || ch == '\r') {
            newline = true;
            ++p;
            // The indentation of the next line, eight spaces at a time while it lasts.
            while (p + 8 <= n && std::memcmp(s.data() + p, "        ", 8) == 0) p += 8;
            while (p < n && (ClassOf(s[p]) & kSpace)) ++p;
        } else if (ch == '/' && p + 1 < n && s[p + 1] == '/') {
            // The line end after a line comment is not consumed here. The outer loop meets it next
            // and sets newline there.
            p += 2;
            // Eight bytes at a time up to a word that may hold a line end.
            while (p + 8 <= n && !MayHoldLineEnd(s.data() + p)) p += 8;
            // kLineEndStart picks only candidates. When IsLineEndAt refuses one, for example an
            // 0xE2 that begins another character, the scan steps over that byte and goes on.
            for (;;) {
                while (p < n && !(ClassOf(s[p]) & kLineEndStart)) ++p;
                if (p >= n || IsLineEndAt(s, p)) break;
                ++p;
            }
        } else if (ch == '/' && p + 1 < n && s[p + 1] == '*') {
            // Kept for the failure below, since p moves on from star to star.
            const size_t start = p;
            // The search for the closing star begins after the opening two bytes, so the opening
            // star cannot also serve as the closing one.
            p += 2;
            for (;;) {
                const void* star = std::memchr(s.data() + p, '*', n - p);
                // Without any further star q is the end of the text, and the test below reports
                // the comment as unfinished.
                const size_t q = star ? static_cast<size_t>(static_cast<const char*>(star) - s.data()) : n;
                // A line break inside a block comment counts like one outside it. The scan covers
                // only the piece up to this star and is skipped once a break is known.
                for (size_t i = p; !newline && i < q; ++i)
                    if ((ClassOf(s[i]) & kLineEndStart) && IsLineEndAt(s, i)) newline = true;
                // A star that is the last byte of the text has no slash after it and so does not
                // close the comment either.
                if (q + 1 >= n) {
                    m_pos = start;
                    return false;
                }
                // Moves by a single byte, so that in a run of stars each is tried in turn and the
                // last one can still pair with the slash.
                p = q + 1;
                if (s[p] == '/') {
                    ++p;
                    break;
                }
            }
        } else if (static_cast<unsigned char>(ch) >= 0x80) {
            bool lineEnd;
            const size_t len = UnicodeBlank(s, p, lineEnd);
            // A byte from 0x80 up that begins no blank belongs to the next token, for instance a
            // name in another script.
            if (!len) break;
            newline = newline || lineEnd;
            p += len;
        } else {
            break;
        }
    }
    m_pos = p;
    return true;
}

// Returns where the name that goes on at p ends, or p itself when nothing there belongs to a name.
// It checks no first character, so ReadOne can call it in the middle of a name, at the point where
// its own ASCII loop stopped.
size_t CCheckLexer::ScanName(size_t p) const {
    const std::string_view s = m_text;
    const size_t n = s.size();
    while (p < n) {
        // Letters, digits, "$" and "_" first, without the checks below.
        while (p < n && (ClassOf(s[p]) & kAsciiIdPart)) ++p;
        if (p >= n) break;
        const char ch = s[p];
        if (ch == '\\') {
            if (p + 1 >= n || s[p + 1] != 'u') break;
            // An escape is passed over, not decoded: the token keeps its spelling, and a keyword
            // lookup sees the backslash form.
            p += 2;
            if (p < n && s[p] == '{') {
                while (p < n && s[p] != '}' && (ClassOf(s[p]) & kHex || s[p] == '{')) ++p;
                if (p < n && s[p] == '}') ++p;
            } else {
                for (int k = 0; k < 4 && p < n && (ClassOf(s[p]) & kHex); ++k) ++p;
            }
            continue;
        }
        if (!(ClassOf(ch) & kIdPart)) break;
        if (static_cast<unsigned char>(ch) >= 0x80) {
            bool lineEnd;
            // A blank such as U+00A0 between two names must end the first one, though its bytes
            // are from 0x80 up like those of letters. Stepping one byte at a time is enough, as no
            // blank begins with a continuation byte.
            if (UnicodeBlank(s, p, lineEnd)) break;
        }
        ++p;
    }
    return p;
}

size_t CCheckLexer::ScanNumber(size_t p) const {
    const std::string_view s = m_text;
    const size_t n = s.size();
    // Takes "_" along with the digits, so "1_000" is one number.
    auto run = [&](std::uint8_t cls) {
        while (p < n && ((ClassOf(s[p]) & cls) || s[p] == '_')) ++p;
    };
    // strchr also finds the terminating zero of its list, hence the second test, which keeps a
    // zero byte after "0" from being taken for a prefix letter.
    if (s[p] == '0' && p + 1 < n && std::strchr("xXoObB", s[p + 1]) && s[p + 1] != '\0') {
        p += 2;
        // One run of hexadecimal digits serves all three prefixes, since octal and binary digits
        // are among them.
        run(kHex);
    } else {
        run(kDigit);
        // ".5" comes in here as well: the run before takes no digit, then the point and the 5 are
        // read.
        if (p < n && s[p] == '.') {
            ++p;
            run(kDigit);
        }
        if (p < n && (s[p] == 'e' || s[p] == 'E')) {
            // Looks ahead with q so that p moves only when a digit really follows. In "1e+x" q
            // passes "e" and "+", finds no digit, and the number ends after "1".
            size_t q = p + 1;
            if (q < n && (s[q] == '+' || s[q] == '-')) ++q;
            if (q < n && (ClassOf(s[q]) & kDigit)) {
                p = q;
                run(kDigit);
            }
        }
    }
    // The suffix of a BigInt, as in "10n".
    if (p < n && s[p] == 'n') ++p;
    return p;
}

// p stands on the opening quote; the result is the place after the closing one. 0 can mean failure
// because the end of a real token is always greater than 0.
size_t CCheckLexer::ScanString(size_t p) const {
    const std::string_view s = m_text;
    const size_t n = s.size();
    const char quote = s[p++];
    while (p < n) {
        const char ch = s[p];
        if (ch == quote) return p + 1;
        if (ch == '\\') {
            // A backslash before a carriage return and line feed continues the string across both,
            // so three bytes go at once; otherwise the line feed would be taken for an unescaped
            // line end. A backslash as the last byte moves p past the end, which ends the loop and
            // gives 0.
            p += (p + 2 < n && s[p + 1] == '\r' && s[p + 2] == '\n') ? 3 : 2;
        } else if (ch == '\n' || (ch == '\r' && p + 1 < n && s[p + 1] == '\n')) {
            return 0;  // a line end without a backslash: the string does not end
        } else {
            ++p;  // a lone carriage return is read as a byte of the string
        }
    }
    return 0;
}

// Reads one piece of a template, up to the closing backquote or through the next "${". A template
// with the text a, the substitution b and the text c comes as a piece ending in "${", the name b,
// and a piece that starts with "}". opensSubstitution is written only when the piece is complete.
size_t CCheckLexer::ScanTemplate(size_t p, bool& opensSubstitution) const {
    const std::string_view s = m_text;
    const size_t n = s.size();
    ++p;  // "`" or "}"
    while (p < n) {
        const char ch = s[p];
        if (ch == '`') {
            opensSubstitution = false;
            return p + 1;
        }
        if (ch == '\\') {
            // Steps over the escaped byte too, so an escaped backquote does not end the template
            // and an escaped "$" opens no substitution.
            p += 2;
        } else if (ch == '$' && p + 1 < n && s[p + 1] == '{') {
            opensSubstitution = true;
            return p + 2;
        } else {
            ++p;
        }
    }
    return 0;
}

size_t CCheckLexer::ScanRegExp(size_t p) const {
    const std::string_view s = m_text;
    const size_t n = s.size();
    ++p;
    // Inside square brackets a slash is an ordinary character: "/[/]/g" ends at the third slash,
    // not the second.
    bool inClass = false;
    for (;;) {
        if (p >= n || IsLineEndAt(s, p)) return 0;
        const char ch = s[p];
        if (ch == '\\') {
            // A backslash does not carry the expression over a line end, unlike in a string.
            if (p + 1 >= n || IsLineEndAt(s, p + 1)) return 0;
            p += 2;
            continue;
        }
        ++p;
        if (ch == '[') {
            inClass = true;
        } else if (ch == ']') {
            inClass = false;
        } else if (ch == '/' && !inClass) {
            break;
        }
    }
    while (p < n && (ClassOf(s[p]) & kIdPart) && static_cast<unsigned char>(s[p]) < 0x80) ++p;
    return p;
}

// Takes the longest punctuator that fits and never returns 0: a byte without a case of its own
// counts as a punctuator of length 1.
size_t CCheckLexer::ScanPunct(size_t p) const {
    const std::string_view s = m_text;
    const size_t n = s.size();
    // A zero byte stands for whatever is past the end, and no longer punctuator matches it.
    const auto at = [&](size_t i) { return p + i < n ? s[p + i] : '\0'; };
    const char c0 = s[p], c1 = at(1), c2 = at(2);
    switch (c0) {
    // Two dots are not a punctuator, so ".." is read as two single ones.
    case '.': return c1 == '.' && c2 == '.' ? 3 : 1;
    case '?':
        if (c1 == '?') return c2 == '=' ? 3 : 2;
        // In "a?.5:1" a digit follows the dot, so "?" stands alone and ".5" is a number; in "a?.b"
        // the two bytes belong together.
        if (c1 == '.' && !(ClassOf(c2) & kDigit)) return 2;
        return 1;
    case '<':
        if (c1 == '<') return c2 == '=' ? 3 : 2;
        return c1 == '=' ? 2 : 1;
    case '>':
        if (c1 == '>') {
            // ">>>=" is the longest punctuator, which is why PunctCode needs no more than four
            // bytes.
            if (c2 == '>') return at(3) == '=' ? 4 : 3;
            return c2 == '=' ? 3 : 2;
        }
        return c1 == '=' ? 2 : 1;
    case '=':
        if (c1 == '=') return c2 == '=' ? 3 : 2;
        return c1 == '>' ? 2 : 1;
    case '!':
        if (c1 == '=') return c2 == '=' ? 3 : 2;
        return 1;
    case '+':
    case '-': return c1 == c0 || c1 == '=' ? 2 : 1;
    case '*':
        if (c1 == '*') return c2 == '=' ? 3 : 2;
        return c1 == '=' ? 2 : 1;
    case '&':
    case '|':
        if (c1 == c0) return c2 == '=' ? 3 : 2;
        return c1 == '=' ? 2 : 1;
    case '/':
    case '%':
    case '^': return c1 == '=' ? 2 : 1;
    default: return 1;
    }
}

// The kind of a "{" that opens neither a function body nor a class body.
Ctx CCheckLexer::BraceKind(bool newline) const {
    // A block stands where a statement may begin, after a head such as "if (a)", and after "=>".
    // This must come before the test of m_exprAllowed, which is also true in these places and
    // would make the brace an object literal.
    if (m_statementStart || m_prevClosedHead || m_prevArrow) return Ctx::BraceBlock;
    // The binding pattern of a declaration: «let {a, b: c} = o».
    if (m_prevKind == TokKind::Name && !m_prevAfterDot &&
        (m_prevCode == kwLet || m_prevCode == kwConst || m_prevCode == kwVar))
        return Ctx::BraceExpr;
    if (newline && !m_exprAllowed) return Ctx::BraceBlock;
    // After "return" an operand is allowed, so "return {" opens an object. With a line break
    // between them the statement has ended, and the brace opens a block.
    if (m_prevKind == TokKind::Name && !m_prevAfterDot && RestrictedKeyword(m_prevCode) && newline)
        return Ctx::BraceBlock;
    // A brace straight after an operand is a block too. This is how the body of a method is found:
    // in "{ f() { } }" the "(" after "f" is ParenExpr, its ")" leaves no operand allowed, and so
    // the next "{" opens statements.
    return m_exprAllowed ? Ctx::BraceExpr : Ctx::BraceBlock;
}

// Runs for every batch of tokens of the source: what it calls is compiled into it.
[[gnu::flatten]] void CCheckLexer::ReadMany(Token* out, size_t count) {
    // Fills all count entries: past the end of the text, each further one is again an End or Error
    // token.
    for (size_t i = 0; i < count; ++i) ReadOne(out[i]);
}

// Reads one token by its first byte and brings the context up to date for the next, so tokens must
// be read in order. Plain operands finish in AfterOperand, tokens that may change the context in
// AfterToken. A case that breaks out of the switch leaves the token to NextOther, which starts
// again from m_pos; no case may therefore move m_pos before its break.
inline void CCheckLexer::ReadOne(Token& t) {
    t = Token{};
    const char* const s = m_text.data();
    const size_t n = m_text.size();
    size_t p = m_pos;
    // At the end, or once the text cannot be read further.
    if (p >= m_readable) {
        t.kind = m_failed ? TokKind::Error : TokKind::End;
        t.pos = static_cast<std::uint32_t>(p);
        return;
    }
    std::uint16_t flags = m_statementStart ? kStatementStart : 0;
    if (ClassOf(s[p]) & kBlankStart) {
        // A single space between two tokens is the commonest blank: no call for it.
        if (s[p] == ' ' && p + 1 < n && !(ClassOf(s[p + 1]) & kBlankStart)) {
            // m_pos moves along with p, since NextOther takes the start of the token from m_pos.
            m_pos = ++p;
        } else {
            bool newline = false;
            if (!SkipBlanks(newline)) {
                Fail();
                t.kind = TokKind::Error;
                t.pos = static_cast<std::uint32_t>(m_pos);
                return;
            }
            p = m_pos;
            if (p >= n) {
                if (newline) t.flags |= kNewlineBefore;
                t.kind = TokKind::End;
                t.pos = static_cast<std::uint32_t>(p);
                return;
            }
            if (newline) {
                flags |= kNewlineBefore;
                if (m_prevKind != TokKind::End) {
                    const bool prevRestricted =
                        m_prevKind == TokKind::Name && !m_prevAfterDot && RestrictedKeyword(m_prevCode);
                    // A line break after a complete operand may begin a statement. The mark goes
                    // only into the token's flags, where AfterToken reads it: in "x = 1", line
                    // break, "function f() {}", it makes the function a declaration and its body a
                    // BraceBlock.
                    if (!m_exprAllowed || prevRestricted) flags |= kStatementStart;
                    // "a", line break, "++b" is two statements, because a postfix "++" must stand
                    // on the line of its operand.
                    const bool incDec = (s[p] == '+' || s[p] == '-') && p + 1 < n && s[p + 1] == s[p];
                    if (prevRestricted || (incDec && !m_exprAllowed)) flags |= kLineEndsStatement;
                }
            }
        }
    }
    t.pos = static_cast<std::uint32_t>(p);
    t.flags = flags;
    // Context and depth are those before the token acts: an opening bracket carries the values
    // outside it, a closing one those inside.
    t.ctx = m_ctx;
    t.depth = m_depth;

    // The commonest tokens without the general reading below: names, numbers, strings
    // and the operators that change no context.
    const char ch = s[p];
    const bool afterDot = m_dotBefore;
    switch (kStart[static_cast<unsigned char>(ch)]) {
    case kStartName: {
        size_t end = p + 1;
        while (end < n && (ClassOf(s[end]) & kAsciiIdPart)) ++end;
        // The quick loop knows only ASCII. At a backslash or a byte from 0x80 up, ScanName goes on
        // from there and decides whether the name continues.
        if (end < n && (s[end] == '\\' || static_cast<unsigned char>(s[end]) >= 0x80)) end = ScanName(end);
        t.kind = TokKind::Name;
        t.len = static_cast<std::uint32_t>(end - p);
        // The code is set after a dot as well, so in "a.return" it is still kwReturn. Whoever asks
        // for a keyword must also look at kAfterDot or m_prevAfterDot.
        t.code = s_keywords.Find(s + p, end - p);
        m_pos = end;
        if (afterDot || t.code == kwNone || ValueKeyword(t.code)) {
            if (afterDot) t.flags |= kAfterDot;
            AfterOperand(TokKind::Name, t.code, afterDot);
        } else {
            AfterToken(t, std::string_view(s + p, t.len));
        }
        return;
    }
    case kStartDigit:
        t.kind = TokKind::Number;
        m_pos = ScanNumber(p);
        t.len = static_cast<std::uint32_t>(m_pos - p);
        AfterOperand(TokKind::Number, 0, afterDot);
        return;
    case kStartQuote: {
        const size_t end = ScanString(p);
        // Nothing has been stored yet. NextOther scans the string once more, gets 0 again and
        // turns it into the error token.
        if (end == 0) break;
        t.kind = TokKind::String;
        t.len = static_cast<std::uint32_t>(end - p);
        m_pos = end;
        AfterOperand(TokKind::String, 0, afterDot);
        return;
    }
    case kStartOperator: {
        // "/" may open a regular expression, "=>", "++" and "--" change the context, and
        // a "," or a ")" may end a pending class.
        if (m_classPending || (ch == '/' && m_exprAllowed)) break;
        const size_t len = ScanPunct(p);
        if ((ch == '=' && len == 2 && s[p + 1] == '>') || ((ch == '+' || ch == '-') && len == 2 && s[p + 1] == ch))
            break;
        t.kind = TokKind::Punct;
        t.len = static_cast<std::uint32_t>(len);
        t.code = PunctCode(s + p, len);
        m_pos = p + len;
        // An operand must follow any of these operators, so a "/" next opens a regular expression
        // and a "{" an object literal.
        m_exprAllowed = true;
        m_statementStart = false;
        m_prevKind = TokKind::Punct;
        m_prevCode = t.code;
        m_prevAfterDot = afterDot;
        m_dotBefore = false;
        m_prevClosedHead = m_prevArrow = m_prevClosedDoBody = m_doWhile = false;
        return;
    }
    case kStartDot:
        // "...", or a number such as ".5".
        if (p + 1 < n && (s[p + 1] == '.' || (ClassOf(s[p + 1]) & kDigit))) break;
        [[fallthrough]];
    case kStartSingle:
        // This "}" ends a substitution, not a block: the bytes after it are template text and must
        // not be read as tokens.
        if (ch == '}' && t.ctx == Ctx::BraceTemplate) break;  // goes on with a template
        t.kind = TokKind::Punct;
        t.len = 1;
        t.code = static_cast<unsigned char>(ch);
        m_pos = p + 1;
        if ((ch == ';' || ch == '.') && !m_classPending) {
            // What AfterToken does for them, without its general path.
            m_exprAllowed = ch == ';';
            // In "for (a; b; c)" the semicolons separate expressions, so no statement begins after
            // them.
            m_statementStart = ch == ';' && t.ctx != Ctx::ParenHead;
            m_prevKind = TokKind::Punct;
            m_prevCode = t.code;
            m_prevAfterDot = afterDot;
            m_dotBefore = ch == '.';
            m_prevClosedHead = m_prevArrow = m_prevClosedDoBody = m_doWhile = false;
            return;
        }
        AfterToken(t, std::string_view(s + p, 1));
        return;
    default: break;
    }
    NextOther(t);
}

void CCheckLexer::AfterOperand(TokKind kind, std::uint32_t code, bool afterDot) {
    // After an operand a "/" divides. All marks that concern only the directly preceding token are
    // dropped as well, so that an old "=>" or closed head does not affect a later brace.
    m_exprAllowed = false;
    m_statementStart = false;
    m_prevKind = kind;
    m_prevCode = code;
    m_prevAfterDot = afterDot;
    m_dotBefore = false;
    m_prevClosedHead = m_prevArrow = m_prevClosedDoBody = m_doWhile = false;
}

// Any token but those Next reads itself; t holds its position, flags and context.
void CCheckLexer::NextOther(Token& t) {
    const std::string_view s = m_text;
    const size_t p = m_pos;
    bool opens = false;
    // Settled before scanning, because the bytes alone do not show whether "}" closes a block or
    // resumes a template.
    const bool templateContinues = s[p] == '}' && m_ctx == Ctx::BraceTemplate;
    const size_t end = ScanToken(p, templateContinues, m_exprAllowed, t, opens);
    if (end == 0) {
        Fail();
        t.kind = TokKind::Error;
        t.len = 0;
        return;
    }
    t.len = static_cast<std::uint32_t>(end - p);
    if (t.kind == TokKind::Name) {
        t.code = KeywordOf(s.substr(p, end - p));
    } else if (t.kind == TokKind::Punct) {
        t.code = PunctCode(s.data() + p, end - p);
    }
    m_pos = end;
    // The old substitution is closed before a new one opens. A middle piece that starts with "}"
    // and ends with "${" does both, and the stack is as deep as before.
    if (templateContinues) Pop();
    if (t.kind == TokKind::Template && opens) Push({Ctx::BraceTemplate, 0});
    AfterToken(t, s.substr(p, end - p));
}

// Whether the len bytes at p, known to equal a token of this kind, are the whole token here too,
// judged by what follows them. nextByte is zero at the end of the text.
bool CCheckLexer::EndsBefore(TokKind kind, size_t p, size_t len, char nextByte) const {
    const std::uint8_t next = ClassOf(nextByte);
    switch (kind) {
    case TokKind::Name:
    // Guide "a" against the text "ab": the bytes match, but "b" continues the name, so the answer
    // is no.
    case TokKind::PrivateName: return !(next & kIdPart) && nextByte != '\\';
    case TokKind::Punct:
        // "+" before another "+" would be a longer punctuator, and "." before a digit would be a
        // number.
        return (len == 1 ? !kPunctTail[static_cast<unsigned char>(nextByte)] : ScanPunct(p) == len) &&
               !(m_text[p] == '.' && (next & kDigit));
    // Scans again, since one byte does not settle it: "1" before "e" ends only when no exponent
    // follows.
    case TokKind::Number: return ScanNumber(p) == p + len;
    case TokKind::String:
    case TokKind::Template: return true;  // the token ends with its own delimiter
    case TokKind::RegExp: return !(next & kAsciiIdPart);
    default: return false;
    }
}

bool CCheckLexer::ReadLikeOther(Token& t, const Token& guide, std::string_view guideText) {
    // Reads the next token with the help of the guide, a token of the other text. The guide's kind
    // decides what ReadOne takes from its context, so only m_pos moves on and no context is kept:
    // t gets no context or depth, and its names carry no keyword code.
    t = Token{};
    if (m_failed) {
        t.kind = TokKind::Error;
        t.pos = static_cast<std::uint32_t>(m_pos);
        return false;
    }
    bool newline = false;
    if (m_pos < m_text.size() && (ClassOf(m_text[m_pos]) & kBlankStart) && !SkipBlanks(newline)) {
        Fail();
        t.kind = TokKind::Error;
        t.pos = static_cast<std::uint32_t>(m_pos);
        return false;
    }
    const std::string_view s = m_text;
    const size_t n = s.size();
    const size_t p = m_pos;
    t.pos = static_cast<std::uint32_t>(p);
    if (newline) t.flags |= kNewlineBefore;
    if (p >= n) {
        t.kind = TokKind::End;
        return false;
    }
    // Most tokens are the guide's bytes again: then only where the token ends is looked at.
    const size_t len = guideText.size();
    // An empty guide text, such as that of an End token, would match anywhere and has to be ruled
    // out. The comparison with n - p keeps the reading inside the text.
    if (len && len <= n - p && SameStart(s.data() + p, guideText.data(), len)) {
        const size_t after = p + len;
        const bool ends = EndsBefore(guide.kind, p, len, after < n ? s[after] : '\0');
        if (ends) {
            t.kind = guide.kind;
            t.flags |= kSameAsGuide;
            t.len = static_cast<std::uint32_t>(len);
            t.code = guide.kind == TokKind::Punct ? guide.code : 0;
            m_pos = after;
            return false;
        }
    }
    bool opens = false;
    const bool templateContinues =
        s[p] == '}' && guide.kind == TokKind::Template && !guideText.empty() && guideText[0] == '}';
    // The bytes differ from the guide's, as with a renamed local, or the token goes on further
    // here. It is then read by its own first bytes, and a "/" opens a regular expression only if
    // the guide is one.
    const size_t end = ScanToken(p, templateContinues, guide.kind == TokKind::RegExp, t, opens);
    if (end == 0) {
        Fail();
        t.kind = TokKind::Error;
        return false;
    }
    t.len = static_cast<std::uint32_t>(end - p);
    if (t.kind == TokKind::Punct) t.code = PunctCode(s.data() + p, end - p);
    m_pos = end;
    return false;
}

// Reads the token at p by its first bytes: sets t.kind and returns where it ends (0 when
// it is malformed). A "}" continues a template and a "/" opens a regular expression only
// where the caller says so, since that depends on what came before.
size_t CCheckLexer::ScanToken(size_t p, bool templateContinues, bool regExpAllowed, Token& t, bool& opens) const {
    const std::string_view s = m_text;
    const size_t n = s.size();
    const char ch = s[p];
    const std::uint8_t cls = ClassOf(ch);
    if ((cls & kIdStart) || (ch == '\\' && p + 1 < n && s[p + 1] == 'u')) {
        bool lineEnd;
        if (static_cast<unsigned char>(ch) < 0x80 || !UnicodeBlank(s, p, lineEnd)) {
            t.kind = TokKind::Name;
            if (const size_t end = ScanName(p)) return end;
        }
    }
    // The scan starts after the "#", and the token includes it.
    if (ch == '#' && p + 1 < n && ((ClassOf(s[p + 1]) & kIdStart) || s[p + 1] == '\\')) {
        t.kind = TokKind::PrivateName;
        return ScanName(p + 1);
    }
    if ((cls & kDigit) || (ch == '.' && p + 1 < n && (ClassOf(s[p + 1]) & kDigit))) {
        t.kind = TokKind::Number;
        return ScanNumber(p);
    }
    if (ch == '"' || ch == '\'') {
        t.kind = TokKind::String;
        return ScanString(p);
    }
    if (ch == '`' || templateContinues) {
        t.kind = TokKind::Template;
        return ScanTemplate(p, opens);
    }
    // Where no regular expression may stand, the slash goes on to ScanPunct below and becomes "/"
    // or "/=".
    if (ch == '/' && regExpAllowed) {
        t.kind = TokKind::RegExp;
        return ScanRegExp(p);
    }
    // Whatever byte is left is read as a punctuator of at least one byte, so this path cannot
    // fail.
    t.kind = TokKind::Punct;
    return p + ScanPunct(p);
}

void CCheckLexer::AfterToken(Token& t, std::string_view text) {
    // The new state is gathered in locals and stored only at the end, because the cases below
    // still ask about the token before this one. The starting values are those after an operand,
    // so a case that merely breaks leaves a complete operand behind.
    const bool afterDot = m_dotBefore;
    const bool statementStart = t.flags & kStatementStart;
    const bool newline = t.flags & kNewlineBefore;
    bool exprAllowed = false;
    bool nextStatement = false;
    bool closedHead = false;
    bool arrow = false;
    bool closedDoBody = false;
    // Only a "while" straight after the closed brace of a "do" body ends that loop; any other one
    // begins a loop of its own.
    const bool doWhile = t.kind == TokKind::Name && t.code == kwWhile && m_prevClosedDoBody;
    const std::uint32_t depth = m_depth;
    const std::uint32_t code = t.code;
    switch (t.kind) {
    case TokKind::Name:
        // After a dot every word is a property name: "a.class" opens no class body, and a "/"
        // after it divides.
        if (afterDot) {
            t.flags |= kAfterDot;
            break;
        }
        if (code == kwNone || ValueKeyword(code)) break;
        exprAllowed = KeywordBeforeExpression(code) || IsAlwaysReserved(code);
        switch (code) {
        case kwFunction:
            // 1 waits for the "(" of the parameters, 2 for the "{" of the body, and 0 means no
            // function is pending. The depth is kept so that brackets nested more deeply, as in
            // default values, are not taken for either.
            m_functionPending = 1;
            m_functionIsExpr = !statementStart;
            m_functionDepth = depth;
            break;
        case kwClass:
            // "class" as a key of an object literal opens no class body.
            if (t.ctx == Ctx::BraceExpr && m_prevKind == TokKind::Punct &&
                (m_prevCode == P("{") || m_prevCode == P(",")))
                break;
            m_classPending = true;
            // The distinction matters at the closing brace: after a class or function expression a
            // "/" divides, after a declaration a new statement begins.
            m_classIsExpr = !statementStart;
            // In "class A extends f({}) {" the first "{" lies one level deeper and is an object;
            // only the second, at this depth, is the class body.
            m_classDepth = depth;
            break;
        case kwElse:
        case kwDo:
        case kwTry:
        case kwFinally:
        case kwExport:
        case kwDefault: nextStatement = true; break;
        // "async" hands its own position on to the word after it: at the start of a statement
        // "async function f() {}" stays a declaration, while in "x = async function () {}" the
        // function is an expression.
        case kwAsync: nextStatement = statementStart; break;
        default: break;
        }
        break;
    // A piece that ends with the backquote completes an operand; one that ends with "${" must be
    // followed by an expression.
    case TokKind::Template: exprAllowed = text.back() != '`'; break;
    case TokKind::Punct: {
        // A reference into the stack, not to be used after Push or Pop. The branches below that
        // use it later change nothing on the stack.
        Frame& top = m_stack.back();
        const bool single = t.len == 1;
        const char c0 = text[0];
        // A "class" used as a name of its own: no class body follows.
        if (m_classPending && (depth < m_classDepth || (depth == m_classDepth && single && std::strchr(",;:)]}", c0))))
            m_classPending = false;
        if (single && (c0 == '(' || c0 == '[' || c0 == '{')) {
            Ctx kind = Ctx::Bracket;
            if (c0 == '(') {
                kind = Ctx::ParenExpr;
                if (m_functionPending == 1 && depth == m_functionDepth) {
                    // Must be tested before the keywords: the "(" of a pending function opens its
                    // parameters, whatever name stands before it.
                    kind = Ctx::ParenParams;
                } else if (m_prevKind == TokKind::Name && !m_prevAfterDot &&
                           (m_prevCode == kwIf || m_prevCode == kwFor || m_prevCode == kwWhile ||
                            m_prevCode == kwWith || m_prevCode == kwSwitch || m_prevCode == kwCatch)) {
                    kind = Ctx::ParenHead;
                }
            } else if (c0 == '{') {
                if (m_functionPending == 2 && depth == m_functionDepth) {
                    // Both kinds hold statements. They differ only in what may follow their "}".
                    kind = m_functionIsExpr ? Ctx::BraceFuncExpr : Ctx::BraceBlock;
                } else if (m_classPending && depth == m_classDepth) {
                    kind = m_classIsExpr ? Ctx::BraceClassExpr : Ctx::BraceClass;
                    m_classPending = false;
                    t.flags |= kOpensClassBody;
                } else {
                    kind = BraceKind(newline);
                }
                if (depth == m_functionDepth) m_functionPending = 0;
                // Statements begin inside a block or a function body, but not in an object literal
                // or a class body, where keys and members come first.
                nextStatement = kind == Ctx::BraceBlock || kind == Ctx::BraceFuncExpr;
            }
            // The body of a "do", and the head of the "while" that ends it.
            const bool doPart =
                (c0 == '{' && m_prevKind == TokKind::Name && m_prevCode == kwDo) || (c0 == '(' && m_doWhile);
            // The frame carries doPart to the matching closing bracket, where the word "do" or
            // "while" is no longer the previous token.
            Push({kind, 0, doPart});
            exprAllowed = true;
        } else if (single && (c0 == ')' || c0 == ']' || c0 == '}')) {
            // Copied out because Pop removes the frame.
            const Ctx closed = top.ctx;
            const bool doPart = top.doPart;
            const bool matches =
                c0 == ')'   ? (closed == Ctx::ParenHead || closed == Ctx::ParenParams || closed == Ctx::ParenExpr)
                : c0 == ']' ? closed == Ctx::Bracket
                            : (closed == Ctx::BraceBlock || closed == Ctx::BraceExpr || closed == Ctx::BraceFuncExpr ||
                               IsClassBody(closed));
            // The frame of the whole text stays, so m_stack.back() is always valid.
            if (matches && m_stack.size() > 1) Pop();
            // A closing bracket that does not fit the open one leaves the stack alone and counts
            // as the end of an operand.
            if (!matches) break;
            if (closed == Ctx::ParenHead && doPart) {
                // "do { } while (a)" is complete here, so a new statement may follow even without
                // a semicolon. closedHead stays false, as no body belongs to this head.
                exprAllowed = nextStatement = true;
                t.flags |= kClosesDoWhile;
            } else if (closed == Ctx::ParenHead) {
                // The body of the "if" or loop comes next, so in "if (a) /b/.test(c)" the slash
                // opens a regular expression, whereas after the ParenExpr in "(a) / b" it divides.
                exprAllowed = nextStatement = closedHead = true;
                t.flags |= kClosesHead;
            } else if (closed == Ctx::ParenParams) {
                closedHead = true;
                exprAllowed = true;
                t.flags |= kClosesHead;
                // depth is still the one inside the parentheses, hence the minus 1 to compare it
                // with that of the word "function".
                if (m_functionPending == 1 && m_functionDepth == depth - 1) m_functionPending = 2;
            } else if (closed == Ctx::BraceBlock || closed == Ctx::BraceClass) {
                // After a block or a class declaration comes a new statement. The "}" of an
                // object, a function expression or a class expression is not listed and so ends an
                // operand.
                exprAllowed = nextStatement = true;
                closedDoBody = doPart;
            }
        } else if (code == P(";")) {
            exprAllowed = true;
            nextStatement = top.ctx != Ctx::ParenHead;
        } else if (code == P("?")) {
            // Counted for each open bracket separately. In "a ? {b: 1} : c" the colon after "b"
            // meets the count 0 of the brace and is that of a key, while the second finds the 1 of
            // the outer frame and closes the conditional.
            ++top.ternaries;
            exprAllowed = true;
        } else if (code == P(":")) {
            exprAllowed = true;
            if (top.ternaries > 0) {
                --top.ternaries;
                t.flags |= kTernaryColon;
            } else if (top.ctx != Ctx::BraceExpr && !IsClassBody(top.ctx)) {
                nextStatement = true;  // after a label or a case
            }
        } else if (code == P("++") || code == P("--")) {
            // As a postfix it leaves the operand complete, so in "a++ / 2" the slash divides. At
            // the start of an expression or after a line break it is a prefix, and an operand must
            // follow.
            if (!m_exprAllowed && !newline) {
                t.flags |= kPostfix;
            } else {
                exprAllowed = true;
            }
        } else if (code == P("=>")) {
            // Recorded in m_prevArrow, by which BraceKind tells the "{" of an arrow function's
            // body from an object literal.
            arrow = exprAllowed = true;
        } else if (code == P(".") || code == P("?.")) {
            exprAllowed = false;
        } else {
            exprAllowed = true;
        }
        break;
    }
    default: break;  // numbers, strings, regular expressions, private names: operands
    }
    // All of the state changes together here, after the last reading of the old values. The quick
    // paths in ReadOne and AfterOperand set the same members, so a member added here has to be set
    // there too.
    m_exprAllowed = exprAllowed;
    m_statementStart = nextStatement;
    m_prevKind = t.kind;
    m_prevCode = code;
    m_prevAfterDot = afterDot;
    // "?." counts like ".", so the word after it is a property name in "a?.delete" as well.
    m_dotBefore = t.kind == TokKind::Punct && (code == P(".") || code == P("?."));
    m_prevClosedHead = closedHead;
    m_prevArrow = arrow;
    m_prevClosedDoBody = closedDoBody;
    m_doWhile = doWhile;
}

}  // namespace OutputCheck

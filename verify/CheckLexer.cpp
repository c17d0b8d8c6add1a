// The output check's tokenizer of current JavaScript (see CheckLexer.h).
#include "verify/CheckLexer.h"

#include <array>
#include <bit>
#include <cstring>
#include <initializer_list>

#include "platform/UnalignedLoads.h"

namespace OutputCheck {

namespace {

using namespace Bytes;

// What a token that begins with a byte is, for the tokens Next reads without its
// general path (kStartOther for every other byte), and what the byte is within a name.
enum : std::uint16_t {
    kStartOther = 0,
    kStartName = 1,
    kStartOpen = 2,     // "(" and "["
    kStartClose = 4,    // ")", "]" and "}"
    kStartEnd = 8,      // ";"
    kStartDot = 16,     // "."
    kStartSingle = 32,  // "{" and ":"
    kStartOperator = 64,
    kStartDigit = 128,
    kStartQuote = 256,
    kStartBlank = 512,        // white space or a comment may begin: Bytes::kBlankStart
    kStartNamePart = 1024,    // an ASCII letter or digit, "$" or "_": Bytes::kAsciiIdPart
    kStartNameGoesOn = 2048,  // "\\" or a byte above 0x7F: a name may go on with it
    kStartPunctOne = kStartOpen | kStartClose | kStartEnd | kStartDot | kStartSingle,
};

constexpr std::array<std::uint16_t, 256> MakeStarts() {
    std::array<std::uint16_t, 256> c{};
    for (int b = 'a'; b <= 'z'; ++b) c[b] = kStartName;
    for (int b = 'A'; b <= 'Z'; ++b) c[b] = kStartName;
    c['$'] = c['_'] = kStartName;
    for (int b = '0'; b <= '9'; ++b) c[b] = kStartDigit;
    c['"'] = c['\''] = kStartQuote;
    // Punctuators none of which opens or closes a context.
    for (const unsigned char b : {',', '<', '>', '!', '~', '*', '%', '&', '|', '^', '/', '=', '+', '-'})
        c[b] = kStartOperator;
    // Punctuators of one byte that change the context.
    c['('] = c['['] = kStartOpen;
    c[')'] = c[']'] = c['}'] = kStartClose;
    c[';'] = kStartEnd;
    c['{'] = c[':'] = kStartSingle;
    c['.'] = kStartDot;
    for (size_t b = 0; b < 256; ++b) {
        if (kClass[b] & kBlankStart) c[b] |= kStartBlank;
        if (kClass[b] & kAsciiIdPart) c[b] |= kStartNamePart;
        if (b == '\\' || b >= 0x80) c[b] |= kStartNameGoesOn;
    }
    return c;
}

constexpr std::array<std::uint16_t, 256> kStart = MakeStarts();

// Bytes that a scan looks at one by one; it passes over all others without a look.
constexpr std::array<bool, 256> MakeStops(std::string_view stops) {
    std::array<bool, 256> c{};
    for (const char b : stops) c[static_cast<unsigned char>(b)] = true;
    return c;
}

// In a string: its quotes, an escape and the line ends.
constexpr std::array<bool, 256> kStringStops = MakeStops("\"'\\\n\r");
// In a regular expression: an escape, a class, its end and the line ends.
constexpr std::array<bool, 256> kRegExpStops = MakeStops("\\[]/\n\r\xE2");
// After the digits that begin a number: what may go on with it.
constexpr std::array<bool, 256> kNumberGoesOn = MakeStops("._eEnxXoObB");

// The P code of the len (1 to 4) bytes of a punctuator at s.
inline std::uint32_t PunctCode(const char* s, size_t len) {
    std::uint32_t code = static_cast<unsigned char>(s[0]);
    for (size_t i = 1; i < len && i < 4; ++i)
        code |= static_cast<std::uint32_t>(static_cast<unsigned char>(s[i])) << (8 * i);
    return code;
}

// Whether the eight bytes at p may hold a line terminator: a "\n", "\r" or the first
// byte of U+2028 and U+2029.
inline bool MayHoldLineEnd(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    const auto hasByte = [&](unsigned char b) {
        const std::uint64_t x = w ^ (kOnes * b);
        return (x - kOnes) & ~x & kHighs;
    };
    return (hasByte('\n') | hasByte('\r') | hasByte(0xE2)) != 0;
}

// Eight bytes of text as WordOf numbers them, with one load.
inline std::uint64_t LoadWord(const char* s) {
    const std::uint64_t w = UnalignedLoads::Load64(s);
    if constexpr (std::endian::native == std::endian::big) return __builtin_bswap64(w);
    return w;
}

// Where the blanks from p on end, for the indentation after a line break: the spaces
// eight at a time, then the rest of the blanks byte by byte.
inline size_t SkipIndentation(const char* s, size_t p, size_t n) {
    constexpr std::uint64_t kSpaces = 0x2020202020202020ull;
    while (p + 8 <= n) {
        if (const std::uint64_t other = LoadWord(s + p) ^ kSpaces) {
            p += static_cast<size_t>(std::countr_zero(other)) / 8;
            break;
        }
        p += 8;
    }
    while (p < n && (ClassOf(s[p]) & kSpace)) ++p;
    return p;
}

// The length of a Unicode blank or line terminator in UTF-8 at p (0 when there is none);
// lineEnd tells the line terminators U+2028 and U+2029.
size_t UnicodeBlank(std::string_view s, size_t p, bool& lineEnd) {
    lineEnd = false;
    const auto at = [&](size_t i) { return p + i < s.size() ? static_cast<unsigned char>(s[p + i]) : 0u; };
    const unsigned b0 = at(0), b1 = at(1), b2 = at(2);
    if (b0 == 0xC2 && b1 == 0xA0) return 2;                // U+00A0
    if (b0 == 0xE1 && b1 == 0x9A && b2 == 0x80) return 3;  // U+1680
    if (b0 == 0xE2 && b1 == 0x80) {
        if (b2 >= 0x80 && b2 <= 0x8A) return 3;  // U+2000 to U+200A
        if (b2 == 0xA8 || b2 == 0xA9) {          // U+2028, U+2029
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

inline bool IsLineEndAt(std::string_view s, size_t p) {
    const char ch = s[p];
    if (ch == '\n' || ch == '\r') return true;
    return ch == '\xE2' && p + 2 < s.size() && s[p + 1] == '\x80' && (s[p + 2] == '\xA8' || s[p + 2] == '\xA9');
}

// Names after which an operand begins, so that a "/" opens a regular expression.
constexpr bool KeywordBeforeExpression(std::uint32_t kw) {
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

// A set of keywords as the bits 1 << kw.
constexpr std::uint64_t KeywordSet(std::initializer_list<Kw> words) {
    std::uint64_t set = 0;
    for (const Kw kw : words) set |= std::uint64_t{1} << kw;
    return set;
}
static_assert(kwSet < 64);

// Names that are operands: other names, and the keywords that are values.
constexpr std::uint64_t kOperandNames = KeywordSet({kwNone, kwThis, kwSuper, kwNull, kwTrue, kwFalse});
// Keywords after which a "(" opens the head of a statement.
constexpr std::uint64_t kHeadKeywords = KeywordSet({kwIf, kwFor, kwWhile, kwWith, kwSwitch, kwCatch});
// Keywords after which a statement begins.
constexpr std::uint64_t kStatementKeywords = KeywordSet({kwElse, kwDo, kwTry, kwFinally, kwExport, kwDefault});
// Keywords whose state AfterToken sets with more than KeywordBits gives.
constexpr std::uint64_t kPendingKeywords =
    KeywordSet({kwFunction, kwClass, kwAsync, kwWhile, kwAwait, kwImport, kwExport, kwVar, kwLet, kwConst, kwDefault});

// Keywords after which a line break ends the statement.
bool RestrictedKeyword(std::uint32_t kw) {
    return kw == kwReturn || kw == kwBreak || kw == kwContinue || kw == kwThrow || kw == kwYield;
}

// The state after a keyword that is no operand, by its code: whether an operand and
// whether a statement may begin after it.
constexpr std::array<std::uint8_t, 64> MakeKeywordBits() {
    std::array<std::uint8_t, 64> bits{};
    for (std::uint32_t kw = 0; kw < 64; ++kw) {
        if (KeywordBeforeExpression(kw) || IsAlwaysReserved(kw)) bits[kw] |= kPrevExprAllowed;
        if ((kStatementKeywords >> kw) & 1) bits[kw] |= kPrevStatementStart;
    }
    return bits;
}

constexpr std::array<std::uint8_t, 64> kKeywordBits = MakeKeywordBits();

// Whether a ")", "]" or "}" closes a context of the kind c.
constexpr bool Closes(char ch, Ctx c) {
    switch (ch) {
    case ')': return c == Ctx::ParenHead || c == Ctx::ParenParams || c == Ctx::ParenExpr;
    case ']': return c == Ctx::Bracket;
    default: return c == Ctx::BraceBlock || c == Ctx::BraceExpr || c == Ctx::BraceFuncExpr || IsClassBody(c);
    }
}

// The words of the keywords and their codes.
constexpr std::pair<std::string_view, Kw> kKeywords[] = {{"await", kwAwait},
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

// The number of up to eight bytes at s, the first in the lowest byte, 0 for the bytes
// after the len-th.
constexpr std::uint64_t WordOf(const char* s, size_t len) {
    std::uint64_t w = 0;
    for (size_t i = 0; i < len && i < 8; ++i) w |= std::uint64_t{static_cast<unsigned char>(s[i])} << (8 * i);
    return w;
}

// The keywords, found by their first eight bytes (the word's "head") through a hash
// that gives every keyword a slot of its own, then compared in full.
class CKeywordTable {
public:
    constexpr CKeywordTable() {
        // The first multiplier from a fixed sequence under which no two keywords share
        // a slot.
        for (std::uint64_t step = 1;; step += 2) {
            m_multiplier = 0x9E3779B97F4A7C15ull * step | 1;
            bool distinct = true;
            for (Slot& slot : m_slots) slot = Slot{};
            for (const auto& [word, kw] : kKeywords) {
                Slot& slot = m_slots[SlotOf(WordOf(word.data(), word.size()))];
                if (slot.kw != kwNone) {
                    distinct = false;
                    break;
                }
                slot = {WordOf(word.data(), word.size()),
                        word.size() > 8 ? WordOf(word.data() + 8, word.size() - 8) : 0, kw};
            }
            if (distinct) break;
        }
    }
    // The keyword of the len bytes at s, kwNone when they are none.
    Kw Find(const char* s, size_t len) const {
        if (len < 2 || len > 10) return kwNone;  // the shortest and the longest keyword
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        for (size_t i = 0; i < len; ++i)
            (i < 8 ? head : tail) |= std::uint64_t{static_cast<unsigned char>(s[i])} << (8 * (i & 7));
        return Find(head, tail);
    }
    // The keyword whose first eight bytes are head, as WordOf numbers them, and whose
    // further bytes are tail (0 for a word of up to eight bytes).
    Kw Find(std::uint64_t head, std::uint64_t tail) const {
        const Slot& slot = m_slots[SlotOf(head)];
        return slot.head == head && slot.tail == tail ? slot.kw : kwNone;
    }

private:
    struct Slot {
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        Kw kw = kwNone;
    };
    constexpr size_t SlotOf(std::uint64_t head) const { return static_cast<size_t>((head * m_multiplier) >> 56); }

    std::uint64_t m_multiplier = 0;
    std::array<Slot, 256> m_slots{};
};

constexpr CKeywordTable kKeywordTable;

}  // namespace

Kw KeywordOf(std::string_view name) { return kKeywordTable.Find(name.data(), name.size()); }

CCheckLexer::CCheckLexer(std::string_view text, bool htmlComments)
    : m_text(text),
      m_htmlComments(htmlComments),
      m_readable(text.size()),
      m_lastByteStops(!text.empty() && !(ClassOf(text.back()) & kAsciiIdPart) && text.back() != ' ') {
    m_stack.reserve(64);
    m_stack.push_back({Ctx::Top, 0});  // the frame of the whole text, at depth 0
    m_stack.back().yieldIsName = true;
    // A "#!" line at the very start is a comment.
    if (m_text.size() >= 2 && m_text[0] == '#' && m_text[1] == '!') {
        m_pos = 2;
        while (m_pos < m_text.size() && !IsLineEndAt(m_text, m_pos)) ++m_pos;
    }
}

bool CCheckLexer::ReadsHtmlComments(std::string_view text) {
    if (text.find("<!--") == std::string_view::npos && text.find("-->") == std::string_view::npos) return false;
    CCheckLexer probe(text);
    for (Token t = probe.Next(); t.kind != TokKind::End && t.kind != TokKind::Error; t = probe.Next())
        if (probe.m_sawModule) return false;
    return !probe.m_sawModule;
}

size_t CCheckLexer::HtmlCommentEnd(size_t p, bool lineStart) const {
    const std::string_view rest = m_text.substr(p);
    if (!rest.starts_with("<!--") && !(lineStart && rest.starts_with("-->"))) return 0;
    while (p < m_text.size() && !IsLineEndAt(m_text, p)) ++p;
    return p;
}

bool CCheckLexer::SkipBlanks(bool& newline, bool& comment) {
    const std::string_view s = m_text;
    const size_t n = s.size();
    size_t p = m_pos;
    while (p < n) {
        const char ch = s[p];
        const std::uint8_t cls = ClassOf(ch);
        if (!(cls & kBlankStart)) break;  // the commonest end: the next token
        if (cls & kSpace) {
            ++p;
        } else if (ch == '\n' || ch == '\r') {
            newline = true;
            p = SkipIndentation(s.data(), p + 1, n);
        } else if (ch == '/' && p + 1 < n && s[p + 1] == '/') {
            comment = true;
            p += 2;
            // Eight bytes at a time up to a word that may hold a line end.
            while (p + 8 <= n && !MayHoldLineEnd(s.data() + p)) p += 8;
            for (;;) {
                while (p < n && !(ClassOf(s[p]) & kLineEndStart)) ++p;
                if (p >= n || IsLineEndAt(s, p)) break;
                ++p;
            }
        } else if (ch == '/' && p + 1 < n && s[p + 1] == '*') {
            comment = true;
            const size_t start = p;
            p += 2;
            for (;;) {
                const void* star = std::memchr(s.data() + p, '*', n - p);
                const size_t q = star ? static_cast<size_t>(static_cast<const char*>(star) - s.data()) : n;
                for (size_t i = p; !newline && i < q; ++i)
                    if ((ClassOf(s[i]) & kLineEndStart) && IsLineEndAt(s, i)) newline = true;
                if (q + 1 >= n) {
                    m_pos = start;
                    return false;
                }
                p = q + 1;
                if (s[p] == '/') {
                    ++p;
                    break;
                }
            }
        } else if (static_cast<unsigned char>(ch) >= 0x80) {
            bool lineEnd;
            const size_t len = UnicodeBlank(s, p, lineEnd);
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
            if (UnicodeBlank(s, p, lineEnd)) break;
        }
        ++p;
    }
    return p;
}

size_t CCheckLexer::ScanNumber(size_t p) const {
    const std::string_view s = m_text;
    const size_t n = s.size();
    auto run = [&](std::uint8_t cls) {
        while (p < n && ((ClassOf(s[p]) & cls) || s[p] == '_')) ++p;
    };
    if (s[p] == '0' && p + 1 < n && std::strchr("xXoObB", s[p + 1]) && s[p + 1] != '\0') {
        p += 2;
        run(kHex);
    } else {
        run(kDigit);
        if (p < n && s[p] == '.') {
            ++p;
            run(kDigit);
        }
        if (p < n && (s[p] == 'e' || s[p] == 'E')) {
            size_t q = p + 1;
            if (q < n && (s[q] == '+' || s[q] == '-')) ++q;
            if (q < n && (ClassOf(s[q]) & kDigit)) {
                p = q;
                run(kDigit);
            }
        }
    }
    if (p < n && s[p] == 'n') ++p;
    return p;
}

size_t CCheckLexer::ScanString(size_t p) const {
    const std::string_view s = m_text;
    const size_t n = s.size();
    const char quote = s[p++];
    while (p < n) {
        while (p < n && !kStringStops[static_cast<unsigned char>(s[p])]) ++p;
        if (p >= n) break;
        const char ch = s[p];
        if (ch == quote) return p + 1;
        if (ch == '\\') {
            p += (p + 2 < n && s[p + 1] == '\r' && s[p + 2] == '\n') ? 3 : 2;
        } else if (ch == '\n' || (ch == '\r' && p + 1 < n && s[p + 1] == '\n')) {
            return 0;  // a line end without a backslash: the string does not end
        } else {
            ++p;  // a lone carriage return is read as a byte of the string
        }
    }
    return 0;
}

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
    bool inClass = false;
    for (;;) {
        while (p < n && !kRegExpStops[static_cast<unsigned char>(s[p])]) ++p;
        if (p >= n || IsLineEndAt(s, p)) return 0;
        const char ch = s[p];
        if (ch == '\\') {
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

size_t CCheckLexer::ScanPunct(size_t p) const {
    const std::string_view s = m_text;
    const size_t n = s.size();
    const auto at = [&](size_t i) { return p + i < n ? s[p + i] : '\0'; };
    const char c0 = s[p], c1 = at(1), c2 = at(2);
    switch (c0) {
    case '.': return c1 == '.' && c2 == '.' ? 3 : 1;
    case '?':
        if (c1 == '?') return c2 == '=' ? 3 : 2;
        if (c1 == '.' && !(ClassOf(c2) & kDigit)) return 2;
        return 1;
    case '<':
        if (c1 == '<') return c2 == '=' ? 3 : 2;
        return c1 == '=' ? 2 : 1;
    case '>':
        if (c1 == '>') {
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
[[gnu::always_inline]] inline Ctx CCheckLexer::BraceKind(bool newline) const {
    if (m_prev.Has(kPrevStatementStart | kPrevClosedHead | kPrevArrow)) return Ctx::BraceBlock;
    if (m_prev.IsKeyword() && m_prev.code == kwCatch) return Ctx::BraceBlock;  // "catch" without a binding
    // The binding pattern of a declaration: «let {a, b: c} = o».
    const bool exprAllowed = m_prev.Has(kPrevExprAllowed);
    if (m_prev.IsKeyword() && (m_prev.code == kwLet || m_prev.code == kwConst || m_prev.code == kwVar))
        return Ctx::BraceExpr;
    if (newline && !exprAllowed) return Ctx::BraceBlock;
    if (m_prev.IsKeyword() && RestrictedKeyword(m_prev.code) && newline) return Ctx::BraceBlock;
    return exprAllowed ? Ctx::BraceExpr : Ctx::BraceBlock;
}

// Runs for every batch of tokens of the source: what it calls is compiled into it.
void CCheckLexer::ReadMany(Token* out, size_t count) {
    // The text at hand in registers: the tokens written in between might be taken to
    // change it otherwise.
    const char* const s = m_text.data();
    const size_t n = m_text.size();
    Token* const end = out + count;
    if (m_lastByteStops) {
        for (; out != end; ++out) ReadOne<true>(*out, s, n);
    } else {
        for (; out != end; ++out) ReadOne<false>(*out, s, n);
    }
}

// Reads the name at p, which begins with an ASCII letter, "$" or "_": returns where it
// ends and sets code to its keyword.
template <bool kLastByteStops>
[[gnu::always_inline]] inline size_t CCheckLexer::ReadName(const char* s, size_t n, size_t p,
                                                           std::uint32_t& code) const {
    size_t end = p + 1;
    bool goesOn;  // the name may go on after its ASCII bytes
    if constexpr (kLastByteStops) {
        std::uint16_t what;
        while ((what = kStart[static_cast<unsigned char>(s[end])]) & kStartNamePart) ++end;
        goesOn = what & kStartNameGoesOn;
    } else {
        while (end < n && (kStart[static_cast<unsigned char>(s[end])] & kStartNamePart)) ++end;
        goesOn = end < n && (kStart[static_cast<unsigned char>(s[end])] & kStartNameGoesOn);
    }
    const size_t len = end - p;
    if (len - 2 <= 8 - 2 && p + 8 <= n) {
        // The keyword by the name's bytes (two to eight) as one number, read at once.
        code = kKeywordTable.Find(LoadWord(s + p) & kLowBytes[len], 0);
    } else if (len < 2) {
        code = kwNone;  // no keyword is that short
    } else {
        code = kKeywordTable.Find(s + p, len);
    }
    // A \u escape or a byte above 0x7F goes on with the name.
    if (goesOn) {
        end = ScanName(end);
        code = kKeywordTable.Find(s + p, end - p);
    }
    return end;
}

template <bool kLastByteStops>
[[gnu::always_inline]] inline void CCheckLexer::ReadOne(Token& t, const char* s, size_t n) {
    size_t p = m_pos;
    // At the end, or once the text cannot be read further.
    if (p >= m_readable) {
        t = Token{.pos = static_cast<std::uint32_t>(p), .kind = m_failed ? TokKind::Error : TokKind::End};
        return;
    }
    std::uint16_t flags = (m_prev.bits & kPrevStatementStart) | m_moduleFlag;
    char ch = s[p];
    std::uint16_t start = kStart[static_cast<unsigned char>(ch)];
    bool lineStart = m_prev.kind == TokKind::End;  // for "-->"
    if (start & kStartBlank) {
        // A single space between two tokens is the commonest blank: no call for it.
        if (ch == ' ' && (kLastByteStops || p + 1 < n) &&
            !(kStart[static_cast<unsigned char>(s[p + 1])] & kStartBlank)) {
            ++p;
        } else {
            bool newline = false;
            bool comment = false;
            // A line break and the next line's indentation before a token are the
            // commonest blanks after a space: SkipBlanks only for what goes on after them.
            if (ch == '\n') {
                newline = true;
                p = SkipIndentation(s, p + 1, n);
            }
            m_pos = p;
            if ((p >= n || (kStart[static_cast<unsigned char>(s[p])] & kStartBlank)) && !SkipBlanks(newline, comment)) {
                Fail();
                t = Token{.pos = static_cast<std::uint32_t>(m_pos), .kind = TokKind::Error};
                return;
            }
            p = m_pos;
            if (comment) flags |= kCommentBefore;
            if (p >= n) {
                t = Token{
                    .pos = static_cast<std::uint32_t>(p),
                    .kind = TokKind::End,
                    .flags = static_cast<std::uint16_t>((newline ? kNewlineBefore : 0) | (flags & kCommentBefore))};
                return;
            }
            if (newline) {
                lineStart = true;
                flags |= kNewlineBefore;
                if (!m_prev.Has(kPrevExprAllowed)) m_inDeclaration = false;
                if (m_prev.kind != TokKind::End) {
                    const bool prevRestricted = m_prev.IsKeyword() && RestrictedKeyword(m_prev.code);
                    const bool exprAllowed = m_prev.Has(kPrevExprAllowed);
                    if (!exprAllowed || prevRestricted) flags |= kStatementStart;
                    const bool incDec = (s[p] == '+' || s[p] == '-') && p + 1 < n && s[p + 1] == s[p];
                    if (prevRestricted || (incDec && !exprAllowed)) flags |= kLineEndsStatement;
                }
            }
        }
        ch = s[p];
        start = kStart[static_cast<unsigned char>(ch)];
    }
    if (m_htmlComments) [[unlikely]] {
        if (const size_t end = HtmlCommentEnd(p, lineStart)) {
            m_pos = end;
            ReadOne<kLastByteStops>(t, s, n);
            return;
        }
    }
    // What is known of the token before it is read, written at once: nothing of it need
    // be kept across the calls below.
    t.pos = static_cast<std::uint32_t>(p);
    t.flags = flags;
    t.ctx = m_ctx;
    t.depth = m_depth;

    // The commonest tokens without the general reading below: names, numbers, strings
    // and the operators that change no context. The kind of the first byte is tested
    // bit by bit, not by a jump through a table, which the processor often mispredicts.
    if (start & kStartName) {
        std::uint32_t code;
        const size_t end = ReadName<kLastByteStops>(s, n, p, code);
        if (code == kwYield && m_stack.back().yieldIsName) code = kwNone;  // a name of sloppy code
        if (m_bindingNext) [[unlikely]] {
            m_bindingNext = false;
            if (!IsAlwaysReserved(code)) flags |= kBoundName;
            t.flags = flags;
        }
        const auto len = static_cast<std::uint32_t>(end - p);
        m_pos = end;
        const bool afterDot = m_prev.Has(kPrevDot);
        t.len = len;
        t.code = code;
        t.kind = TokKind::Name;
        if (afterDot) t.flags = flags | kAfterDot;
        if (afterDot || ((kOperandNames >> code) & 1)) {
            AfterOperand(TokKind::Name, code);
        } else if (!((kPendingKeywords >> code) & 1)) {
            // What AfterToken does for most keywords, without its general path.
            m_prev = {code, TokKind::Name, kKeywordBits[code]};
        } else {
            AfterToken(t, std::string_view(s + p, len));
        }
        return;
    }
    if (start & kStartPunctOne) {
        // "...", or a number such as ".5"; a "}" that goes on with a template.
        const bool other = (start & kStartDot) ? p + 1 < n && (s[p + 1] == '.' || (ClassOf(s[p + 1]) & kDigit))
                                               : ch == '}' && m_ctx == Ctx::BraceTemplate;
        if (!other) {
            // What AfterToken does for them, without its general path where no class
            // is pending.
            const std::uint32_t code = static_cast<unsigned char>(ch);
            t.len = 1;
            t.code = code;
            t.kind = TokKind::Punct;
            m_pos = p + 1;
            if (!m_classPending) {
                const bool afterDot = m_prev.Has(kPrevDot);
                if (start & kStartOpen) {
                    AfterOpen(ch, afterDot);
                } else if (start & kStartClose) {
                    if (const std::uint16_t more = AfterClose(ch, afterDot, t.depth)) t.flags = flags | more;
                } else if (start & kStartSingle) {
                    const std::uint16_t more =
                        ch == '{' ? AfterOpenBrace(afterDot, flags & kNewlineBefore) : AfterColon(afterDot);
                    if (more) t.flags = flags | more;
                } else {
                    m_prev = {code, TokKind::Punct,
                              static_cast<std::uint8_t>(EndOrDotBits(code) | (afterDot ? kPrevAfterDot : 0))};
                }
                return;
            }
            AfterToken(t, std::string_view(s + p, 1));
            return;
        }
    } else if (start & kStartOperator) {
        // A "," or a ")" may end a pending class: AfterToken sees to that.
        if (!m_classPending) {
            const bool afterDot = m_prev.Has(kPrevDot);
            std::uint8_t bits = afterDot ? kPrevAfterDot : 0;
            if (ch == '/' && m_prev.Has(kPrevExprAllowed)) {
                // A regular expression, an operand (one that does not end is read again
                // by NextOther, which fails on it).
                if (const size_t end = ScanRegExp(p)) {
                    t.len = static_cast<std::uint32_t>(end - p);
                    t.code = 0;
                    t.kind = TokKind::RegExp;
                    m_pos = end;
                    m_prev = {0, TokKind::RegExp, bits};
                    return;
                }
            } else {
                // Most operators are one byte, followed by a byte no punctuator goes on with.
                const size_t len = p + 1 < n && kPunctTail[static_cast<unsigned char>(s[p + 1])] ? ScanPunct(p) : 1;
                const std::uint32_t code = PunctCode(s + p, len);
                t.len = static_cast<std::uint32_t>(len);
                t.code = code;
                t.kind = TokKind::Punct;
                m_pos = p + len;
                std::uint16_t more = 0;
                bits |= OperatorBits(code, flags, more);
                if (more) t.flags = flags | more;
                m_prev = {code, TokKind::Punct, bits};
                m_bindingNext = m_inDeclaration && code == P(",") && m_depth == m_declarationDepth;
                return;
            }
        }
    } else if (start & kStartDigit) {
        // Digits, and the general scan only where the number goes on after them.
        size_t end = p + 1;
        if constexpr (kLastByteStops) {
            while (ClassOf(s[end]) & kDigit) ++end;
        } else {
            while (end < n && (ClassOf(s[end]) & kDigit)) ++end;
        }
        if (end < n && kNumberGoesOn[static_cast<unsigned char>(s[end])]) end = ScanNumber(p);
        t.len = static_cast<std::uint32_t>(end - p);
        t.code = 0;
        t.kind = TokKind::Number;
        m_pos = end;
        AfterOperand(TokKind::Number, 0);
        return;
    } else if (start & kStartQuote) {
        const size_t end = ScanString(p);
        if (end != 0) {
            t.len = static_cast<std::uint32_t>(end - p);
            t.code = 0;
            t.kind = TokKind::String;
            m_pos = end;
            if (m_moduleFlag) [[unlikely]]
                t.flags |= ModuleEndAtString();
            AfterOperand(TokKind::String, 0);
            return;
        }
    }
    t.len = 0;
    t.code = 0;
    t.kind = TokKind::End;
    m_pos = p;
    NextOther(t);
}

// Any token but those Next reads itself; t holds its position, flags and context.
void CCheckLexer::NextOther(Token& t) {
    const std::string_view s = m_text;
    const size_t p = m_pos;
    bool opens = false;
    const bool templateContinues = s[p] == '}' && m_ctx == Ctx::BraceTemplate;
    const size_t end = ScanToken(p, templateContinues, m_prev.Has(kPrevExprAllowed), t, opens);
    if (end == 0) {
        Fail();
        t.kind = TokKind::Error;
        t.len = 0;
        return;
    }
    t.len = static_cast<std::uint32_t>(end - p);
    if (t.kind == TokKind::Name) {
        t.code = KeywordOf(s.substr(p, end - p));
        if (t.code == kwYield && m_stack.back().yieldIsName) t.code = kwNone;
    } else if (t.kind == TokKind::Punct) {
        t.code = PunctCode(s.data() + p, end - p);
    }
    m_pos = end;
    if (templateContinues) Pop();
    if (t.kind == TokKind::Template && opens) Push({Ctx::BraceTemplate, 0});
    AfterToken(t, s.substr(p, end - p));
}

bool CCheckLexer::EndsBefore(TokKind kind, size_t p, size_t len, char nextByte) const {
    const std::uint8_t next = ClassOf(nextByte);
    switch (kind) {
    case TokKind::Name:
    case TokKind::PrivateName: return !(next & kIdPart) && nextByte != '\\';
    case TokKind::Punct:
        return (len == 1 ? !kPunctTail[static_cast<unsigned char>(nextByte)] : ScanPunct(p) == len) &&
               !(m_text[p] == '.' && (next & kDigit));
    case TokKind::Number: return ScanNumber(p) == p + len;
    case TokKind::String:
    case TokKind::Template: return true;  // the token ends with its own delimiter
    case TokKind::RegExp: return !(next & kAsciiIdPart);
    default: return false;
    }
}

bool CCheckLexer::ReadLikeOther(Token& t, const Token& guide, std::string_view guideText) {
    t = Token{};
    if (m_failed) {
        t.kind = TokKind::Error;
        t.pos = static_cast<std::uint32_t>(m_pos);
        return false;
    }
    bool newline = false;
    bool comment = false;
    for (bool more = true; more;) {
        if (m_pos < m_text.size() && (ClassOf(m_text[m_pos]) & kBlankStart) && !SkipBlanks(newline, comment)) {
            Fail();
            t.kind = TokKind::Error;
            t.pos = static_cast<std::uint32_t>(m_pos);
            return false;
        }
        const size_t end = m_htmlComments && m_pos < m_text.size() ? HtmlCommentEnd(m_pos, newline || m_pos == 0) : 0;
        more = end != 0;
        if (more) m_pos = end;
        comment = comment || more;
    }
    const std::string_view s = m_text;
    const size_t n = s.size();
    const size_t p = m_pos;
    t.pos = static_cast<std::uint32_t>(p);
    if (newline) t.flags |= kNewlineBefore;
    if (comment) t.flags |= kCommentBefore;
    if (p >= n) {
        t.kind = TokKind::End;
        return false;
    }
    // Most tokens are the guide's bytes again: then only where the token ends is looked at.
    const size_t len = guideText.size();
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
    if (ch == '/' && regExpAllowed) {
        t.kind = TokKind::RegExp;
        return ScanRegExp(p);
    }
    t.kind = TokKind::Punct;
    return p + ScanPunct(p);
}

// The state bits after ";" (which ends a statement but in the head of a "for"), "." or
// "?.", but for kPrevAfterDot.
[[gnu::always_inline]] inline std::uint8_t CCheckLexer::EndOrDotBits(std::uint32_t code) {
    m_bindingNext = false;
    if (code == P(";")) {
        m_moduleFlag = 0;
        m_inDeclaration = false;
    }
    if (code == P(";")) return m_ctx != Ctx::ParenHead ? kPrevExprAllowed | kPrevStatementStart : kPrevExprAllowed;
    return kPrevDot;
}

// The state bits after any other punctuator that opens and closes no context (not ":"),
// but for kPrevAfterDot; flags are the token's, and more gets the flags it gains.
[[gnu::always_inline]] inline std::uint8_t CCheckLexer::OperatorBits(std::uint32_t code, std::uint16_t flags,
                                                                     std::uint16_t& more) const {
    if (code == P("++") || code == P("--")) {
        // Postfix after an operand on the same line, else prefix.
        if (!m_prev.Has(kPrevExprAllowed) && !(flags & kNewlineBefore)) {
            more = kPostfix;
            return 0;
        }
        return kPrevExprAllowed;
    }
    if (code == P("=>")) return kPrevExprAllowed | kPrevArrow;
    return kPrevExprAllowed;
}

[[gnu::always_inline]] inline void CCheckLexer::AfterOpen(char ch, bool afterDot) {
    m_bindingNext = false;
    Ctx kind = Ctx::Bracket;
    if (ch == '(') {
        kind = Ctx::ParenExpr;
        if (m_functionPending == 1 && m_depth == m_functionDepth) {
            kind = Ctx::ParenParams;
        } else if (m_prev.IsKeyword() &&
                   (((kHeadKeywords >> m_prev.code) & 1) || (m_prev.code == kwAwait && m_forAwait))) {
            kind = Ctx::ParenHead;
        } else {
            m_moduleFlag = 0;  // a call: no import or export goes on
        }
    }
    // The head of the "while" that ends a "do".
    Push({kind, 0, ch == '(' && m_prev.Has(kPrevDoWhile)});
    m_prev = {static_cast<unsigned char>(ch), TokKind::Punct,
              static_cast<std::uint8_t>(kPrevExprAllowed | (afterDot ? kPrevAfterDot : 0))};
}

[[gnu::always_inline]] inline std::uint16_t CCheckLexer::AfterClose(char ch, bool afterDot, std::uint32_t depth) {
    const Frame& top = m_stack.back();
    const Ctx closed = top.ctx;
    const bool doPart = top.doPart;
    std::uint8_t bits = afterDot ? kPrevAfterDot : 0;
    std::uint16_t flags = 0;
    if (ch == '}' && top.arrowBody) flags = kClosesArrowBody;
    if (ch == '}' && top.moduleNames) flags = kEndsModule;
    if (Closes(ch, closed)) {
        if (m_stack.size() > 1) Pop();
        if (closed == Ctx::ParenHead && doPart) {
            bits |= kPrevExprAllowed | kPrevStatementStart;
            flags = kClosesDoWhile;
        } else if (closed == Ctx::ParenHead) {
            bits |= kPrevExprAllowed | kPrevStatementStart | kPrevClosedHead;
            flags = kClosesHead;
        } else if (closed == Ctx::ParenParams) {
            bits |= kPrevExprAllowed | kPrevClosedHead;
            flags = kClosesHead;
            if (m_functionPending == 1 && m_functionDepth == depth - 1) m_functionPending = 2;
        } else if (closed == Ctx::BraceBlock || closed == Ctx::BraceClass) {
            bits |= kPrevExprAllowed | kPrevStatementStart | (doPart ? kPrevClosedDoBody : 0);
        }
    }
    if (flags & kEndsModule) bits |= kPrevExprAllowed;  // after a line break a regular expression may begin
    m_prev = {static_cast<unsigned char>(ch), TokKind::Punct, bits};
    return flags;
}

[[gnu::always_inline]] inline std::uint16_t CCheckLexer::AfterOpenBrace(bool afterDot, bool newline) {
    m_bindingNext = false;
    const std::uint32_t depth = m_depth;
    std::uint16_t flags = 0;
    Ctx kind;
    if (m_functionPending == 2 && depth == m_functionDepth) {
        kind = m_functionIsExpr ? Ctx::BraceFuncExpr : Ctx::BraceBlock;
    } else if (m_classPending && depth == m_classDepth) {
        kind = m_classIsExpr ? Ctx::BraceClassExpr : Ctx::BraceClass;
        m_classPending = false;
        flags = kOpensClassBody;
    } else {
        kind = BraceKind(newline);
    }
    const bool nextStatement = kind == Ctx::BraceBlock || kind == Ctx::BraceFuncExpr;
    const bool moduleNames =
        m_moduleFlag && ((m_prev.IsKeyword() && (m_prev.code == kwImport || m_prev.code == kwExport)) ||
                         (m_prev.kind == TokKind::Punct && m_prev.code == P(",") && depth == 0));
    const bool arrowBody = kind == Ctx::BraceBlock && m_prev.kind == TokKind::Punct && m_prev.code == P("=>");
    const bool functionBody = m_functionPending == 2 && depth == m_functionDepth;
    const bool yieldIsName = arrowBody || (functionBody ? !m_functionGenerator : YieldIsNameIn(kind));
    if (depth == m_functionDepth) m_functionPending = 0;
    // The body of a "do".
    Push({kind, 0, m_prev.kind == TokKind::Name && m_prev.code == kwDo, arrowBody, moduleNames, yieldIsName}, true);
    m_prev = {P("{"), TokKind::Punct,
              static_cast<std::uint8_t>(kPrevExprAllowed | (nextStatement ? kPrevStatementStart : 0) |
                                        (afterDot ? kPrevAfterDot : 0))};
    return flags;
}

// Outside function bodies: not in a class (strict code), nor in what may be the body
// of an object literal's method, which may be a generator.
bool CCheckLexer::YieldIsNameIn(Ctx kind) const {
    if (IsClassBody(kind)) return false;
    if (m_ctx == Ctx::BraceExpr && m_prev.kind == TokKind::Punct && m_prev.code == P(")")) return false;
    return m_stack.back().yieldIsName;
}

[[gnu::always_inline]] inline std::uint16_t CCheckLexer::AfterColon(bool afterDot) {
    Frame& top = m_stack.back();
    std::uint16_t flags = 0;
    std::uint8_t bits = kPrevExprAllowed | (afterDot ? kPrevAfterDot : 0);
    if (top.ternaries > 0) {
        --top.ternaries;
        flags = kTernaryColon;
    } else if (top.ctx != Ctx::BraceExpr && !IsClassBody(top.ctx)) {
        bits |= kPrevStatementStart;  // after a label or a case
    }
    m_prev = {P(":"), TokKind::Punct, bits};
    return flags;
}

std::uint16_t CCheckLexer::ModuleEndAtString() {
    if (!m_prev.IsKeyword() || (m_prev.code != kwFrom && m_prev.code != kwImport)) return 0;
    m_moduleFlag = 0;
    return kEndsModule;
}

void CCheckLexer::AfterToken(Token& t, std::string_view text) {
    const bool afterDot = m_prev.Has(kPrevDot);
    const bool statementStart = t.flags & kStatementStart;
    const bool newline = t.flags & kNewlineBefore;
    bool exprAllowed = false;
    bool nextStatement = false;
    const bool doWhile = t.kind == TokKind::Name && t.code == kwWhile && m_prev.Has(kPrevClosedDoBody);
    const std::uint32_t depth = m_depth;
    const std::uint32_t code = t.code;
    switch (t.kind) {
    case TokKind::Name:
        if (afterDot) {
            t.flags |= kAfterDot;
            break;
        }
        if ((kOperandNames >> code) & 1) break;
        exprAllowed = kKeywordBits[code] & kPrevExprAllowed;
        nextStatement = kKeywordBits[code] & kPrevStatementStart;
        switch (code) {
        case kwFunction: {
            // "function" as a key of an object literal begins no function.
            if (t.ctx == Ctx::BraceExpr && m_prev.kind == TokKind::Punct &&
                (m_prev.code == P("{") || m_prev.code == P(",")))
                break;
            m_moduleFlag = 0;
            m_functionPending = 1;
            size_t next = m_pos;
            while (next < m_text.size() &&
                   (ClassOf(m_text[next]) & kSpace || m_text[next] == '\n' || m_text[next] == '\r'))
                ++next;
            m_functionGenerator = next < m_text.size() && m_text[next] == '*';
            m_functionIsExpr = !statementStart;
            m_functionDepth = depth;
            break;
        }
        case kwClass:
            // "class" as a key of an object literal opens no class body.
            if (t.ctx == Ctx::BraceExpr && m_prev.kind == TokKind::Punct &&
                (m_prev.code == P("{") || m_prev.code == P(",")))
                break;
            m_moduleFlag = 0;
            m_classPending = true;
            m_classIsExpr = !statementStart;
            m_classDepth = depth;
            break;
        case kwAsync: nextStatement = statementStart; break;
        case kwAwait: m_forAwait = m_prev.IsKeyword() && m_prev.code == kwFor; break;
        case kwImport:
        case kwExport: {
            // import(...) and import.meta are expressions.
            const char after = m_pos < m_text.size() ? m_text[m_pos] : '\0';
            if (depth == 0 && statementStart && (code == kwExport || (after != '(' && after != '.'))) {
                m_moduleFlag = kInModule;
                m_sawModule = true;
            }
            break;
        }
        case kwVar:
        case kwLet:
        case kwConst:
            m_inDeclaration = m_bindingNext = true;
            m_declarationDepth = depth;
            m_moduleFlag = 0;
            break;
        case kwDefault: m_moduleFlag = 0; break;
        default: break;
        }
        break;
    case TokKind::Template: exprAllowed = text.back() != '`'; break;
    case TokKind::Punct: {
        Frame& top = m_stack.back();
        const bool single = t.len == 1;
        const char c0 = text[0];
        // A "class" used as a name of its own: no class body follows.
        if (m_classPending && (depth < m_classDepth || (depth == m_classDepth && single && std::strchr(",;:)]}", c0))))
            m_classPending = false;
        if (single && (c0 == '(' || c0 == '[')) {
            AfterOpen(c0, afterDot);
            return;
        }
        if (single && (c0 == ')' || c0 == ']' || c0 == '}')) {
            t.flags |= AfterClose(c0, afterDot, depth);
            return;
        }
        if (single && c0 == '{') {
            t.flags |= AfterOpenBrace(afterDot, newline);
            return;
        }
        if (code == P(":")) {
            t.flags |= AfterColon(afterDot);
            return;
        }
        std::uint8_t bits;
        if (code == P(";") || code == P(".") || code == P("?.")) {
            bits = EndOrDotBits(code);
        } else {
            if (code == P("?")) ++top.ternaries;
            std::uint16_t more = 0;
            bits = OperatorBits(code, t.flags, more);
            t.flags |= more;
        }
        m_prev = {code, TokKind::Punct, static_cast<std::uint8_t>(bits | (afterDot ? kPrevAfterDot : 0))};
        return;
    }
    default: break;  // numbers, strings, regular expressions, private names: operands
    }
    m_prev = {
        code, t.kind,
        static_cast<std::uint8_t>((exprAllowed ? kPrevExprAllowed : 0) | (nextStatement ? kPrevStatementStart : 0) |
                                  (afterDot ? kPrevAfterDot : 0) | (doWhile ? kPrevDoWhile : 0))};
}

}  // namespace OutputCheck

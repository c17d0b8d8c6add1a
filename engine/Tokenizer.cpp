// The tokenizer: cuts a text into tokens, one function per class of token, and marks
// each token with what stood before it (a line break, a blank) and where the language
// ends a statement at a line break before it.
//
// Tokens: a word (a name, a keyword or a private name "#x"), a number, a string literal,
// a template literal with everything between its backticks ("${...}" included), a
// regular-expression literal with its flags, and each operator byte by itself. Comments
// and white space separate tokens and are dropped.
//
// The scanner follows the brackets as it goes: it knows whether a "{" opens a block, an
// object literal, a class body or a function body, whether a "(" opens the header of
// an if or a for, and which token came last. From that alone it decides whether a "/"
// starts a regular expression (RegExpMayStart) and whether a line break ends a
// statement (EndsStatementAt).
#include <array>
#include <bit>
#include <cstring>
#include <string_view>

#include "engine/RegExpLiteral.h"
#include "engine/Scanner.h"
#include "engine/ScriptShrinker.h"
#include "engine/TokenKinds.h"

namespace {

using namespace TokenKinds;

enum class TokenClass { Word, Number, String, Template, RegExp, Punct, Shebang };

// The eight bytes at p, the first in the lowest byte.
std::uint64_t LoadEight(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

// The same from the bytes of a string of up to 8 bytes, at compile time; zero past its end.
constexpr std::uint64_t EightOf(std::string_view t) {
    std::uint64_t v = 0;
    for (size_t k = 0; k < t.size() && k < 8; ++k)
        v |= static_cast<std::uint64_t>(static_cast<unsigned char>(t[k])) << (8 * k);
    return v;
}

// `eightReadable`: eight bytes can be read from w.data() on (the word or what follows it).
[[gnu::always_inline]] inline WordId ClassifyWord(std::string_view w, bool eightReadable) {
    struct Entry {
        std::string_view text;
        WordId id;
    };
    static constexpr Entry kWords[] = {
        {"this", WordId::This},
        {"super", WordId::Super},
        {"null", WordId::Null},
        {"true", WordId::True},
        {"false", WordId::False},
        {"return", WordId::Return},
        {"throw", WordId::Throw},
        {"break", WordId::Break},
        {"continue", WordId::Continue},
        {"yield", WordId::Yield},
        {"debugger", WordId::Debugger},
        {"if", WordId::If},
        {"for", WordId::For},
        {"while", WordId::While},
        {"with", WordId::With},
        {"switch", WordId::Switch},
        {"catch", WordId::Catch},
        {"else", WordId::Else},
        {"do", WordId::Do},
        {"try", WordId::Try},
        {"finally", WordId::Finally},
        {"typeof", WordId::Typeof},
        {"instanceof", WordId::Instanceof},
        {"in", WordId::In},
        {"new", WordId::New},
        {"delete", WordId::Delete},
        {"void", WordId::Void},
        {"case", WordId::Case},
        {"default", WordId::Default},
        {"await", WordId::Await},
        {"var", WordId::Var},
        {"let", WordId::Let},
        {"const", WordId::Const},
        {"function", WordId::Function},
        {"class", WordId::Class},
        {"extends", WordId::Extends},
        {"import", WordId::Import},
        {"export", WordId::Export},
        {"enum", WordId::Enum},
        {"of", WordId::Of},
        {"async", WordId::Async},
        {"get", WordId::Get},
        {"set", WordId::Set},
        {"static", WordId::Static},
        {"from", WordId::From},
        {"as", WordId::As},
    };
    // Every word above has at least 2 bytes; each has a slot of its own in a table of 128, found from its first two
    // bytes, its last byte and its length, so that a word is compared with at most one of them.
    constexpr auto slotOf = [](std::string_view t) {
        return (static_cast<unsigned char>(t[0]) + 17u * static_cast<unsigned char>(t[1]) +
                22u * static_cast<unsigned char>(t.back()) + t.size()) &
               127u;
    };
    struct Index {
        std::uint8_t slots[128] = {};  // 1 + position of the entry, or 0
        // By entry: its first eight bytes (zero past its end) and its last eight.
        std::uint64_t heads[sizeof kWords / sizeof kWords[0]] = {};
        std::uint64_t tails[sizeof kWords / sizeof kWords[0]] = {};
        constexpr explicit Index(decltype(slotOf) slot) {
            for (size_t i = 0; i < sizeof kWords / sizeof kWords[0]; ++i) {
                const std::string_view t = kWords[i].text;
                std::uint8_t& entry = slots[slot(t)];
                if (entry != 0) throw "two words share a slot";  // stops the build
                entry = static_cast<std::uint8_t>(i + 1);
                heads[i] = EightOf(t);
                tails[i] = t.size() > 8 ? EightOf(t.substr(t.size() - 8)) : 0;
            }
        }
    };
    static constexpr Index index(slotOf);
    if (w.size() < 2) return WordId::None;
    const std::uint8_t entry = index.slots[slotOf(w)];
    if (entry == 0) return WordId::None;
    const std::string_view text = kWords[entry - 1].text;
    if (text.size() != w.size()) return WordId::None;
    if (eightReadable) {
        // The first eight bytes (the word's alone) and, for a longer word, the last eight.
        const std::uint64_t mask = w.size() >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * w.size())) - 1;
        if (((LoadEight(w.data()) ^ index.heads[entry - 1]) & mask) != 0) return WordId::None;
        if (w.size() > 8 && LoadEight(w.data() + w.size() - 8) != index.tails[entry - 1]) return WordId::None;
        return kWords[entry - 1].id;
    }
    for (size_t k = 0; k < w.size(); ++k)
        if (text[k] != w[k]) return WordId::None;
    return kWords[entry - 1].id;
}

// Word bytes below 0x80, which a word runs over without a closer look.
constexpr std::array<bool, 256> MakeAsciiWordBytes() {
    std::array<bool, 256> bytes{};
    for (size_t b = 0; b < 0x80; ++b) bytes[b] = kByteClasses[b] == kWordByte;
    return bytes;
}
constexpr std::array<bool, 256> kAsciiWordBytes = MakeAsciiWordBytes();

// Whether the last byte of a text ends every word before it: an ASCII byte that is no
// word byte (a byte above 0x7F may continue a word).
bool EndsWord(std::string_view text) {
    return !text.empty() && static_cast<unsigned char>(text.back()) < 0x80 &&
           !kAsciiWordBytes[static_cast<unsigned char>(text.back())];
}

// Bytes that may begin white space or a comment: blanks and line breaks with the flags
// they give the next token, and "/" and the first bytes of a line or paragraph
// separator and of a byte order mark, which need a closer look (kGapLook).
constexpr std::uint8_t kGapLook = 0x80;
constexpr std::array<std::uint8_t, 256> MakeGapBytes() {
    std::array<std::uint8_t, 256> bytes{};
    for (char ch : kBlankBytes) bytes[static_cast<unsigned char>(ch)] = kBlankBefore;
    for (char ch : kBreakBytes) bytes[static_cast<unsigned char>(ch)] = kLineBefore | kBlankBefore;
    bytes['/'] = kGapLook;
    for (size_t b = 0x80; b < 256; ++b) bytes[b] = kGapLook;
    return bytes;
}
constexpr std::array<std::uint8_t, 256> kGapBytes = MakeGapBytes();
static_assert((kGapLook & (kLineBefore | kBlankBefore)) == 0);

// What a token is to the joiner's question whether a blank must part it from its
// neighbour: only one-byte operator tokens give a quick answer.
enum JoinSide : std::uint8_t {
    kUnknownSide = 0,          // no token before (in this text), or a "#!" line
    kOtherToken = 1,           // a literal, or a number that begins with "."
    kOperatorSide = 2,         // a one-byte operator token
    kMayJoinNextSide = 4,      // ... that a blank may have to part from the next token
    kMayJoinPreviousSide = 8,  // ... that a blank may have to part from the token before
    // A number that begins with a digit, and a word (a name or a keyword, which never
    // begins with a digit). Both begin and end with bytes that run together with
    // either of them, so two of them always need a blank between them. To every other
    // question they answer as kOtherToken.
    kNumberSide = kOtherToken | kMayJoinPreviousSide,
    kWordSide = kOtherToken | kMayJoinNextSide | kMayJoinPreviousSide,
};

constexpr std::array<std::uint8_t, 256> MakeOperatorSides() {
    std::array<std::uint8_t, 256> sides{};
    for (char ch : kOperatorBytes) sides[static_cast<unsigned char>(ch)] = kOperatorSide;
    for (char ch : kMayJoinNextBytes) sides[static_cast<unsigned char>(ch)] |= kMayJoinNextSide;
    for (char ch : kMayJoinPreviousBytes) sides[static_cast<unsigned char>(ch)] |= kMayJoinPreviousSide;
    return sides;
}
constexpr std::array<std::uint8_t, 256> kOperatorSides = MakeOperatorSides();

// Whether no blank is needed between two neighbours, as far as their sides tell.
constexpr bool NoBlankNeeded(unsigned previous, unsigned side) {
    if (previous & kOperatorSide) return !(previous & kMayJoinNextSide);
    if (previous == kUnknownSide) return false;
    return (side & kOperatorSide) && !(side & kMayJoinPreviousSide);
}

constexpr bool IsWordOrNumber(unsigned side) { return side == kWordSide || side == kNumberSide; }

// Whether no blank is needed between a word and a one-byte operator next to it, which
// the sides above leave open: "+", "-", "<", "." and "/" before a word, as a word
// never begins with a digit, "!" or "-"; "." and "/" after a word, as a word that
// begins with no digit makes no number that a "." would continue, and never ends with
// "/".
constexpr bool NoBlankNextToWord(unsigned previous, unsigned side) {
    constexpr unsigned kPlusMinusLess = kOperatorSide | kMayJoinNextSide;                    // "+", "-", "<"
    constexpr unsigned kDotSlash = kOperatorSide | kMayJoinNextSide | kMayJoinPreviousSide;  // ".", "/"
    if (side == kWordSide) return previous == kPlusMinusLess || previous == kDotSlash;
    return previous == kWordSide && side == kDotSlash;
}

// The same as the flag a token gets, by the sides of the token before and its own,
// and the blank between two words or numbers.
constexpr std::array<std::uint8_t, 256> MakeNoBlankFlags() {
    std::array<std::uint8_t, 256> flags{};
    for (unsigned previous = 0; previous < 16; ++previous) {
        for (unsigned side = 0; side < 16; ++side) {
            std::uint8_t& f = flags[previous << 4 | side];
            if (NoBlankNeeded(previous, side) || NoBlankNextToWord(previous, side)) {
                f = kNoBlankNeeded;
            } else if (IsWordOrNumber(previous) && IsWordOrNumber(side)) {
                f = kBlankNeeded;
            }
        }
    }
    return flags;
}
static_assert(kOperatorSides['+'] == (kOperatorSide | kMayJoinNextSide) &&
              kOperatorSides['.'] == (kOperatorSide | kMayJoinNextSide | kMayJoinPreviousSide));
constexpr std::array<std::uint8_t, 256> kNoBlankFlags = MakeNoBlankFlags();

// Bytes that may end a line: line feed, carriage return, and the first byte of a line
// or paragraph separator, which needs a closer look.
constexpr std::array<bool, 256> MakeLineEndLook() {
    std::array<bool, 256> bytes{};
    bytes['\n'] = bytes['\r'] = bytes[0xE2] = true;
    return bytes;
}
constexpr std::array<bool, 256> kLineEndLook = MakeLineEndLook();

// Bytes that a regular-expression literal has to look at: line ends, "\\", "[", "]" and "/".
constexpr std::array<bool, 256> MakeRegExpLook() {
    std::array<bool, 256> bytes = kLineEndLook;
    bytes['\\'] = bytes['['] = bytes[']'] = bytes['/'] = true;
    return bytes;
}
constexpr std::array<bool, 256> kRegExpLook = MakeRegExpLook();

// How a token or a gap begins, by its first byte: the scanner's main loop goes by one
// look-up in this table.
enum StartClass : std::uint8_t {
    kStartWord,      // a name or a keyword
    kStartPunct,     // an operator byte other than "." and "/"
    kStartBlank,     // a blank or a line break
    kStartDot,       // "." of a member access or "...", or the start of a fraction ".5"
    kStartSlash,     // a comment, a regular expression or a division
    kStartDigit,     // a number
    kStartQuote,     // a string
    kStartBacktick,  // a template literal
    kStartHigh,      // a byte above 0x7F: part of a word, or a line separator or byte order mark
};

constexpr std::array<StartClass, 256> MakeStartClasses() {
    std::array<StartClass, 256> classes{};
    for (size_t b = 0; b < 256; ++b) {
        switch (kByteClasses[b]) {
        case kWordByte: classes[b] = b >= 0x80 ? kStartHigh : kStartWord; break;
        case kBlankByte:
        case kBreakByte: classes[b] = kStartBlank; break;
        case kOperatorByte: classes[b] = kStartPunct; break;
        case kQuoteByte: classes[b] = kStartQuote; break;
        case kBacktickByte: classes[b] = kStartBacktick; break;
        }
    }
    for (char ch = '0'; ch <= '9'; ++ch) classes[static_cast<unsigned char>(ch)] = kStartDigit;
    classes['.'] = kStartDot;
    classes['/'] = kStartSlash;
    return classes;
}
constexpr std::array<StartClass, 256> kStartClasses = MakeStartClasses();

bool IsBraceFrame(FrameKind k) { return k < FrameKind::Paren; }

// A line break inside these ends a statement where the language inserts a ";".
bool AllowsStatements(FrameKind k) {
    switch (k) {
    case FrameKind::Block:
    case FrameKind::FunctionBody:
    case FrameKind::FunctionBodyExpr:
    case FrameKind::ArrowBody:
    case FrameKind::ClassBody:
    case FrameKind::ClassBodyExpr: return true;
    default: return false;
    }
}

bool IsClassBody(FrameKind k) { return k == FrameKind::ClassBody || k == FrameKind::ClassBodyExpr; }

// The one decision whether a "/" starts a regular-expression literal: after an operand
// (a name, a number, a literal, ")", "]", a "}" that ends an expression, a postfix
// "++") it divides; after an operator, a keyword such as return, typeof or of, a "{" or
// a "}" that closes a block, it starts a regular expression.
bool RegExpMayStart(const CScanState& state) { return state.prev.Has(CPrevToken::kRegExpMayFollow); }

// The previous token kinds the scanner sets.
CPrevToken Operand() {
    CPrevToken p;
    p.marks = CPrevToken::kEndsOperand;
    return p;
}

CPrevToken Operator(char punct = 0) {
    CPrevToken p;
    p.marks = CPrevToken::kRegExpMayFollow;
    p.punct = punct;
    return p;
}

CPrevToken StatementStart(char punct = 0) {
    CPrevToken p;
    p.punct = punct;
    return p;
}

class CScanner {
public:
    // The scanner works on its own copy of the state, which Finish hands back.
    CScanner(std::string_view text, CScanState& state, CTokenList* tokens, CTextRanges* comments,
             std::vector<int>* commentTokens)
        : m_s(text),
          m_n(text.size()),
          m_st(std::move(state)),
          m_tokens(tokens),
          m_comments(comments),
          m_commentTokens(commentTokens),
          m_listMode(ListModeFor(text, tokens)),
          m_listing(m_st.templates == 0 ? m_listMode : ListMode::None),
          m_wordRunsEndInside(EndsWord(text)) {}

    void Run();
    void Finish(CScanState& state) { state = std::move(m_st); }

private:
    char At(size_t i) const { return i < m_n ? m_s[i] : '\0'; }
    // U+FEFF, a blank wherever it stands.
    bool IsByteOrderMarkAt(size_t i) const { return At(i) == '\xEF' && At(i + 1) == '\xBB' && At(i + 2) == '\xBF'; }
    // The length in UTF-8 of a Unicode space at i (U+00A0, U+1680, U+2000 to U+200A,
    // U+202F, U+205F, U+3000, U+FEFF) or of a line or paragraph separator; 0 for none.
    size_t UnicodeSpaceAt(size_t i) const {
        const auto b = [&](size_t k) { return static_cast<unsigned char>(At(i + k)); };
        if (b(0) == 0xC2) return b(1) == 0xA0 ? 2 : 0;
        if (b(0) == 0xE2 && b(1) == 0x80)
            return (b(2) <= 0x8A && b(2) >= 0x80) || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF ? 3 : 0;
        if (b(0) == 0xE1) return b(1) == 0x9A && b(2) == 0x80 ? 3 : 0;
        if (b(0) == 0xE2) return b(1) == 0x81 && b(2) == 0x9F ? 3 : 0;
        if (b(0) == 0xE3) return b(1) == 0x80 && b(2) == 0x80 ? 3 : 0;
        return IsByteOrderMarkAt(i) ? 3 : 0;
    }
    // The first byte at or after i that is no white space and no comment, or m_n.
    size_t NextCodeAt(size_t i) const;
    bool LetDeclares(size_t end) const;
    bool IsSeparatorLineAt(size_t i) const {
        return At(i) == '\xE2' && At(i + 1) == '\x80' && (At(i + 2) == '\xA8' || At(i + 2) == '\xA9');
    }
    CScanFrame& Top() { return m_st.frames.back(); }
    const CScanFrame& Top() const { return m_st.frames.back(); }
    // Whether "yield" and (in a script) "await" are names where the next token stands.
    bool YieldIsName() const { return Top().concise || Top().yieldIsName; }
    bool AwaitIsName() const { return Top().concise ? Top().conciseAwaitIsName : Top().awaitIsName; }
    // A bracket of this kind opened here, where "yield" and "await" mean what they mean outside it.
    CScanFrame Inner(FrameKind kind) const {
        CScanFrame frame{kind};
        frame.yieldIsName = YieldIsName();
        frame.awaitIsName = AwaitIsName();
        return frame;
    }
    // Where a property key of an object literal or a class member begins.
    bool KeyPlace() const {
        const CScanFrame& t = Top();
        return (t.kind == FrameKind::Object && t.key) || (IsClassBody(t.kind) && !t.classInitializer);
    }
    bool AsyncModifiesKey(size_t end) const;

    // Token classes.
    // The hot token classes take the position and give back the one after them.
    [[gnu::always_inline]] inline size_t SkipWhiteSpace(size_t pos);
    void ScanSlash();
    void ScanHighByte();
    void ScanBlockComment(size_t begin, size_t from);
    void ScanLineComment();
    void ScanShebang();
    [[gnu::always_inline]] inline size_t ScanWord(size_t begin);
    [[gnu::always_inline]] inline void ScanNumber();
    void ScanString(char quote, size_t begin, bool continuing);
    void StartTemplate();
    void ScanTemplateChars();
    bool ScanRegExp();
    [[gnu::always_inline]] inline size_t ScanPunct(size_t begin);
    bool IsHtmlCommentAt(size_t begin) const;

    // A token found: decide the statement end before it, follow the brackets, pass it on.
    // One function per kind of token; the flags collected for it are taken first.
    [[gnu::always_inline]] inline std::uint8_t TakeFlags() {
        const std::uint8_t flags = m_st.pendingFlags;
        m_st.pendingFlags = 0;
        m_st.textStart = false;
        return flags;
    }
    [[gnu::always_inline]] inline void EmitWord(size_t begin, size_t end);
    [[gnu::always_inline]] inline void EmitPunct(size_t begin);
    // A number, a string, a template or a regular expression: an operand. `own`: the
    // bytes of a string whose line continuations were taken out.
    // `side`: the JoinSide of the token, unless it has bytes of its own.
    [[gnu::always_inline]] inline void EmitOperand(size_t begin, size_t end, TokenClass cls,
                                                   const std::string* own = nullptr, unsigned side = kOtherToken);
    void EmitShebang(size_t begin, size_t end);
    // The token after a line break: marks the ";" the language puts there, if any.
    void EndStatementAtBreak(TokenClass cls, size_t begin, WordId word, std::uint8_t& flags);
    // A word that the words around it make a plain name.
    [[gnu::always_inline]] inline WordId NameOrWord(WordId word) const;
    // Passes a span of the text to the token list, with what the joiner needs to know.
    [[gnu::always_inline]] inline void List(size_t begin, size_t end, unsigned side, std::uint8_t flags) {
        if (m_listing == ListMode::None) return;
        flags |= kNoBlankFlags[m_lastSide << 4 | side];
        m_lastSide = side;
        if (m_listing == ListMode::InRoom) {
            m_tokens->AddSpanInRoom(begin, end - begin, flags);
        } else {
            m_tokens->AddSpan(begin, end - begin, flags);
        }
    }
    // The number of open template literals changed.
    void SetTemplates(int templates) {
        m_st.templates = templates;
        m_listing = templates == 0 ? m_listMode : ListMode::None;
    }

    bool StartsOperand(TokenClass cls, size_t begin, WordId word) const;
    bool CannotContinue(TokenClass cls, size_t begin, WordId word) const;
    bool FieldEndsBefore(TokenClass cls, size_t begin) const;
    void AfterWord(WordId word, size_t end, const CPrevToken& p);
    [[gnu::always_inline]] inline void AfterPunct(char c, size_t begin, bool adjacent, const CPrevToken& p,
                                                  std::uint8_t& flags);
    FrameKind BraceKind(const CPrevToken& p) const;
    bool YieldIsNameIn(FrameKind kind, const CPrevToken& p) const;
    void CloseBrace(std::uint8_t& flags);
    void Comment(size_t begin, size_t end) {
        if (!m_comments || m_st.templates != 0) return;
        m_comments->emplace_back(begin, end);
        if (m_commentTokens) m_commentTokens->push_back(m_tokens ? m_tokens->GetSize() : 0);
    }

    std::string_view m_s;
    size_t m_n;
    size_t m_pos = 0;
    CScanState m_st;
    CTokenList* m_tokens;
    CTextRanges* m_comments;
    std::vector<int>* m_commentTokens;
    // How tokens go to the list: not at all (there is none), or without a check each
    // (the list has room for as many tokens as the text has bytes, and every span fits),
    // or with the list's checks.
    enum class ListMode : std::uint8_t { None, InRoom, Checked };
    static ListMode ListModeFor(std::string_view text, const CTokenList* tokens) {
        if (tokens == nullptr) return ListMode::None;
        return tokens->SpansFit() && tokens->Room() > text.size() ? ListMode::InRoom : ListMode::Checked;
    }
    ListMode m_listMode;
    ListMode m_listing;                          // m_listMode while no template literal is open, else None
    bool m_wordRunsEndInside;                    // the last byte ends every word (EndsWord)
    unsigned m_lastSide = kUnknownSide;          // the JoinSide of the last token put in the list
    size_t m_lastEnd = static_cast<size_t>(-1);  // where the last token ended in this text
    bool m_resumeTemplate = false;               // a "}" closed a "${": the template goes on
    // Regular expressions that did not close on their line: the line's literal ends,
    // worked out once for the whole line.
    size_t m_regExpLineBegin = 0;
    size_t m_regExpLineEnd = 0;
    CRegExpLiteral m_regExpLine{std::string_view()};
};

void CScanner::Run() {
    if (m_st.frames.empty()) {
        CScanFrame top{FrameKind::Block};
        top.yieldIsName = true;  // code outside every function
        // Outside every function "await" stays a keyword: a module may await there (with
        // no import or export before it), and a "/" after it then begins a regular
        // expression, whose bytes stay as they are; in a script, where it would be a
        // name dividing, they mean the same.
        top.awaitIsName = false;
        m_st.frames.push_back(top);
    }
    if (m_n == 0) return;
    if (m_st.atFileStart) {
        m_st.atFileStart = false;
        // "#!" on the first line is kept as it is.
        if (m_s.substr(0, 2) == "#!") ScanShebang();
    }
    if (m_st.mode == ScanMode::BlockComment) {
        ScanBlockComment(0, 0);
    } else if (m_st.mode == ScanMode::Template) {
        ScanTemplateChars();
    } else if (m_st.mode == ScanMode::String) {
        ScanString(m_st.stringQuote, 0, true);
    }
    // Every construct that leaves code (a comment, a string, a template) either ends
    // before the next byte or runs to the end of the text, so the loop reads code only.
    // The three most frequent classes with the position in a local; the others with
    // the position in m_pos.
    const char* const s = m_s.data();
    const size_t n = m_n;
    size_t pos = m_pos;
    while (pos < n) {
        const char c = s[pos];
        const StartClass start = kStartClasses[static_cast<unsigned char>(c)];
        if (start == kStartPunct) {
            pos = ScanPunct(pos);
            continue;
        }
        if (start == kStartWord) {
            pos = ScanWord(pos);
            continue;
        }
        if (start == kStartBlank) {
            // Most often one blank between two tokens: the loop reads the next byte.
            if (c == ' ') {
                m_st.pendingFlags |= kBlankBefore;
                ++pos;
                continue;
            }
            pos = SkipWhiteSpace(pos);
            continue;
        }
        m_pos = pos;
        switch (start) {
        case kStartWord:
        case kStartPunct:
        case kStartBlank: break;
        case kStartDot:
            if (IsDigit(At(m_pos + 1))) {
                ScanNumber();
            } else {
                m_pos = ScanPunct(m_pos);
            }
            break;
        case kStartSlash: ScanSlash(); break;
        case kStartDigit: ScanNumber(); break;
        case kStartQuote: ScanString(c, m_pos, false); break;
        case kStartBacktick: StartTemplate(); break;
        case kStartHigh: ScanHighByte(); break;
        }
        pos = m_pos;
    }
    m_pos = pos;
}

// Blanks and line breaks, the bulk of the white space, with the position and the flags
// in locals.
size_t CScanner::SkipWhiteSpace(size_t pos) {
    const char* const s = m_s.data();
    unsigned flags = 0;
    while (pos < m_n) {
        const unsigned gap = kGapBytes[static_cast<unsigned char>(s[pos])];
        if ((gap & (kLineBefore | kBlankBefore)) == 0) break;
        flags |= gap;
        ++pos;
        if (gap & kLineBefore) {
            // The indentation after a line break, four blanks at a time.
            constexpr std::uint32_t kFourBlanks = 0x20202020u;
            std::uint32_t four;
            while (pos + 4 <= m_n && (std::memcpy(&four, s + pos, 4), four == kFourBlanks)) pos += 4;
        }
    }
    m_st.pendingFlags = static_cast<std::uint8_t>(m_st.pendingFlags | flags);
    return pos;
}

// "/": a comment, else a regular expression where one may start and closes, else an
// operator.
void CScanner::ScanSlash() {
    const char next = At(m_pos + 1);
    if (next == '/') {
        ScanLineComment();
    } else if (next == '*') {
        ScanBlockComment(m_pos, m_pos + 2);
    } else if (!RegExpMayStart(m_st) || !ScanRegExp()) {
        m_pos = ScanPunct(m_pos);
    }
}

// A line or paragraph separator is a line break, a byte order mark a blank; any other
// byte above 0x7F begins a word.
void CScanner::ScanHighByte() {
    if (IsSeparatorLineAt(m_pos)) {
        m_st.pendingFlags |= kLineBefore | kBlankBefore;
        m_pos += 3;
    } else if (const size_t space = UnicodeSpaceAt(m_pos)) {
        m_st.pendingFlags |= kBlankBefore;
        m_pos += space;
    } else {
        m_pos = ScanWord(m_pos);
    }
}

// From `from` on, the first "*/" ends the comment: a "/*" inside it means nothing.
void CScanner::ScanBlockComment(size_t begin, size_t from) {
    m_st.pendingFlags |= kBlankBefore;
    const size_t close = m_s.find("*/", from);
    const size_t end = close == std::string_view::npos ? m_n : close + 2;
    // A line break, or a line or paragraph separator all inside [from, end), makes it
    // a line break.
    for (size_t i = from; i < end; ++i) {
        if (!kLineEndLook[static_cast<unsigned char>(m_s[i])]) continue;
        if (m_s[i] != '\xE2' || (i + 2 < end && IsSeparatorLineAt(i))) {
            m_st.pendingFlags |= kLineBefore;
            break;
        }
    }
    m_st.mode = close == std::string_view::npos ? ScanMode::BlockComment : ScanMode::Code;
    Comment(begin, end);
    m_pos = end;
}

void CScanner::ScanLineComment() {
    const size_t begin = m_pos;
    for (; m_pos < m_n; ++m_pos) {
        const char c = m_s[m_pos];
        if (kLineEndLook[static_cast<unsigned char>(c)] && (c != '\xE2' || IsSeparatorLineAt(m_pos))) break;
    }
    m_st.pendingFlags |= kBlankBefore;
    Comment(begin, m_pos);
}

void CScanner::ScanShebang() {
    const size_t begin = m_pos;
    while (m_pos < m_n && ClassOf(m_s[m_pos]) != kBreakByte) ++m_pos;
    EmitShebang(begin, m_pos);
}

size_t CScanner::ScanWord(size_t begin) {
    const char* const s = m_s.data();
    size_t pos = begin;
    while (true) {
        // A run of ASCII word bytes first, then the bytes above 0x7F one by one. When the
        // text ends with a byte that is no word byte, every run ends inside it.
        if (m_wordRunsEndInside) {
            // Two bytes at a time: a word byte is never the last byte of the text.
            while (kAsciiWordBytes[static_cast<unsigned char>(s[pos])] &&
                   kAsciiWordBytes[static_cast<unsigned char>(s[pos + 1])])
                pos += 2;
            if (kAsciiWordBytes[static_cast<unsigned char>(s[pos])]) ++pos;
        } else {
            while (pos < m_n && kAsciiWordBytes[static_cast<unsigned char>(s[pos])]) ++pos;
        }
        // Unicode spaces and line separators, which begin with bytes above 0x7F, end a word.
        if (pos < m_n && static_cast<unsigned char>(s[pos]) >= 0x80 && UnicodeSpaceAt(pos) == 0) {
            ++pos;
            continue;
        }
        break;
    }
    EmitWord(begin, pos);
    return pos;
}

// Decimal numbers with a fraction and an exponent, hexadecimal, octal and binary
// numbers, numeric separators and BigInt: one token.
void CScanner::ScanNumber() {
    const size_t begin = m_pos;
    const char second = At(m_pos + 1);
    const bool radix = m_s[m_pos] == '0' && (second == 'x' || second == 'X' || second == 'o' || second == 'O' ||
                                             second == 'b' || second == 'B');
    bool dot = false, exponent = false;
    // Digits change nothing below: a run of them first.
    while (m_pos < m_n && IsDigit(m_s[m_pos])) ++m_pos;
    while (m_pos < m_n) {
        const char c = m_s[m_pos];
        if (c == '.' && !radix && !dot && !exponent) {
            dot = true;
        } else if ((c == 'e' || c == 'E') && !radix) {
            exponent = true;
            if (At(m_pos + 1) == '+' || At(m_pos + 1) == '-') ++m_pos;
        } else if (ClassOf(c) != kWordByte || static_cast<unsigned char>(c) >= 0x80) {
            break;
        }
        ++m_pos;
    }
    // "5e" with no digit after the "e" is no number: joined to a "+" or "-" after it,
    // it would read as an exponent.
    const char last = m_s[m_pos - 1];
    if (!radix && (last == 'e' || last == 'E')) ++m_st.anomalies;
    EmitOperand(begin, m_pos, TokenClass::Number, nullptr, IsDigit(m_s[begin]) ? kNumberSide : kOtherToken);
}

// A string ends at its quote. A backslash with a line break after it continues the
// string on the next line; the two are taken out. A line break without a backslash
// ends a string left open.
void CScanner::ScanString(char quote, size_t begin, bool continuing) {
    m_st.mode = ScanMode::Code;
    m_pos = continuing ? begin : begin + 1;
    bool continued = false;
    bool endsOnBackslash = false;
    bool closed = false;
    while (m_pos < m_n) {
        const char c = m_s[m_pos];
        if (c == quote) {
            ++m_pos;
            closed = true;
            break;
        }
        if (c == '\n') break;
        if (c == '\\') {
            const bool crlf = At(m_pos + 1) == '\r' && At(m_pos + 2) == '\n';
            if (At(m_pos + 1) == '\n' || crlf) continued = true;
            endsOnBackslash = m_pos + 1 >= m_n;
            m_pos = endsOnBackslash ? m_n : m_pos + (crlf ? 3 : 2);
            continue;
        }
        ++m_pos;
    }
    // A text that ends with a backslash inside the string: the next text goes on with it.
    if (endsOnBackslash) {
        m_st.mode = ScanMode::String;
        m_st.stringQuote = quote;
    } else if (!closed) {
        ++m_st.anomalies;
    }
    // A string where a statement may begin may be a directive, which only its exact
    // bytes make one: it keeps its line continuations.
    const bool mayBeDirective = m_st.prev.Has(CPrevToken::kStatementStart) || (m_st.pendingFlags & kLineBefore);
    if (!continued || mayBeDirective) {
        EmitOperand(begin, m_pos, TokenClass::String);
        return;
    }
    std::string bytes;
    bytes.reserve(m_pos - begin);
    for (size_t i = begin; i < m_pos; ++i) {
        if (m_s[i] == '\\' && (At(i + 1) == '\n' || (At(i + 1) == '\r' && At(i + 2) == '\n'))) {
            i += At(i + 1) == '\n' ? 1 : 2;
            continue;
        }
        if (m_s[i] == '\\' && i + 1 < m_pos) bytes += m_s[i++];
        bytes += m_s[i];
    }
    EmitOperand(begin, m_pos, TokenClass::String, &bytes);
}

void CScanner::StartTemplate() {
    if (m_st.templates == 0) {
        m_st.templateStart = m_pos;
        m_st.templateFlags = m_st.pendingFlags;
        m_st.templatePrev = m_st.prev;
        m_st.pendingFlags = 0;
    }
    SetTemplates(m_st.templates + 1);
    ++m_pos;
    m_st.mode = ScanMode::Template;
    ScanTemplateChars();
}

// The characters of a template literal up to its closing backtick or to a "${", after
// which code follows until the "}" that closes it.
void CScanner::ScanTemplateChars() {
    while (m_pos < m_n) {
        const char c = m_s[m_pos];
        if (c == '\\') {
            m_pos = m_pos + 2 > m_n ? m_n : m_pos + 2;
        } else if (c == '`') {
            ++m_pos;
            m_st.mode = ScanMode::Code;
            SetTemplates(m_st.templates - 1);
            if (m_st.templates == 0) {
                m_st.pendingFlags = m_st.templateFlags;
                m_st.prev = m_st.templatePrev;
                EmitOperand(m_st.templateStart, m_pos, TokenClass::Template);
            } else {
                m_st.prev = Operand();  // a template inside a "${...}" of another
                m_lastEnd = m_pos;
            }
            return;
        } else if (c == '$' && At(m_pos + 1) == '{') {
            m_pos += 2;
            m_st.mode = ScanMode::Code;
            m_st.frames.push_back(Inner(FrameKind::TemplateSubst));
            m_st.prev = Operator('{');
            m_lastEnd = m_pos;
            return;
        } else {
            ++m_pos;
        }
    }
}

// A regular-expression literal: from "/" to the next "/" that no backslash escapes and
// no "[...]" class holds, on the same line, and the flags after it. Without such a "/"
// the "/" is an operator.
bool CScanner::ScanRegExp() {
    const size_t begin = m_pos;
    if (begin >= m_regExpLineBegin && begin < m_regExpLineEnd) {
        const size_t end = m_regExpLine.EndOf(begin - m_regExpLineBegin);
        if (end == 0) {
            ++m_st.anomalies;
            return false;
        }
        m_pos = m_regExpLineBegin + end;
        EmitOperand(begin, m_pos, TokenClass::RegExp);
        return true;
    }
    bool inClass = false;
    size_t i = begin + 1;
    for (; i < m_n; ++i) {
        const char c = m_s[i];
        if (!kRegExpLook[static_cast<unsigned char>(c)]) continue;
        if (ClassOf(c) == kBreakByte || (c == '\xE2' && IsSeparatorLineAt(i))) break;
        if (c == '\\') {
            if (i + 1 < m_n && ClassOf(m_s[i + 1]) != kBreakByte) ++i;
        } else if (c == '[') {
            inClass = true;
        } else if (c == ']') {
            inClass = false;
        } else if (c == '/' && !inClass) {
            size_t end = i + 1;
            while (end < m_n && ClassOf(m_s[end]) == kWordByte && !(m_s[end] == '\xE2' && IsSeparatorLineAt(end)))
                ++end;
            m_pos = end;
            EmitOperand(begin, end, TokenClass::RegExp);
            return true;
        }
    }
    // No literal closes here. Every later "/" of this line is answered from the ends of
    // all its literals, worked out once, so a long line costs no more than one pass.
    size_t lineBegin = begin;
    while (lineBegin > 0 && ClassOf(m_s[lineBegin - 1]) != kBreakByte &&
           !(lineBegin >= 3 && IsSeparatorLineAt(lineBegin - 3)))
        --lineBegin;
    m_regExpLineBegin = lineBegin;
    m_regExpLineEnd = i;
    m_regExpLine = CRegExpLiteral(m_s.substr(lineBegin, i - lineBegin));
    ++m_st.anomalies;
    return false;
}

// "<!--" anywhere, "-->" where a line begins: a comment to the line's end in a script.
bool CScanner::IsHtmlCommentAt(size_t begin) const {
    if (m_s[begin] == '<') return At(begin + 1) == '!' && At(begin + 2) == '-' && At(begin + 3) == '-';
    return m_s[begin] == '-' && At(begin + 1) == '-' && At(begin + 2) == '>' &&
           ((m_st.pendingFlags & kLineBefore) || m_st.textStart);
}

size_t CScanner::ScanPunct(size_t begin) {
    if (m_st.htmlComments && m_st.templates == 0 && IsHtmlCommentAt(begin)) [[unlikely]] {
        ++m_st.htmlCommentsRead;
        m_pos = begin;
        ScanLineComment();
        return m_pos;
    }
    EmitPunct(begin);
    if (m_resumeTemplate) {
        // A "}" closed a "${": the characters of the template go on.
        m_resumeTemplate = false;
        m_pos = begin + 1;
        ScanTemplateChars();
        return m_pos;
    }
    return begin + 1;
}

// An operand may begin with this token: after return and its kind a line break before
// it ends the statement.
bool CScanner::StartsOperand(TokenClass cls, size_t begin, WordId word) const {
    if (cls == TokenClass::Punct) return std::strchr("([{!~+-", m_s[begin]) != nullptr;
    if (cls == TokenClass::Word) return word != WordId::In && word != WordId::Instanceof;
    return true;
}

// After an operand and a line break, this token cannot go on with the expression, so
// the language ends the statement before it.
bool CScanner::CannotContinue(TokenClass cls, size_t begin, WordId word) const {
    switch (m_st.prev.ends) {
    case CPrevToken::kArrowBody: return cls != TokenClass::Punct || !std::strchr(",)]};:", m_s[begin]);
    case CPrevToken::kModuleNames: return word != WordId::From;
    case CPrevToken::kModuleDeclaration: return word != WordId::With;
    case CPrevToken::kBoundName:
        if (cls == TokenClass::Punct) return !std::strchr("=,;}", m_s[begin]);
        return word != WordId::In && word != WordId::Of;
    default: break;
    }
    switch (cls) {
    case TokenClass::Word:
        if (word == WordId::In || word == WordId::Instanceof) return false;
        if ((word == WordId::From || word == WordId::As) && m_st.moduleStatement) return false;
        return true;
    case TokenClass::Template: return false;  // a tagged template
    case TokenClass::Punct: {
        const char c = m_s[begin];
        if (c == '{' || c == '~') return true;
        if (c == '!') return At(begin + 1) != '=';
        if (c == '+' || c == '-') return At(begin + 1) == c;  // "++" and "--" never follow a line break
        return false;
    }
    default: return true;
    }
}

// In a class body, where a member begins: a field without an initializer (a name,
// a key or a computed key before the line break) ends there unless a "(" of a method,
// the "=" of an initializer, ";" or "}" follows; so does a field named get or set
// before a "*", which cannot begin the name of an accessor.
bool CScanner::FieldEndsBefore(TokenClass cls, size_t begin) const {
    const CPrevToken& p = m_st.prev;
    const char c = cls == TokenClass::Punct ? m_s[begin] : '\0';
    if (p.word == WordId::Get || p.word == WordId::Set) return c == '*';
    if (!p.Has(CPrevToken::kEndsOperand)) return false;
    return c == 0 || !std::strchr("(=;}", c);
}

// The flags collected since the last token and the word of a name or keyword token;
// then the statement end before it, the brackets and the list.
WordId CScanner::NameOrWord(WordId word) const {
    // The name of a function or a class is a name whatever it spells.
    const CPrevToken& p = m_st.prev;
    if ((m_st.pendingFunction && (p.word == WordId::Function || p.punct == '*')) ||
        (m_st.pendingClass && p.word == WordId::Class && word != WordId::Extends))
        return WordId::None;
    if (word == WordId::While && m_st.afterDoBody) return WordId::None;  // the end of a do-while
    if (word == WordId::Yield && YieldIsName()) return WordId::None;
    // In a module "await" is a keyword everywhere; in a script it is one only inside an
    // async function ("for await" stands in one).
    if (word == WordId::Await && AwaitIsName() && !m_st.sawModule && p.word != WordId::For) return WordId::None;
    // Where a class member begins, every word but the ones that lead a member is its name.
    if (IsClassBody(Top().kind) && !Top().classInitializer && word != WordId::Static && word != WordId::Get &&
        word != WordId::Set && word != WordId::Async)
        return WordId::None;
    // "of" is a keyword only in the header of a "for", "from" and "as" only in an import
    // or export; elsewhere they are names.
    if (word == WordId::Of && Top().kind != FrameKind::HeaderParen) return WordId::None;
    if ((word == WordId::From || word == WordId::As) && !m_st.moduleStatement) return WordId::None;
    return word;
}

void CScanner::EndStatementAtBreak(TokenClass cls, size_t begin, WordId word, std::uint8_t& flags) {
    const CPrevToken& p = m_st.prev;
    // A class head ("extends", its body's "{") goes on, whatever line it stands on.
    const bool inClassHead = m_st.pendingClass && m_st.frames.size() == m_st.classDepth;
    const bool ends = p.Has(CPrevToken::kRestricted) ? StartsOperand(cls, begin, word)
                      : IsClassBody(Top().kind) && !Top().classInitializer
                          ? FieldEndsBefore(cls, begin)
                          : p.Has(CPrevToken::kEndsOperand) && AllowsStatements(Top().kind) && !inClassHead &&
                                CannotContinue(cls, begin, word);
    if (ends) {
        flags |= kSemicolonBefore;
        m_st.prev = StatementStart(';');
        m_st.moduleStatement = false;
        m_st.declarationDepth = 0;
        Top().concise = false;
        if (IsClassBody(Top().kind)) Top().classInitializer = false;
    }
}

void CScanner::EmitWord(size_t begin, size_t end) {
    std::uint8_t flags = TakeFlags();
    m_lastEnd = end;
    WordId word = WordId::None;
    if (!m_st.prev.Has(CPrevToken::kAfterDot)) {
        word = ClassifyWord(std::string_view(m_s.data() + begin, end - begin), begin + 8 <= m_n);
        if (word != WordId::None) word = NameOrWord(word);
    }
    // «async name» on one line may be the head of an async arrow function.
    const bool afterAsync = m_st.prev.word == WordId::Async && !(flags & kLineBefore);
    if ((flags & kLineBefore) && m_st.templates == 0) EndStatementAtBreak(TokenClass::Word, begin, word, flags);
    if (word == WordId::Let && !LetDeclares(end)) word = WordId::None;
    m_st.asyncHead = word == WordId::None && afterAsync;
    m_st.expectBody = FrameKind::Paren;
    m_st.afterDoBody = false;
    const bool bound = m_st.bindingNext;
    m_st.bindingNext = false;
    if (word == WordId::None) {
        m_st.prev = Operand();
        if (bound) m_st.prev.ends = CPrevToken::kBoundName;
        m_st.pendingHeader = false;
    } else {
        const CPrevToken p = m_st.prev;
        AfterWord(word, end, p);
    }
    List(begin, end, kWordSide, flags);
}

void CScanner::EmitPunct(size_t begin) {
    std::uint8_t flags = TakeFlags();
    const bool adjacent = m_lastEnd == begin;
    m_lastEnd = begin + 1;
    const char c = m_s[begin];
    if ((flags & kLineBefore) && m_st.templates == 0)
        EndStatementAtBreak(TokenClass::Punct, begin, WordId::None, flags);
    const FrameKind expectBody = m_st.expectBody;
    m_st.afterDoBody = false;
    // AfterPunct reads the token before only until it sets the new one.
    AfterPunct(c, begin, adjacent, m_st.prev, flags);
    // A body is awaited only right after the token that announced it.
    if (m_st.expectBody == expectBody && c != '{') m_st.expectBody = FrameKind::Paren;
    List(begin, begin + 1, kOperatorSides[static_cast<unsigned char>(c)], flags);
}

void CScanner::EmitOperand(size_t begin, size_t end, TokenClass cls, const std::string* own, unsigned side) {
    std::uint8_t flags = TakeFlags();
    m_lastEnd = end;
    if ((flags & kLineBefore) && m_st.templates == 0) EndStatementAtBreak(cls, begin, WordId::None, flags);
    m_st.expectBody = FrameKind::Paren;
    m_st.afterDoBody = false;
    // The name of the module ends an import or export declaration.
    const bool endsModule = cls == TokenClass::String && m_st.moduleStatement &&
                            (m_st.prev.word == WordId::From || m_st.prev.word == WordId::Import);
    m_st.prev = Operand();
    m_st.asyncHead = false;
    if (endsModule) {
        m_st.prev.Set(CPrevToken::kRegExpMayFollow, true);
        m_st.prev.ends = CPrevToken::kModuleDeclaration;
    }
    m_st.pendingHeader = false;
    m_st.pendingFunction = 0;
    if (own == nullptr) {
        List(begin, end, side, flags);
    } else if (m_listing != ListMode::None) {
        flags |= kNoBlankFlags[m_lastSide << 4 | kOtherToken];
        m_lastSide = kOtherToken;
        m_tokens->Add(*own, flags);
    }
}

void CScanner::EmitShebang(size_t begin, size_t end) {
    std::uint8_t flags = TakeFlags();
    m_lastEnd = end;
    if ((flags & kLineBefore) && m_st.templates == 0)
        EndStatementAtBreak(TokenClass::Shebang, begin, WordId::None, flags);
    m_st.expectBody = FrameKind::Paren;
    m_st.afterDoBody = false;
    m_st.prev = StatementStart();
    List(begin, end, kUnknownSide, flags | kShebang);
}

size_t CScanner::NextCodeAt(size_t i) const {
    while (i < m_n) {
        const char c = m_s[i];
        if (IsSpaceByte(c)) {
            ++i;
        } else if (c == '/' && At(i + 1) == '/') {
            while (i < m_n && ClassOf(m_s[i]) != kBreakByte) ++i;
        } else if (c == '/' && At(i + 1) == '*') {
            const size_t close = m_s.find("*/", i + 2);
            i = close == std::string_view::npos ? m_n : close + 2;
        } else {
            break;
        }
    }
    return i;
}

// «let» declares names where a statement begins or a "for" header opens, and only
// before a name, "[" or "{"; elsewhere it is a name itself («x = let», «let = 1»).
bool CScanner::LetDeclares(size_t end) const {
    const CPrevToken& p = m_st.prev;
    if (!p.Has(CPrevToken::kStatementStart) && p.word != WordId::Export &&
        !(p.punct == '(' && Top().kind == FrameKind::HeaderParen && Top().forHeader))
        return false;
    // Where a single statement stands no declaration may: «let» there is a name, and a
    // line break after it ends the statement before a "{" or a name on the next line.
    if (p.Has(CPrevToken::kStatementStart) && p.ends == CPrevToken::kSingleStatement) return false;
    const size_t i = NextCodeAt(end);
    if (i >= m_n) return false;
    if (m_s[i] == '[' || m_s[i] == '{') return true;
    if (!IsWordByte(m_s[i]) || IsDigit(m_s[i])) return false;
    size_t e = i;
    while (e < m_n && IsWordByte(m_s[e])) ++e;
    // A word that cannot be a name ("in", "switch", ...) makes «let» a name itself.
    switch (ClassifyWord(m_s.substr(i, e - i), false)) {
    case WordId::None:
    case WordId::Yield:
    case WordId::Await:
    case WordId::Let:
    case WordId::Of:
    case WordId::Async:
    case WordId::Get:
    case WordId::Set:
    case WordId::Static:
    case WordId::From:
    case WordId::As: return true;
    default: return false;
    }
}

void CScanner::AfterWord(WordId word, size_t end, const CPrevToken& p) {
    CPrevToken next = Operand();
    next.word = word;
    const bool classMember = IsClassBody(Top().kind) && !Top().classInitializer;
    const bool declarationPlace =
        p.Has(CPrevToken::kStatementStart) || p.word == WordId::Export || p.word == WordId::Default;
    if (word != WordId::Await) m_st.pendingHeader = false;
    switch (word) {
    case WordId::This:
    case WordId::Super:
    case WordId::Null:
    case WordId::True:
    case WordId::False: break;
    case WordId::Return:
    case WordId::Throw:
    case WordId::Break:
    case WordId::Continue:
    case WordId::Yield:
    case WordId::Debugger:
        next = Operator();
        next.Set(CPrevToken::kRestricted, true);
        next.word = word;
        break;
    case WordId::If:
    case WordId::For:
    case WordId::While:
    case WordId::With:
    case WordId::Switch:
    case WordId::Catch:
        next = Operator();
        next.word = word;
        m_st.pendingHeader = true;
        m_st.pendingFor = word == WordId::For;
        break;
    case WordId::Else:
    case WordId::Do:
    case WordId::Try:
    case WordId::Finally:
        next = StatementStart();
        next.word = word;
        if (word == WordId::Else || word == WordId::Do) next.ends = CPrevToken::kSingleStatement;
        break;
    case WordId::Function:
        next = Operator();
        next.word = word;
        next.Set(CPrevToken::kRegExpMayFollow, false);
        m_st.pendingFunction = (p.word == WordId::Async ? m_st.asyncAtStatementStart : declarationPlace) ? 1 : 2;
        m_st.pendingGenerator = NextCodeAt(end) < m_n && m_s[NextCodeAt(end)] == '*';
        m_st.pendingAsync = p.word == WordId::Async;
        m_st.moduleStatement = false;
        break;
    case WordId::Class:
        next = Operator();
        next.word = word;
        next.Set(CPrevToken::kRegExpMayFollow, false);
        m_st.pendingClass = true;
        m_st.pendingClassExpr = !declarationPlace;
        m_st.classDepth = m_st.frames.size();
        m_st.moduleStatement = false;
        break;
    case WordId::Import:
    case WordId::Export:
        next = Operator();
        next.word = word;
        // import(...) and import.meta are expressions.
        if (word == WordId::Export || (p.Has(CPrevToken::kStatementStart) && At(end) != '(' && At(end) != '.')) {
            m_st.moduleStatement = true;
            if (m_st.frames.size() == 1) m_st.sawModule = true;
        }
        break;
    case WordId::Async:
        m_st.asyncAtStatementStart = p.Has(CPrevToken::kStatementStart);
        if (KeyPlace() && AsyncModifiesKey(end)) Top().keyAsync = true;
        break;
    case WordId::Get:
    case WordId::Set:
    case WordId::Static:
        // In a class body a member name follows them, also after a line break.
        if (classMember) next.Set(CPrevToken::kEndsOperand, false);
        break;
    case WordId::From:
    case WordId::As:
        if (m_st.moduleStatement) next = Operator();
        next.word = word;
        break;
    case WordId::Of:  // in the header of a "for": an operand follows
        next = Operator();
        next.word = word;
        break;
    default:  // typeof, new, case, var, let, const, extends, await, ...: an operand follows
        next = Operator();
        next.word = word;
        if (word == WordId::Var || word == WordId::Let || word == WordId::Const || word == WordId::Default)
            m_st.moduleStatement = false;
        if (word == WordId::Case || word == WordId::Default) m_st.caseDepth = m_st.frames.size();
        if (word == WordId::Var || word == WordId::Let || word == WordId::Const) {
            m_st.declarationDepth = m_st.frames.size();
            m_st.bindingNext = true;
        }
        break;
    }
    if (word != WordId::Function && m_st.pendingFunction != 0 && word != WordId::None) m_st.pendingFunction = 0;
    m_st.prev = next;
}

// Whether "yield" is a name inside braces of this kind that open after p and are no
// function body: not in a class (strict code), nor in a block that a ")" of an object
// literal opens (the body of a method that may be a generator).
bool CScanner::YieldIsNameIn(FrameKind kind, const CPrevToken& p) const {
    switch (kind) {
    case FrameKind::ClassBody:
    case FrameKind::ClassBodyExpr: return false;
    case FrameKind::Block: return YieldIsName() && !(p.punct == ')' && Top().kind == FrameKind::Object);
    default: return YieldIsName();
    }
}

// Whether the word "async" that ends at `end`, where a key or a member begins, makes
// the method after it async: the key follows on the same line (not "(", "=", ":", ...).
bool CScanner::AsyncModifiesKey(size_t end) const {
    const size_t i = NextCodeAt(end);
    if (i >= m_n) return false;
    for (size_t k = end; k < i; ++k)
        if (m_s[k] == '\n' || m_s[k] == '\r') return false;
    const char c = m_s[i];
    return c == '*' || c == '[' || c == '#' || c == '"' || c == '\'' || IsWordByte(c);
}

FrameKind CScanner::BraceKind(const CPrevToken& p) const {
    if (m_st.pendingClass && m_st.frames.size() == m_st.classDepth)
        return m_st.pendingClassExpr ? FrameKind::ClassBodyExpr : FrameKind::ClassBody;
    if (m_st.moduleStatement && (p.word == WordId::Import || p.word == WordId::Export || p.punct == ','))
        return FrameKind::ModuleBraces;
    if (p.Has(CPrevToken::kStatementStart) || p.Has(CPrevToken::kEndsOperand)) return FrameKind::Block;
    if (p.word == WordId::Static && IsClassBody(Top().kind)) return FrameKind::Block;  // a static block
    if (p.word == WordId::Catch) return FrameKind::Block;                              // "catch" without a binding
    return FrameKind::Object;
}

void CScanner::CloseBrace(std::uint8_t& flags) {
    // Brackets left open inside the braces close with them.
    while (m_st.frames.size() > 1 && !IsBraceFrame(Top().kind)) {
        m_st.frames.pop_back();
        ++m_st.anomalies;
    }
    if (m_st.frames.size() <= 1) {  // a "}" that closes nothing
        ++m_st.anomalies;
        m_st.prev = StatementStart('}');
        return;
    }
    const CScanFrame frame = Top();
    m_st.frames.pop_back();
    if (m_st.pendingClass && m_st.frames.size() < m_st.classDepth) m_st.pendingClass = false;
    switch (frame.kind) {
    case FrameKind::TemplateSubst:
        m_resumeTemplate = true;
        m_st.mode = ScanMode::Template;
        break;
    case FrameKind::FunctionBody:
        flags |= kFunctionEnd;
        m_st.prev = StatementStart('}');
        break;
    case FrameKind::FunctionBodyExpr:
        // The writer ends the line after a function body, which ends a statement where
        // the language allows it; a ";" is never needed after it.
        flags |= kFunctionEnd;
        m_st.prev = Operand();
        m_st.prev.Set(CPrevToken::kEndsOperand, false);
        break;
    case FrameKind::ArrowBody:
        // No operator goes on with an arrow function, so after a line break a "/"
        // begins a regular expression.
        m_st.prev = Operand();
        m_st.prev.Set(CPrevToken::kRegExpMayFollow, true);
        m_st.prev.ends = CPrevToken::kArrowBody;
        break;
    case FrameKind::ModuleBraces:
        m_st.prev = Operand();
        if (m_st.moduleStatement) m_st.prev.ends = CPrevToken::kModuleNames;
        break;
    case FrameKind::Object:
    case FrameKind::ClassBodyExpr: m_st.prev = Operand(); break;
    default:
        m_st.prev = StatementStart('}');
        m_st.afterDoBody = frame.doBody;
        break;
    }
    m_st.prev.punct = '}';
}

void CScanner::AfterPunct(char c, size_t begin, bool adjacent, const CPrevToken& p, std::uint8_t& flags) {
    m_st.bindingNext = c == ',' && m_st.declarationDepth == m_st.frames.size();
    if (c == ';') m_st.declarationDepth = 0;
    const bool pendingHeader = m_st.pendingHeader;
    const int pendingFunction = m_st.pendingFunction;
    const bool asyncHead = m_st.asyncHead;
    m_st.pendingHeader = false;
    m_st.asyncHead = false;
    if (c != '*') m_st.pendingFunction = 0;
    CPrevToken next = Operator(c);
    switch (c) {
    case '(': {
        CScanFrame frame = Inner(FrameKind::Paren);
        if (KeyPlace()) {
            // The parameters of a method of a class or an object literal.
            frame.kind = FrameKind::ParamParen;
            frame.method = true;
            frame.generator = Top().keyGenerator;
            frame.async = Top().keyAsync;
            Top().key = Top().keyGenerator = Top().keyAsync = false;
        } else if (pendingFunction) {
            frame.kind = FrameKind::ParamParen;
            frame.functionExpr = pendingFunction == 2;
            frame.generator = m_st.pendingGenerator;
            frame.async = m_st.pendingAsync;
        } else if (pendingHeader) {
            frame.kind = FrameKind::HeaderParen;
            frame.forHeader = m_st.pendingFor;
        } else {
            frame.afterAsync = p.word == WordId::Async;
        }
        if (frame.kind == FrameKind::ParamParen) {
            frame.yieldIsName = !frame.generator;
            frame.awaitIsName = !frame.async;
        }
        m_st.frames.push_back(frame);
        break;
    }
    case ')': {
        if (m_st.frames.size() <= 1 || IsBraceFrame(Top().kind) || Top().kind == FrameKind::Bracket) {
            ++m_st.anomalies;
        } else {
            const CScanFrame frame = Top();
            m_st.frames.pop_back();
            if (frame.kind == FrameKind::ParamParen) {
                m_st.bodyGenerator = frame.generator;
                m_st.bodyAsync = frame.async;
                next = Operator(c);
                next.Set(CPrevToken::kRegExpMayFollow, false);
                m_st.expectBody = frame.method         ? FrameKind::Block
                                  : frame.functionExpr ? FrameKind::FunctionBodyExpr
                                                       : FrameKind::FunctionBody;
                break;
            }
            if (frame.kind == FrameKind::HeaderParen) {
                next = StatementStart(c);  // a statement, which may be a regular expression, follows
                next.ends = CPrevToken::kSingleStatement;
                break;
            }
            m_st.asyncHead = frame.afterAsync;  // «async (…)»: an async arrow may follow
        }
        next = Operand();
        next.punct = c;
        break;
    }
    case '[': m_st.frames.push_back(Inner(FrameKind::Bracket)); break;
    case ']':
        if (m_st.frames.size() > 1 && Top().kind == FrameKind::Bracket) {
            m_st.frames.pop_back();
        } else {
            ++m_st.anomalies;
        }
        next = Operand();
        next.punct = c;
        break;
    case '{': {
        const bool body = m_st.expectBody != FrameKind::Paren && (p.punct == ')' || p.punct == '>');
        FrameKind kind = body ? m_st.expectBody : BraceKind(p);
        m_st.expectBody = FrameKind::Paren;
        if (kind != FrameKind::ClassBody && kind != FrameKind::ClassBodyExpr && m_st.pendingClass &&
            m_st.frames.size() == m_st.classDepth)
            m_st.pendingClass = false;
        if (kind == FrameKind::ClassBody || kind == FrameKind::ClassBodyExpr) m_st.pendingClass = false;
        if (kind == FrameKind::Object || kind == FrameKind::ModuleBraces) flags |= kObjectBrace;
        CScanFrame frame = Inner(kind);
        frame.doBody = p.word == WordId::Do;
        if (body && p.punct == '>') {  // the body of an arrow function
            frame.yieldIsName = true;
            frame.awaitIsName = !m_st.arrowAsync;
        } else if (body) {  // the body of a function or a method
            frame.yieldIsName = !m_st.bodyGenerator;
            frame.awaitIsName = !m_st.bodyAsync;
        } else {
            frame.yieldIsName = YieldIsNameIn(kind, p);
        }
        frame.key = kind == FrameKind::Object;
        m_st.frames.push_back(frame);
        if (kind == FrameKind::Object || kind == FrameKind::ModuleBraces) {
            next = Operator(c);
        } else {
            next = StatementStart(c);
        }
        break;
    }
    case '}': CloseBrace(flags); return;
    case ';':
        if (IsClassBody(Top().kind)) Top().classInitializer = Top().keyGenerator = Top().keyAsync = false;
        m_st.moduleStatement = false;
        Top().concise = false;
        next = StatementStart(c);
        break;
    case ':':
        if (Top().concise && Top().ternaries == Top().conciseTernaries) Top().concise = false;
        Top().key = false;
        if (Top().ternaries > 0) {
            --Top().ternaries;
        } else if (Top().kind != FrameKind::Object && !IsClassBody(Top().kind)) {
            next = StatementStart(c);  // a label or a case
            if (m_st.caseDepth != m_st.frames.size()) next.ends = CPrevToken::kSingleStatement;
            m_st.caseDepth = 0;
        }
        break;
    case '?':
        if (At(begin + 1) == '?') {
            next.Set(CPrevToken::kNullishFirst, true);
        } else if (p.Has(CPrevToken::kNullishFirst) && adjacent) {
            // the second "?" of "??"
        } else if (At(begin + 1) == '.' && !IsDigit(At(begin + 2))) {
            // "?." of an optional chain; the "." follows
        } else {
            ++Top().ternaries;
        }
        break;
    case '.':
        if (Top().kind == FrameKind::Object) Top().key = false;  // "..." of a spread or a rest element
        // A name after "." or "?." is a property; "..." spreads an operand.
        next.Set(CPrevToken::kAfterDot, At(begin + 1) != '.' && !(p.punct == '.' && adjacent));
        next.Set(CPrevToken::kRegExpMayFollow, false);
        break;
    case '=':
        if (At(begin + 1) == '>') m_st.asyncHead = asyncHead;  // the "=" of "=>"
        Top().key = false;
        if (IsClassBody(Top().kind)) Top().classInitializer = true;
        if (m_st.pendingClass && m_st.frames.size() == m_st.classDepth) m_st.pendingClass = false;
        break;
    case '>':
        // "=>" of an arrow function, when the "=" is no part of another operator.
        if (p.punct == '=' && adjacent && (begin < 2 || !std::strchr("=!<>+-*/%&|^", m_s[begin - 2]))) {
            m_st.expectBody = FrameKind::ArrowBody;
            m_st.arrowAsync = asyncHead;
            const size_t body = NextCodeAt(begin + 1);
            if (body < m_n && m_s[body] != '{') {
                Top().concise = true;
                Top().conciseAwaitIsName = !asyncHead;
                Top().conciseTernaries = Top().ternaries;
            }
        }
        break;
    case '*':
        if (KeyPlace()) Top().keyGenerator = true;
        break;
    case '+':
    case '-':
        if ((p.Has(CPrevToken::kPostfixPair) || p.Has(CPrevToken::kPrefixPair)) && p.punct == c && adjacent) {
            if (p.Has(CPrevToken::kPostfixPair)) {
                next = Operand();
                next.punct = c;
            }
        } else if (At(begin + 1) == c) {
            if (p.Has(CPrevToken::kEndsOperand) && !(flags & kLineBefore)) {
                next.Set(CPrevToken::kPostfixPair, true);
            } else {
                next.Set(CPrevToken::kPrefixPair, true);
            }
        }
        break;
    case ',':
        if (m_st.pendingClass && m_st.frames.size() == m_st.classDepth) m_st.pendingClass = false;
        Top().concise = false;
        if (Top().kind == FrameKind::Object) {
            Top().key = true;
            Top().keyGenerator = Top().keyAsync = false;
        }
        break;
    default: break;
    }
    m_st.prev = next;
}

}  // namespace

void ScanText(std::string_view text, CScanState& state, CTokenList* tokens, CTextRanges* comments,
              std::vector<int>* commentTokens) {
    CScanner scanner(text, state, tokens, comments, commentTokens);
    scanner.Run();
    scanner.Finish(state);
}

namespace {

bool MayHoldHtmlComments(std::string_view text) {
    return text.find("<!--") != std::string_view::npos || text.find("-->") != std::string_view::npos;
}

// Whether an import or export declaration makes the text a module, read as a text
// without HTML-like comments.
bool IsModule(std::string_view text) {
    CScanState probe;
    ScanText(text, probe, nullptr, nullptr);
    return probe.sawModule;
}

}  // namespace

// A text with "<!--" or "-->" in it is read as a script, where they begin comments,
// unless an import or export declaration makes it a module, which has none. It is read
// once as a script: where none of them began a comment it reads the same either way
// and has told whether it is a module; otherwise it is looked at as a module would be,
// and read again when it is one.
void CScriptShrinker::TokenizeText(CTokenList& tokens, std::string_view text, CScanState& state, CTextRanges* comments,
                                   std::vector<int>* commentTokens) {
    tokens.SetText(text);
    tokens.ReserveForSource(text.size());
    if (!state.atFileStart || !MayHoldHtmlComments(text)) {
        if (state.atFileStart) state.htmlComments = false;
        ScanText(text, state, &tokens, comments, commentTokens);
    } else {
        const CScanState before = state;
        state.htmlComments = true;
        ScanText(text, state, &tokens, comments, commentTokens);
        const bool module = state.htmlCommentsRead == 0 ? state.sawModule : IsModule(text);
        if (module && state.htmlCommentsRead != 0) {
            state = before;
            state.htmlComments = false;
            tokens.RemoveAll();
            if (comments) comments->clear();
            if (commentTokens) commentTokens->clear();
            ScanText(text, state, &tokens, comments, commentTokens);
        }
        state.htmlComments = !module;
    }
    // The end of the text closes nothing that is still open.
    if (state.mode != ScanMode::Code || state.templates != 0 || state.frames.size() > 1) ++state.anomalies;
}

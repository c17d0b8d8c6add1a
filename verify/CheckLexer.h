// A tokenizer of current JavaScript for the output check. It shares nothing with the
// engine's cleaner and tokenizer: it is the second opinion that the output is read
// with. Tokens are handed out one at a time; comments and white space are skipped,
// and each token records whether a line terminator stood before it.
//
// Whether a "/" opens a regular expression is decided from the token before it, with a
// stack of the open brackets, braces and template substitutions: a "}" that closes a
// block or a function declaration lets an expression begin, one that closes an object
// literal or a function expression does not; a ")" that closes the head of an "if",
// "for", "while" or "with" lets one begin, other ")" do not.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/UnalignedLoads.h"

namespace OutputCheck {

// What a byte can be part of.
namespace Bytes {

enum : std::uint8_t {
    kIdStart = 1,
    kIdPart = 2,
    kDigit = 4,
    kHex = 8,
    kSpace = 16,
    kBlankStart = 32,
    kAsciiIdPart = 64,    // a byte of a name that needs no further look
    kLineEndStart = 128,  // "\n", "\r", or the first byte of U+2028 and U+2029
};

constexpr std::array<std::uint8_t, 256> MakeClasses() {
    std::array<std::uint8_t, 256> c{};
    for (size_t b = 'a'; b <= 'z'; ++b) c[b] = kIdStart | kIdPart;
    for (size_t b = 'A'; b <= 'Z'; ++b) c[b] = kIdStart | kIdPart;
    for (size_t b = '0'; b <= '9'; ++b) c[b] = kIdPart | kDigit | kHex;
    for (const unsigned char b : {'a', 'b', 'c', 'd', 'e', 'f', 'A', 'B', 'C', 'D', 'E', 'F'}) c[b] |= kHex;
    c['$'] = c['_'] = kIdStart | kIdPart;
    for (size_t b = 0x80; b < 0x100; ++b) c[b] = kIdStart | kIdPart;  // unless a Unicode blank, see below
    for (const unsigned char b : {' ', '\t', '\v', '\f'}) c[b] = kSpace;
    // Bytes that may begin white space or a comment.
    for (const unsigned char b : {' ', '\t', '\v', '\f', '\n', '\r', '/'}) c[b] |= kBlankStart;
    for (int b = 0xC2; b <= 0xEF; ++b) c[b] |= kBlankStart;
    for (int b = 0; b < 0x80; ++b)
        if (c[b] & kIdPart) c[b] |= kAsciiIdPart;
    for (int b : {int{'\n'}, int{'\r'}, 0xE2}) c[b] |= kLineEndStart;
    return c;
}

inline constexpr std::array<std::uint8_t, 256> kClass = MakeClasses();

// Bytes that can be the second or a later byte of a punctuator.
constexpr std::array<bool, 256> MakePunctTails() {
    std::array<bool, 256> c{};
    for (const unsigned char b : {'=', '.', '?', '<', '>', '&', '|', '+', '-', '*'}) c[b] = true;
    return c;
}

inline constexpr std::array<bool, 256> kPunctTail = MakePunctTails();

inline std::uint8_t ClassOf(char ch) { return kClass[static_cast<unsigned char>(ch)]; }

// Whether the len bytes at a and b are the same; a loop for the short texts most tokens are.
inline bool SameStart(const char* a, const char* b, size_t len) {
    if (len > 16) return std::memcmp(a, b, len) == 0;
    if (len == 0) return true;
    // The first byte by itself: most tokens are a punctuator of one byte, and a
    // renamed name mostly differs there already.
    if (a[0] != b[0]) return false;
    for (size_t i = 1; i < len; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// The words whose len lowest bytes are set, by len.
inline constexpr std::uint64_t kLowBytes[9] = {
    0, 0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF, 0xFFFFFFFFFF, 0xFFFFFFFFFFFF, 0xFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF};

// Whether the len bytes at a and b are the same, for len from 1 to 8, where eight bytes
// can be read at both: one comparison of two words.
inline bool SameWordStart(const char* a, const char* b, size_t len) {
    if constexpr (std::endian::native != std::endian::little) return SameStart(a, b, len);
    // The bytes past len are masked out at the top of the word.
    return ((UnalignedLoads::Load64(a) ^ UnalignedLoads::Load64(b)) & kLowBytes[len]) == 0;
}

}  // namespace Bytes

enum class TokKind : std::uint8_t {
    End,
    Name,         // identifiers and keywords, with \u escapes and bytes above 0x7F
    PrivateName,  // #name
    Punct,        // punctuators; an unknown byte is a punctuator of its own
    Number,
    String,
    Template,  // a whole template, or the part of one up to "${" or from "}" on
    RegExp,
    Error,  // a string, template, comment or regular expression that does not end
};

// Whether a token of a kind that repeats its guide's bytes surely ends before the byte
// that follows it, by kind and byte; where not sure, CCheckLexer::EndsBefore looks
// closer. A punctuator may go on with a later byte of a punctuator, and one ending in
// "." with a digit; a number may go on with any byte of a name and with ".".
constexpr std::array<std::array<bool, 256>, 9> MakeSurelyEnds() {
    std::array<std::array<bool, 256>, 9> ends{};
    for (size_t b = 0; b < 256; ++b) {
        const std::uint8_t cls = Bytes::kClass[b];
        const bool nameEnds = !(cls & Bytes::kIdPart) && b != '\\';
        ends[static_cast<size_t>(TokKind::Name)][b] = nameEnds;
        ends[static_cast<size_t>(TokKind::PrivateName)][b] = nameEnds;
        ends[static_cast<size_t>(TokKind::Punct)][b] = !Bytes::kPunctTail[b] && !(cls & Bytes::kDigit);
        ends[static_cast<size_t>(TokKind::Number)][b] = !(cls & Bytes::kIdPart) && b != '.';
        ends[static_cast<size_t>(TokKind::String)][b] = true;  // it ends with its own delimiter
        ends[static_cast<size_t>(TokKind::Template)][b] = true;
        ends[static_cast<size_t>(TokKind::RegExp)][b] = !(cls & Bytes::kAsciiIdPart);
    }
    return ends;
}

inline constexpr std::array<std::array<bool, 256>, 9> kSurelyEnds = MakeSurelyEnds();

inline bool SurelyEndsBefore(TokKind kind, unsigned char nextByte) {
    return kSurelyEnds[static_cast<size_t>(kind)][nextByte];
}

// What encloses a token.
enum class Ctx : std::uint8_t {
    Top,
    BraceBlock,      // a block or a function body that is a statement
    BraceExpr,       // an object literal or a binding pattern
    BraceFuncExpr,   // the body of a function expression
    BraceClass,      // the body of a class
    BraceClassExpr,  // the body of a class expression
    BraceTemplate,   // "${" ... "}" of a template
    ParenHead,       // the head of if, for, while, with, switch, catch
    ParenParams,     // the parameters of a "function"
    ParenExpr,       // any other parenthesis
    Bracket,
};

constexpr bool IsClassBody(Ctx c) { return c == Ctx::BraceClass || c == Ctx::BraceClassExpr; }

// Token flags.
enum : std::uint16_t {
    kNewlineBefore = 1,   // a line terminator (also one inside a comment) before the token
    kStatementStart = 2,  // the token can only begin a statement here
    kPostfix = 4,         // "++" or "--" that follows its operand
    kTernaryColon = 8,    // ":" of a conditional expression
    kClosesHead = 16,     // ")" that closes a statement head or a parameter list
    kAfterDot = 32,       // a name right after "." or "?."
    // The line break before the token ends the statement although the token could go
    // on with it: after return, break, continue, throw or yield, and before a "++" or
    // "--" that follows an operand on the line before.
    kLineEndsStatement = 64,
    kClosesDoWhile = 128,   // ")" that ends a do-while statement, where a ";" is optional
    kOpensClassBody = 256,  // "{" that opens the body of a class
    kSameAsGuide = 512,     // read by ReadLike: the guide's bytes again
    // "}" that closes the body of an arrow function, which no operator goes on with.
    kClosesArrowBody = 1024,
    // The "}" of the names or the module name that ends an import or export
    // declaration: only "from" or "with" goes on with it.
    kEndsModule = 2048,
    kInModule = 4096,  // a token of an import or export declaration
    // A name that a var, let or const declaration binds: only "=", ",", ";", "in" or
    // "of" goes on with it.
    kBoundName = 8192,
    kCommentBefore = 16384,  // a comment stands before the token
};

// Words the check tells apart: the reserved words, then names that are keywords only
// in some places.
enum Kw : std::uint8_t {
    kwNone,
    kwAwait,
    kwBreak,
    kwCase,
    kwCatch,
    kwClass,
    kwConst,
    kwContinue,
    kwDebugger,
    kwDefault,
    kwDelete,
    kwDo,
    kwElse,
    kwEnum,
    kwExport,
    kwExtends,
    kwFalse,
    kwFinally,
    kwFor,
    kwFunction,
    kwIf,
    kwImplements,
    kwImport,
    kwIn,
    kwInstanceof,
    kwInterface,
    kwLet,
    kwNew,
    kwNull,
    kwPackage,
    kwPrivate,
    kwProtected,
    kwPublic,
    kwReturn,
    kwStatic,
    kwSuper,
    kwSwitch,
    kwThis,
    kwThrow,
    kwTrue,
    kwTry,
    kwTypeof,
    kwVar,
    kwVoid,
    kwWhile,
    kwWith,
    kwYield,
    kwLastReserved = kwYield,
    kwAccessor,
    kwAs,
    kwAsync,
    kwFrom,
    kwGet,
    kwOf,
    kwSet,
};

Kw KeywordOf(std::string_view name);
constexpr bool IsReserved(std::uint32_t kw) { return kw != kwNone && kw <= kwLastReserved; }
// Reserved only in strict code or modules: names of their own in other code.
constexpr bool IsStrictOnlyReserved(std::uint32_t kw) {
    switch (kw) {
    case kwAwait:
    case kwImplements:
    case kwInterface:
    case kwLet:
    case kwPackage:
    case kwPrivate:
    case kwProtected:
    case kwPublic:
    case kwStatic:
    case kwYield: return true;
    default: return false;
    }
}
// Reserved in every kind of code.
constexpr bool IsAlwaysReserved(std::uint32_t kw) { return IsReserved(kw) && !IsStrictOnlyReserved(kw); }

// The code of a punctuator: its bytes packed into an integer, the first in the lowest byte.
constexpr std::uint32_t P(std::string_view s) {
    std::uint32_t code = 0;
    for (size_t i = 0; i < s.size() && i < 4; ++i)
        code |= static_cast<std::uint32_t>(static_cast<unsigned char>(s[i])) << (8 * i);
    return code;
}

// What the lexer keeps about the token before the next one, in one word, so that most
// tokens set it with one or two stores.
enum : std::uint8_t {
    kPrevExprAllowed = 1,                   // an operand may begin: a "/" opens a regular expression
    kPrevStatementStart = kStatementStart,  // a statement may begin: the token flag itself
    kPrevAfterDot = 4,                      // the token before it was "." or "?."
    kPrevDot = 8,                           // it is "." or "?."
    kPrevClosedHead = 16,                   // ")" of a statement head or a parameter list
    kPrevArrow = 32,                        // "=>"
    kPrevClosedDoBody = 64,                 // "}" of the body of a "do"
    kPrevDoWhile = 128,                     // "while" after the body of a "do"
};

struct Token {
    std::uint32_t pos = 0;
    std::uint32_t len = 0;
    std::uint32_t code = 0;  // a name's Kw, a punctuator's P code
    TokKind kind = TokKind::End;
    std::uint16_t flags = 0;
    Ctx ctx = Ctx::Top;       // the innermost bracket, brace or parenthesis around the token
    std::uint32_t depth = 0;  // how many are open around it (a closing one counts itself)

    bool NewlineBefore() const { return flags & kNewlineBefore; }
    bool Is(std::uint32_t punct) const { return kind == TokKind::Punct && code == punct; }
    bool IsWord(Kw kw) const { return kind == TokKind::Name && code == kw; }
};

class CCheckLexer {
public:
    // htmlComments: the text is a script whose "<!--" and "-->" at a line's start begin
    // comments to the line's end (ReadsHtmlComments).
    explicit CCheckLexer(std::string_view text, bool htmlComments = false);

    // Whether "<!--" or "-->" stand in a text that no import or export makes a module.
    static bool ReadsHtmlComments(std::string_view text);

    // The next token; TokKind::End at the end and TokKind::Error (at the place that
    // does not end) once the text cannot be read further.
    Token Next() {
        Token t;
        Read(t);
        return t;
    }
    // The same into t.
    void Read(Token& t) { ReadMany(&t, 1); }
    // The next count tokens into out[0] to out[count - 1]; the End or Error token
    // repeats once the text is read through or cannot be read further.
    void ReadMany(Token* out, size_t count);

    // The next token of a text that must repeat another one token for token: where a
    // "/" may open a regular expression and where a "}" goes on with a template is not
    // found out from this text but taken from the token it must equal (guide, whose
    // text is guideText). Only kind, position, length, the line break before and a
    // punctuator's code are set; the names' keyword codes, contexts and the other flags
    // are not followed.
    Token NextLike(const Token& guide, std::string_view guideText) {
        Token t;
        if (ReadLike(t, guide, guideText, 0)) t = SameAs(guide, m_pos - guideText.size());
        return t;
    }
    // The token of the guide's bytes again at pos, as NextLike gives it.
    static Token SameAs(const Token& guide, size_t pos) {
        Token t;
        t.pos = static_cast<std::uint32_t>(pos);
        t.len = guide.len;
        t.kind = guide.kind;
        t.flags = kSameAsGuide;
        t.code = guide.kind == TokKind::Punct ? guide.code : 0;
        return t;
    }
    // The same as NextLike, for the commonest case without writing a token: true when
    // the next token is the guide's bytes again, with no line break before it (t is then
    // left as it was; SameAs makes it), false when the token was read into t, which must
    // not be guide.
    // guideText lies at guide.pos of a text of its own, where eight bytes can be read
    // at once at the positions below guideWordLimit.
    [[gnu::always_inline]] bool ReadLike(Token& t, const Token& guide, std::string_view guideText,
                                         size_t guideWordLimit) {
        // Most tokens of the output follow the one before without a blank and repeat
        // their guide's bytes: then only whether the token ends there is looked at. The
        // last bytes of the text, where a word would reach past its end, are read by
        // ReadLikeOther, as is a text that cannot be read further.
        size_t p = m_pos;
        if (p + kWordReach >= m_readable) return ReadLikeOther(t, guide, guideText);
        const size_t len = guideText.size();
        if (!AtMostOneSpace(p)) return ReadLikeOther(t, guide, guideText);
        // Eight bytes of the output can be read at p, and so the one after a token of up
        // to eight bytes.
        const char* const at = m_text.data() + p;
        unsigned char nextByte;
        if (len - 1 < 8 && guide.pos < guideWordLimit) {
            if (!Bytes::SameWordStart(at, guideText.data(), len)) return ReadRenamedName(t, guide, guideText, p);
            nextByte = static_cast<unsigned char>(at[len]);
        } else {
            const size_t n = m_text.size();
            if (len == 0 || len > n - p || !Bytes::SameStart(at, guideText.data(), len))
                return ReadRenamedName(t, guide, guideText, p);
            nextByte = len < n - p ? static_cast<unsigned char>(at[len]) : 0;
        }
        if (!SurelyEndsBefore(guide.kind, nextByte) && !OneByteBeforeDigit(guide.kind, len, at[0], nextByte) &&
            !EndsBefore(guide.kind, p, len, nextByte))
            return ReadLikeOther(t, guide, guideText);
        m_pos = p + len;
        return true;
    }

    std::string_view Text(const Token& t) const { return std::string_view(m_text.data() + t.pos, t.len); }

    std::string_view Source() const { return m_text; }
    // Where reading goes on.
    size_t Position() const { return m_pos; }

private:
    struct Frame {
        Ctx ctx;
        std::uint32_t ternaries;   // "?" of conditional expressions awaiting their ":"
        bool doPart = false;       // the body of a "do", or the head of its "while"
        bool arrowBody = false;    // the body of an arrow function
        bool moduleNames = false;  // the names of an import or export
        // "yield" is a name inside: no generator is the innermost function (or an arrow
        // function is), and no class is around.
        bool yieldIsName = false;
    };

    // The stack of open contexts, with its top's context and depth at hand. A frame
    // that says nothing else about "yield" takes it from the one around it.
    void Push(Frame frame, bool ownYield = false) {
        if (!ownYield) frame.yieldIsName = m_stack.back().yieldIsName;
        m_stack.push_back(frame);
        m_ctx = frame.ctx;
        ++m_depth;
    }
    // Only while a frame is left below the top one.
    void Pop() {
        m_stack.pop_back();
        m_ctx = m_stack.back().ctx;
        --m_depth;
    }

    // The next token into t; s and n are the text. kLastByteStops: m_lastByteStops.
    template <bool kLastByteStops>
    [[gnu::always_inline]] void ReadOne(Token& t, const char* s, size_t n);
    // Skips white space and comments; false when a block comment does not end. comment
    // is set when a comment was skipped.
    bool SkipBlanks(bool& newline, bool& comment);
    size_t ScanName(size_t p) const;
    template <bool kLastByteStops>
    [[gnu::always_inline]] size_t ReadName(const char* s, size_t n, size_t p, std::uint32_t& code) const;
    size_t ScanNumber(size_t p) const;
    size_t ScanString(size_t p) const;
    size_t ScanTemplate(size_t p, bool& opensSubstitution) const;
    size_t ScanRegExp(size_t p) const;
    size_t ScanPunct(size_t p) const;
    size_t ScanToken(size_t p, bool templateContinues, bool regExpAllowed, Token& t, bool& opens) const;
    [[gnu::always_inline]] Ctx BraceKind(bool newline) const;
    void AfterToken(Token& t, std::string_view text);
    // The state after "(" or "[", and after ")", "]" or "}" of the given depth (which
    // returns the flags the token gets), with no class pending.
    void AfterOpen(char ch, bool afterDot);
    std::uint16_t AfterClose(char ch, bool afterDot, std::uint32_t depth);
    // The state after "{" (newline: a line break before it) and after ":", returning
    // the flags the token gets.
    std::uint16_t AfterOpenBrace(bool afterDot, bool newline);
    std::uint16_t AfterColon(bool afterDot);
    // The state bits after a punctuator that changes no context: ";", "." and "?.", and
    // the others.
    [[gnu::always_inline]] std::uint8_t EndOrDotBits(std::uint32_t code);
    [[gnu::always_inline]] std::uint8_t OperatorBits(std::uint32_t code, std::uint16_t flags,
                                                     std::uint16_t& more) const;
    // The state after a token that is an operand and changes no context.
    void AfterOperand(TokKind kind, std::uint32_t code) {
        m_prev = {code, kind, static_cast<std::uint8_t>(m_prev.Has(kPrevDot) ? kPrevAfterDot : 0)};
    }
    void NextOther(Token& t);
    // Where a token may follow the one before in ReadLike: right at p, after the one
    // space between two words, or at a "/" that opens no comment. False when other
    // blanks, comments or line breaks come first, which ReadLikeOther skips; p + 1 must
    // lie in the text.
    [[gnu::always_inline]] bool AtMostOneSpace(size_t& p) const {
        if (!(Bytes::ClassOf(m_text[p]) & Bytes::kBlankStart)) return true;
        if (m_text[p] == ' ' && !(Bytes::ClassOf(m_text[p + 1]) & Bytes::kBlankStart)) {
            ++p;
            return true;
        }
        return m_text[p] == '/' && m_text[p + 1] != '/' && m_text[p + 1] != '*';
    }
    // ReadLike where the output token at p is not the guide's bytes: a renamed name is
    // read up to where it ends, anything else by ReadLikeOther.
    [[gnu::always_inline]] bool ReadRenamedName(Token& t, const Token& guide, std::string_view guideText, size_t p) {
        const size_t n = m_text.size();
        if (guide.kind != TokKind::Name ||
            (Bytes::ClassOf(m_text[p]) & (Bytes::kAsciiIdPart | Bytes::kDigit)) != Bytes::kAsciiIdPart)
            return ReadLikeOther(t, guide, guideText);
        size_t end = p + 1;
        while (end < n && (Bytes::ClassOf(m_text[end]) & Bytes::kAsciiIdPart)) ++end;
        if (end < n && (m_text[end] == '\\' || static_cast<unsigned char>(m_text[end]) >= 0x80))
            return ReadLikeOther(t, guide, guideText);
        t = Token{};
        t.pos = static_cast<std::uint32_t>(p);
        t.len = static_cast<std::uint32_t>(end - p);
        t.kind = TokKind::Name;
        m_pos = end;
        return false;
    }

    // ReadLike where the token is not simply its guide's bytes again after at most a
    // space: reads the token into t and returns false.
    bool ReadLikeOther(Token& t, const Token& guide, std::string_view guideText);
    // How far past the position ReadLike reads without looking where the text ends: a
    // space, eight bytes of a token and the byte after them.
    static constexpr size_t kWordReach = 9;
    // A punctuator of one byte other than "." before a digit, as in "(0" or "=1", which
    // ends there: the commonest token that SurelyEndsBefore is not sure of.
    static bool OneByteBeforeDigit(TokKind kind, size_t len, char first, unsigned char nextByte) {
        return kind == TokKind::Punct && len == 1 && first != '.' && (Bytes::kClass[nextByte] & Bytes::kDigit);
    }
    // Whether a token of the given kind whose bytes are at p to p + len - 1 ends there,
    // where nextByte follows (a 0 byte at the end of the text).
    bool EndsBefore(TokKind kind, size_t p, size_t len, char nextByte) const;

    std::string_view m_text;
    size_t m_pos = 0;
    bool m_failed = false;
    size_t m_readable = 0;  // the text's length, 0 once it cannot be read further
    // The last byte of the text is no ASCII letter, digit, "$", "_" or space: a run of
    // them that begins before it ends before the text does, so no scan of one need
    // look for the end of the text.
    bool m_lastByteStops = false;
    void Fail() {
        m_failed = true;
        m_readable = 0;
    }
    std::vector<Frame> m_stack;
    Ctx m_ctx = Ctx::Top;       // the context of the top frame
    std::uint32_t m_depth = 0;  // the frames below the top one

    // About the token before the next one: its code, kind and kPrev bits.
    struct Previous {
        std::uint32_t code = 0;
        TokKind kind = TokKind::End;
        std::uint8_t bits = kPrevExprAllowed | kPrevStatementStart;

        bool Has(std::uint8_t bit) const { return bits & bit; }
        // A name that is not a member's name after "." or "?.": it may be a keyword.
        bool IsKeyword() const { return kind == TokKind::Name && !(bits & kPrevAfterDot); }
    };
    Previous m_prev;
    // A "function" or "class" seen, waiting for its parameters or body.
    int m_functionPending = 0;  // 0 none, 1 before the parameters, 2 before the body
    bool m_functionIsExpr = false;
    std::uint32_t m_functionDepth = 0;
    bool m_classPending = false;
    bool m_classIsExpr = false;
    std::uint32_t m_classDepth = 0;
    // Inside an import or export declaration: kInModule, else 0.
    std::uint16_t m_moduleFlag = 0;
    bool m_forAwait = false;  // the last token is the "await" of "for await"
    bool m_htmlComments = false;
    bool m_sawModule = false;  // an import or export declaration was read
    // Where an HTML-like comment at p ends (lineStart: p begins a line), 0 for none.
    size_t HtmlCommentEnd(size_t p, bool lineStart) const;
    bool m_functionGenerator = false;  // the pending "function" is a generator
    // A var, let or const declaration at this depth is open, and a name it binds may
    // come next.
    bool m_inDeclaration = false;
    bool m_bindingNext = false;
    std::uint32_t m_declarationDepth = 0;
    // Whether "yield" is a name in the braces of the kind that open now.
    bool YieldIsNameIn(Ctx kind) const;
    // A string that ends an import or export declaration: the flag it gets.
    std::uint16_t ModuleEndAtString();
};

// Keywords that may not be used as a binding name in any code.
inline bool IsReservedWord(std::string_view name) { return IsReserved(KeywordOf(name)); }

}  // namespace OutputCheck

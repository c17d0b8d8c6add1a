// The parser's tokenizer. Unlike a tokenizer that reads a text by itself, it is driven
// by the parser: the parser says at each token whether an expression may begin there
// (then "/" opens a regular expression) and when a "}" closes a template substitution
// (then the template goes on). So the one hard question of reading JavaScript token by
// token, what a "/" or a "}" is, is answered by the grammar alone.
//
// Source bytes are read in one of three encodings. In Shift-JIS a lead byte (0x81-0x9F,
// 0xE0-0xFC) takes the next byte with it, so a trail byte such as 0x5C is never read as
// "\" and never ends a string; in Shift-JIS and single-byte texts every character past
// ASCII counts as a letter of a name, except the ones that are spaces there (U+3000 as
// 0x81 0x40 in Shift-JIS, U+00A0 as 0xA0 in single-byte texts).
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace JsSyntax {

enum class Encoding : std::uint8_t { Utf8, ShiftJis, SingleByte };

// Appends the UTF-8 bytes of one code point (a lone surrogate as its three-byte form).
void AppendUtf8(std::string& s, std::uint32_t cp);

// Kinds of tokens.
enum class Tok : std::uint8_t {
    End,
    Name,
    PrivateName,
    Number,
    BigInt,
    String,
    Template,      // `...` without a substitution
    TemplateHead,  // `...${
    TemplateMiddle,
    TemplateTail,
    RegExp,
    // punctuators
    LBrace, RBrace, LParen, RParen, LBracket, RBracket, Dot, Ellipsis, Semicolon, Comma,
    Lt, Gt, Le, Ge, EqEq, Ne, EqEqEq, NeEq, Plus, Minus, Star, Percent, StarStar, PlusPlus,
    MinusMinus, Shl, Sar, Shr, Amp, Pipe, Caret, Bang, Tilde, AmpAmp, PipePipe, QQ, Question,
    QDot, Colon, Assign, PlusAssign, MinusAssign, StarAssign, PercentAssign, StarStarAssign,
    ShlAssign, SarAssign, ShrAssign, AmpAssign, PipeAssign, CaretAssign, AmpAmpAssign,
    PipePipeAssign, QQAssign, Arrow, Slash, SlashAssign, At,
    Error,
};

// Words the parser asks about; names that are not among them have Kw::None.
enum class Kw : std::uint8_t {
    None,
    // reserved words
    Await, Break, Case, Catch, Class, Const, Continue, Debugger, Default, Delete, Do, Else, Enum,
    Export, Extends, False, Finally, For, Function, If, Import, In, Instanceof, New, Null, Return,
    Super, Switch, This, Throw, True, Try, Typeof, Var, Void, While, With, Yield,
    // reserved in strict code only
    Implements, Interface, Let, Package, Private, Protected, Public, Static,
    // words with a meaning in some places only
    As, Async, From, Get, Of, Set, Target, Meta, Arguments, Eval, Constructor, Proto, Accessor,
    Using,
};

inline bool IsReservedWord(Kw k) { return k >= Kw::Await && k <= Kw::Yield; }
inline bool IsStrictReserved(Kw k) { return k >= Kw::Implements && k <= Kw::Static; }

enum TokFlags : std::uint8_t {
    kNewlineBefore = 1,  // a line terminator stands between this token and the one before
    kEscaped = 2,        // a name written with \u escapes; a string with any escape
    kLegacyOctal = 4,    // a number like 010 or 08, a string with \0-\7 octal or \8 \9
    kBadEscape = 8,      // a template part whose escapes have no value (tagged only)
    kHasLineEnd = 16,    // a string with a line continuation
};

// Where a comment stands: from its first byte ("//", "/*", "<!--", "-->" or "#!") to
// the byte after it (a line comment ends before its line terminator).
struct CommentRange {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

struct Token {
    Tok type = Tok::End;
    Kw kw = Kw::None;
    std::uint8_t flags = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::string_view value;  // a name's characters (escapes decoded), a string's raw body
};

class CLexer {
public:
    CLexer(std::string_view text, Encoding encoding, bool module);

    // The next token; "/" opens a regular expression where regexAllowed.
    Token Next(bool regexAllowed) {
        Token t;
        Read(regexAllowed, t);
        return t;
    }
    // The same into t, which it overwrites.
    void Read(bool regexAllowed, Token& t);
    // Goes on with a template after the "}" at token t that closes a substitution.
    Token ContinueTemplate(const Token& t);

    // Where the reading stands, to come back to after a look ahead.
    struct Mark {
        std::uint32_t pos;
        bool lineStart;
    };
    Mark Save() const { return {m_pos, m_lineStart}; }
    void Restore(Mark m) {
        m_pos = m.pos;
        m_lineStart = m.lineStart;
    }

    // Where the comments met while reading are written, in order and each once (none
    // while reading is suspended, as during a look ahead); nullptr: not recorded.
    void RecordComments(std::vector<CommentRange>* into) { m_comments = into; }
    void SuspendRecording(bool suspended) { m_recordingSuspended = suspended; }

    // A message about the first fault met while reading and its offset; empty if none.
    const std::string& Error() const { return m_error; }
    std::uint32_t ErrorPos() const { return m_errorPos; }
    std::string_view Text() const { return m_text; }
    Encoding GetEncoding() const { return m_encoding; }
    bool IsModule() const { return m_module; }

    // The decoded names, which the tokens' values point into; taken by the tree.
    std::deque<std::string> TakeDecoded() { return std::move(m_kept); }

    // The code point at p and its length in bytes (encoding-aware); ~0u when invalid.
    std::uint32_t CodePointAt(std::uint32_t p, std::uint32_t& len) const;

private:
    void Fail(Token& t, std::uint32_t at, const char* message);
    bool SkipBlanks(std::uint8_t& flags);
    bool SkipBlockComment();
    void SkipLineComment();
    void ReadName(std::uint32_t start, bool priv, Token& t);
    bool ReadEscapedCodePoint(std::uint32_t& cp);
    void ReadNumber(std::uint32_t start, Token& t);
    bool ReadDigits(int base, bool allowSeparators);
    void ReadString(std::uint32_t start, Token& t);
    bool ReadEscape(char quote, std::uint8_t& flags, bool inTemplate);
    void ReadTemplatePart(std::uint32_t start, bool head, Token& t);
    void ReadRegExp(std::uint32_t start, Token& t);
    void ReadPunct(std::uint32_t start, Token& t);
    bool IsLineEndAt(std::uint32_t p, std::uint32_t& len) const;
    bool IsSpaceAt(std::uint32_t p, std::uint32_t& len) const;
    std::string_view Keep(std::string s);
    void Record(std::uint32_t start) {
        if (m_comments && !m_recordingSuspended && (m_comments->empty() || start >= m_comments->back().end))
            m_comments->push_back({start, m_pos});
    }

    std::string_view m_text;
    Encoding m_encoding;
    bool m_module;
    std::uint32_t m_pos = 0;
    bool m_lineStart = true;  // only blanks since the last line terminator (or the start)
    std::string m_error;
    std::uint32_t m_errorPos = 0;
    std::deque<std::string> m_kept;  // decoded names that had escapes
    std::vector<CommentRange>* m_comments = nullptr;
    bool m_recordingSuspended = false;
};

// Whether a code point may begin / continue a name.
bool IsIdStart(std::uint32_t cp);
bool IsIdPart(std::uint32_t cp);

// The word a name is, or Kw::None.
Kw KeywordOf(std::string_view name);

// A name's first four and last four bytes as one number (a name shorter than four
// bytes: its bytes). With the length it tells names of up to eight bytes apart, and
// it is read without a loop: a quick key for tables of names.
inline std::uint64_t NameKey(std::string_view name) {
    const size_t n = name.size();
    std::uint32_t head = 0, tail = 0;
    if (n >= 4) {
        std::memcpy(&head, name.data(), 4);
        std::memcpy(&tail, name.data() + n - 4, 4);
    } else {
        for (size_t i = 0; i < n; ++i) head |= static_cast<std::uint32_t>(static_cast<unsigned char>(name[i])) << (8 * i);
    }
    return static_cast<std::uint64_t>(head) | static_cast<std::uint64_t>(tail) << 32;
}

// A hash of a name of n bytes with NameKey key, in its high bits.
inline std::uint64_t NameKeyHash(std::uint64_t key, size_t n) { return (key ^ (n * 0x9E3779B1u)) * 0x9E3779B97F4A7C15ull; }

}  // namespace JsSyntax

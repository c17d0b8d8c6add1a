// The parser's handling of tokens and nodes, and Parse itself.
#include <cstdio>

#include "verify/JsParser.h"

namespace JsSyntax {

namespace {

// Thrown by CParser::Fail and caught by Run: a parse stops at its first error.
struct ParseFailure {};

}  // namespace

// Drives a parse over one current token, m_tok, which Next replaces and Eat, EatWord, Expect and
// ExpectSemicolon test or consume. Nodes live in one array and refer to each other by index, with
// 0 for none, so the constructor clears the tree and adds node 0 before parsing starts. An error
// is stored in the tree and thrown as ParseFailure, which Run turns into a false result. The free
// functions at the end guess a text's encoding and turn a byte position into line and column.
CParser::CParser(std::string_view text, const ParseOptions& options, CSyntaxTree& tree)
    : m_lex(text, options.encoding, options.module), m_options(options), m_tree(tree), m_ids(text.size()),
      m_names(text.size()) {
    m_tree.nodes.clear();
    m_tree.scopes.clear();
    m_tree.bindings.clear();
    m_tree.decoded.clear();
    m_tree.comments.clear();
    if (options.comments) m_lex.RecordComments(&m_tree.comments);
    m_tree.nodes.emplace_back();  // node 0: none
    m_refs.reserve(text.size() / 16);  // about one reference per 20 bytes
    m_tree.text = text;
    m_tree.ok = false;
    m_tree.error = {};
}

bool CParser::Run() {
    bool ok = true;
    try {
        ParseProgram();
    } catch (const ParseFailure&) {
        ok = false;
    }
    // Taken after a failed parse too, so that decodedText does not stay that of an earlier parse:
    // the constructor does not clear it.
    m_tree.decodedText = m_lex.TakeDecoded();
    m_tree.ok = ok;
    return ok;
}

void CParser::Fail(std::uint32_t pos, const char* reason) {
    if (m_tree.error.reason.empty()) {
        m_tree.error.pos = pos;
        m_tree.error.reason = reason;
    }
    throw ParseFailure{};
}

void CParser::Unexpected() {
    if (m_tok.type == Tok::Error) Fail(m_lex.ErrorPos(), m_lex.Error().c_str());
    if (m_tok.type == Tok::End) Fail(m_tok.start, "the text ends too early");
    Fail(m_tok.start, "a token that cannot stand here");
}

void CParser::Next() {
    // Must come before the read, which overwrites m_tok and with it the end of the token just
    // passed.
    m_prevEnd = m_tok.end;
    m_lex.Read(false, m_tok);
    if (m_tok.type == Tok::Error) Unexpected();
}

// The current token "/" or "/=" read again as the start of a regular expression.
void CParser::NextRegExpAware() {
    m_lex.Restore({m_tok.start, false});
    // The second read starts at the token itself, so what the first read noted about the text
    // before it is carried over. m_prevEnd stays as it is, since no token is consumed.
    const std::uint8_t flags = m_tok.flags;
    m_lex.Read(true, m_tok);
    m_tok.flags |= flags;
    if (m_tok.type == Tok::Error) Unexpected();
}

// A look ahead records no comments: they are recorded when the tokens are read, in the
// way the grammar reads them.
Token CParser::Peek() {
    // m_tok is left alone and the lexer goes back to the mark. An error token is returned to the
    // caller, where Next would raise it.
    const CLexer::Mark mark = m_lex.Save();
    m_lex.SuspendRecording(true);
    const Token t = m_lex.Next(false);
    m_lex.SuspendRecording(false);
    m_lex.Restore(mark);
    return t;
}

// The token after the next one.
Token CParser::PeekSecond() {
    const CLexer::Mark mark = m_lex.Save();
    m_lex.SuspendRecording(true);
    m_lex.Next(false);
    const Token t = m_lex.Next(false);
    m_lex.SuspendRecording(false);
    m_lex.Restore(mark);
    return t;
}

bool CParser::Eat(Tok t) {
    if (m_tok.type != t) return false;
    Next();
    return true;
}

bool CParser::EatWord(Kw k) {
    if (!IsWord(k)) return false;
    Next();
    return true;
}

void CParser::Expect(Tok t, const char* what) {
    if (m_tok.type == t) {
        Next();
        return;
    }
    if (m_tok.type == Tok::Error || m_tok.type == Tok::End) Unexpected();
    // Static so that the text outlives this frame, which the throw in Fail unwinds.
    static thread_local char message[96];
    std::snprintf(message, sizeof message, "\"%s\" is missing", what);
    Fail(m_tok.start, message);
}

// A statement ends at ";", or where a semicolon is inserted: before "}", at the end
// of the text, or at a line break.
void CParser::ExpectSemicolon() {
    if (Eat(Tok::Semicolon)) return;
    // Nothing is consumed here: a "}" is left for the block that it closes.
    if (Is(Tok::RBrace) || Is(Tok::End) || NewlineBefore()) return;
    Unexpected();
}

// Callers get an index, not a reference, because a reference may not survive the next
// emplace_back.
std::uint32_t CParser::NewNode(NodeKind kind, std::uint32_t start) {
    const auto n = static_cast<std::uint32_t>(m_tree.nodes.size());
    Node& node = m_tree.nodes.emplace_back();
    node.kind = kind;
    node.start = start;
    node.end = start;  // (a placeholder such as an empty part of a for loop ends where it begins)
    return n;
}

// The caller keeps last, 0 for an empty list, so adding needs no walk. Children 5 and 9 give first
// = 5 in the parent and next = 9 in node 5. A node has one next, so it can be in one list only.
void CParser::Append(std::uint32_t parent, std::uint32_t& last, std::uint32_t child) {
    if (last == 0) m_tree.nodes[parent].first = child;
    else m_tree.nodes[last].next = child;
    last = child;
}

// Zero children are skipped and leave no gap: 4, 0, 7 gives the same list as 4, 7, so the position
// of a child does not tell which argument it was.
std::uint32_t CParser::Wrap(NodeKind kind, std::uint32_t start, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const std::uint32_t n = NewNode(kind, start);
    std::uint32_t last = 0;
    for (const std::uint32_t child : {a, b, c})
        if (child) Append(n, last, child);
    return Finish(n);
}

bool Parse(std::string_view text, const ParseOptions& options, CSyntaxTree& tree) {
    // Positions are kept in 32 bits. On this path only ok and error are written, because the
    // constructor that clears the rest has not run.
    if (text.size() >= 0xFFFFFFF0u) {
        tree.ok = false;
        tree.error = {0, "the text is too long"};
        return false;
    }
    CParser parser(text, options, tree);
    return parser.Run();
}

namespace {

bool IsUtf8(std::string_view t) {
    for (size_t i = 0; i < t.size();) {
        const auto b = static_cast<unsigned char>(t[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        // 0xC0 and 0xC1 could only begin overlong forms, and bytes from 0xF5 on would pass
        // U+10FFFF, so neither counts as a lead byte.
        const int extra = (b >= 0xC2 && b <= 0xDF) ? 1 : (b >= 0xE0 && b <= 0xEF) ? 2 : (b >= 0xF0 && b <= 0xF4) ? 3 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= t.size()) return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(t[i + static_cast<size_t>(k)]) & 0xC0) != 0x80) return false;
        // no overlong forms, surrogates or code points past U+10FFFF
        const auto b1 = static_cast<unsigned char>(t[i + 1]);
        // With a smaller second byte, E0 would encode less than U+0800 and F0 less than U+10000;
        // ED A0 would begin U+D800, and F4 90 would begin U+110000.
        if ((b == 0xE0 && b1 < 0xA0) || (b == 0xED && b1 >= 0xA0) || (b == 0xF0 && b1 < 0x90) || (b == 0xF4 && b1 >= 0x90))
            return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

bool IsShiftJis(std::string_view t) {
    for (size_t i = 0; i < t.size(); ++i) {
        const auto b = static_cast<unsigned char>(t[i]);
        if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) continue;
        if (!((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) || i + 1 >= t.size()) return false;
        // Stepping over the second byte keeps it from being judged as a character of its own.
        const auto trail = static_cast<unsigned char>(t[++i]);
        if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return false;
    }
    return true;
}

}  // namespace

// The order matters: E3 81 82 E3 81 84 is two characters of UTF-8 but also passes as three
// Shift_JIS pairs. Plain ASCII and empty text pass the first test.
Encoding GuessEncoding(std::string_view text) {
    if (IsUtf8(text)) return Encoding::Utf8;
    if (IsShiftJis(text)) return Encoding::ShiftJis;
    return Encoding::SingleByte;
}

std::string LineColumn(std::string_view text, std::uint32_t pos, Encoding encoding) {
    size_t line = 1, column = 1;
    const size_t end = std::min<size_t>(pos, text.size());
    for (size_t i = 0; i < end; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A CR before LF leaves the line to the LF. In "a\r\nb" position 2 is 1:3 and position 3
        // is 2:1.
        const bool lineEnd = c == '\n' || (c == '\r' && !(i + 1 < text.size() && text[i + 1] == '\n')) ||
                             (encoding == Encoding::Utf8 && c == 0xE2 && i + 2 < text.size() && text[i + 1] == '\x80' &&
                              (text[i + 2] == '\xA8' || text[i + 2] == '\xA9'));
        if (lineEnd) {
            ++line;
            column = 1;
            if (c == 0xE2) i += 2;
            continue;
        }
        if (encoding == Encoding::Utf8) {
            if ((c & 0xC0) != 0x80) ++column;
        } else if (encoding == Encoding::ShiftJis && ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC))) {
            ++column;
            // The second byte may lie in the range of lead bytes and would then swallow the
            // character after it.
            ++i;
        } else {
            ++column;
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

}  // namespace JsSyntax

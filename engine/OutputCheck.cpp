// The output check (see OutputCheck.h): the source and the output are read token by
// token side by side, the source one token ahead so that a name can see what follows it.
#include "engine/OutputCheck.h"

#include <cstdio>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/CheckLexer.h"
#include "platform/CFile.h"

namespace OutputCheck {

namespace {

bool OneOf(std::string_view t, std::initializer_list<std::string_view> set) {
    for (std::string_view s : set)
        if (s == t) return true;
    return false;
}

bool IsPunct(const Token& t, std::string_view text, std::string_view what) {
    return t.kind == TokKind::Punct && text == what;
}

// A string of the source equals one of the output with the source's line
// continuations (a backslash and a line terminator) taken out.
bool SameStringValue(std::string_view in, std::string_view out) {
    size_t o = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\\' && i + 1 < in.size()) {
            const char c = in[i + 1];
            if (c == '\n') {
                ++i;
                continue;
            }
            if (c == '\r') {
                i += (i + 2 < in.size() && in[i + 2] == '\n') ? 2 : 1;
                continue;
            }
            if (c == '\xE2' && i + 3 < in.size() && in[i + 2] == '\x80' && (in[i + 3] == '\xA8' || in[i + 3] == '\xA9')) {
                i += 3;
                continue;
            }
            if (o + 1 >= out.size() || out[o] != '\\' || out[o + 1] != c) return false;
            o += 2;
            ++i;
            continue;
        }
        if (o >= out.size() || out[o] != in[i]) return false;
        ++o;
    }
    return o == out.size();
}

struct FrameName {
    std::uint32_t frame;
    std::string_view name;
    bool operator==(const FrameName& o) const { return frame == o.frame && name == o.name; }
};

struct FrameNameHash {
    size_t operator()(const FrameName& k) const noexcept {
        return std::hash<std::string_view>()(k.name) * 31u + k.frame;
    }
};

class CComparer {
public:
    CComparer(std::string_view input, std::string_view output) : m_in(input), m_out(output) {}

    Result Run();

private:
    std::string_view In(const Token& t) const { return m_in.Text(t); }
    std::string_view Out(const Token& t) const { return m_out.Text(t); }
    bool SemicolonAllowed() const;
    bool StatementEndsAtLineBreak() const;
    bool EndsStatement(const Token& t) const;
    Difference NameDifference() const;
    bool IsKeyLabelOrMember() const;
    Difference Record(std::string_view in, std::string_view out);
    void TrackFunctions();

    CCheckLexer m_in;
    CCheckLexer m_out;
    Token m_prev;  // the source's token before m_a (kind End at the start)
    Token m_a;     // the source's current token
    Token m_next;  // the one after it
    Token m_b;     // the output's current token

    // The functions around the current source token: a "function" token, then its
    // parameter list (at depth parenDepth), then its body.
    struct Function {
        std::uint32_t id;
        std::uint32_t parenDepth;
        std::uint32_t bodyDepth;
        bool inBody;
    };
    std::vector<Function> m_functions;
    bool m_functionPending = false;
    std::uint32_t m_functionPendingDepth = 0;
    std::uint32_t m_nextFunctionId = 0;
    // Within the current top-level function: the source name of every output name, and
    // the output name of every source name in each function.
    std::unordered_map<std::string_view, std::string_view> m_outToIn;
    std::unordered_map<FrameName, std::string_view, FrameNameHash> m_inToOut;
};

// Whether the source token t can end a statement, so that a ";" may follow it.
bool CComparer::EndsStatement(const Token& t) const {
    const std::string_view text = In(t);
    switch (t.kind) {
        case TokKind::Number:
        case TokKind::String:
        case TokKind::RegExp: return true;
        case TokKind::Template: return text.back() == '`';
        case TokKind::Name:
            if (t.flags & kAfterDot) return true;
            if (IsClassBody(t.ctx) && OneOf(text, {"get", "set", "static", "async", "accessor"})) return false;
            if (OneOf(text, {"this", "super", "null", "true", "false", "debugger", "return", "break", "continue",
                             "yield"}))
                return true;
            return !IsReservedWord(text) && text != "async" && text != "await";
        case TokKind::Punct:
            if (text == ")") return !(t.flags & kClosesHead);
            if (text == "]" || text == "}") return true;
            if (text == "++" || text == "--") return t.flags & kPostfix;
            return false;
        default: return false;
    }
}

// Whether the output may have a ";" between m_prev and m_a that the source lacks: the
// source breaks the line there and the language inserts one.
bool CComparer::SemicolonAllowed() const {
    const Token& a = m_a;
    if (!a.NewlineBefore() || m_prev.kind == TokKind::End || a.kind == TokKind::End) return false;
    switch (a.ctx) {
        case Ctx::Top:
        case Ctx::BraceBlock:
        case Ctx::BraceFuncExpr:
        case Ctx::BraceClass:
        case Ctx::BraceClassExpr: break;
        default: return false;  // inside parentheses, brackets, object literals, substitutions
    }
    const std::string_view at = In(a);
    const std::string_view pt = In(m_prev);
    if (a.kind == TokKind::Punct && at == "}") return false;
    // After return, break, continue, throw, yield the line break always ends the statement.
    if (a.flags & kLineEndsStatement) return true;
    // The next token must not go on with the expression.
    switch (a.kind) {
        case TokKind::Template: return false;
        case TokKind::Punct:
            if (!OneOf(at, {"!", "~"})) return false;
            break;
        case TokKind::Name:
            if (!(a.flags & kAfterDot) &&
                OneOf(at, {"in", "instanceof", "of", "catch", "finally", "extends", "from", "as"}))
                return false;
            if ((at == "else" || at == "while") && IsPunct(m_prev, pt, "}")) return false;
            break;
        default: break;
    }
    if (m_prev.kind == TokKind::Punct && pt == "}" && a.kind == TokKind::Name && OneOf(at, {"else", "while"}))
        return false;
    return EndsStatement(m_prev);
}

// Whether the line break before m_a ends a statement that would not end without it:
// where the language inserts a ";", unless the token before is the "}" of a block or
// of a class or function declaration, which ends its statement anyway.
bool CComparer::StatementEndsAtLineBreak() const {
    if (m_a.kind == TokKind::Punct && (In(m_a) == ";" || In(m_a) == "}")) return false;
    if (m_a.flags & kLineEndsStatement) return true;
    if (!SemicolonAllowed()) return false;
    return !(m_prev.kind == TokKind::Punct && In(m_prev) == "}" &&
             (m_prev.ctx == Ctx::BraceBlock || m_prev.ctx == Ctx::BraceClass));
}

// A name that is a property after "." or "?.", a key, a shorthand property, a method
// or accessor name, a label, or a class member.
bool CComparer::IsKeyLabelOrMember() const {
    const Token& a = m_a;
    if (a.flags & kAfterDot) return true;
    const std::string_view pt = In(m_prev);
    const std::string_view nt = In(m_next);
    const bool prevPunct = m_prev.kind == TokKind::Punct;
    if (m_prev.kind == TokKind::Name && (pt == "break" || pt == "continue") && !a.NewlineBefore()) return true;
    if (m_next.kind == TokKind::Punct && nt == ":" && !(m_next.flags & kTernaryColon) && a.ctx != Ctx::BraceExpr &&
        (a.flags & kStatementStart))
        return true;
    if (a.ctx == Ctx::BraceExpr) {
        if (prevPunct && OneOf(pt, {"{", ",", "*"})) return true;
        // «get x() {}», but not the parameter of «async x => 1».
        if (m_prev.kind == TokKind::Name && OneOf(pt, {"get", "set", "async"}) && nt != "=>") return true;
    }
    if (IsClassBody(a.ctx)) {
        if (prevPunct && OneOf(pt, {"{", ";", "}", "*"})) return true;
        if (m_prev.kind == TokKind::Name && OneOf(pt, {"static", "get", "set", "async", "accessor"})) return true;
        if (a.NewlineBefore() && EndsStatement(m_prev)) return true;
    }
    return false;
}

Difference CComparer::Record(std::string_view in, std::string_view out) {
    const auto [it, added] = m_outToIn.try_emplace(out, in);
    if (!added && it->second != in) return Difference::NameMerged;
    const auto [it2, added2] = m_inToOut.try_emplace(FrameName{m_functions.back().id, in}, out);
    if (!added2 && it2->second != out) return Difference::NameRenamed;
    return Difference::None;
}

// For the name pair m_a, m_b: what is wrong with it, if anything.
Difference CComparer::NameDifference() const {
    const std::string_view in = In(m_a);
    const std::string_view out = Out(m_b);
    if (in == out) return Difference::None;
    if (IsReservedWord(in) || IsReservedWord(out)) return Difference::Tokens;
    if (m_functions.empty() || IsKeyLabelOrMember()) return Difference::NameRenamed;
    return Difference::None;
}

// Follows the functions around the current source token.
void CComparer::TrackFunctions() {
    const Token& a = m_a;
    if (a.kind == TokKind::Name) {
        if (!(a.flags & kAfterDot) && In(a) == "function") {
            m_functionPending = true;
            m_functionPendingDepth = a.depth;
        }
        return;
    }
    if (a.kind != TokKind::Punct || a.len != 1) return;
    const char c = In(a)[0];
    if (c == '(' && m_functionPending && a.depth == m_functionPendingDepth) {
        m_functions.push_back({m_nextFunctionId++, a.depth, 0, false});
        m_functionPending = false;
    } else if (c == '{' && !m_functions.empty() && !m_functions.back().inBody &&
               a.depth == m_functions.back().parenDepth) {
        m_functions.back().inBody = true;
        m_functions.back().bodyDepth = a.depth;
    } else if (c == '}' && !m_functions.empty() && m_functions.back().inBody &&
               a.depth == m_functions.back().bodyDepth + 1) {
        m_functions.pop_back();
        if (m_functions.empty()) {
            m_outToIn.clear();
            m_inToOut.clear();
        }
    }
}

Result CComparer::Run() {
    m_a = m_in.Next();
    m_next = m_in.Next();
    m_b = m_out.Next();
    bool endProvided = false;  // the output has a ";" of its own before m_b
    auto fail = [&](Difference d) { return Result{d, m_a.pos}; };
    for (;;) {
        if (m_a.kind == TokKind::Error) return fail(Difference::InputUnreadable);
        if (m_b.kind == TokKind::Error) return fail(Difference::Tokens);
        const std::string_view at = In(m_a);
        const std::string_view bt = Out(m_b);
        if (IsPunct(m_b, bt, ";") && !IsPunct(m_a, at, ";")) {
            if (!SemicolonAllowed()) return fail(Difference::SemicolonAdded);
            endProvided = true;
            m_b = m_out.Next();
            continue;
        }
        if (m_a.kind == TokKind::End && m_b.kind == TokKind::End) return Result{};
        if (m_a.NewlineBefore() && !endProvided && !m_b.NewlineBefore() && StatementEndsAtLineBreak())
            return fail(Difference::StatementEndLost);
        if ((m_b.flags & kLineEndsStatement) && !(m_a.flags & kLineEndsStatement))
            return fail(Difference::SemicolonAdded);
        if (m_a.kind != m_b.kind) return fail(Difference::Tokens);
        if (m_a.kind == TokKind::Name) {
            const Difference d = NameDifference();
            if (d != Difference::None) return fail(d);
            if (!m_functions.empty() && !IsReservedWord(at) && !IsKeyLabelOrMember()) {
                const Difference r = Record(at, bt);
                if (r != Difference::None) return fail(r);
            }
        } else if (at != bt && !(m_a.kind == TokKind::String && SameStringValue(at, bt))) {
            return fail(Difference::Tokens);
        }
        TrackFunctions();
        m_prev = m_a;
        m_a = m_next;
        m_next = m_in.Next();
        m_b = m_out.Next();
        endProvided = false;
    }
}

const char* Words(Difference d) {
    switch (d) {
        case Difference::InputUnreadable: return "入力を字句に分けられません";
        case Difference::Tokens: return "出力の字句が入力と一致しません";
        case Difference::SemicolonAdded: return "自動挿入されない位置で文が区切られています";
        case Difference::StatementEndLost: return "入力の文の区切りが出力で失われています";
        case Difference::NameRenamed: return "変えてはならない名前が変わっています";
        case Difference::NameMerged: return "異なる名前が同じ名前になっています";
        default: return "";
    }
}

}  // namespace

Result Compare(std::string_view input, std::string_view output) { return CComparer(input, output).Run(); }

std::string ErrorText(std::string_view input, const Result& result) {
    if (result.what == Difference::None) return {};
    size_t line = 1, column = 1;
    const size_t end = std::min(result.inputPos, input.size());
    for (size_t i = 0; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(input[i]);
        const bool lineEnd = c == '\n' || (c == '\r' && !(i + 1 < end && input[i + 1] == '\n')) ||
                             (c == 0xE2 && i + 2 < end && input[i + 1] == '\x80' &&
                              (input[i + 2] == '\xA8' || input[i + 2] == '\xA9'));
        if (lineEnd) {
            ++line;
            column = 1;
            if (c == 0xE2) i += 2;
        } else if ((c & 0xC0) != 0x80) {
            ++column;
        }
    }
    char head[48];
    std::snprintf(head, sizeof head, "VERIFY\t%zu:%zu ", line, column);
    return std::string(head) + Words(result.what);
}

std::string Check(std::string_view input, std::string_view output) {
    return ErrorText(input, Compare(input, output));
}

std::string ReadWholeFile(const CString& path) {
    CFile file(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        const unsigned n = file.Read(bytes.data() + got, static_cast<unsigned>(std::min<size_t>(bytes.size() - got, 1u << 30)));
        if (n == 0) break;
        got += n;
    }
    bytes.resize(got);
    file.Close();
    return bytes;
}

int CheckWrittenFile(const CString& src, const CString& dst, CString& error) {
    std::string input, output;
    try {
        input = ReadWholeFile(src);
        output = ReadWholeFile(dst);
    } catch (...) {
        std::remove(dst.GetString());  // an output that was not checked does not stay
        throw;
    }
    // The engine reads the source as text, which ends at a byte 0x1A.
    const size_t ctrlZ = input.find('\x1A');
    if (ctrlZ != std::string::npos) input.resize(ctrlZ);
    const std::string text = Check(input, output);
    if (text.empty()) return 1;
    std::remove(dst.GetString());
    error = CString(text);
    return 0;
}

}  // namespace OutputCheck

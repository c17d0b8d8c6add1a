// The output check (see OutputCheck.h): the source and the output are read token by
// token side by side, the source one token ahead so that a name can see what follows it.
#include "verify/OutputCheck.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <span>
#include <vector>

#include "platform/CFile.h"
#include "platform/UnalignedLoads.h"
#include "verify/CheckLexer.h"
#include "verify/CommentCheck.h"
#include "verify/KeptComments.h"
#include "verify/SourceTokens.h"
#include "verify/SyntaxTree.h"
#include "verify/TreeCheck.h"

namespace OutputCheck {

namespace {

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
            if (c == '\xE2' && i + 3 < in.size() && in[i + 2] == '\x80' &&
                (in[i + 3] == '\xA8' || in[i + 3] == '\xA9')) {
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

// Byte equality without a library call for the short texts that most tokens are.
inline bool SameBytes(std::string_view a, std::string_view b) {
    return a.size() == b.size() && Bytes::SameStart(a.data(), b.data(), a.size());
}

using UnalignedLoads::Load64;

// A key of a name: for names of up to eight bytes their bytes themselves, which with the
// length tell the name exactly; for longer names a hash of their words. A name of up to
// eight bytes is read as one word where eight bytes lie before textEnd, the end of the
// text it is in.
inline std::uint64_t NameKey(const char* p, size_t n, const char* textEnd) {
    if (n - 1 < 8) {
        if (std::endian::native == std::endian::little && textEnd - p >= 8) return Load64(p) & Bytes::kLowBytes[n];
        std::uint64_t key = 0;
        std::memcpy(&key, p, n);
        return key;
    }
    if (n == 0) return 0;
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i + 8 < n; i += 8) {
        h = (h ^ Load64(p + i)) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    return h ^ Load64(p + n - 8);
}

// What the check keeps about one name.
struct NameFacts {
    // As an output name: the top-level function it was last seen in and the source
    // name it stood for there.
    std::uint32_t topLevel = 0;
    std::uint32_t sourceId = 0;
    // As a source name: the last function it was looked up in and the output name it
    // has there, the last entry of the map from function and source name; the output
    // name's bytes too, which tell it without looking it up.
    std::uint32_t function = ~std::uint32_t{0};
    std::uint32_t outputId = 0;
    std::string_view output;
};

// Gives every distinct name a small number and keeps its facts.
class CNameIds {
public:
    CNameIds() : m_slots(1024), m_mask(1023), m_facts(1) {}
    // The number of name, which lies in a text that ends at textEnd.
    std::uint32_t Id(std::string_view name, const char* textEnd) {
        const size_t n = name.size();
        const std::uint64_t key = NameKey(name.data(), n, textEnd);
        std::uint64_t h = (key ^ n) * 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 29;
        // Mostly the name was met before and stands in the first slot looked at, where a
        // name of up to eight bytes is told by its key and length alone (an empty slot
        // has length 0).
        const Slot& first = m_slots[h & m_mask];
        if (first.key == key && first.len == n && n - 1 < 8) return first.id;
        return Find(name, key, h);
    }
    NameFacts& Facts(std::uint32_t id) { return m_facts[id]; }

private:
    struct Slot {
        std::uint64_t key = 0;
        std::uint64_t hash = 0;
        const char* data = nullptr;
        std::uint32_t len = 0;
        std::uint32_t id = 0;  // 0: empty
    };
    // Id past the first slot, or for a new name; kept out of the loop that runs for every
    // token.
    [[gnu::noinline]] std::uint32_t Find(std::string_view name, std::uint64_t key, std::uint64_t h) {
        const size_t n = name.size();
        const size_t mask = m_mask;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            Slot& slot = m_slots[i];
            if (slot.id == 0) {
                if ((static_cast<size_t>(m_count) + 1) * 2 > m_slots.size()) {
                    Grow();
                    return Find(name, key, h);
                }
                slot = {key, h, name.data(), static_cast<std::uint32_t>(n), ++m_count};
                m_facts.emplace_back();
                return slot.id;
            }
            if (slot.key == key && slot.len == n && (n <= 8 || std::memcmp(slot.data, name.data(), n) == 0))
                return slot.id;
        }
    }
    // Rare: kept out of the loop that runs for every token.
    [[gnu::noinline]] void Grow() {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        const size_t mask = m_mask = m_slots.size() - 1;
        for (const Slot& slot : old) {
            if (!slot.id) continue;
            size_t i = slot.hash & mask;
            while (m_slots[i].id) i = (i + 1) & mask;
            m_slots[i] = slot;
        }
    }
    std::vector<Slot> m_slots;
    size_t m_mask;  // the number of slots less one
    std::uint32_t m_count = 0;
    std::vector<NameFacts> m_facts;  // by id
};

// A map from (function, source name) to output name that empties at once when a new
// generation begins.
class CFrameMap {
public:
    CFrameMap() : m_slots(1024) {}
    void Clear() {
        ++m_generation;
        m_count = 0;
    }
    // The output name stored for the key, storing out when there is none.
    std::uint32_t FindOrAdd(std::uint64_t key, std::uint32_t out) {
        const size_t mask = m_slots.size() - 1;
        for (size_t i = (key * 0x9E3779B97F4A7C15ull >> 20) & mask;; i = (i + 1) & mask) {
            Slot& slot = m_slots[i];
            if (slot.generation != m_generation) {
                if ((m_count + 1) * 2 > m_slots.size()) {
                    Grow();
                    return FindOrAdd(key, out);
                }
                slot = {key, out, m_generation};
                ++m_count;
                return out;
            }
            if (slot.key == key) return slot.out;
        }
    }

private:
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t out = 0;
        std::uint32_t generation = 0;
    };
    // Rare: kept out of the loop that runs for every token.
    [[gnu::noinline]] void Grow() {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        const size_t mask = m_slots.size() - 1;
        for (const Slot& slot : old) {
            if (slot.generation != m_generation) continue;
            size_t i = (slot.key * 0x9E3779B97F4A7C15ull >> 20) & mask;
            while (m_slots[i].generation == m_generation) i = (i + 1) & mask;
            m_slots[i] = slot;
        }
    }
    std::vector<Slot> m_slots;
    std::uint32_t m_generation = 1;
    size_t m_count = 0;
};

class CComparer {
public:
    CComparer(std::string_view input, std::string_view output, SourceReading reading, bool htmlComments,
              bool keepComments)
        : m_keepComments(keepComments),
          m_in(input, reading, htmlComments),
          m_out(output, htmlComments),
          m_sourceEnd(input.data() + input.size()),
          m_sourceWordLimit(input.size() >= 8 ? input.size() - 7 : 0),
          m_outputEnd(output.data() + output.size()) {}

    Result Run();

private:
    std::string_view In(const Token& t) const { return m_in.Text(t); }
    std::string_view Out(const Token& t) const { return m_out.Text(t); }
    // a points at the current source token, with the two before it and the one after it
    // at hand (see m_seam).
    bool SemicolonAllowed(const Token* a) const;
    bool StatementEndsAtLineBreak(const Token* a) const;
    bool EndsStatement(const Token& t) const;
    bool IsKeyLabelOrMember(const Token* a) const;
    bool FieldNameBefore(const Token* at) const;
    static bool FieldEndsBefore(const Token& f, const Token& a);
    Difference Record(std::string_view in, std::string_view out, bool same);
    // Whether the comments before the source token a and those of the output between
    // outBegin and outEnd are the same as kept comments must be (KeptComments.h).
    [[gnu::noinline]] bool SameComments(const Token* a, size_t outBegin, size_t outEnd) const;
    // Whether the comments before a and those of the output's gap differ: looked at only
    // where the output has a comment there (outComment), or the source has one that must
    // be kept.
    bool CommentsDiffer(const Token* a, bool outComment, size_t outBegin, size_t outEnd) const {
        if (!outComment && !(m_keepComments && (a->flags & kCommentBefore))) return false;
        return !SameComments(a, outBegin, outEnd);
    }

    bool m_keepComments;
    void TrackFunctions(const Token* at);

    CSourceTokens m_in;
    CCheckLexer m_out;
    // Where the source and the output end.
    const char* m_sourceEnd;
    size_t m_sourceWordLimit;  // eight bytes of the source can be read below it
    const char* m_outputEnd;
    // The source's tokens are read in place, a run at a time (SourceTokens.h): Run keeps
    // a pointer at the current token in a local variable, so that it stays in a register,
    // with the two tokens before it (kind End at the start) and the one after at hand, up
    // to m_turn, the last token with one after it. Where one run ends and the next
    // begins, the last three tokens of the one and the first three of the other are
    // copied into m_seam, so that they lie side by side there. TurnRun runs once in a run,
    // is kept out of the loop that runs for every token and returns where the current
    // token lies now.
    [[gnu::noinline]] const Token* TurnRun(const Token* a);
    Token m_seam[6];
    std::span<const Token> m_run;
    const Token* m_turn = nullptr;
    static const Token& Prev2(const Token* a) { return a[-2]; }  // the source's token before Prev
    static const Token& Prev(const Token* a) { return a[-1]; }   // the source's token before a
    static const Token& Following(const Token* a) { return a[1]; }
    Token m_b;  // the output's current token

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
    // Within the current top-level function (number m_topLevel): the source name of
    // every output name, and the output name of every source name in each function.
    CNameIds m_ids;
    std::uint32_t m_topLevel = 1;
    CFrameMap m_inToOut;
};

// Whether t is one of the words kws, not after "." or "?.": one test of a mask of them.
template <Kw... kws>
bool IsKeyword(const Token& t) {
    static_assert(((kws < 64) && ...), "the mask holds the words below 64");
    constexpr std::uint64_t kMask = ((std::uint64_t{1} << kws) | ...);
    return t.kind == TokKind::Name && !(t.flags & kAfterDot) && t.code < 64 && ((kMask >> t.code) & 1);
}

bool IsPunct(const Token& t, std::initializer_list<std::uint32_t> set) {
    if (t.kind != TokKind::Punct) return false;
    for (std::uint32_t p : set)
        if (t.code == p) return true;
    return false;
}

// return, break, continue, throw or yield, after which a line break ends the statement.
bool IsRestricted(const Token& t) { return IsKeyword<kwReturn, kwBreak, kwContinue, kwThrow, kwYield>(t); }

// Whether the source token t can end a statement, so that a ";" may follow it.
bool CComparer::EndsStatement(const Token& t) const {
    switch (t.kind) {
    case TokKind::Number:
    case TokKind::String:
    case TokKind::RegExp:
    case TokKind::PrivateName: return true;
    case TokKind::Template: return In(t).back() == '`';
    case TokKind::Name:
        if (t.flags & kAfterDot) return true;
        if (IsClassBody(t.ctx) && IsKeyword<kwGet, kwSet, kwStatic, kwAsync, kwAccessor>(t)) return false;
        if (IsKeyword<kwThis, kwSuper, kwNull, kwTrue, kwFalse, kwDebugger, kwReturn, kwBreak, kwContinue, kwYield>(t))
            return true;
        // «let» where a statement begins may go on as a declaration; elsewhere it is a name.
        if (t.code == kwLet) return !(t.flags & kStatementStart);
        return !IsAlwaysReserved(t.code) && t.code != kwAwait && t.code != kwAsync;
    case TokKind::Punct:
        if (t.code == P(")")) return !(t.flags & kClosesHead);
        if (t.code == P("]") || t.code == P("}")) return true;
        if (t.code == P("++") || t.code == P("--")) return t.flags & kPostfix;
        return false;
    default: return false;
    }
}

// Whether the output may have a ";" between the token before at and at that the source lacks: the
// source breaks the line there and the language inserts one.
bool CComparer::SemicolonAllowed(const Token* at) const {
    const Token& a = *at;
    // A do-while statement may end with a ";" of its own wherever it ends.
    if (Prev(at).flags & kClosesDoWhile) return true;
    if (!a.NewlineBefore() || Prev(at).kind == TokKind::End || a.kind == TokKind::End) return false;
    switch (a.ctx) {
    case Ctx::Top:
    case Ctx::BraceBlock:
    case Ctx::BraceFuncExpr:
    case Ctx::BraceClass:
    case Ctx::BraceClassExpr: break;
    default: return false;  // inside parentheses, brackets, object literals, substitutions
    }
    if (a.Is(P("}"))) return false;
    // After return, break, continue, throw, yield the line break always ends the statement.
    if (a.flags & kLineEndsStatement) return true;
    const Token& before = Prev(at);
    // Nothing goes on with "debugger"; no operator with an arrow function's body, and
    // only "from" or "with" with the end of an import or export declaration.
    if (IsKeyword<kwDebugger>(before)) return true;
    if (before.flags & kClosesArrowBody) return !IsPunct(a, {P(","), P(")"), P("]"), P(";"), P(":")});
    if (before.flags & kEndsModule) return !IsKeyword<kwFrom, kwWith>(a);
    if (before.flags & kBoundName) return !IsPunct(a, {P("="), P(","), P(";")}) && !IsKeyword<kwIn, kwOf>(a);
    // «let» where a statement begins declares only before a name, "[" or "{".
    if (IsKeyword<kwLet>(before) && (before.flags & kStatementStart))
        return !IsPunct(a, {P("["), P("{")}) && !(a.kind == TokKind::Name && !IsAlwaysReserved(a.code));
    if (IsClassBody(a.ctx) && FieldNameBefore(at)) return FieldEndsBefore(before, a);
    // The next token must not go on with the expression.
    switch (a.kind) {
    case TokKind::Template: return false;
    case TokKind::Punct:
        // A "{" on a new line begins a block, unless it opens a class body or a member's body.
        if (a.Is(P("{"))) {
            if (IsClassBody(a.ctx) || (a.flags & kOpensClassBody)) return false;
        } else if (!IsPunct(a, {P("!"), P("~")})) {
            return false;
        }
        break;
    case TokKind::Name:
        if (IsKeyword<kwIn, kwInstanceof, kwCatch, kwFinally, kwExtends>(a)) return false;
        // "from" and "as" go on only with an import or export.
        if (IsKeyword<kwFrom, kwAs>(a) && (a.flags & kInModule)) return false;
        // "else" and the "while" of a do-while after the "}" of a block.
        if (IsKeyword<kwElse, kwWhile>(a) && before.Is(P("}")) && before.ctx == Ctx::BraceBlock) return false;
        break;
    default: break;
    }
    // «async» with a line break after it is a name, not the start of an async function.
    return EndsStatement(Prev(at)) || IsKeyword<kwAsync>(Prev(at));
}

// Whether the line break before at ends a statement that would not end without it:
// where the language inserts a ";", unless the token before is the "}" of a block or
// of a class or function declaration, which ends its statement anyway.
bool CComparer::StatementEndsAtLineBreak(const Token* at) const {
    if (IsPunct(*at, {P(";"), P("}")})) return false;
    if (at->flags & kLineEndsStatement) return true;
    if (Prev(at).flags & kClosesDoWhile) return false;  // a do-while statement ends by itself
    if (!SemicolonAllowed(at)) return false;
    if (Prev(at).flags & (kClosesArrowBody | kEndsModule)) return true;
    return !(Prev(at).Is(P("}")) && (Prev(at).ctx == Ctx::BraceBlock || Prev(at).ctx == Ctx::BraceClass));
}

// Whether the source token before at, in a class body, is the name of a field without
// an initializer: a member's name or key where a member begins.
bool CComparer::FieldNameBefore(const Token* at) const {
    const Token& f = Prev(at);
    if (f.kind != TokKind::Name && f.kind != TokKind::String && f.kind != TokKind::Number &&
        f.kind != TokKind::PrivateName)
        return false;
    if (!IsClassBody(f.ctx) || f.depth != at->depth || (f.flags & kAfterDot)) return false;
    const Token& p = Prev2(at);
    if (IsPunct(p, {P("{"), P(";"), P("}")}) || IsKeyword<kwStatic>(p)) return true;
    // After a line break a member begins where the line before ended one, also one
    // named like a keyword.
    return f.NewlineBefore() && (EndsStatement(p) || (p.kind == TokKind::Name && p.depth == f.depth));
}

// Whether the field named by f ends at the line break before a: unless a method's
// "(", an initializer's "=" or ";" follows. After get or set only a "*" ends it, which
// begins no accessor's name; static leads whatever member follows.
bool CComparer::FieldEndsBefore(const Token& f, const Token& a) {
    if (f.kind == TokKind::Name && (f.code == kwGet || f.code == kwSet)) return a.Is(P("*"));
    if (f.kind == TokKind::Name && f.code == kwStatic) return false;
    return !IsPunct(a, {P("("), P("="), P(";")});
}

// A name that is a property after "." or "?.", a key, a shorthand property, a method
// or accessor name, a label, or a class member.
bool CComparer::IsKeyLabelOrMember(const Token* at) const {
    const Token& a = *at;
    if (a.flags & kAfterDot) return true;
    if (IsKeyword<kwBreak, kwContinue>(Prev(at)) && !a.NewlineBefore()) return true;
    if (Following(at).Is(P(":")) && !(Following(at).flags & kTernaryColon) && a.ctx != Ctx::BraceExpr &&
        (a.flags & kStatementStart))
        return true;
    // A "*" before a method name marks a generator; elsewhere it multiplies.
    const bool generatorStar = Prev(at).Is(P("*"));
    if (a.ctx == Ctx::BraceExpr) {
        if (IsPunct(Prev(at), {P("{"), P(",")})) return true;
        if (generatorStar && (IsPunct(Prev2(at), {P("{"), P(",")}) || IsKeyword<kwAsync>(Prev2(at)))) return true;
        // «get x() {}», but not the parameter of «async x => 1».
        if (IsKeyword<kwGet, kwSet, kwAsync>(Prev(at)) && !Following(at).Is(P("=>"))) return true;
    }
    if (IsClassBody(a.ctx)) {
        if (IsPunct(Prev(at), {P("{"), P(";"), P("}")})) return true;
        if (generatorStar && (Prev(at).NewlineBefore() || IsPunct(Prev2(at), {P("{"), P(";"), P("}")}) ||
                              IsKeyword<kwStatic, kwAsync>(Prev2(at))))
            return true;
        if (IsKeyword<kwStatic, kwGet, kwSet, kwAsync, kwAccessor>(Prev(at))) return true;
        if (a.NewlineBefore() && EndsStatement(Prev(at))) return true;
    }
    return false;
}

Difference CComparer::Record(std::string_view in, std::string_view out, bool same) {
    const std::uint32_t inId = m_ids.Id(in, m_sourceEnd);
    const std::uint32_t function = m_functions.back().id;
    // A name is mostly met again in the function it was last met in, as the output name
    // it had there: then all is as it was recorded, and out is not looked up. Where out
    // is in's bytes again, it has in's number, which tells it without comparing bytes.
    {
        const NameFacts& source = m_ids.Facts(inId);
        if (source.function == function && (same ? source.outputId == inId : SameBytes(source.output, out)))
            return Difference::None;
    }
    const std::uint32_t outId = same ? inId : m_ids.Id(out, m_outputEnd);
    NameFacts& seen = m_ids.Facts(outId);
    if (seen.topLevel != m_topLevel) {
        seen.topLevel = m_topLevel;
        seen.sourceId = inId;
    } else if (seen.sourceId != inId) {
        return Difference::NameMerged;
    }
    // A name is mostly met again in the function it was last met in: then its last
    // entry of the map answers.
    NameFacts& source = m_ids.Facts(inId);
    if (source.function == function) return source.outputId == outId ? Difference::None : Difference::NameRenamed;
    const std::uint64_t key = (static_cast<std::uint64_t>(function) << 32) | inId;
    if (m_inToOut.FindOrAdd(key, outId) != outId) return Difference::NameRenamed;
    source.function = function;
    source.outputId = outId;
    source.output = out;
    return Difference::None;
}

// Follows the functions around the current source token.
void CComparer::TrackFunctions(const Token* at) {
    const Token& a = *at;
    if (a.kind == TokKind::Name) {
        // Not a property named function nor a key («{function: 1}»).
        if (a.code == kwFunction && !(a.flags & kAfterDot) && !Following(at).Is(P(":"))) {
            m_functionPending = true;
            m_functionPendingDepth = a.depth;
        }
        return;
    }
    if (a.kind != TokKind::Punct) return;
    if (a.code == P("(") && m_functionPending && a.depth == m_functionPendingDepth) {
        m_functions.push_back({m_nextFunctionId++, a.depth, 0, false});
        m_functionPending = false;
    } else if (a.code == P("{") && !m_functions.empty() && !m_functions.back().inBody &&
               a.depth == m_functions.back().parenDepth) {
        m_functions.back().inBody = true;
        m_functions.back().bodyDepth = a.depth;
    } else if (a.code == P("}") && !m_functions.empty() && m_functions.back().inBody &&
               a.depth == m_functions.back().bodyDepth + 1) {
        m_functions.pop_back();
        if (m_functions.empty()) {
            ++m_topLevel;
            m_inToOut.Clear();
        }
    }
}

bool CComparer::SameComments(const Token* a, size_t outBegin, size_t outEnd) const {
    const Token& before = Prev(a);
    const size_t inBegin = before.pos + before.len;
    const std::string_view source = m_in.Source();
    const std::string_view output = m_out.Source();
    return SameGapComments(source.substr(inBegin, a->pos - inBegin), output.substr(outBegin, outEnd - outBegin),
                           m_keepComments);
}

// At m_turn, the last token with one after it: moves a so that the token after it has
// the one after it at hand too, into the seam of two runs or out of it.
const Token* CComparer::TurnRun(const Token* a) {
    static_assert(CSourceTokens::kMinRun >= 4, "a run holds the three tokens of a seam and one after them");
    if (m_turn == &m_seam[4]) {
        // The seam's last three tokens are the first three of the run.
        m_turn = m_run.data() + m_run.size() - 2;
        return m_run.data() + 1;
    }
    // The last three tokens of the run, then the first three of the next one, which
    // gives the run back to the reading thread.
    std::copy(a - 1, a + 2, m_seam);
    m_run = m_in.NextRun();
    std::copy_n(m_run.data(), 3, &m_seam[3]);
    m_turn = &m_seam[4];
    return &m_seam[1];
}

// Runs once for every token: what it calls is compiled into it.
[[gnu::flatten]] Result CComparer::Run() {
    // The first token, with two End tokens before it.
    m_seam[1] = m_seam[2] = Token{};
    m_run = m_in.NextRun();
    std::copy_n(m_run.data(), 3, &m_seam[3]);
    // The current source token and the last one with one after it, in local variables
    // that the calls out of the loop cannot change, so that they stay in registers.
    const Token* a = &m_seam[3];
    const Token* turn = m_turn = &m_seam[4];
    const size_t sourceWordLimit = m_sourceWordLimit;
    std::string_view at = In(*a);
    // Whether the output's token is its source token's bytes again with no line break
    // before it; m_b is then not written.
    bool same = m_out.ReadLike(m_b, *a, at, sourceWordLimit);
    bool endProvided = false;  // the output has a ";" of its own before m_b
    // Where the output's gap before m_b begins (after the token that matched the source's
    // token before a), and whether a comment stands in it before a ";" the output adds.
    size_t outGapBegin = 0;
    bool outGapComment = false;
    const auto commentsDiffer = [&](size_t outEnd) {
        return CommentsDiffer(a, outGapComment || (!same && (m_b.flags & kCommentBefore)), outGapBegin, outEnd);
    };
    auto fail = [&](Difference d) { return Result{d, a->pos}; };
    for (;;) {
        // Most tokens of the output are their source token's bytes again with no line
        // break before either: then none of the tests of statement ends applies.
        const bool sameBytes = same || (m_b.flags & kSameAsGuide);
        if (same) {
            // Neither an error nor the end, nor a ";" the source lacks, nor a line break of
            // the output: of the tests of statement ends only that of a line break of the
            // source applies.
            if (a->NewlineBefore() && !endProvided && StatementEndsAtLineBreak(a))
                return fail(Difference::StatementEndLost);
        } else if (a->NewlineBefore() || m_b.flags != kSameAsGuide) {
            if (a->kind == TokKind::Error) return fail(Difference::InputUnreadable);
            if (m_b.kind == TokKind::Error) return fail(Difference::Tokens);
            if (m_b.Is(P(";")) && !a->Is(P(";"))) {
                if (!SemicolonAllowed(a)) return fail(Difference::SemicolonAdded);
                endProvided = true;
                outGapComment = outGapComment || (m_b.flags & kCommentBefore);
                same = m_out.ReadLike(m_b, *a, at, sourceWordLimit);
                continue;
            }
            if (a->kind == TokKind::End && m_b.kind == TokKind::End)
                return commentsDiffer(m_b.pos) ? fail(Difference::Comments) : Result{};
            if (a->NewlineBefore() && !endProvided && !m_b.NewlineBefore() && StatementEndsAtLineBreak(a))
                return fail(Difference::StatementEndLost);
            // A line break of the output that ends a statement the source goes on with: after
            // return, break, continue, throw or yield, or before a postfix "++" or "--".
            if (m_b.NewlineBefore() && !endProvided && Prev(a).kind != TokKind::End &&
                !(a->flags & kLineEndsStatement) && (IsRestricted(Prev(a)) || (a->flags & kPostfix)))
                return fail(Difference::SemicolonAdded);
            if (a->kind != m_b.kind) return fail(Difference::Tokens);
        }
        if (commentsDiffer(same ? m_out.Position() - at.size() : m_b.pos)) return fail(Difference::Comments);
        const bool sameText = sameBytes || SameBytes(at, Out(m_b));
        // The output token's bytes, which are the source's where they are the same.
        const std::string_view bt = sameText ? at : Out(m_b);
        if (a->kind == TokKind::Name) {
            // A name reserved only in strict code may be a local name of other code; no name
            // may become a reserved word (none has fewer than two bytes).
            if (!sameText && (IsAlwaysReserved(a->code) || (bt.size() > 1 && IsReserved(KeywordOf(bt)))))
                return fail(Difference::Tokens);
            if (!IsAlwaysReserved(a->code) && (!sameText || !m_functions.empty())) {
                if (IsKeyLabelOrMember(a) || m_functions.empty()) {
                    if (!sameText) return fail(Difference::NameRenamed);
                } else {
                    const Difference r = Record(at, bt, sameText);
                    if (r != Difference::None) return fail(r);
                }
            }
        } else if (!sameText &&
                   !(a->kind == TokKind::String && !(a->flags & kStatementStart) && SameStringValue(at, bt))) {
            // A string where a statement begins may be a directive, which only its exact
            // bytes make one.
            return fail(Difference::Tokens);
        }
        TrackFunctions(a);
        if (a == turn) {
            a = TurnRun(a);
            turn = m_turn;
        }
        ++a;
        at = In(*a);
        outGapBegin = m_out.Position();
        outGapComment = false;
        same = m_out.ReadLike(m_b, *a, at, sourceWordLimit);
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
    case Difference::Encoding: return "入力と同じ文字コードで読めない出力です";
    case Difference::Comments: return "出力のコメントが入力のその位置のコメントと一致しません";
    case Difference::ByteOrderMark: return "出力のバイト順マーク(BOM)の有無が入力と異なります";
    default: return "";
    }
}

}  // namespace

Result Compare(std::string_view input, std::string_view output, SourceReading reading, bool keepComments) {
    // Both texts are read as the same kind of program: a script with HTML-like comments,
    // where the source has them, so that the output's "-->" at a line's start is a comment too.
    return CComparer(input, output, reading, CCheckLexer::ReadsHtmlComments(input), keepComments).Run();
}

std::string ErrorText(std::string_view input, const Result& result) {
    if (result.what == Difference::None) return {};
    size_t line = 1, column = 1;
    const size_t end = std::min(result.inputPos, input.size());
    for (size_t i = 0; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(input[i]);
        const bool lineEnd =
            c == '\n' || (c == '\r' && !(i + 1 < end && input[i + 1] == '\n')) ||
            (c == 0xE2 && i + 2 < end && input[i + 1] == '\x80' && (input[i + 2] == '\xA8' || input[i + 2] == '\xA9'));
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

namespace {

size_t ByteOrderMarkLength(std::string_view text) { return text.starts_with("\xEF\xBB\xBF") ? 3 : 0; }

// The encoding the source is read in: the options' or the one found from its bytes.
std::optional<TextEncoding::Encoding> SourceEncoding(std::string_view input, const Options& options) {
    if (options.encoding) return options.encoding;
    const TextEncoding::Detected found = TextEncoding::Detect(input, TextEncoding::Choice::Auto);
    if (!found.known) return std::nullopt;
    return found.encoding;
}

// What the tree check reads of the source: in UTF-8 the text after a byte-order mark,
// else the bytes in their encoding.
std::string_view TreeText(std::string_view input, TextEncoding::Encoding encoding) {
    return encoding == TextEncoding::Encoding::Utf8 ? input.substr(ByteOrderMarkLength(input)) : input;
}

JsSyntax::Encoding SyntaxEncoding(TextEncoding::Encoding encoding) {
    using TextEncoding::Encoding;
    return encoding == Encoding::Utf8       ? JsSyntax::Encoding::Utf8
           : encoding == Encoding::ShiftJis ? JsSyntax::Encoding::ShiftJis
                                            : JsSyntax::Encoding::SingleByte;
}

// Whether the source's comments are recorded from the start: where it may hold any.
// Nearly every output may hold a comment (a "//" in a string is enough), and the
// source would then be parsed a second time for its comments.
bool InputComments(std::string_view text, const Options& options) {
    return MayHoldComment(text) || (options.keepComments && MayHoldKeptComment(text));
}

// The tree check the options hold when it is that of this source, else a new one in local.
TreeCheck::CTreeCheck& TreeCheckFor(std::string_view input, TextEncoding::Encoding encoding, const Options& options,
                                    std::optional<TreeCheck::CTreeCheck>& local) {
    const std::string_view text = TreeText(input, encoding);
    TreeCheck::CTreeCheck* given = options.treeCheck;
    if (given && given->Input().data() == text.data() && given->Input().size() == text.size() &&
        given->Encoding() == SyntaxEncoding(encoding))
        return *given;
    return local.emplace(text, SyntaxEncoding(encoding), TreeCheck::CTreeCheck::Reading::BySize,
                         InputComments(text, options));
}

}  // namespace

std::unique_ptr<TreeCheck::CTreeCheck> StartTreeCheck(std::string_view input, const Options& options) {
    const std::optional<TextEncoding::Encoding> encoding = SourceEncoding(input, options);
    if (!encoding) return nullptr;
    const std::string_view text = TreeText(input, *encoding);
    return std::make_unique<TreeCheck::CTreeCheck>(text, SyntaxEncoding(*encoding), TreeCheck::CTreeCheck::Reading::BySize,
                                                   InputComments(text, options));
}

// The trees of source and output judge what the output means (TreeCheck.h); what
// trees do not hold is looked at beside them: the byte-order mark, the encoding of the
// output and its comments (CommentCheck.h).
std::string Check(std::string_view input, std::string_view output, const Options& options) {
    using TextEncoding::Encoding;
    const std::optional<Encoding> found = SourceEncoding(input, options);
    if (!found) return ErrorText(input, Result{Difference::InputUnreadable, 0});
    const Encoding encoding = *found;
    size_t bom = 0;
    if (encoding == Encoding::Utf8) {
        bom = ByteOrderMarkLength(input);
        if (ByteOrderMarkLength(output) != bom) return ErrorText(input, Result{Difference::ByteOrderMark, 0});
        if (TextEncoding::ValidUtf8Length(output) != output.size()) return ErrorText(input, Result{Difference::Encoding, 0});
    } else if (encoding == Encoding::ShiftJis) {
        bool doubleBytes = false;
        if (TextEncoding::ValidShiftJisLength(output, doubleBytes) != output.size())
            return ErrorText(input, Result{Difference::Encoding, 0});
    }
    std::optional<TreeCheck::CTreeCheck> local;
    TreeCheck::CTreeCheck& tree = TreeCheckFor(input, encoding, options, local);
    const std::string_view in = tree.Input(), out = output.substr(bom);
    const bool comments = MayHoldComment(out);
    const TreeCheck::Result r = tree.Compare(out, comments);
    if (r.what != TreeCheck::Difference::None) return TreeCheck::ErrorText(in, out, r, tree.Encoding());
    if (comments || InputComments(in, options)) {
        if (const std::optional<std::uint32_t> at =
                FirstCommentDifference(tree.InputTree(), tree.OutputTree(), options.keepComments))
            return "VERIFY\t" + JsSyntax::LineColumn(in, *at, tree.Encoding()) + " " + Words(Difference::Comments);
    }
    return {};
}

std::string ReadWholeFile(const CString& path) {
    CFile file(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        const unsigned n =
            file.Read(bytes.data() + got, static_cast<unsigned>(std::min<size_t>(bytes.size() - got, 1u << 30)));
        if (n == 0) break;
        got += n;
    }
    bytes.resize(got);
    file.Close();
    return bytes;
}

int CheckWrittenFile(const CString& src, const CString& dst, CString& error, const Options& options) {
    std::string input, output;
    try {
        input = ReadWholeFile(src);
        output = ReadWholeFile(dst);
    } catch (...) {
        std::remove(dst.GetString());  // an output that was not checked does not stay
        throw;
    }
    const std::string text = Check(input, output, options);
    if (text.empty()) return 1;
    std::remove(dst.GetString());
    error = CString(text);
    return 0;
}

}  // namespace OutputCheck

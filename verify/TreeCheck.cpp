// The check by syntax trees (see TreeCheck.h): both texts parsed (a long input on a
// thread of its own while the output is parsed), then the trees walked side by side
// in source order, so that the first difference reported is the first in the text.
#include "verify/TreeCheck.h"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "verify/Literals.h"
#include "verify/SyntaxTree.h"
#include "verify/TreeValues.h"

namespace TreeCheck {

using JsSyntax::CSyntaxTree;
using JsSyntax::Node;
using JsSyntax::NodeKind;

namespace {

// The names of NodeKind in its order (keep in this order), for the words of a refusal.
constexpr const char* s_kindNames[] = {
    "none", "program", "directive", "declaration", "declarator", "function declaration", "class declaration",
    "block", "empty statement", "expression statement", "if", "for", "for-in", "for-of", "while", "do-while",
    "continue", "break", "return", "with", "switch", "case", "label", "throw", "try", "catch", "debugger",
    "import", "default import", "namespace import", "import name", "export list", "export name", "export *",
    "export default", "export declaration", "import attribute", "name", "declared name", "property name",
    "private name", "this", "super", "number", "bigint", "string", "regular expression", "template",
    "template part", "tagged template", "null", "true", "false", "array", "hole", "object", "property",
    "spread", "function", "arrow function", "function body", "parameters", "class", "class body", "method",
    "field", "static block", "unary operator", "update", "binary operator", "logical operator", "assignment",
    "conditional", "call", "new", "member", "optional chain", "comma expression", "yield", "await",
    "meta property", "import()", "array pattern", "object pattern", "default value", "rest element",
};

static_assert(std::size(s_kindNames) == static_cast<size_t>(NodeKind::Rest) + 1, "one name per NodeKind");

const char* KindName(NodeKind k) { return s_kindNames[static_cast<size_t>(k)]; }

// Template part text without its delimiters (` or } before, ` or ${ after).
std::string_view TemplateBody(std::string_view t) {
    t.remove_prefix(1);
    if (!t.empty() && t.back() == '`') t.remove_suffix(1);
    else if (t.size() >= 2) t.remove_suffix(2);
    return t;
}

// The flags that carry meaning for a node of kind k.
std::uint8_t MeaningFlags(const Node& n) {
    std::uint8_t f = n.flags & ~JsSyntax::kParenthesized;
    if (n.kind == NodeKind::Property) f &= ~JsSyntax::kShorthand;
    if (n.kind >= NodeKind::Name && n.kind <= NodeKind::PrivateName) f &= ~JsSyntax::kDecodedName;
    return f;
}

class CTreeComparer {
public:
    CTreeComparer(const CSyntaxTree& a, const CSyntaxTree& b, JsSyntax::Encoding encoding)
        : m_a(a), m_b(b), m_encoding(encoding), m_aToB(a.bindings.size(), ~0u), m_bToA(b.bindings.size(), ~0u) {}

    Result Run() {
        Walk(m_a.root, m_b.root);
        return m_result;
    }

private:
    // The walk in source order from the pair x0, y0, without recursion: a stack of the
    // pairs of parents whose parts are being compared, each with the next pair of parts.
    // A difference in the number of parts is reported once the common parts are
    // compared. Where CompareNode compared the parts of a pair itself (m_partsCompared)
    // they are not walked again.
    bool Walk(std::uint32_t x0, std::uint32_t y0) {
        struct Cursor {
            std::uint32_t px, py;  // the parents
            std::uint32_t x, y;    // their next parts, 0 past the last
            bool list;             // a list of statements, where ";" means nothing
            bool single;           // only the first part is walked
        };
        std::vector<Cursor> stack;
        stack.reserve(64);
        const auto push = [&](std::uint32_t x, std::uint32_t y) {
            const NodeKind k = m_a[x].kind;
            const bool list = IsStatementList(k);
            // the name a specifier exports is compared with the specifier, which may leave it out
            const bool single = k == NodeKind::ExportSpecifier;
            stack.push_back({x, y, NextPart(m_a, list, m_a[x].first), NextPart(m_b, list, m_b[y].first), list, single});
        };
        if (!CompareNode(x0, y0)) return false;
        // a leaf has no parts (its aux takes the place of the first)
        if (std::exchange(m_partsCompared, false) || JsSyntax::IsLeaf(m_a[x0].kind)) return true;
        if (m_a[x0].first || m_b[y0].first) push(x0, y0);
        while (!stack.empty()) {
            Cursor& c = stack.back();
            if (!c.x || !c.y) {
                if (c.x || c.y) return ReportCount(c.px, c.py), false;
                stack.pop_back();
                continue;
            }
            const std::uint32_t x = c.x, y = c.y;
            c.x = c.single ? 0 : NextPart(m_a, c.list, m_a[x].next);
            c.y = c.single ? 0 : NextPart(m_b, c.list, m_b[y].next);
            if (!CompareNode(x, y)) return false;
            if (std::exchange(m_partsCompared, false)) continue;
            // a leaf has no parts (its aux takes the place of the first)
            if (!JsSyntax::IsLeaf(m_a[x].kind) && (m_a[x].first || m_b[y].first)) push(x, y);
        }
        return true;
    }

    Result ReportCount(std::uint32_t x, std::uint32_t y) {
        std::vector<std::uint32_t> ca, cb;
        Parts(m_a, x, ca);
        Parts(m_b, y, cb);
        const size_t common = std::min(ca.size(), cb.size());
        const bool missing = ca.size() > common;
        const std::uint32_t at = missing ? m_a[ca[common]].start : m_a[x].end;
        const std::uint32_t atOut = missing ? m_b[y].end : m_b[cb[common]].start;
        return Fail(Difference::Structure, at, atOut,
                    std::string(KindName(m_a[x].kind)) + (missing ? ": a part is missing" : ": a part is added"));
    }

    static bool IsStatementList(NodeKind k) {
        return k == NodeKind::Program || k == NodeKind::Block || k == NodeKind::FunctionBody || k == NodeKind::Case ||
               k == NodeKind::StaticBlock;
    }

    // The part from c on that carries meaning: in a list of statements an empty
    // statement ";" means nothing.
    static std::uint32_t NextPart(const CSyntaxTree& t, bool list, std::uint32_t c) {
        if (list)
            while (c && t[c].kind == NodeKind::Empty) c = t[c].next;
        return c;
    }

    static void Parts(const CSyntaxTree& t, std::uint32_t i, std::vector<std::uint32_t>& out) {
        const bool list = IsStatementList(t[i].kind);
        for (std::uint32_t c = t[i].first; c; c = t[c].next)
            if (!list || t[c].kind != NodeKind::Empty) out.push_back(c);
    }

    Result Fail(Difference d, std::uint32_t inPos, std::uint32_t outPos, std::string detail) {
        m_result.what = d;
        m_result.inputPos = inPos;
        m_result.outputPos = outPos;
        m_result.detail = std::move(detail);
        return m_result;
    }

    bool FailAt(Difference d, std::uint32_t x, std::uint32_t y, std::string detail) {
        Fail(d, m_a[x].start, m_b[y].start, std::move(detail));
        return false;
    }

    bool CompareNode(std::uint32_t x, std::uint32_t y);
    bool CompareLiteral(std::uint32_t x, std::uint32_t y);
    bool SameConstant(std::uint32_t x, std::uint32_t y);
    bool WalkInstead(std::uint32_t x, std::uint32_t y) {
        const bool same = Walk(x, y);
        m_partsCompared = true;
        return same;
    }
    static std::uint32_t SoleStatement(const CSyntaxTree& t, std::uint32_t block);
    static std::uint32_t SpineLength(const CSyntaxTree& t, std::uint32_t x);
    bool SameArrowBody(std::uint32_t x, std::uint32_t y);
    bool SameConcatenation(std::uint32_t x, std::uint32_t y);
    void Concatenated(const CSyntaxTree& t, std::uint32_t x, std::vector<std::pair<std::uint32_t, std::string>>& out);
    bool CompareKey(std::uint32_t x, std::uint32_t y);
    bool SameExportName(std::uint32_t x, std::uint32_t y);
    bool SameRawText(std::uint32_t x, std::uint32_t y);
    bool MapBinding(std::uint32_t bi, std::uint32_t bo, std::uint32_t x, std::uint32_t y, Difference onMismatch);

    const CSyntaxTree& m_a;
    const CSyntaxTree& m_b;
    JsSyntax::Encoding m_encoding;
    std::vector<std::uint32_t> m_aToB, m_bToA;
    Result m_result;
    // Set by CompareNode where it compared the parts of its nodes as well.
    bool m_partsCompared = false;
    // A pair of keys compared as keys with their property, method or field.
    std::uint32_t m_keyA = 0, m_keyB = 0;
    int m_undefinedGlobal = -1;  // whether a free undefined is the global's in both texts, once known
};

bool CTreeComparer::MapBinding(std::uint32_t bi, std::uint32_t bo, std::uint32_t x, std::uint32_t y,
                               Difference onMismatch) {
    const JsSyntax::Binding& in = m_a.bindings[bi];
    const JsSyntax::Binding& out = m_b.bindings[bo];
    const auto names = [&] { return std::string(m_a.Text(in.node)) + " → " + std::string(m_b.Text(out.node)); };
    if ((in.pinned || out.pinned) && m_a.Text(in.node) != m_b.Text(out.node))
        return FailAt(Difference::PinnedName, x, y, names());
    if (m_aToB[bi] == ~0u && m_bToA[bo] == ~0u) {
        m_aToB[bi] = bo;
        m_bToA[bo] = bi;
        return true;
    }
    if (m_aToB[bi] == bo && m_bToA[bo] == bi) return true;
    return FailAt(onMismatch, x, y, names());
}

// An expression of literals that a minifier wrote as another of the same value.
bool CTreeComparer::SameConstant(std::uint32_t x, std::uint32_t y) {
    if (m_undefinedGlobal < 0) m_undefinedGlobal = UndefinedIsGlobal(m_a) && UndefinedIsGlobal(m_b);
    const std::optional<Constant> a = ConstantOf(m_a, x, m_encoding, m_undefinedGlobal);
    return a && a == ConstantOf(m_b, y, m_encoding, m_undefinedGlobal);
}

// The statement of a block that holds one and no declaration of a block's own; 0 else.
std::uint32_t CTreeComparer::SoleStatement(const CSyntaxTree& t, std::uint32_t block) {
    const std::uint32_t c = NextPart(t, true, t[block].first);
    if (!c || NextPart(t, true, t[c].next)) return 0;
    const NodeKind k = t[c].kind;
    if (k == NodeKind::ClassDecl || k == NodeKind::FunctionDecl) return 0;
    if (k == NodeKind::VarDecl && t[c].op != static_cast<std::uint16_t>(JsSyntax::Kw::Var)) return 0;
    return c;
}

// An arrow function with the body «{ return e }» is the arrow with the body e.
bool CTreeComparer::SameArrowBody(std::uint32_t x, std::uint32_t y) {
    std::uint32_t i = m_a[x].first, o = m_b[y].first;
    for (; i && m_a[i].next && o && m_b[o].next; i = m_a[i].next, o = m_b[o].next)
        if (!Walk(i, o)) return false;
    // the bodies: an expression, and a function body that only returns one
    const auto returned = [](const CSyntaxTree& t, std::uint32_t body) -> std::uint32_t {
        const std::uint32_t r = t[body].kind == NodeKind::FunctionBody ? SoleStatement(t, body) : 0;
        return r && t[r].kind == NodeKind::Return ? t[r].first : 0;
    };
    const bool blockIn = !(m_a[x].flags & JsSyntax::kExpressionBody);
    const std::uint32_t ei = i && !m_a[i].next && blockIn ? returned(m_a, i) : i;
    const std::uint32_t eo = o && !m_b[o].next && !blockIn ? returned(m_b, o) : o;
    if (!ei || !eo || m_a[i].next || m_b[o].next) return FailAt(Difference::Operator, x, y, KindName(m_a[x].kind));
    return WalkInstead(ei, eo);
}

// The operands of a chain of "+", «a + b + c», from the left.
std::uint32_t CTreeComparer::SpineLength(const CSyntaxTree& t, std::uint32_t x) {
    std::uint32_t n = 1;
    for (; t[x].kind == NodeKind::Binary && t[x].op == static_cast<std::uint16_t>(JsSyntax::Tok::Plus); x = t[x].first)
        ++n;
    return n;
}

// The operands of the chain of "+" at x, from the left, with strings next to each other
// written as one: «a + "b" + "c"» is «a + "bc"», since «a + "b"» is a string already.
// A string operand has its value, any other the empty text.
void CTreeComparer::Concatenated(const CSyntaxTree& t, std::uint32_t x,
                                 std::vector<std::pair<std::uint32_t, std::string>>& out) {
    std::vector<std::uint32_t> operands;
    for (; t[x].kind == NodeKind::Binary && t[x].op == static_cast<std::uint16_t>(JsSyntax::Tok::Plus); x = t[x].first)
        operands.push_back(t[t[x].first].next);
    operands.push_back(x);
    bool lastString = false;
    for (auto it = operands.rbegin(); it != operands.rend(); ++it) {
        const std::optional<Constant> c = ConstantOf(t, *it, m_encoding, false);
        const std::string* text = c ? std::get_if<std::string>(&*c) : nullptr;
        if (text && lastString) out.back().second += *text;
        else out.emplace_back(text ? 0 : *it, text ? *text : std::string());
        lastString = text != nullptr;
    }
}

bool CTreeComparer::SameConcatenation(std::uint32_t x, std::uint32_t y) {
    std::vector<std::pair<std::uint32_t, std::string>> a, b;
    Concatenated(m_a, x, a);
    Concatenated(m_b, y, b);
    if (a.size() != b.size()) return FailAt(Difference::Structure, x, y, "operands of +");
    for (size_t k = 0; k < a.size(); ++k) {
        if (!a[k].first != !b[k].first || (!a[k].first && a[k].second != b[k].second))
            return FailAt(Difference::Literal, x, y, "operands of +");
        if (a[k].first && !Walk(a[k].first, b[k].first)) return false;
    }
    m_partsCompared = true;
    return true;
}

// The keys of a property, method or field that is not computed name the same key,
// written as a name, a string or a number. A property __proto__ sets the prototype
// where it is not a shorthand.
bool CTreeComparer::CompareKey(std::uint32_t x, std::uint32_t y) {
    const std::uint32_t kx = m_a[x].first, ky = m_b[y].first;
    const std::optional<std::string> a = KeyOf(m_a, kx, m_encoding);
    const std::optional<std::string> b = a ? KeyOf(m_b, ky, m_encoding) : std::nullopt;
    if (!a || !b) return true;  // compared as parts
    if (*a != *b) return FailAt(Difference::Property, kx, ky, *a + " → " + *b);
    if (*a == "__proto__" && ((m_a[x].flags ^ m_b[y].flags) & JsSyntax::kShorthand))
        return FailAt(Difference::Operator, x, y, "__proto__ shorthand");
    m_keyA = kx;
    m_keyB = ky;
    return true;
}

// The name an export specifier exports: its second part, or the local name where it has one part.
bool CTreeComparer::SameExportName(std::uint32_t x, std::uint32_t y) {
    const auto exported = [&](const CSyntaxTree& t, std::uint32_t s) {
        const std::uint32_t name = t[t[s].first].next ? t[t[s].first].next : t[s].first;
        return t[name].kind == NodeKind::String ? KeyOf(t, name, m_encoding).value_or("") : std::string(t.Text(name));
    };
    const std::string a = exported(m_a, x), b = exported(m_b, y);
    if (a == b) return true;
    return FailAt(Difference::Property, x, y, a + " → " + b);
}

// A tag is given the raw text of its template's parts: the parts of the template of
// the tagged templates x and y have the same raw text.
bool CTreeComparer::SameRawText(std::uint32_t x, std::uint32_t y) {
    const std::uint32_t ta = m_a[m_a[x].first].next, tb = m_b[m_b[y].first].next;
    if (!ta || !tb || m_a[ta].kind != NodeKind::Template || m_b[tb].kind != NodeKind::Template) return true;
    for (std::uint32_t i = m_a[ta].first, o = m_b[tb].first; i && o; i = m_a[i].next, o = m_b[o].next) {
        if (m_a[i].kind != NodeKind::TemplateElement || m_b[o].kind != NodeKind::TemplateElement) continue;
        if (JsSyntax::RawTemplate(TemplateBody(m_a.Text(i))) != JsSyntax::RawTemplate(TemplateBody(m_b.Text(o))))
            return FailAt(Difference::Literal, i, o, "raw text of a tagged template");
    }
    return true;
}

bool CTreeComparer::CompareLiteral(std::uint32_t x, std::uint32_t y) {
    const Node& n = m_a[x];
    const std::string_view ta = m_a.Text(x), tb = m_b.Text(y);
    if (ta == tb) return true;
    switch (n.kind) {
    case NodeKind::String:
        if (JsSyntax::CookedString(ta.substr(1, ta.size() - 2), m_encoding) ==
            JsSyntax::CookedString(tb.substr(1, tb.size() - 2), m_encoding))
            return true;
        break;
    case NodeKind::Number:
        if (JsSyntax::NumberValue(ta) == JsSyntax::NumberValue(tb)) return true;
        break;
    case NodeKind::RegExp: {
        // the pattern byte for byte, the flags in any order
        const size_t ea = ta.rfind('/'), eb = tb.rfind('/');
        std::string fa(ta.substr(ea + 1)), fb(tb.substr(eb + 1));
        std::sort(fa.begin(), fa.end());
        std::sort(fb.begin(), fb.end());
        if (ta.substr(0, ea) == tb.substr(0, eb) && fa == fb) return true;
        break;
    }
    case NodeKind::TemplateElement:
        // by value: the raw text a tag sees is compared with the tagged template
        if (JsSyntax::CookedString(JsSyntax::RawTemplate(TemplateBody(ta)), m_encoding) ==
            JsSyntax::CookedString(JsSyntax::RawTemplate(TemplateBody(tb)), m_encoding))
            return true;
        break;
    default: break;
    }
    return FailAt(Difference::Literal, x, y, KindName(n.kind));
}

bool CTreeComparer::CompareNode(std::uint32_t x, std::uint32_t y) {
    const Node& n = m_a[x];
    const Node& m = m_b[y];
    if (x == m_keyA && y == m_keyB) return true;
    if (n.kind != m.kind) {
        if (SameConstant(x, y)) return m_partsCompared = true;
        // a block of one statement that declares nothing is that statement
        const std::uint32_t sx = n.kind == NodeKind::Block ? SoleStatement(m_a, x) : x;
        const std::uint32_t sy = m.kind == NodeKind::Block ? SoleStatement(m_b, y) : y;
        if (sx && sy && (sx != x || sy != y)) return WalkInstead(sx, sy);
        return FailAt(Difference::Structure, x, y, std::string(KindName(n.kind)) + " → " + KindName(m.kind));
    }
    const std::uint8_t fa = MeaningFlags(n), fb = MeaningFlags(m);
    if ((fa ^ fb) & JsSyntax::kStrictCode) return FailAt(Difference::Strictness, x, y, KindName(n.kind));
    if (n.kind == NodeKind::Arrow && (fa ^ fb) == JsSyntax::kExpressionBody && n.op == m.op) return SameArrowBody(x, y);
    if (fa != fb || n.op != m.op) return FailAt(Difference::Operator, x, y, KindName(n.kind));
    switch (n.kind) {
    case NodeKind::Binary: return SpineLength(m_a, x) == SpineLength(m_b, y) || SameConcatenation(x, y);
    case NodeKind::Property:
    case NodeKind::Method:
    case NodeKind::Field: return (fa & JsSyntax::kComputed) || CompareKey(x, y);
    case NodeKind::ExportSpecifier: return SameExportName(x, y);
    case NodeKind::Name: {
        if (n.aux == 0 && m.aux == 0) {
            if (m_a.Text(x) == m_b.Text(y)) return true;
            return FailAt(Difference::FreeName, x, y, std::string(m_a.Text(x)) + " → " + std::string(m_b.Text(y)));
        }
        if ((n.aux == 0) != (m.aux == 0))
            return FailAt(Difference::Reference, x, y, std::string(m_a.Text(x)) + " → " + std::string(m_b.Text(y)));
        return MapBinding(n.aux - 1, m.aux - 1, x, y, Difference::Reference);
    }
    case NodeKind::BindingName:
        if (n.aux == 0 || m.aux == 0) {
            if (m_a.Text(x) == m_b.Text(y)) return true;
            return FailAt(Difference::PinnedName, x, y, std::string(m_a.Text(x)) + " → " + std::string(m_b.Text(y)));
        }
        return MapBinding(n.aux - 1, m.aux - 1, x, y, Difference::NameMerged);
    case NodeKind::PropertyName:
    case NodeKind::PrivateName:
        if (m_a.Text(x) == m_b.Text(y)) return true;
        return FailAt(Difference::Property, x, y, std::string(m_a.Text(x)) + " → " + std::string(m_b.Text(y)));
    case NodeKind::TaggedTemplate: return SameRawText(x, y);
    case NodeKind::Directive:
        // the same characters between the quotes, which may be other quotes
        if (m_a.Text(x).substr(1, m_a.Text(x).size() - 2) == m_b.Text(y).substr(1, m_b.Text(y).size() - 2)) return true;
        return FailAt(Difference::Directive, x, y, std::string(m_a.Text(x)));
    case NodeKind::String:
    case NodeKind::Number:
    case NodeKind::BigInt:
    case NodeKind::RegExp:
    case NodeKind::TemplateElement: return CompareLiteral(x, y);
    default: return true;
    }
}

const char* Words(Difference d) {
    switch (d) {
    case Difference::InputSyntax: return "入力は正しいプログラムではありません";
    case Difference::OutputSyntax: return "出力は正しいプログラムではありません";
    case Difference::Structure: return "文や式の構造が入力と異なります";
    case Difference::Operator: return "演算子や宣言の種類が入力と異なります";
    case Difference::Literal: return "リテラルの値が入力と異なります";
    case Difference::Directive: return "ディレクティブが入力と異なります";
    case Difference::Property: return "プロパティ名やラベルが変わっています";
    case Difference::PinnedName: return "変えてはならない名前が変わっています";
    case Difference::NameMerged: return "異なる名前が同じ名前になっています";
    case Difference::Reference: return "名前の参照先が変わっています";
    case Difference::FreeName: return "外部の名前が変わっています";
    case Difference::Strictness: return "strict モードかどうかが入力と異なります";
    default: return "";
    }
}

// The ways a text may be a program: a script, a module, or a CommonJS module whose
// top level may return.
bool ParseAny(std::string_view text, JsSyntax::Encoding encoding, bool comments, CSyntaxTree& tree,
              JsSyntax::ParseOptions& chosen) {
    JsSyntax::ParseOptions options;
    options.encoding = encoding;
    options.comments = comments;
    if (JsSyntax::Parse(text, options, tree)) return chosen = options, true;
    const JsSyntax::SyntaxError scriptError = tree.error;
    options.module = true;
    if (JsSyntax::Parse(text, options, tree)) return chosen = options, true;
    options.module = false;
    options.returnAtTop = true;
    if (JsSyntax::Parse(text, options, tree)) return chosen = options, true;
    tree.error = scriptError;
    return false;
}

// From this size on a text is parsed on a thread of its own: below it, starting a
// thread costs about what it saves.
constexpr size_t kThreadFrom = 64 * 1024;

bool OnThread(CTreeCheck::Reading reading, size_t size) {
    return reading == CTreeCheck::Reading::OnThreads || (reading == CTreeCheck::Reading::BySize && size >= kThreadFrom);
}

bool SameOptions(const JsSyntax::ParseOptions& a, const JsSyntax::ParseOptions& b) {
    return a.encoding == b.encoding && a.module == b.module && a.strict == b.strict && a.returnAtTop == b.returnAtTop;
}

Result SyntaxFailure(Difference what, const JsSyntax::SyntaxError& error) {
    Result r;
    r.what = what;
    (what == Difference::InputSyntax ? r.inputPos : r.outputPos) = error.pos;
    r.detail = error.reason;
    return r;
}

}  // namespace

// "VERIFY\t<line>:<column> <words>" of a difference.
std::string ErrorText(std::string_view input, std::string_view output, const Result& r, JsSyntax::Encoding encoding) {
    if (r.what == Difference::None) return {};
    const bool inOutput = r.what == Difference::OutputSyntax;
    const std::string where = JsSyntax::LineColumn(inOutput ? output : input, inOutput ? r.outputPos : r.inputPos, encoding);
    std::string text = "VERIFY\t" + where + " " + Words(r.what);
    if (inOutput) text += " (出力の位置)";
    if (!r.detail.empty()) text += ": " + r.detail;
    return text;
}

CTreeCheck::CTreeCheck(std::string_view input, JsSyntax::Encoding encoding, Reading reading, bool inputComments)
    : m_input(input), m_encoding(encoding), m_reading(reading), m_inputComments(inputComments) {
    auto parse = [this] { m_in.ok = ParseAny(m_input, m_encoding, m_inputComments, m_in.tree, m_in.options); };
    if (OnThread(reading, input.size())) {
        try {
            m_in.thread = std::thread([this, parse] {
                try {
                    parse();
                } catch (...) {
                    m_in.failure = std::current_exception();
                }
            });
            return;
        } catch (const std::system_error&) {
            // no thread to be had: parsed in place
        }
    }
    parse();
}

CTreeCheck::~CTreeCheck() {
    if (m_in.thread.joinable()) m_in.thread.join();
    if (m_out.thread.joinable()) m_out.thread.join();
}

void CTreeCheck::Wait(Side& side) {
    if (side.thread.joinable()) side.thread.join();
    if (side.failure) std::rethrow_exception(std::exchange(side.failure, nullptr));
}

void CTreeCheck::ReadOutput(std::string_view output, bool comments) {
    Wait(m_out);
    m_outputRead = output;
    m_outputStarted = true;
    m_outputComments = comments;
    // While the input is still being parsed its kind is not known: the output is read
    // as a script, which it mostly is, and again once the input turns out otherwise.
    m_out.options = JsSyntax::ParseOptions{};
    m_out.options.encoding = m_encoding;
    if (!m_in.thread.joinable() && m_in.ok) m_out.options = m_in.options;
    m_out.options.comments = comments;
    auto parse = [this] { m_out.ok = JsSyntax::Parse(m_outputRead, m_out.options, m_out.tree); };
    if (OnThread(m_reading, output.size())) {
        try {
            m_out.thread = std::thread([this, parse] {
                try {
                    parse();
                } catch (...) {
                    m_out.failure = std::current_exception();
                }
            });
            return;
        } catch (const std::system_error&) {
        }
    }
    parse();
}

Result CTreeCheck::Compare(std::string_view output, bool comments) {
    const bool same = m_outputStarted && output.data() == m_outputRead.data() && output.size() == m_outputRead.size() &&
                      m_outputComments == comments;
    if (!same) {
        // parsed in place while the input may still be parsed on its thread
        const Reading reading = m_reading;
        m_reading = Reading::InPlace;
        ReadOutput(output, comments);
        m_reading = reading;
    }
    Wait(m_in);
    Wait(m_out);
    if (!m_in.ok) return SyntaxFailure(Difference::InputSyntax, m_in.tree.error);
    if (comments && !m_inputComments) {
        // the output's comments are judged against the input's, which are read again
        m_inputComments = true;
        m_in.ok = ParseAny(m_input, m_encoding, true, m_in.tree, m_in.options);
    }
    if (!SameOptions(m_out.options, m_in.options)) {
        m_out.options = m_in.options;
        m_out.options.comments = comments;
        m_out.ok = JsSyntax::Parse(output, m_out.options, m_out.tree);
    }
    if (!m_out.ok) return SyntaxFailure(Difference::OutputSyntax, m_out.tree.error);
    return CTreeComparer(m_in.tree, m_out.tree, m_encoding).Run();
}

std::string CTreeCheck::Check(std::string_view output) {
    const Result r = Compare(output);
    return ErrorText(m_input, output, r, m_encoding);
}

Result Compare(std::string_view input, std::string_view output, JsSyntax::Encoding encoding) {
    return CTreeCheck(input, encoding).Compare(output);
}

std::string Check(std::string_view input, std::string_view output, JsSyntax::Encoding encoding) {
    return CTreeCheck(input, encoding).Check(output);
}

}  // namespace TreeCheck

// The check by syntax trees (see TreeCheck.h): both texts parsed (a long input on a
// thread of its own while the output is parsed), then the trees walked side by side
// in source order, so that the first difference reported is the first in the text.
#include "verify/TreeCheck.h"

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

#include "verify/Literals.h"
#include "verify/SyntaxTree.h"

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
        // (input node, output node, whether it stands for a difference in the number of
        // their parts, reported once the common parts are compared)
        struct Step {
            std::uint32_t x, y;
            bool countDiffers;
        };
        std::vector<Step> stack;
        stack.push_back({m_a.root, m_b.root, false});
        while (!stack.empty()) {
            const Step s = stack.back();
            stack.pop_back();
            if (s.countDiffers) return ReportCount(s.x, s.y);
            if (!CompareNode(s.x, s.y)) return m_result;
            if (JsSyntax::IsLeaf(m_a[s.x].kind)) continue;  // its aux is no part
            // the pairs of parts, pushed so that the first comes off the stack first
            const size_t mark = stack.size();
            std::uint32_t i = NextPart(m_a, s.x, m_a[s.x].first), o = NextPart(m_b, s.y, m_b[s.y].first);
            for (; i && o; i = NextPart(m_a, s.x, m_a[i].next), o = NextPart(m_b, s.y, m_b[o].next))
                stack.push_back({i, o, false});
            if (i || o) stack.insert(stack.begin() + static_cast<std::ptrdiff_t>(mark), {s.x, s.y, true});
            std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(mark) + ((i || o) ? 1 : 0), stack.end());
        }
        return m_result;
    }

private:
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

    // The part of node parent from c on that carries meaning: in a list of statements
    // an empty statement ";" means nothing.
    static std::uint32_t NextPart(const CSyntaxTree& t, std::uint32_t parent, std::uint32_t c) {
        const NodeKind k = t[parent].kind;
        if (k != NodeKind::Program && k != NodeKind::Block && k != NodeKind::FunctionBody && k != NodeKind::Case &&
            k != NodeKind::StaticBlock)
            return c;
        while (c && t[c].kind == NodeKind::Empty) c = t[c].next;
        return c;
    }

    static void Parts(const CSyntaxTree& t, std::uint32_t i, std::vector<std::uint32_t>& out) {
        const NodeKind k = t[i].kind;
        const bool list = k == NodeKind::Program || k == NodeKind::Block || k == NodeKind::FunctionBody ||
                          k == NodeKind::Case || k == NodeKind::StaticBlock;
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
    bool MapBinding(std::uint32_t bi, std::uint32_t bo, std::uint32_t x, std::uint32_t y, Difference onMismatch);

    const CSyntaxTree& m_a;
    const CSyntaxTree& m_b;
    JsSyntax::Encoding m_encoding;
    std::vector<std::uint32_t> m_aToB, m_bToA;
    Result m_result;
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
    case NodeKind::TemplateElement:
        if (JsSyntax::RawTemplate(TemplateBody(ta)) == JsSyntax::RawTemplate(TemplateBody(tb))) return true;
        break;
    default: break;
    }
    return FailAt(Difference::Literal, x, y, KindName(n.kind));
}

bool CTreeComparer::CompareNode(std::uint32_t x, std::uint32_t y) {
    const Node& n = m_a[x];
    const Node& m = m_b[y];
    if (n.kind != m.kind) return FailAt(Difference::Structure, x, y, std::string(KindName(n.kind)) + " → " + KindName(m.kind));
    const std::uint8_t fa = MeaningFlags(n), fb = MeaningFlags(m);
    if ((fa ^ fb) & JsSyntax::kStrictCode) return FailAt(Difference::Strictness, x, y, KindName(n.kind));
    if (fa != fb || n.op != m.op) return FailAt(Difference::Operator, x, y, KindName(n.kind));
    switch (n.kind) {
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
    case NodeKind::Directive:
        if (m_a.Text(x) == m_b.Text(y)) return true;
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
bool ParseAny(std::string_view text, JsSyntax::Encoding encoding, CSyntaxTree& tree, JsSyntax::ParseOptions& chosen) {
    JsSyntax::ParseOptions options;
    options.encoding = encoding;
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

constexpr size_t kThreadFrom = 256 * 1024;

}  // namespace

Result Compare(std::string_view input, std::string_view output, JsSyntax::Encoding encoding) {
    CSyntaxTree in, out;
    JsSyntax::ParseOptions options;
    bool inputOk = false;
    // A long input is parsed on a thread of its own while the output is parsed as a
    // script, which it mostly is; otherwise the output is parsed as the input was.
    if (input.size() >= kThreadFrom) {
        std::thread reader([&] { inputOk = ParseAny(input, encoding, in, options); });
        JsSyntax::ParseOptions script;
        script.encoding = encoding;
        const bool outOk = JsSyntax::Parse(output, script, out);
        reader.join();
        if (inputOk && (options.module || options.returnAtTop || !outOk)) JsSyntax::Parse(output, options, out);
    } else {
        inputOk = ParseAny(input, encoding, in, options);
        if (inputOk) JsSyntax::Parse(output, options, out);
    }
    if (!inputOk) {
        Result r;
        r.what = Difference::InputSyntax;
        r.inputPos = in.error.pos;
        r.detail = in.error.reason;
        return r;
    }
    if (!out.ok) {
        Result r;
        r.what = Difference::OutputSyntax;
        r.outputPos = out.error.pos;
        r.detail = out.error.reason;
        return r;
    }
    return CTreeComparer(in, out, encoding).Run();
}

std::string Check(std::string_view input, std::string_view output, JsSyntax::Encoding encoding) {
    const Result r = Compare(input, output, encoding);
    if (r.what == Difference::None) return {};
    const bool inOutput = r.what == Difference::OutputSyntax;
    const std::string where = JsSyntax::LineColumn(inOutput ? output : input, inOutput ? r.outputPos : r.inputPos, encoding);
    std::string text = "VERIFY\t" + where + " " + Words(r.what);
    if (inOutput) text += " (出力の位置)";
    if (!r.detail.empty()) text += ": " + r.detail;
    return text;
}

}  // namespace TreeCheck

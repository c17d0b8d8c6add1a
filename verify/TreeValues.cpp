// Keys and constant values of the tree check (see TreeValues.h).
#include "verify/TreeValues.h"

#include <charconv>
#include <cmath>

#include "verify/Literals.h"

namespace TreeCheck {

using JsSyntax::CSyntaxTree;
using JsSyntax::NodeKind;

namespace {

// Drops the first and last character, the quotes, before escapes are resolved. The node must be a
// string literal with both quotes: on a shorter text the length passed to substr would wrap
// around.
std::string Cooked(const CSyntaxTree& t, std::uint32_t node, JsSyntax::Encoding encoding) {
    const std::string_view text = t.Text(node);
    return JsSyntax::CookedString(text.substr(1, text.size() - 2), encoding);
}

// Follows JavaScript's ToBoolean: 0, -0, NaN, the empty string, undefined and null are false, so
// the string "0" is true.
bool Truthy(const Constant& c) {
    if (const bool* b = std::get_if<bool>(&c)) return *b;
    if (const double* d = std::get_if<double>(&c)) return *d != 0 && !std::isnan(*d);
    if (const std::string* s = std::get_if<std::string>(&c)) return !s->empty();
    return false;  // undefined, null
}

constexpr std::uint16_t Op(JsSyntax::Tok t) { return static_cast<std::uint16_t>(t); }
// Keywords are shifted by 200 so that they share one number range with the punctuation tokens. The
// comparisons with n.op below work only while the tree numbers its operators the same way.
constexpr std::uint16_t Op(JsSyntax::Kw k) { return static_cast<std::uint16_t>(200 + static_cast<int>(k)); }

}  // namespace

std::optional<std::string> KeyOf(const CSyntaxTree& t, std::uint32_t node, JsSyntax::Encoding encoding) {
    switch (t[node].kind) {
    case NodeKind::PropertyName: return std::string(t.Text(node));
    case NodeKind::String: return Cooked(t, node, encoding);
    case NodeKind::Number: {
        // an integer below 2^53 is named by its decimal digits
        const double v = JsSyntax::NumberValue(t.Text(node));
        // Written as a negated range so that NaN fails it too. It also has to come before the cast
        // below, which is undefined for a double out of range. 1.5 has no key here, while 16 gets
        // "16", the same key as the string "16".
        if (!(v >= 0 && v < 9007199254740992.0) || v != std::floor(v)) return std::nullopt;
        // Values below 2^53 have at most 16 digits, so to_chars cannot run out of room and its
        // error code needs no look.
        char digits[24];
        const auto r = std::to_chars(digits, digits + sizeof digits, static_cast<std::uint64_t>(v));
        return std::string(digits, r.ptr);
    }
    default: return std::nullopt;
    }
}

std::optional<Constant> ConstantOf(const CSyntaxTree& t, std::uint32_t node, JsSyntax::Encoding encoding,
                                   bool globalUndefined) {
    const JsSyntax::Node& n = t[node];
    switch (n.kind) {
    case NodeKind::String: return Cooked(t, node, encoding);
    case NodeKind::Number: return JsSyntax::NumberValue(t.Text(node));
    case NodeKind::Template: {
        // a template of one part and no substitution is a string
        const std::uint32_t part = n.first;
        // Child index 0 means no child; a second part or a substitution shows up as a next
        // sibling.
        if (!part || t[part].next || t[part].kind != NodeKind::TemplateElement) return std::nullopt;
        std::string_view body = t.Text(part);
        body = body.substr(1, body.size() >= 2 ? body.size() - 2 : 0);
        return JsSyntax::CookedString(JsSyntax::RawTemplate(body), encoding);
    }
    case NodeKind::True: return true;
    case NodeKind::False: return false;
    case NodeKind::Null: return Null{};
    case NodeKind::Name:
        if (globalUndefined && n.aux == 0 && t.Text(node) == "undefined") return Undefined{};
        if (globalUndefined && n.aux == 0 && t.Text(node) == "Infinity") return HUGE_VAL;
        return std::nullopt;
    case NodeKind::Unary: {
        // The operand must be constant even for void, so `void f()` gives none and the call is not
        // lost from the comparison.
        const std::optional<Constant> v = ConstantOf(t, n.first, encoding, globalUndefined);
        if (!v) return std::nullopt;
        if (n.op == Op(JsSyntax::Tok::Bang)) return !Truthy(*v);
        if (n.op == Op(JsSyntax::Kw::Void)) return Undefined{};
        if (n.op == Op(JsSyntax::Tok::Plus) && std::holds_alternative<double>(*v)) return v;
        return std::nullopt;
    }
    case NodeKind::Binary: {
        if (n.op != Op(JsSyntax::Tok::Plus)) return std::nullopt;
        const std::optional<Constant> a = ConstantOf(t, n.first, encoding, globalUndefined);
        // The right operand is the left one's sibling. Nested sums fold from the inside: "a" + "b"
        // + "c" gives "ab", then "abc", while 1 + 2 gives none.
        const std::optional<Constant> b = a ? ConstantOf(t, t[n.first].next, encoding, globalUndefined) : std::nullopt;
        const std::string* sa = a ? std::get_if<std::string>(&*a) : nullptr;
        const std::string* sb = b ? std::get_if<std::string>(&*b) : nullptr;
        if (!sa || !sb) return std::nullopt;
        return *sa + *sb;
    }
    default: return std::nullopt;
    }
}

bool UndefinedIsGlobal(const CSyntaxTree& t) {
    // A single such scope anywhere rules out the whole tree, wherever the name stands.
    for (const JsSyntax::Scope& s : t.scopes)
        if (s.kind == JsSyntax::ScopeKind::With || s.dynamic) return false;
    return true;
}

}  // namespace TreeCheck

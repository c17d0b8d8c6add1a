// The parser's names: which words may be names where, the declarations of every
// scope with their redeclaration rules, and the resolution of references.
#include <algorithm>

#include "verify/JsParser.h"
#include "verify/Literals.h"

namespace JsSyntax {

namespace {

size_t PowerOfTwoAtLeast(size_t n) {
    size_t p = 1024;
    while (p < n) p <<= 1;
    return p;
}

}  // namespace

// The tables start at a size taken from the text's length, room for one distinct
// name per 256 bytes, and grow from there: real code has one per 200 to 400 bytes
// (d3.js, vue.global.js, jquery.js), and a table sized for more is memory the tree
// check holds twice while it parses input and output side by side.
CParser::CNameIds::CNameIds(size_t textSize) : m_slots(PowerOfTwoAtLeast(textSize / 128)) {
    m_shift = 64 - __builtin_ctzll(m_slots.size());
    m_names.reserve(m_slots.size() / 2);
}

std::uint32_t CParser::CNameIds::Id(std::string_view name) {
    if ((m_names.size() + 1) * 2 > m_slots.size()) Grow();
    const std::uint64_t key = NameKey(name);
    const auto size = static_cast<std::uint32_t>(name.size());
    const size_t mask = m_slots.size() - 1;
    for (size_t i = Home(key, size);; i = (i + 1) & mask) {
        Slot& s = m_slots[i];
        if (s.id == ~0u) {
            s = {key, size, static_cast<std::uint32_t>(m_names.size())};
            m_names.push_back(name);
            return s.id;
        }
        // the key tells names of up to eight bytes apart
        if (s.key == key && s.size == size && (size <= 8 || m_names[s.id] == name)) return s.id;
    }
}

void CParser::CNameIds::Grow() {
    std::vector<Slot> old(m_slots.size() * 2);
    old.swap(m_slots);
    m_shift = 64 - __builtin_ctzll(m_slots.size());
    const size_t mask = m_slots.size() - 1;
    for (const Slot& s : old) {
        if (s.id == ~0u) continue;
        size_t i = Home(s.key, s.size);
        while (m_slots[i].id != ~0u) i = (i + 1) & mask;
        m_slots[i] = s;
    }
}

CParser::CNameTable::CNameTable(size_t textSize) { m_slots.reserve(textSize / 28); }

CParser::NameFacts& CParser::CNameTable::Get(std::uint32_t scope, std::uint32_t name) {
    if (scope >= m_tables.size()) m_tables.resize(std::max<size_t>(scope + 1, m_tables.size() * 2));
    Table& t = m_tables[scope];
    if (t.sizeLog == 0) Grow(t);
    while (true) {
        const size_t mask = (size_t{1} << t.sizeLog) - 1;
        Slot* const slots = m_slots.data() + t.offset;
        size_t i = Home(name, t.sizeLog);
        while (slots[i].name != name && slots[i].name != ~0u) i = (i + 1) & mask;
        Slot& s = slots[i];
        if (s.name == name) return s.facts;
        // a new name: at most three quarters of the slots are taken (one stays empty)
        if ((t.count + 1) * 4 > (3u << t.sizeLog)) {
            Grow(t);
            continue;
        }
        s.name = name;
        ++t.count;
        return s.facts;
    }
}

const CParser::NameFacts* CParser::CNameTable::Find(std::uint32_t scope, std::uint32_t name) const {
    if (!HasNames(scope)) return nullptr;
    const Table& t = m_tables[scope];
    const size_t mask = (size_t{1} << t.sizeLog) - 1;
    const Slot* const slots = m_slots.data() + t.offset;
    for (size_t i = Home(name, t.sizeLog);; i = (i + 1) & mask) {
        const Slot& s = slots[i];
        if (s.name == name) return &s.facts;
        if (s.name == ~0u) return nullptr;
    }
}

void CParser::CNameTable::Grow(Table& t) {
    const std::uint32_t oldOffset = t.offset;
    const std::uint8_t oldLog = t.sizeLog;
    t.sizeLog = oldLog == 0 ? 1 : static_cast<std::uint8_t>(oldLog + 1);
    const size_t size = size_t{1} << t.sizeLog;
    // a run of this size that a grown table left, else a new one at the end
    std::vector<std::uint32_t>& spare = m_spare[t.sizeLog];
    if (!spare.empty()) {
        t.offset = spare.back();
        spare.pop_back();
        std::fill_n(m_slots.begin() + t.offset, size, Slot{});
    } else {
        t.offset = static_cast<std::uint32_t>(m_slots.size());
        m_slots.resize(m_slots.size() + size);
    }
    if (oldLog == 0) return;
    const size_t mask = size - 1;
    for (size_t k = 0; k < (size_t{1} << oldLog); ++k) {
        const Slot s = m_slots[oldOffset + k];
        if (s.name == ~0u) continue;
        size_t i = Home(s.name, t.sizeLog);
        while (m_slots[t.offset + i].name != ~0u) i = (i + 1) & mask;
        m_slots[t.offset + i] = s;
    }
    m_spare[oldLog].push_back(oldOffset);
}

void CParser::CheckIdentifier(const Token& t, bool binding) {
    CheckIdentifierWord(t.value, t.kw, (t.flags & kEscaped) != 0, t.start, binding);
}

void CParser::CheckIdentifierWord(std::string_view name, Kw kw, bool escaped, std::uint32_t pos, bool binding) {
    (void)escaped;
    if (kw == Kw::None) return;
    switch (kw) {
    case Kw::Yield:
        if (m_fn.generator || Strict()) Fail(pos, "yield cannot be a name here");
        return;
    case Kw::Await:
        if (m_fn.async || m_fn.awaitReserved || m_options.module || m_fn.staticBlock)
            Fail(pos, "await cannot be a name here");
        if (!m_awaitNamePos) m_awaitNamePos = pos + 1;
        return;
    case Kw::Arguments:
        if (!m_fn.argumentsAllowed && !binding) Fail(pos, "arguments stands in a class field or static block");
        if (binding && Strict()) Fail(pos, "arguments cannot be declared in strict code");
        return;
    case Kw::Eval:
        if (binding && Strict()) Fail(pos, "eval cannot be declared in strict code");
        return;
    default: break;
    }
    if (IsStrictReserved(kw)) {
        if (Strict()) Fail(pos, "a word reserved in strict code is used as a name");
        return;
    }
    if (IsReservedWord(kw)) Fail(pos, "a reserved word is used as a name");
    (void)name;
}

std::uint32_t CParser::PushScope(ScopeKind kind) {
    const auto s = static_cast<std::uint32_t>(m_tree.scopes.size());
    m_tree.scopes.push_back({m_scope, kind, false, false});
    m_scope = s;
    return s;
}

static bool IsVarScope(ScopeKind k) {
    return k == ScopeKind::Function || k == ScopeKind::Global || k == ScopeKind::Module;
}

std::uint32_t CParser::AddBinding(std::uint32_t scope, std::uint32_t nameNode, BindingKind kind) {
    const auto b = static_cast<std::uint32_t>(m_tree.bindings.size());
    Binding& binding = m_tree.bindings.emplace_back();
    binding.scope = scope;
    binding.node = nameNode;
    binding.kind = kind;
    return b;
}

void CParser::Declare(std::uint32_t nameNode, BindingKind kind) {
    switch (kind) {
    case BindingKind::Var: DeclareVar(nameNode, false); return;
    case BindingKind::Let:
    case BindingKind::Const:
    case BindingKind::Class:
    case BindingKind::Import: DeclareLexical(nameNode, kind, false, false); return;
    case BindingKind::Param: {
        NameFacts& f = m_names.Get(m_scope, NameId(nameNode));
        if ((f.bits & kParam) && !m_fn.duplicateParam) m_fn.duplicateParam = N(nameNode).start + 1;
        f.bits |= kParam;
        if (f.binding == ~0u) f.binding = AddBinding(m_scope, nameNode, kind);
        N(nameNode).aux = f.binding + 1;
        return;
    }
    case BindingKind::Catch: {
        NameFacts& f = m_names.Get(m_scope, NameId(nameNode));
        if (f.bits & kCatchParam) Fail(N(nameNode).start, "a catch parameter name is used twice");
        f.bits |= kCatchParam;
        if (f.binding == ~0u) f.binding = AddBinding(m_scope, nameNode, kind);
        N(nameNode).aux = f.binding + 1;
        return;
    }
    default: DeclareLexical(nameNode, kind, false, false); return;
    }
}

void CParser::DeclareVar(std::uint32_t nameNode, bool forOf) {
    const std::uint32_t name = NameId(nameNode);
    for (std::uint32_t s = m_scope;; s = m_tree.scopes[s].parent) {
        NameFacts& f = m_names.Get(s, name);
        if (f.bits & (kLexical | kFunctionDecl)) Fail(N(nameNode).start, "a name is declared twice");
        if ((f.bits & kCatchParam) && (forOf || !(f.bits & kSimpleCatch)))
            Fail(N(nameNode).start, "a name is declared twice");
        f.bits |= kVarHere;
        if (IsVarScope(m_tree.scopes[s].kind)) {
            if (f.binding == ~0u) f.binding = AddBinding(s, nameNode, BindingKind::Var);
            N(nameNode).aux = f.binding + 1;
            return;
        }
    }
}

void CParser::DeclareLexical(std::uint32_t nameNode, BindingKind kind, bool blockFunction, bool plainFunction) {
    const std::uint32_t name = NameId(nameNode);
    NameFacts& f = m_names.Get(m_scope, name);
    const bool sloppyTwin = blockFunction && plainFunction && !Strict() && (f.bits & ~kFunctionDecl) == 0;
    if (f.bits && !sloppyTwin) Fail(N(nameNode).start, "a name is declared twice");
    f.bits |= (blockFunction && plainFunction) ? kFunctionDecl : kLexical;
    if (f.binding == ~0u) f.binding = AddBinding(m_scope, nameNode, kind);
    N(nameNode).aux = f.binding + 1;
}

// The name of a function or class expression, in a scope of its own around it: the
// code inside refers to it, and it is the function's or class's name property, which
// a renaming must keep.
void CParser::DeclareOwnName(std::uint32_t nameNode, BindingKind kind) {
    NameFacts& f = m_names.Get(m_scope, NameId(nameNode));
    f.binding = AddBinding(m_scope, nameNode, kind);
    N(nameNode).aux = f.binding + 1;
    m_pinnedNodes.push_back(nameNode);
}

// A function declaration: like a var at the top of a function or script, lexical in
// a block and at the top of a module. In sloppy code a plain function in a block is
// also seen in the enclosing function where no lexical name of that name is between.
void CParser::DeclareFunction(std::uint32_t nameNode, bool plain) {
    const ScopeKind k = m_tree.scopes[m_scope].kind;
    const std::uint32_t name = NameId(nameNode);
    if (k == ScopeKind::Function || k == ScopeKind::Global) {
        NameFacts& f = m_names.Get(m_scope, name);
        if (f.bits & kLexical) Fail(N(nameNode).start, "a name is declared twice");
        f.bits |= kFunctionVar;
        if (f.binding == ~0u) f.binding = AddBinding(m_scope, nameNode, BindingKind::Function);
        N(nameNode).aux = f.binding + 1;
        return;
    }
    DeclareLexical(nameNode, BindingKind::Function, k != ScopeKind::Module, plain);
    if (k == ScopeKind::Module || !plain || Strict()) return;
    for (std::uint32_t s = m_tree.scopes[m_scope].parent; s != ~0u; s = m_tree.scopes[s].parent) {
        const NameFacts* found = m_names.Find(s, name);
        if (found && (found->bits & (kLexical | kFunctionDecl | kCatchParam)) &&
            !IsVarScope(m_tree.scopes[s].kind))
            return;
        if (found && (found->bits & kLexical)) return;
        if (IsVarScope(m_tree.scopes[s].kind)) {
            if (found && (found->bits & kParam)) return;
            NameFacts& f = m_names.Get(s, name);
            f.bits |= kVarHere;
            if (f.binding == ~0u) f.binding = AddBinding(s, nameNode, BindingKind::Var);
            return;
        }
    }
}

// References and scopes made since the marks, while an arrow's parameters were read
// as an expression, belong inside the arrow.
void CParser::MoveIntoScope(std::uint32_t newScope, std::uint32_t oldScope, std::uint32_t refMark,
                            std::uint32_t scopeMark) {
    for (size_t i = refMark; i < m_refs.size(); ++i)
        if (m_refs[i].scope == oldScope) m_refs[i].scope = newScope;
    for (size_t s = scopeMark; s < m_tree.scopes.size(); ++s)
        if (s != newScope && m_tree.scopes[s].parent == oldScope) m_tree.scopes[s].parent = newScope;
}

void CParser::ResolveReferences() {
    const std::uint32_t arguments = m_ids.Id("arguments");
    for (const Reference& r : m_refs) {
        Node& n = N(r.node);
        if (n.kind != NodeKind::Name) continue;  // became a parameter
        const std::uint32_t name = n.aux;
        n.aux = 0;  // free unless a scope holds the name
        bool throughWith = false;
        for (std::uint32_t s = r.scope; s != ~0u; s = m_tree.scopes[s].parent) {
            if (m_tree.scopes[s].kind == ScopeKind::With) throughWith = true;
            const NameFacts* found = m_names.Find(s, name);
            if (!found || found->binding == ~0u) {
                // The function's own arguments object: no binding of an outer function.
                if (m_tree.scopes[s].ownArguments && name == arguments) break;
                continue;
            }
            n.aux = found->binding + 1;
            if (throughWith) m_tree.bindings[found->binding].pinned = true;
            break;
        }
    }
}

// Names seen from outside the text, which a renaming must keep.
void CParser::PinNames() {
    for (Binding& b : m_tree.bindings)
        if (b.scope == 0 && !m_options.module) b.pinned = true;
    for (std::uint32_t s : m_directEvalScopes) {
        for (; s != ~0u; s = m_tree.scopes[s].parent) m_tree.scopes[s].dynamic = true;
    }
    for (Binding& b : m_tree.bindings)
        if (m_tree.scopes[b.scope].dynamic) b.pinned = true;
    for (const std::uint32_t n : m_pinnedNodes)
        if (N(n).aux) m_tree.bindings[N(n).aux - 1].pinned = true;
    for (const std::uint32_t n : m_namedEvaluation)
        if (N(n).aux) m_tree.bindings[N(n).aux - 1].pinned = true;
}

void CParser::NoteNamedEvaluation(std::uint32_t target, std::uint32_t value) {
    const Node& v = N(value);
    const bool anonymous = ((v.kind == NodeKind::Function || v.kind == NodeKind::Class) &&
                            (v.first == 0 || N(v.first).kind != NodeKind::BindingName)) ||
                           v.kind == NodeKind::Arrow;
    if (anonymous) m_namedEvaluation.push_back(target);
}

bool CParser::IsProtoKey(std::uint32_t key) {
    const std::string_view text = Text(key);
    if (N(key).kind == NodeKind::PropertyName) return text == "__proto__";
    return CookedString(text.substr(1, text.size() - 2), m_options.encoding) == "__proto__";
}

void CParser::CollectBoundNames(std::uint32_t pattern, std::vector<std::uint32_t>& out) const {
    const Node& n = m_tree.nodes[pattern];
    switch (n.kind) {
    case NodeKind::BindingName: out.push_back(pattern); return;
    case NodeKind::AssignPattern:
    case NodeKind::Rest: CollectBoundNames(n.first, out); return;
    case NodeKind::Property: CollectBoundNames(m_tree.nodes[n.first].next, out); return;
    case NodeKind::ArrayPattern:
    case NodeKind::ObjectPattern:
    case NodeKind::Params:
    case NodeKind::VarDecl:
        for (std::uint32_t c = n.first; c; c = m_tree.nodes[c].next) CollectBoundNames(c, out);
        return;
    case NodeKind::Declarator: CollectBoundNames(n.first, out); return;
    default: return;
    }
}

}  // namespace JsSyntax

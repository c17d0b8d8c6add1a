// The parser's classes: heritage, methods, fields, static blocks and private names.
#include "verify/JsParser.h"

namespace JsSyntax {

namespace {

// When static, async, get or set is followed by one of these tokens, the word is itself the
// member's key, as in "static() {}", "get = 1" or "async;". Otherwise ParseClassMember takes it as
// a modifier.
bool IsMemberEnd(Tok t) {
    return t == Tok::LParen || t == Tok::Assign || t == Tok::Semicolon || t == Tok::RBrace || t == Tok::End;
}

// The name a non-computed key stands for ("constructor" for constructor and "constructor").
bool KeyIs(NodeKind kind, std::string_view text, std::string_view word) {
    if (kind == NodeKind::PropertyName) return text == word;
    // The text of a string key still has its quotes, so "constructor" is 13 characters long
    // against 11 for the word, and the comparison starts at index 1.
    if (kind == NodeKind::String) return text.size() == word.size() + 2 && text.substr(1, word.size()) == word;
    return false;
}

}  // namespace

// Children are appended in a fixed order: the name if there is one, the heritage or a None node,
// then the body. The name is the only optional child, so an anonymous class has two children and a
// named one three.
std::uint32_t CParser::ParseClass(std::uint32_t start, bool declaration, bool defaultExport) {
    const bool savedStrict = m_fn.strict;
    // Set before the name and the heritage are read, so that both are checked under strict rules
    // too. The old value comes back only after the body.
    m_fn.strict = true;  // all of a class is strict code
    Next();              // class
    const std::uint32_t n = NewNode(declaration ? NodeKind::ClassDecl : NodeKind::Class, start);
    std::uint32_t last = 0;
    bool ownScope = false;
    if (Is(Tok::Name) && !(IsWord(Kw::Extends))) {
        CheckIdentifier(m_tok, true);
        const std::uint32_t id = NewNode(NodeKind::BindingName, m_tok.start);
        SetName(id, m_tok);
        Next();
        Finish(id);
        // A declaration binds its name in the surrounding scope. The name of a class expression
        // gets a scope of its own, pushed before the heritage and popped after the body, so it is
        // visible in both but not outside.
        if (declaration) {
            Declare(id, BindingKind::Class);
        } else {
            PushScope(ScopeKind::Class);
            ownScope = true;
            DeclareOwnName(id, BindingKind::Class);
        }
        Append(n, last, id);
    } else if (declaration && !defaultExport) {
        Fail(m_tok.start, "a class declaration has no name");
    }
    bool derived = false;
    if (EatWord(Kw::Extends)) {
        derived = true;
        CoverFacts facts;
        // The heritage is a call or member expression, so "extends a.b(c)" is read whole while a
        // binary operator ends it. It can never become a pattern, hence the immediate check of its
        // facts.
        const std::uint32_t heritage = ParseCallOrMember(facts);
        CheckCoverFacts(facts);
        Append(n, last, heritage);
    } else {
        Append(n, last, NewNode(NodeKind::None, m_tok.start));
    }
    Append(n, last, ParseClassBody(derived));
    if (ownScope) PopScope();
    m_fn.strict = savedStrict;
    return Finish(n);
}

std::uint32_t CParser::ParseClassBody(bool derived) {
    const std::uint32_t body = NewNode(NodeKind::ClassBody, m_tok.start);
    Expect(Tok::LBrace, "{");
    // Pushed only after the heritage has been read: a private name used in the heritage is thus
    // noted for the enclosing class, not for this one.
    m_classes.emplace_back();
    std::uint32_t last = 0;
    bool sawConstructor = false;
    while (!Eat(Tok::RBrace)) {
        if (Eat(Tok::Semicolon)) continue;
        Append(body, last, ParseClassMember(derived, sawConstructor));
    }
    // Private names are resolved once all members are read, so a method may use #x before the
    // field #x is declared.
    EndClassPrivates();
    return Finish(body);
}

// The code of a static block or a field initializer: strict, with new.target and super
// properties, without arguments.
void CParser::EnterClassElementCode() {
    // The whole context is replaced, so nothing of the enclosing function carries over. Callers
    // must save m_fn first and put it back afterwards, as ParseStaticBlock and ParseFieldInit do.
    m_fn = FunctionContext{};
    m_fn.strict = true;
    m_fn.newTarget = true;
    m_fn.superProperty = true;
    m_fn.argumentsAllowed = false;
}

std::uint32_t CParser::ParseStaticBlock(std::uint32_t start) {
    const std::uint32_t n = NewNode(NodeKind::StaticBlock, start);
    Expect(Tok::LBrace, "{");
    const FunctionContext saved = m_fn;
    EnterClassElementCode();
    // This flag makes ParseUnary reject await inside the block. The label mark set next separates
    // the block's own labels from those of the surrounding code.
    m_fn.staticBlock = true;
    m_fn.labelBase = static_cast<std::uint32_t>(m_labels.size());
    m_fn.scope = PushScope(ScopeKind::Function);
    std::uint32_t last = 0;
    while (!Is(Tok::RBrace)) {
        if (Is(Tok::End)) Unexpected();
        Append(n, last, ParseStatementListItem());
    }
    Next();
    PopScope();
    m_fn = saved;
    return Finish(n);
}

std::uint32_t CParser::ParseClassMember(bool derived, bool& sawConstructor) {
    const std::uint32_t start = m_tok.start;
    bool isStatic = false, isAsync = false, generator = false;
    PropKind kind = PropKind::Init;
    if (IsWord(Kw::Static) && !IsMemberEnd(Peek().type)) {
        isStatic = true;
        Next();
        // "{" is not a member end, so "static {" has already been taken as a modifier here, and
        // the brace tells a static block from a static member.
        if (Is(Tok::LBrace)) return ParseStaticBlock(start);
    }
    // A line break after async makes it a field of that name, and the next line starts a new
    // member.
    if (IsWord(Kw::Async) && !IsMemberEnd(Peek().type) && !(Peek().flags & kNewlineBefore)) {
        isAsync = true;
        Next();
    }
    if (Eat(Tok::Star)) generator = true;
    // A star after get or set also makes the word a field name: "get" followed on the next line by
    // "*m() {}" is a field and then a generator method.
    if (!isAsync && !generator && (IsWord(Kw::Get) || IsWord(Kw::Set)) && !IsMemberEnd(Peek().type) &&
        Peek().type != Tok::Star) {
        kind = IsWord(Kw::Get) ? PropKind::Get : PropKind::Set;
        Next();
    }
    const bool priv = Is(Tok::PrivateName);
    bool computed = false;
    std::uint32_t key;
    if (priv) {
        key = NewNode(NodeKind::PrivateName, m_tok.start);
        SetName(key, m_tok);
        if (m_tok.value == "constructor") Fail(m_tok.start, "#constructor is not a private name");
        Next();
        Finish(key);
    } else {
        key = ParsePropertyKey(computed);
    }
    const bool named = !computed && !priv;
    // Any modifier other than static forces a method, even if no "(" follows; the missing
    // parenthesis is then left to the method path.
    if (Is(Tok::LParen) || isAsync || generator || kind != PropKind::Init)
        return ParseClassMethod(start, key, isStatic, isAsync, generator, kind, computed, derived, sawConstructor);
    if (named && KeyIs(N(key).kind, Text(key), "constructor")) Fail(N(key).start, "a field is named constructor");
    if (named && isStatic && KeyIs(N(key).kind, Text(key), "prototype")) Fail(N(key).start, "a static field is named prototype");
    if (priv) DeclarePrivate(Text(key), isStatic ? 7 : 3, N(key).start);
    const std::uint32_t field = NewNode(NodeKind::Field, start);
    if (computed) N(field).flags |= kComputed;
    if (isStatic) N(field).flags |= kStatic;
    N(field).first = key;
    // The initializer hangs on the key as its next sibling. The right side of an assignment is
    // evaluated first, so N(key) is looked up only after the initializer has added its nodes.
    if (Eat(Tok::Assign)) N(key).next = ParseFieldInit(field);
    ExpectSemicolon();
    return Finish(field);
}

std::uint32_t CParser::ParseClassMethod(std::uint32_t start, std::uint32_t key, bool isStatic, bool isAsync,
                                        bool generator, PropKind kind, bool computed, bool derived,
                                        bool& sawConstructor) {
    const bool priv = N(key).kind == NodeKind::PrivateName;
    const bool named = !computed && !priv;
    // A static, computed or private key does not make a constructor. The modifiers are tested
    // before kind is changed, because afterwards a getter could no longer be told apart.
    if (named && !isStatic && KeyIs(N(key).kind, Text(key), "constructor")) {
        if (kind != PropKind::Init || isAsync || generator) Fail(N(key).start, "the constructor is not a plain method");
        if (sawConstructor) Fail(N(key).start, "a class has two constructors");
        sawConstructor = true;
        kind = PropKind::Constructor;
    }
    if (named && isStatic && KeyIs(N(key).kind, Text(key), "prototype")) Fail(N(key).start, "a static method is named prototype");
    if (priv) DeclarePrivate(Text(key), static_cast<std::uint8_t>((kind == PropKind::Get ? 1 : kind == PropKind::Set ? 2 : 3) | (isStatic ? 4 : 0)), N(key).start);
    const std::uint32_t m = NewNode(NodeKind::Method, start);
    N(m).op = static_cast<std::uint16_t>(kind == PropKind::Init ? PropKind::Method : kind);
    if (computed) N(m).flags |= kComputed;
    if (isStatic) N(m).flags |= kStatic;
    N(m).first = key;
    N(key).next = ParseFunctionRest(start, 0, isAsync, generator, kind == PropKind::Init ? PropKind::Method : kind, true, derived);
    return Finish(m);
}

// A field's initializer: read like the body of a method of its own.
std::uint32_t CParser::ParseFieldInit(std::uint32_t field) {
    (void)field;
    const FunctionContext saved = m_fn;
    EnterClassElementCode();
    m_fn.classFieldInit = true;
    // The fresh context is not async, so await is no operator here, but inside an async function
    // the word must stay reserved.
    m_fn.awaitReserved = saved.awaitReserved || saved.async;
    m_fn.labelBase = static_cast<std::uint32_t>(m_labels.size());
    m_fn.scope = PushScope(ScopeKind::Function);
    const std::uint32_t value = ParseAssignment();
    PopScope();
    m_fn = saved;
    return value;
}

// what: 1 getter, 2 setter, 3 other; | 4 when static.
void CParser::DeclarePrivate(std::string_view name, std::uint8_t what, std::uint32_t pos) {
    ClassPrivate& c = m_classes.back();
    for (auto& [seen, had] : c.declared) {
        if (seen != name) continue;
        // A getter and a setter may share a name if both or neither are static. Static getter 5
        // and static setter 6 match and become 7; a third declaration then finds low bits 3 and
        // fails.
        const bool pair = ((had & 3) == 1 && (what & 3) == 2) || ((had & 3) == 2 && (what & 3) == 1);
        if (!pair || (had & 4) != (what & 4)) Fail(pos, "a private name is declared twice");
        had = 3 | (what & 4);  // a pair is complete
        return;
    }
    c.declared.emplace_back(name, what);
}

void CParser::EndClassPrivates() {
    // Taken off the stack first, so that back() below means the enclosing class. Names not
    // declared here are handed to it, and only the outermost class reports an error.
    ClassPrivate c = std::move(m_classes.back());
    m_classes.pop_back();
    for (const auto& [name, pos] : c.used) {
        bool found = false;
        for (const auto& d : c.declared) found = found || d.first == name;
        if (found) continue;
        if (m_classes.empty()) Fail(pos, "a private name is not declared in an enclosing class");
        m_classes.back().used.emplace_back(name, pos);
    }
}

}  // namespace JsSyntax

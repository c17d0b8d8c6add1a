// The parser's functions, arrow functions, classes and binding patterns.
#include "verify/JsParser.h"

namespace JsSyntax {

// Turns functions, arrow functions and binding patterns into tree nodes and declares the names
// they bind on the way. A function with its own keyword goes through ParseFunctionRest, which sets
// up a fresh m_fn and a scope, reads parameters and body, and puts the outer state back. An
// arrow's parameters arrive as expression nodes that were already read, and ToPattern rewrites
// them in place. An arrow with a block body shares ParseFunctionBody and CheckParamsAfterBody with
// the other functions, and both need m_fn to still describe the inner function. An id of 0 stands
// for a function without a name.
std::uint32_t CParser::ParseFunction(std::uint32_t start, bool declaration, bool isAsync, bool defaultExport) {
    Next();  // function
    const bool generator = Eat(Tok::Star);
    std::uint32_t id = 0;
    bool nameScope = false;
    if (Is(Tok::Name)) {
        if (declaration) {
            CheckIdentifier(m_tok, true);
            id = NewNode(NodeKind::BindingName, m_tok.start);
            SetName(id, m_tok);
            Next();
            Finish(id);
            const bool plain = !isAsync && !generator;
            // Runs before ParseFunctionRest pushes the function's scope, so the name is declared
            // around the function and not inside it. For "async function f" and "function* f"
            // plain is false.
            DeclareFunction(id, plain);
        } else {
            // the name of a function expression is seen inside it, with its own yield and await
            const FunctionContext saved = m_fn;
            m_fn.generator = generator;
            m_fn.async = isAsync;
            m_fn.awaitReserved = isAsync || m_options.module;
            m_fn.staticBlock = false;
            CheckIdentifier(m_tok, true);
            m_fn = saved;
            // This extra scope lies between the surrounding code and the function's own scope. The
            // name is thus unseen outside, and a parameter or variable of the same name inside can
            // hide it. It must stay open until ParseFunctionRest has returned.
            PushScope(ScopeKind::FunctionName);
            nameScope = true;
            id = NewNode(NodeKind::BindingName, m_tok.start);
            SetName(id, m_tok);
            Next();
            Finish(id);
            DeclareOwnName(id, BindingKind::FunctionName);
        }
    } else if (declaration && !defaultExport) {
        Fail(m_tok.start, "a function declaration has no name");
    }
    const std::uint32_t fn = ParseFunctionRest(start, id, isAsync, generator, PropKind::Init, false, false);
    if (nameScope) PopScope();
    if (declaration) N(fn).kind = NodeKind::FunctionDecl;
    return fn;
}

// Reads from the opening parenthesis of the parameters to the closing brace of the body; keyword,
// star and name must be consumed already. The node's children are the name if id is not 0, then
// the Params node, then the body. ExportBindingNames relies on the name being the first child.
std::uint32_t CParser::ParseFunctionRest(std::uint32_t start, std::uint32_t id, bool isAsync, bool generator,
                                         PropKind method, bool classMethod, bool derived) {
    (void)classMethod;
    const std::uint32_t fn = NewNode(NodeKind::Function, start);
    if (isAsync) N(fn).flags |= kAsync;
    if (generator) N(fn).flags |= kGenerator;
    const FunctionContext saved = m_fn;
    const std::uint32_t savedYield = m_yieldPos, savedAwait = m_awaitPos;
    // Starting from defaults keeps the outer function's loops, switches and duplicate parameter
    // mark out of this one; only strictness is carried in. ParseArrowFromCover instead changes a
    // few fields of the outer context, so an arrow keeps the outer new.target and super rights.
    m_fn = FunctionContext{};
    m_fn.strict = saved.strict;
    m_fn.async = isAsync;
    m_fn.generator = generator;
    m_fn.awaitReserved = isAsync || m_options.module;
    m_fn.function = true;
    m_fn.newTarget = true;
    // A getter, for example, gets superProperty but not superCall; a constructor gets superCall
    // only if its class is derived; a function passed as Init gets neither.
    m_fn.superProperty = method != PropKind::Init;
    m_fn.superCall = method == PropKind::Constructor && derived;
    m_fn.inParams = true;
    // Labels of the outer functions stay in m_labels, and this base marks where the function's own
    // ones begin, so that a jump need not reach across the function's border.
    m_fn.labelBase = static_cast<std::uint32_t>(m_labels.size());
    m_fn.scope = PushScope(ScopeKind::Function);
    // ParseArrowFromCover leaves this unset for its scope, since "arguments" inside an arrow means
    // that of the function around it.
    m_tree.scopes[m_fn.scope].ownArguments = true;
    std::uint32_t last = 0;
    if (id) Append(fn, last, id);
    const std::uint32_t params = NewNode(NodeKind::Params, m_tok.start);
    bool simple = true;
    ParseParams(params, simple);
    const std::uint32_t count = m_tree.ChildCount(params);
    if (method == PropKind::Get && count != 0) Fail(N(params).start, "a getter has parameters");
    // The count is tested first, so the first child is looked at only when there is exactly one.
    // "set x(a = 1)" passes, as its child is an AssignPattern, while "set x(...a)" is refused.
    if (method == PropKind::Set && (count != 1 || N(N(params).first).kind == NodeKind::Rest))
        Fail(N(params).start, "a setter has not exactly one parameter");
    Append(fn, last, params);
    m_fn.inParams = false;
    Append(fn, last, ParseFunctionBody(fn, params, simple, false));
    const bool becameStrict = m_fn.strict && !saved.strict;
    // The body may have turned strict mode on, so this waits until after it, and it must come
    // before m_fn is restored because it reads the inner strictness and duplicate mark.
    CheckParamsAfterBody(params, simple, false, method != PropKind::Init);
    // The name was checked under the outer rules before the body was seen. If a directive in the
    // body made the function strict, the name has to pass the strict rules as well.
    if (becameStrict && id && N(fn).kind != NodeKind::None) CheckIdentifierWord(Text(id), KeywordOf(Text(id)), false, N(id).start, true);
    if (m_fn.strict) N(fn).flags |= kStrictCode;
    PopScope();
    m_fn = saved;
    // The positions noted for yield and await inside this function must not count for the
    // expression that surrounds it.
    m_yieldPos = savedYield, m_awaitPos = savedAwait;
    return Finish(fn);
}

// The caller sets simple to true beforehand; it is only ever cleared here. "(a, b)" leaves it
// true, while a default value, a pattern or a rest parameter makes it false. A comma before the
// closing parenthesis is accepted, since the loop tests for the parenthesis after each comma.
void CParser::ParseParams(std::uint32_t params, bool& simple) {
    Expect(Tok::LParen, "(");
    std::uint32_t last = 0;
    while (!Eat(Tok::RParen)) {
        if (Is(Tok::Ellipsis)) {
            simple = false;
            const std::uint32_t r = NewNode(NodeKind::Rest, m_tok.start);
            Next();
            // The right side of an assignment is evaluated first in C++17, so N(r) is looked up
            // only after the nodes of the target have been made.
            N(r).first = ParseBindingTarget(BindingKind::Param);
            Append(params, last, Finish(r));
            if (!Is(Tok::RParen)) Fail(m_tok.start, "a rest parameter is not the last");
            // The closing parenthesis is still the current token here, and the loop condition
            // consumes it.
            continue;
        }
        const std::uint32_t p = ParseBindingElement(BindingKind::Param);
        if (N(p).kind != NodeKind::BindingName) simple = false;
        Append(params, last, p);
        if (!Is(Tok::RParen)) Expect(Tok::Comma, ",");
    }
    Finish(params);
}

std::uint32_t CParser::ParseFunctionBody(std::uint32_t fn, std::uint32_t params, bool simple, bool arrow) {
    (void)fn, (void)params, (void)arrow;
    const std::uint32_t body = NewNode(NodeKind::FunctionBody, m_tok.start);
    Expect(Tok::LBrace, "{");
    const bool wasStrict = m_fn.strict;
    std::uint32_t last = 0;
    // Reads statements up to the closing brace but leaves that brace as the current token. A
    // directive at the start of the body can switch m_fn.strict on during this call, which is why
    // the old value was kept.
    ParseBody(body, last, false, Tok::RBrace, fn);
    // In sloppy code the change of the flag is proof enough: "function f(a = 1) { "use strict"; }"
    // enters with false, leaves with true and has non-simple parameters.
    if (m_fn.strict && !wasStrict && !simple) Fail(N(body).start, "\"use strict\" stands in a function with non-simple parameters");
    // If the code around was strict already, the flag cannot show whether the body has a directive
    // of its own. The leading directives are compared by source text instead, quotes included, and
    // the walk ends at the first other statement.
    if (m_fn.strict && wasStrict && !simple) {
        for (std::uint32_t d = N(body).first; d && N(d).kind == NodeKind::Directive; d = N(d).next)
            if (Text(d) == "\"use strict\"" || Text(d) == "'use strict'")
                Fail(N(d).start, "\"use strict\" stands in a function with non-simple parameters");
    }
    Next();  // }
    return Finish(body);
}

// What only the body can tell: whether the code is strict, for the parameters' names.
void CParser::CheckParamsAfterBody(std::uint32_t params, bool simple, bool arrow, bool method) {
    // duplicateParam holds the position plus one, so that 0 can mean none even for a name at
    // position 0. "function f(a, a) {}" is let through only in sloppy code, with simple
    // parameters, and not for arrows or methods.
    if (m_fn.duplicateParam && (m_fn.strict || !simple || arrow || method))
        Fail(m_fn.duplicateParam - 1, "a parameter name is used twice");
    if (!m_fn.strict) return;
    std::vector<std::uint32_t> names;
    CollectBoundNames(params, names);
    for (const std::uint32_t n : names) CheckIdentifierWord(Text(n), KeywordOf(Text(n)), false, N(n).start, true);
}

// Builds an arrow whose parameters were read as an expression before "=>" was seen. The marks tell
// where the records made during that reading begin. The current token must be the arrow itself.
std::uint32_t CParser::ParseArrowFromCover(std::uint32_t start, std::uint32_t params, bool isAsync,
                                           std::uint32_t refMark, std::uint32_t scopeMark) {
    const std::uint32_t arrow = NewNode(NodeKind::Arrow, start);
    if (isAsync) N(arrow).flags |= kAsync;
    const FunctionContext saved = m_fn;
    const std::uint32_t outerScope = m_scope;
    m_fn.async = isAsync;
    m_fn.generator = false;
    m_fn.arrow = true;
    m_fn.function = true;
    // The body of an arrow that is not async is no async code: there "await" is a name
    // (in a script), also inside an async function; a static block reserves it still.
    m_fn.awaitReserved = isAsync || m_options.module || (saved.awaitReserved && !saved.async);
    m_fn.staticBlock = false;
    m_fn.labelBase = static_cast<std::uint32_t>(m_labels.size());
    m_fn.loops = m_fn.switches = 0;
    m_fn.duplicateParam = 0;
    m_fn.inParams = false;
    m_fn.scope = PushScope(ScopeKind::Function);
    // The parameters were read while the outer scope was current, so what was recorded since the
    // marks has to move into the arrow's scope. Otherwise a name used in a default value would not
    // find the parameters declared below.
    MoveIntoScope(m_scope, outerScope, refMark, scopeMark);
    N(params).kind = NodeKind::Params;
    bool simple = true;
    for (std::uint32_t p = N(params).first; p; p = N(p).next) {
        if (N(p).kind == NodeKind::Spread) N(p).kind = NodeKind::Rest;
        // Must come before ToPattern, which turns an Assign into an AssignPattern and would accept
        // "...a = 1".
        if (N(p).kind == NodeKind::Rest && N(N(p).first).kind == NodeKind::Assign)
            Fail(N(p).start, "a rest parameter has a default value");
        ToPattern(p, true, BindingKind::Param);
        // ToPattern has turned a plain Name into a BindingName by now; testing earlier would make
        // every parameter list look non-simple.
        if (N(p).kind != NodeKind::BindingName) simple = false;
        if (N(p).kind == NodeKind::Rest && N(p).next) Fail(N(p).start, "a rest parameter is not the last");
    }
    if (m_fn.duplicateParam) Fail(m_fn.duplicateParam - 1, "a parameter name is used twice");
    std::uint32_t last = 0;
    Append(arrow, last, params);
    Expect(Tok::Arrow, "=>");
    if (Is(Tok::LBrace)) {
        Append(arrow, last, ParseFunctionBody(arrow, params, simple, true));
        CheckParamsAfterBody(params, simple, true, false);
    } else {
        // An expression body can hold no directive, so strictness cannot change and the names
        // checked by ToPattern need no second look.
        N(arrow).flags |= kExpressionBody;
        Append(arrow, last, ParseAssignment(false));
    }
    if (m_fn.strict) N(arrow).flags |= kStrictCode;
    PopScope();
    m_fn = saved;
    return Finish(arrow);
}

std::uint32_t CParser::BindingIdentifier(BindingKind kind) {
    if (!Is(Tok::Name)) Unexpected();
    CheckIdentifier(m_tok, true);
    const std::uint32_t n = NewNode(NodeKind::BindingName, m_tok.start);
    SetName(n, m_tok);
    Next();
    Finish(n);
    Declare(n, kind);
    return n;
}

std::uint32_t CParser::ParseBindingTarget(BindingKind kind) {
    if (Is(Tok::LBracket)) return ParseBindingPatternArray(kind);
    if (Is(Tok::LBrace)) return ParseBindingPatternObject(kind);
    return BindingIdentifier(kind);
}

// Without "=" the bare target is returned, not a wrapper. ParseParams depends on this: "a" comes
// back as a BindingName and counts as simple, "a = 1" as an AssignPattern and does not.
std::uint32_t CParser::ParseBindingElement(BindingKind kind) {
    const std::uint32_t start = m_tok.start;
    const std::uint32_t target = ParseBindingTarget(kind);
    if (!Eat(Tok::Assign)) return target;
    const std::uint32_t value = ParseAssignment();
    if (N(target).kind == NodeKind::BindingName) NoteNamedEvaluation(target, value);
    return Wrap(NodeKind::AssignPattern, start, target, value);
}

std::uint32_t CParser::ParseBindingPatternArray(BindingKind kind) {
    const std::uint32_t n = NewNode(NodeKind::ArrayPattern, m_tok.start);
    Next();
    std::uint32_t last = 0;
    while (!Eat(Tok::RBracket)) {
        // A comma met where an element should start is a hole. "[a,,b]" gives a, Hole, b, because
        // the first comma is consumed after a; "[a,]" gives just a.
        if (Is(Tok::Comma)) {
            Append(n, last, NewNode(NodeKind::Hole, m_tok.start));
            Next();
            continue;
        }
        if (Is(Tok::Ellipsis)) {
            const std::uint32_t r = NewNode(NodeKind::Rest, m_tok.start);
            Next();
            N(r).first = ParseBindingTarget(kind);
            Append(n, last, Finish(r));
            Expect(Tok::RBracket, "]");
            break;
        }
        Append(n, last, ParseBindingElement(kind));
        if (!Is(Tok::RBracket)) Expect(Tok::Comma, ",");
    }
    return Finish(n);
}

std::uint32_t CParser::ParseBindingPatternObject(BindingKind kind) {
    const std::uint32_t n = NewNode(NodeKind::ObjectPattern, m_tok.start);
    Next();
    std::uint32_t last = 0;
    while (!Eat(Tok::RBrace)) {
        const std::uint32_t start = m_tok.start;
        if (Is(Tok::Ellipsis)) {
            const std::uint32_t r = NewNode(NodeKind::Rest, start);
            Next();
            N(r).first = BindingIdentifier(kind);
            Append(n, last, Finish(r));
            Expect(Tok::RBrace, "}");
            break;
        }
        const std::uint32_t p = NewNode(NodeKind::Property, start);
        std::uint32_t pl = 0;
        // ParsePropertyKey moves past the key, but the shorthand form needs the same token again
        // to make the binding.
        const Token keyTok = m_tok;
        bool computed = false;
        const std::uint32_t key = ParsePropertyKey(computed);
        if (computed) N(p).flags |= kComputed;
        Append(p, pl, key);
        if (Eat(Tok::Colon)) {
            Append(p, pl, ParseBindingElement(kind));
        } else {
            // "{a}" may stand for "{a: a}", but a string, number or computed key names no variable
            // and needs a colon.
            if (keyTok.type != Tok::Name || computed) Unexpected();
            N(p).flags |= kShorthand;
            CheckIdentifier(keyTok, true);
            const std::uint32_t b = NewNode(NodeKind::BindingName, keyTok.start);
            SetName(b, keyTok);
            // The parser is already past the key, so the end is taken from the saved token.
            N(b).end = keyTok.end;
            Declare(b, kind);
            std::uint32_t value = b;
            if (Eat(Tok::Assign)) {
                const std::uint32_t init = ParseAssignment();
                NoteNamedEvaluation(b, init);
                value = Wrap(NodeKind::AssignPattern, keyTok.start, b, init);
            }
            Append(p, pl, value);
        }
        Append(n, last, Finish(p));
        if (!Is(Tok::RBrace)) Expect(Tok::Comma, ",");
    }
    return Finish(n);
}

// An expression read before it was known to be a pattern, made one: for parameters
// (binding: names declared) or for an assignment (names stay references).
void CParser::ToPattern(std::uint32_t n, bool binding, BindingKind kind) {
    Node& node = N(n);
    if (binding && (node.flags & kParenthesized)) Fail(node.start, "a parameter is in parentheses");
    switch (node.kind) {
    case NodeKind::Name:
        if (binding) {
            CheckIdentifierWord(Text(n), KeywordOf(Text(n)), false, node.start, true);
            node.kind = NodeKind::BindingName;
            Declare(n, kind);
        } else {
            CheckSimpleTarget(n, node.start);
        }
        return;
    case NodeKind::Member:
        if (binding) Fail(node.start, "a member cannot be a parameter");
        return;
    case NodeKind::Object:
    case NodeKind::Array:
    case NodeKind::ObjectPattern:
    case NodeKind::ArrayPattern: {
        if (node.flags & kParenthesized) Fail(node.start, "a pattern is in parentheses");
        const bool object = node.kind == NodeKind::Object || node.kind == NodeKind::ObjectPattern;
        node.kind = object ? NodeKind::ObjectPattern : NodeKind::ArrayPattern;
        // Holes are left as they are. A default value on a rest element is refused before the
        // recursion, which would otherwise convert it.
        for (std::uint32_t c = node.first; c; c = N(c).next) {
            if (N(c).kind == NodeKind::Spread || N(c).kind == NodeKind::Rest) {
                if (N(c).next) Fail(N(c).start, "a rest element is not the last");
                N(c).kind = NodeKind::Rest;
                const NodeKind inner = N(N(c).first).kind;
                if (inner == NodeKind::Assign) Fail(N(c).start, "a rest element has a default value");
                if (object && (inner == NodeKind::Object || inner == NodeKind::Array) && !(N(N(c).first).flags & kParenthesized))
                    Fail(N(c).start, "an object rest element is a pattern");
                ToPattern(N(c).first, binding, kind);
            } else if (N(c).kind == NodeKind::Property) {
                ToPatternProperty(c, binding, kind);
            } else if (N(c).kind != NodeKind::Hole) {
                ToPattern(c, binding, kind);
            }
        }
        return;
    }
    case NodeKind::AssignPattern:
        ToPattern(node.first, binding, kind);
        return;
    case NodeKind::Assign:
        // Only a plain "=" can become a default value, so "[a += 1]" and "[(a = 1)]" are refused.
        // Just the target is converted; the value after it stays an expression.
        if (node.op != static_cast<std::uint16_t>(Tok::Assign) || (node.flags & kParenthesized))
            Fail(node.start, "the left side cannot be assigned to");
        node.kind = NodeKind::AssignPattern;
        ToPattern(node.first, binding, kind);
        return;
    case NodeKind::Rest:
        ToPattern(node.first, binding, kind);
        return;
    default: Fail(node.start, binding ? "a parameter is not a name or pattern" : "the left side cannot be assigned to");
    }
}

void CParser::ToPatternProperty(std::uint32_t n, bool binding, BindingKind kind) {
    if (N(n).op != static_cast<std::uint16_t>(PropKind::Init)) Fail(N(n).start, "a method stands in a pattern");
    // The children are key and value, in that order. In "{a: b}" only b becomes a target, and the
    // key a is left alone.
    const std::uint32_t value = N(N(n).first).next;
    ToPattern(value, binding, kind);
}

}  // namespace JsSyntax

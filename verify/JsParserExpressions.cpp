// The parser's expressions, from the comma down to the literals.
#include "verify/JsParser.h"
#include "verify/RegExpSyntax.h"
#include "platform/TextEncoding.h"

namespace JsSyntax {

namespace {

// Binding strength of a binary operator, 0 for none. "in" counts as an operator
// unless noIn (the head of a for loop).
int Precedence(const Token& t, bool noIn) {
    // A higher number binds tighter, and 0 ends the loop in ParseBinary. ParseYield also uses it
    // to see whether a token can only continue an expression.
    switch (t.type) {
    case Tok::QQ: return 1;
    case Tok::PipePipe: return 2;
    case Tok::AmpAmp: return 3;
    case Tok::Pipe: return 4;
    case Tok::Caret: return 5;
    case Tok::Amp: return 6;
    case Tok::EqEq: case Tok::Ne: case Tok::EqEqEq: case Tok::NeEq: return 7;
    case Tok::Lt: case Tok::Gt: case Tok::Le: case Tok::Ge: return 8;
    case Tok::Shl: case Tok::Sar: case Tok::Shr: return 9;
    case Tok::Plus: case Tok::Minus: return 10;
    case Tok::Star: case Tok::Slash: case Tok::Percent: return 11;
    case Tok::StarStar: return 12;
    case Tok::Name:
        if (t.flags & kEscaped) return 0;
        if (t.kw == Kw::Instanceof) return 8;
        // With noIn the word is left unread, so that in "for (x in y)" the loop head can find it.
        if (t.kw == Kw::In && !noIn) return 8;
        return 0;
    default: return 0;
    }
}

bool IsAssignOp(Tok t) {
    // The range test depends on the order of the Tok values: each token placed between PlusAssign
    // and QQAssign counts as an assignment operator. SlashAssign is tested by itself.
    return t == Tok::Assign || (t >= Tok::PlusAssign && t <= Tok::QQAssign) || t == Tok::SlashAssign;
}

}  // namespace

// An arrow function as a whole: after it no operator may follow.
static bool IsBareArrow(const Node& n) { return n.kind == NodeKind::Arrow && !(n.flags & kParenthesized); }

// A single expression is returned as it is, so a Sequence made here has at least two children.
std::uint32_t CParser::ParseExpression(bool noIn) {
    const std::uint32_t start = m_tok.start;
    const std::uint32_t first = ParseAssignment(noIn);
    if (!Is(Tok::Comma)) return first;
    const std::uint32_t seq = NewNode(NodeKind::Sequence, start);
    std::uint32_t last = 0;
    Append(seq, last, first);
    while (Eat(Tok::Comma)) Append(seq, last, ParseAssignment(noIn));
    return Finish(seq);
}

// Positions in CoverFacts are stored plus one, so that 0 can mean "not seen"; hence the
// subtraction. trailingComma is left out on purpose: "[...a,]" is a valid literal and fails only
// as a pattern or a parameter.
void CParser::CheckCoverFacts(const CoverFacts& facts) {
    if (facts.shorthandInit) Fail(facts.shorthandInit - 1, "\"=\" stands in an object literal");
    if (facts.doubleProto) Fail(facts.doubleProto - 1, "an object literal sets __proto__ twice");
}

// A position already noted is kept, so the error names the first place found.
static void Merge(CoverFacts& into, const CoverFacts& from) {
    if (!into.shorthandInit) into.shorthandInit = from.shorthandInit;
    if (!into.doubleProto) into.doubleProto = from.doubleProto;
    if (!into.trailingComma) into.trailingComma = from.trailingComma;
}

// The left side is read as an expression first and reinterpreted as a target once an assignment
// operator shows up. Faults that are faults only in a literal are collected in facts. With outer
// they go up to the enclosing literal, which may still become a pattern; without it they are
// raised here. So "({a = 1})" fails, while "({a = 1} = b)" passes.
std::uint32_t CParser::ParseAssignment(bool noIn, CoverFacts* outer) {
    struct DepthGuard {
        int& d;
        // The destructor lowers the depth on every way out, including an exception, so the counter
        // stays in step with the recursion.
        ~DepthGuard() { --d; }
    } guard{++m_depth};
    // Nested expressions come back through this method, so the limit of 1500 keeps deep input from
    // using up the stack.
    if (m_depth > 1500) Fail(m_tok.start, "the text is nested too deeply");
    if (IsWord(Kw::Yield) && m_fn.generator) return ParseYield(noIn);
    // Arrow parameters may only begin where an assignment expression begins. ParseNameExpression
    // and ParseParenthesized compare their token with this position, so in "a + (b) => c" the
    // parenthesis is not taken as a parameter list.
    m_arrowStart = m_tok.start;
    const std::uint32_t start = m_tok.start;
    CoverFacts facts;
    const std::uint32_t left = ParseConditional(noIn, facts);
    if (IsBareArrow(N(left)) || !IsAssignOp(m_tok.type)) {
        if (outer) Merge(*outer, facts);
        else CheckCoverFacts(facts);
        return left;
    }
    const Tok op = m_tok.type;
    const std::uint32_t opPos = m_tok.start;
    const NodeKind k = N(left).kind;
    // Only a plain "=" after a bare literal makes a pattern. "[a] += 1" and "({a}) = 1" go to the
    // other branch and fail there as targets.
    if (op == Tok::Assign && (k == NodeKind::Object || k == NodeKind::Array) && !(N(left).flags & kParenthesized)) {
        ToAssignmentTarget(left, facts);
    } else {
        CheckCoverFacts(facts);
        CheckSimpleTarget(left, opPos, op == Tok::AmpAmpAssign || op == Tok::PipePipeAssign || op == Tok::QQAssign);
    }
    Next();
    // The recursion makes assignment group to the right: "a = b = c" is a = (b = c). No outer is
    // passed, since the right side cannot become part of a pattern, so its facts are settled
    // inside the call.
    const std::uint32_t value = ParseAssignment(noIn);
    if (op == Tok::Assign && N(left).kind == NodeKind::Name) NoteNamedEvaluation(left, value);
    const std::uint32_t n = Wrap(NodeKind::Assign, start, left, value);
    N(n).op = static_cast<std::uint16_t>(op);
    return n;
}

// left of "=" or of a for-in/of loop: a pattern if a literal, else a simple target.
void CParser::ToAssignmentTarget(std::uint32_t n, const CoverFacts& facts) {
    const NodeKind k = N(n).kind;
    if ((k == NodeKind::Object || k == NodeKind::Array) && !(N(n).flags & kParenthesized)) {
        if (facts.trailingComma) Fail(facts.trailingComma - 1, "a rest element is followed by \",\"");
        ToPattern(n, false, BindingKind::Var);
        return;
    }
    // A target that is not a bare literal may still contain one, for example as an object whose
    // member is assigned to, so the facts of the literal must hold here.
    CheckCoverFacts(facts);
    CheckSimpleTarget(n, N(n).start);
}

// What may be assigned to by "+=", "++" and the like: a name or a member.
void CParser::CheckSimpleTarget(std::uint32_t n, std::uint32_t pos, bool logical) {
    const Node& node = N(n);
    // An optional chain arrives wrapped in a Chain node and not as a Member, so "a?.b = 1" matches
    // no case below and reaches the error at the end.
    if (node.kind == NodeKind::Member) return;
    // f() = 1 of old sloppy code parses and fails when it runs
    if (node.kind == NodeKind::Call && !Strict() && !logical && !(node.flags & kOptional)) return;
    if (node.kind == NodeKind::Name) {
        if (Strict() && (Text(n) == "eval" || Text(n) == "arguments"))
            Fail(node.start, "eval or arguments is assigned to in strict code");
        return;
    }
    Fail(pos, "the left side cannot be assigned to");
}

std::uint32_t CParser::ParseYield(bool noIn) {
    if (m_fn.inParams) Fail(m_tok.start, "yield stands in parameters");
    const std::uint32_t n = NewNode(NodeKind::Yield, m_tok.start);
    // Only the first yield is noted, again as position plus one. If the surrounding parentheses
    // turn out to be arrow parameters, this is how the yield in them is found afterwards.
    if (!m_yieldPos) m_yieldPos = m_tok.start + 1;
    Next();
    // A line break ends the expression: the next line is not the operand of yield.
    if (NewlineBefore()) return Finish(n);
    if (Eat(Tok::Star)) {
        N(n).flags |= kDelegate;
        N(n).first = ParseAssignment(noIn);
        return Finish(n);
    }
    // The operand is optional. These tokens cannot start an expression, so yield stands alone
    // before them, as in "[yield]" or "f(yield, 1)".
    switch (m_tok.type) {
    case Tok::RParen: case Tok::RBracket: case Tok::RBrace: case Tok::Comma: case Tok::Semicolon:
    case Tok::Colon: case Tok::End: case Tok::Question: case Tok::Arrow:
    case Tok::TemplateMiddle: case Tok::TemplateTail:
        return Finish(n);
    case Tok::Name:
        if (m_tok.kw == Kw::In && !(m_tok.flags & kEscaped)) return Finish(n);
        break;
    default:
        // A binary operator cannot start an operand, except "/", which opens a regular expression,
        // and "+" and "-", which are also unary. "/=" is excepted below for the same reason as
        // "/".
        if (Precedence(m_tok, false) && m_tok.type != Tok::Slash && m_tok.type != Tok::Plus && m_tok.type != Tok::Minus)
            return Finish(n);
        if (IsAssignOp(m_tok.type) && m_tok.type != Tok::SlashAssign) return Finish(n);
        break;
    }
    N(n).first = ParseAssignment(noIn);
    return Finish(n);
}

// facts is passed to the test only, because without a "?" the test may still turn out to be a
// pattern. The two branches settle their own facts.
std::uint32_t CParser::ParseConditional(bool noIn, CoverFacts& facts) {
    const std::uint32_t start = m_tok.start;
    const std::uint32_t test = ParseBinary(0, noIn, facts);
    if (IsBareArrow(N(test)) || !Is(Tok::Question)) return test;
    Next();
    // Between "?" and ":" the word in is an operator even in the head of a for loop; only the last
    // branch follows noIn.
    const std::uint32_t yes = ParseAssignment(false);
    Expect(Tok::Colon, ":");
    const std::uint32_t no = ParseAssignment(noIn);
    return Wrap(NodeKind::Conditional, start, test, yes, no);
}

std::uint32_t CParser::ParseBinaryOperand(bool noIn, CoverFacts& facts) {
    if (!Is(Tok::PrivateName)) return ParseUnary(facts);
    // #x in object
    const std::uint32_t n = NewNode(NodeKind::PrivateName, m_tok.start);
    SetName(n, m_tok);
    if (m_classes.empty()) Fail(m_tok.start, "a private name stands outside a class");
    // The use is only noted. EndClassPrivates looks for the declaration when the class body ends,
    // or passes the name to the enclosing class.
    m_classes.back().used.emplace_back(m_tok.value, m_tok.start);
    Next();
    if (!IsWord(Kw::In) || noIn) Fail(N(n).start, "a private name stands alone");
    return Finish(n);
}

static bool IsLogicalOf(const Node& n, Tok a, Tok b) {
    return n.kind == NodeKind::Logical && !(n.flags & kParenthesized) &&
           (n.op == static_cast<std::uint16_t>(a) || n.op == static_cast<std::uint16_t>(b));
}

// Takes operators that bind tighter than minPrec and leaves the rest to the caller. In "a - b - c"
// the right side is read with minPrec 10, so the second minus (10) is left and the result is (a -
// b) - c. In "a + b * c" the star (11) exceeds 10 and goes into the right operand.
std::uint32_t CParser::ParseBinary(int minPrec, bool noIn, CoverFacts& facts) {
    const std::uint32_t start = m_tok.start;
    std::uint32_t left = ParseBinaryOperand(noIn, facts);
    while (true) {
        const int prec = Precedence(m_tok, noIn);
        if (prec == 0 || prec <= minPrec || IsBareArrow(N(left))) break;
        if (N(left).kind == NodeKind::PrivateName && !IsWord(Kw::In)) Fail(N(left).start, "a private name stands alone");
        // A copy, because Next and the operand's parsing replace m_tok while the operator's type
        // and position are still needed.
        const Token op = m_tok;
        // "-a ** b" is refused, while "(-a) ** b" and "a ** -b" are accepted: only the left
        // operand is tested.
        if (op.type == Tok::StarStar && (N(left).kind == NodeKind::Unary || N(left).kind == NodeKind::Await) &&
            !(N(left).flags & kParenthesized))
            Fail(op.start, "a unary expression stands before \"**\" without parentheses");
        Next();
        // "**" groups to the right: its right side is read with 11 instead of 12, so in "a ** b **
        // c" the second operator is taken there, giving a ** (b ** c).
        const std::uint32_t right = ParseBinary(op.type == Tok::StarStar ? prec - 1 : prec, noIn, facts);
        // Catches "1 + #x in a": the right side of "+" is read with minPrec 10, the word in (8) is
        // left unread, and #x comes back without its operator.
        if (N(right).kind == NodeKind::PrivateName) Fail(N(right).start, "a private name stands alone");
        const bool logical = op.type == Tok::QQ || op.type == Tok::PipePipe || op.type == Tok::AmpAmp;
        if (op.type == Tok::QQ && (IsLogicalOf(N(left), Tok::PipePipe, Tok::AmpAmp) || IsLogicalOf(N(right), Tok::PipePipe, Tok::AmpAmp)))
            Fail(op.start, "\"??\" is mixed with \"||\" or \"&&\" without parentheses");
        if ((op.type == Tok::PipePipe || op.type == Tok::AmpAmp) && (IsLogicalOf(N(left), Tok::QQ, Tok::QQ) || IsLogicalOf(N(right), Tok::QQ, Tok::QQ)))
            Fail(op.start, "\"??\" is mixed with \"||\" or \"&&\" without parentheses");
        left = Wrap(logical ? NodeKind::Logical : NodeKind::Binary, start, left, right);
        // All word operators share the token type Name, so their op is 200 plus the keyword's
        // number. ParseUnary encodes delete, void and typeof the same way.
        N(left).op = op.type == Tok::Name ? static_cast<std::uint16_t>(200 + static_cast<int>(op.kw))
                                          : static_cast<std::uint16_t>(op.type);
    }
    return left;
}

std::uint32_t CParser::ParseUnary(CoverFacts& facts) {
    const std::uint32_t start = m_tok.start;
    const Tok t = m_tok.type;
    const bool word = t == Tok::Name && !(m_tok.flags & kEscaped);
    // Outside async code and static blocks await is not an operator; the word falls through to
    // ParsePostfix and is read as a name.
    if (word && m_tok.kw == Kw::Await && (m_fn.async || m_fn.staticBlock)) {
        if (m_fn.inParams || m_fn.staticBlock || m_fn.classFieldInit) Fail(start, "await cannot stand here");
        // The first position is kept plus one, so that a parenthesized list that becomes arrow
        // parameters can be refused for an await inside it.
        if (!m_awaitPos) m_awaitPos = start + 1;
        Next();
        CoverFacts inner;
        const std::uint32_t arg = ParseUnary(inner);
        CheckCoverFacts(inner);
        return Wrap(NodeKind::Await, start, arg);
    }
    const bool unaryWord = word && (m_tok.kw == Kw::Delete || m_tok.kw == Kw::Void || m_tok.kw == Kw::Typeof);
    if (unaryWord || t == Tok::Plus || t == Tok::Minus || t == Tok::Bang || t == Tok::Tilde) {
        const std::uint16_t op = unaryWord ? static_cast<std::uint16_t>(200 + static_cast<int>(m_tok.kw)) : static_cast<std::uint16_t>(t);
        const bool isDelete = unaryWord && m_tok.kw == Kw::Delete;
        Next();
        // The operand of a prefix operator can never become a pattern, so its facts are collected
        // apart and checked at once instead of going to the caller.
        CoverFacts inner;
        const std::uint32_t arg = ParseUnary(inner);
        CheckCoverFacts(inner);
        // The Parenthesized flag does not change the node's kind, so "delete (x)" fails like
        // "delete x"; "delete x.y" is a Member and passes.
        if (isDelete && Strict() && N(arg).kind == NodeKind::Name) Fail(start, "a name is deleted in strict code");
        // A Member's first child is the object and the next sibling the property, which is what
        // the two lookups reach.
        if (isDelete && N(arg).kind == NodeKind::Member && N(N(N(arg).first).next).kind == NodeKind::PrivateName)
            Fail(start, "a private member is deleted");
        const std::uint32_t n = Wrap(NodeKind::Unary, start, arg);
        N(n).op = op;
        return n;
    }
    if (t == Tok::PlusPlus || t == Tok::MinusMinus) {
        Next();
        CoverFacts inner;
        const std::uint32_t arg = ParseUnary(inner);
        CheckCoverFacts(inner);
        CheckSimpleTarget(arg, start);
        const std::uint32_t n = Wrap(NodeKind::Update, start, arg);
        N(n).op = static_cast<std::uint16_t>(t);
        // "++a" and "a++" are both Update nodes with the same op; this flag alone tells them
        // apart.
        N(n).flags |= kPrefix;
        return n;
    }
    return ParsePostfix(facts);
}

std::uint32_t CParser::ParsePostfix(CoverFacts& facts) {
    const std::uint32_t start = m_tok.start;
    const std::uint32_t e = ParseCallOrMember(facts);
    // After a line break "++" belongs to what follows: "a", line break, "++b" leaves a as a
    // complete expression.
    if (IsBareArrow(N(e)) || NewlineBefore() || !(Is(Tok::PlusPlus) || Is(Tok::MinusMinus))) return e;
    CheckSimpleTarget(e, m_tok.start);
    const Tok t = m_tok.type;
    Next();
    const std::uint32_t n = Wrap(NodeKind::Update, start, e);
    N(n).op = static_cast<std::uint16_t>(t);
    return n;
}

// Reads the leading operand and hands it to ParseSubscripts, which adds members, calls and
// templates. Only ParsePrimary gets facts, since the other three forms cannot be literals that
// turn into patterns.
std::uint32_t CParser::ParseCallOrMember(CoverFacts& facts) {
    const std::uint32_t start = m_tok.start;
    std::uint32_t base;
    if (IsWord(Kw::New)) {
        base = ParseNew();
    } else if (IsWord(Kw::Super)) {
        base = ParseSuper();
    } else if (IsWord(Kw::Import)) {
        base = ParseImportExpression(start);
    } else {
        base = ParsePrimary(facts);
    }
    bool chained = false;
    return ParseSubscripts(start, base, false, chained);
}

// Only the token after super is examined, not consumed; ParseSubscripts or ParseNew reads it next.
// A Super node therefore stands before "(", "." or "[" and nowhere else.
std::uint32_t CParser::ParseSuper() {
    const std::uint32_t n = NewNode(NodeKind::Super, m_tok.start);
    Next();
    if (Is(Tok::LParen)) {
        if (!m_fn.superCall) Fail(N(n).start, "super() stands outside the constructor of a derived class");
    } else if (Is(Tok::Dot) || Is(Tok::LBracket)) {
        if (!m_fn.superProperty) Fail(N(n).start, "super stands outside a method");
        if (Is(Tok::Dot) && Peek().type == Tok::PrivateName) Fail(N(n).start, "super has no private members");
    } else {
        Fail(N(n).start, "super stands alone");
    }
    return Finish(n);
}

std::uint32_t CParser::ParseMemberName() {
    if (Is(Tok::PrivateName)) {
        const std::uint32_t n = NewNode(NodeKind::PrivateName, m_tok.start);
        SetName(n, m_tok);
        if (m_classes.empty()) Fail(m_tok.start, "a private name stands outside a class");
        m_classes.back().used.emplace_back(m_tok.value, m_tok.start);
        Next();
        return Finish(n);
    }
    // Every Name token is accepted, keywords included, so "a.class" is a member like any other and
    // no identifier check is made.
    if (!Is(Tok::Name)) Unexpected();
    const std::uint32_t n = NewNode(NodeKind::PropertyName, m_tok.start);
    SetName(n, m_tok);
    Next();
    return Finish(n);
}

// Works from left to right and makes the expression so far the first child of the next node, all
// with the same start: "a.b(c)" is a Call whose callee is the Member a.b. With noCalls a "(" is
// left for the caller, which is how ParseNew keeps its arguments.
std::uint32_t CParser::ParseSubscripts(std::uint32_t start, std::uint32_t base, bool noCalls, bool& chained) {
    if (IsBareArrow(N(base))) return base;
    while (true) {
        if (Is(Tok::Dot)) {
            Next();
            base = Wrap(NodeKind::Member, start, base, ParseMemberName());
        } else if (Is(Tok::QDot)) {
            if (noCalls) Fail(m_tok.start, "an optional chain stands in a new expression");
            // Stays set for the rest of the loop, so that a later template is refused even if
            // plain members lie between, as in "a?.b.c" followed by a template.
            chained = true;
            Next();
            std::uint32_t n;
            if (Is(Tok::LParen)) {
                n = NewNode(NodeKind::Call, start);
                std::uint32_t last = 0;
                Append(n, last, base);
                ParseArguments(n, last);
            } else if (Eat(Tok::LBracket)) {
                const std::uint32_t prop = ParseExpression();
                Expect(Tok::RBracket, "]");
                n = Wrap(NodeKind::Member, start, base, prop);
                N(n).flags |= kComputed;
            } else if (Is(Tok::Template) || Is(Tok::TemplateHead)) {
                Fail(m_tok.start, "a template is tagged by an optional chain");
            } else {
                n = Wrap(NodeKind::Member, start, base, ParseMemberName());
            }
            // Marks only the link written with "?."; in "a?.b.c" the Member for .c has no flag and
            // lies in the same Chain.
            N(n).flags |= kOptional;
            base = Finish(n);
        } else if (Is(Tok::LBracket)) {
            Next();
            const std::uint32_t prop = ParseExpression();
            Expect(Tok::RBracket, "]");
            base = Wrap(NodeKind::Member, start, base, prop);
            N(base).flags |= kComputed;
        } else if (Is(Tok::Template) || Is(Tok::TemplateHead)) {
            if (chained) Fail(m_tok.start, "a template is tagged by an optional chain");
            base = Wrap(NodeKind::TaggedTemplate, start, base, ParseTemplate(true));
        } else if (Is(Tok::LParen) && !noCalls) {
            const bool directEval = N(base).kind == NodeKind::Name && Text(base) == "eval" && !(N(base).flags & kParenthesized);
            const std::uint32_t n = NewNode(NodeKind::Call, start);
            std::uint32_t last = 0;
            Append(n, last, base);
            ParseArguments(n, last);
            base = Finish(n);
            if (directEval) m_directEvalScopes.push_back(m_scope);
        } else {
            break;
        }
    }
    // One Chain node encloses the whole run of links. In "(a?.b).c" the parentheses end the chain,
    // and .c is a Member outside it.
    if (chained && !noCalls) base = Wrap(NodeKind::Chain, start, base);
    return base;
}

// "(" arguments ")" appended to call.
std::uint32_t CParser::ParseArguments(std::uint32_t call, std::uint32_t& last) {
    // last comes in as the callee's position in the child list and moves on with each argument, so
    // the arguments follow the callee as siblings. A comma before ")" is accepted and adds
    // nothing; two commas in a row fail when an expression is expected.
    Expect(Tok::LParen, "(");
    while (!Eat(Tok::RParen)) {
        if (Is(Tok::Ellipsis)) {
            const std::uint32_t s = NewNode(NodeKind::Spread, m_tok.start);
            Next();
            N(s).first = ParseAssignment();
            Append(call, last, Finish(s));
        } else {
            Append(call, last, ParseAssignment());
        }
        if (!Is(Tok::RParen)) Expect(Tok::Comma, ",");
    }
    return call;
}

std::uint32_t CParser::ParseNew() {
    const std::uint32_t start = m_tok.start;
    Next();
    if (Eat(Tok::Dot)) {
        if (!(Is(Tok::Name) && m_tok.kw == Kw::Target && !(m_tok.flags & kEscaped))) Unexpected();
        if (!m_fn.newTarget) Fail(start, "new.target stands outside a function");
        Next();
        const std::uint32_t n = NewNode(NodeKind::MetaProperty, start);
        return Finish(n);
    }
    const std::uint32_t calleeStart = m_tok.start;
    std::uint32_t callee;
    if (IsWord(Kw::New)) {
        // In "new new A(b)(c)" the inner call takes (b). The outer one then reads subscripts
        // without calls and takes (c) as its own arguments.
        callee = ParseNew();
    } else if (IsWord(Kw::Super)) {
        callee = ParseSuper();
    } else if (IsWord(Kw::Import)) {
        if (Peek().type != Tok::Dot) Fail(m_tok.start, "import() cannot be called with new");
        callee = ParseImportExpression(calleeStart);
    } else {
        CoverFacts facts;
        callee = ParsePrimary(facts);
        CheckCoverFacts(facts);
        if (IsBareArrow(N(callee))) Fail(N(callee).start, "an arrow function cannot be called with new");
    }
    bool chained = false;
    // Members are read but calls are not, so in "new a.b(c)" the callee is a.b and (c) belongs to
    // new.
    callee = ParseSubscripts(calleeStart, callee, true, chained);
    const std::uint32_t n = NewNode(NodeKind::New, start);
    std::uint32_t last = 0;
    Append(n, last, callee);
    // The argument list may be missing: "new A" gives a New node with the callee as its only
    // child.
    if (Is(Tok::LParen)) ParseArguments(n, last);
    return Finish(n);
}

std::uint32_t CParser::ParseImportExpression(std::uint32_t start) {
    Next();
    if (Eat(Tok::Dot)) {
        if (!(Is(Tok::Name) && m_tok.kw == Kw::Meta && !(m_tok.flags & kEscaped))) Unexpected();
        if (!m_options.module) Fail(start, "import.meta stands outside a module");
        Next();
        const std::uint32_t n = NewNode(NodeKind::MetaProperty, start);
        // Both meta properties share one node kind; op 1 marks import.meta, and new.target leaves
        // op as NewNode made it.
        N(n).op = 1;
        return Finish(n);
    }
    const std::uint32_t n = NewNode(NodeKind::ImportCall, start);
    Expect(Tok::LParen, "(");
    std::uint32_t last = 0;
    Append(n, last, ParseAssignment());
    // A second argument is optional, and one comma may follow either: "import(a,)" and "import(a,
    // b,)" both pass.
    if (Eat(Tok::Comma) && !Is(Tok::RParen)) {
        Append(n, last, ParseAssignment());
        Eat(Tok::Comma);
    }
    Expect(Tok::RParen, ")");
    return Finish(n);
}

// Works on the token given and does not advance. The end is taken from the token because
// ParseObjectMember calls this after the key has been consumed, when the parser already stands
// further on.
std::uint32_t CParser::ReferenceNode(const Token& t) {
    CheckIdentifier(t, false);
    const std::uint32_t n = NewNode(NodeKind::Name, t.start);
    SetName(n, t);
    N(n).end = t.end;
    AddReference(n);
    return n;
}

std::uint32_t CParser::ParsePrimary(CoverFacts& facts) {
    const Token t = m_tok;
    switch (t.type) {
    case Tok::Name: return ParseNameExpression(facts);
    case Tok::Number: case Tok::BigInt: case Tok::String: return ParseLiteral();
    case Tok::Template: case Tok::TemplateHead: return ParseTemplate(false);
    // Where an operand is expected, "/" or "/=" can only open a regular expression, so ParseRegExp
    // has the lexer read the text again from there.
    case Tok::Slash: case Tok::SlashAssign: return ParseRegExp();
    case Tok::LParen: return ParseParenthesized(facts);
    case Tok::LBracket: return ParseArrayLiteral(facts);
    case Tok::LBrace: return ParseObjectLiteral(facts);
    default: Unexpected();
    }
}

std::uint32_t CParser::ParseNameExpression(CoverFacts& facts) {
    const Token t = m_tok;
    const bool arrowOk = t.start == m_arrowStart;
    // A keyword written with an escape skips this switch and goes on to ReferenceNode, whose
    // identifier check decides about it.
    if (!(t.flags & kEscaped)) {
        NodeKind literal = NodeKind::None;
        switch (t.kw) {
        case Kw::This: literal = NodeKind::This; break;
        case Kw::Null: literal = NodeKind::Null; break;
        case Kw::True: literal = NodeKind::True; break;
        case Kw::False: literal = NodeKind::False; break;
        case Kw::Function: return ParseFunction(t.start, false, false, false);
        case Kw::Class: return ParseClass(t.start, false, false);
        case Kw::Async: {
            const Token next = Peek();
            if (next.type == Tok::Name && next.kw == Kw::Function && !(next.flags & (kNewlineBefore | kEscaped))) {
                Next();
                return ParseFunction(t.start, false, true, false);
            }
            // Two tokens of lookahead are needed: "async x" is an arrow function only if "=>"
            // follows the name. In all other cases not matched here async is an ordinary name.
            if (arrowOk && !(next.flags & kNewlineBefore) && next.type == Tok::Name && PeekSecond().type == Tok::Arrow)
                return ParseAsyncArrowWithName();
            if (arrowOk && !(next.flags & kNewlineBefore) && next.type == Tok::LParen) return ParseAsyncCall(facts);
            break;
        }
        default: break;
        }
        if (literal != NodeKind::None) {
            const std::uint32_t n = NewNode(literal, t.start);
            Next();
            return Finish(n);
        }
    }
    // Both marks are taken before the name is recorded. ParseArrowFromCover receives them so that
    // it knows where the references and scopes made for the parameters begin.
    const std::uint32_t refMark = static_cast<std::uint32_t>(m_refs.size());
    const std::uint32_t scopeMark = static_cast<std::uint32_t>(m_tree.scopes.size());
    const std::uint32_t savedAwaitName = m_awaitNamePos;
    const std::uint32_t name = ReferenceNode(t);
    Next();
    if (arrowOk && Is(Tok::Arrow) && !NewlineBefore()) {
        // The name has become a parameter, so the value from before it was read as a reference is
        // put back.
        m_awaitNamePos = savedAwaitName;
        const std::uint32_t params = NewNode(NodeKind::Params, t.start);
        N(params).first = name;
        return ParseArrowFromCover(t.start, Finish(params), false, refMark, scopeMark);
    }
    return name;
}

// async x => ...
std::uint32_t CParser::ParseAsyncArrowWithName() {
    const std::uint32_t start = m_tok.start;
    Next();
    const std::uint32_t refMark = static_cast<std::uint32_t>(m_refs.size());
    const std::uint32_t scopeMark = static_cast<std::uint32_t>(m_tree.scopes.size());
    const Token t = m_tok;
    if (t.kw == Kw::Await && !(t.flags & kEscaped)) Fail(t.start, "await is a parameter of an async arrow function");
    const std::uint32_t name = ReferenceNode(t);
    Next();
    // The caller has already seen "=>", but not whether a line break stands before it; this is
    // where that case is refused.
    if (!Is(Tok::Arrow) || NewlineBefore()) Unexpected();
    const std::uint32_t params = NewNode(NodeKind::Params, t.start);
    N(params).first = name;
    return ParseArrowFromCover(start, Finish(params), true, refMark, scopeMark);
}

// async(...): a call of a function named async, or the parameters of an async arrow.
std::uint32_t CParser::ParseAsyncCall(CoverFacts& facts) {
    const Token t = m_tok;
    const std::uint32_t refMark = static_cast<std::uint32_t>(m_refs.size());
    const std::uint32_t callee = ReferenceNode(t);
    Next();
    const std::uint32_t scopeMark = static_cast<std::uint32_t>(m_tree.scopes.size());
    const std::uint32_t savedYield = m_yieldPos, savedAwait = m_awaitPos, savedAwaitName = m_awaitNamePos;
    // Cleared so that after the list a value other than 0 means a yield or await inside these very
    // parentheses. For a plain call the saved values return only where nothing new was found, so
    // an enclosing list still learns of either.
    m_yieldPos = m_awaitPos = m_awaitNamePos = 0;
    const std::uint32_t call = NewNode(NodeKind::Call, t.start);
    std::uint32_t last = 0;
    Append(call, last, callee);
    CoverFacts inner;
    Expect(Tok::LParen, "(");
    std::uint32_t trailing = 0;
    while (!Eat(Tok::RParen)) {
        if (Is(Tok::Ellipsis)) {
            const std::uint32_t s = NewNode(NodeKind::Spread, m_tok.start);
            Next();
            N(s).first = ParseAssignment(false, &inner);
            Append(call, last, Finish(s));
        } else {
            Append(call, last, ParseAssignment(false, &inner));
        }
        if (!Is(Tok::RParen)) {
            Expect(Tok::Comma, ",");
            if (Is(Tok::RParen) && N(last).kind == NodeKind::Spread) trailing = m_prevEnd;
        }
    }
    Finish(call);
    if (Is(Tok::Arrow) && !NewlineBefore()) {
        if (m_awaitPos || m_awaitNamePos) Fail((m_awaitPos ? m_awaitPos : m_awaitNamePos) - 1, "await stands in the parameters of an async arrow function");
        if (m_yieldPos) Fail(m_yieldPos - 1, "yield stands in arrow function parameters");
        if (trailing) Fail(trailing, "a rest parameter is followed by \",\"");
        m_yieldPos = savedYield, m_awaitPos = savedAwait, m_awaitNamePos = savedAwaitName;
        const std::uint32_t params = NewNode(NodeKind::Params, t.start);
        // The arguments are siblings behind the callee, so the parameter list simply takes over
        // the chain after it, and the Call node is not used further.
        N(params).first = N(callee).next;
        (void)refMark;
        // The extra 1 steps over the reference to async itself, which is not a parameter.
        return ParseArrowFromCover(t.start, Finish(params), true, refMark + 1, scopeMark);
    }
    if (!m_yieldPos) m_yieldPos = savedYield;
    if (!m_awaitPos) m_awaitPos = savedAwait;
    if (!m_awaitNamePos) m_awaitNamePos = savedAwaitName;
    // As a call the arguments remain expressions, so "async({a = 1})" fails here, while the arrow
    // path above returns before this check.
    CheckCoverFacts(inner);
    (void)facts;
    return call;
}

// Reads the list once in a form that fits both meanings and decides at the "=>" behind it. What
// only parameters may contain is noted in coverOnly and refused if no arrow follows. Facts of
// inner literals are settled here and never passed up, since a parenthesized literal cannot become
// a pattern.
std::uint32_t CParser::ParseParenthesized(CoverFacts& facts) {
    (void)facts;
    const bool arrowOk = m_tok.start == m_arrowStart;
    const std::uint32_t start = m_tok.start;
    Next();
    const std::uint32_t refMark = static_cast<std::uint32_t>(m_refs.size());
    const std::uint32_t scopeMark = static_cast<std::uint32_t>(m_tree.scopes.size());
    const std::uint32_t savedYield = m_yieldPos, savedAwait = m_awaitPos, savedAwaitName = m_awaitNamePos;
    m_yieldPos = m_awaitPos = m_awaitNamePos = 0;
    const std::uint32_t params = NewNode(NodeKind::Params, start);
    std::uint32_t last = 0, count = 0, coverOnly = 0;
    CoverFacts inner;
    while (!Is(Tok::RParen)) {
        if (Is(Tok::Ellipsis)) {
            const std::uint32_t r = NewNode(NodeKind::Rest, m_tok.start);
            if (!coverOnly) coverOnly = m_tok.start + 1;
            Next();
            N(r).first = ParseAssignment(false, &inner);
            Append(params, last, Finish(r));
            if (!Is(Tok::RParen)) Fail(m_tok.start, "a rest parameter is not the last");
            break;
        }
        Append(params, last, ParseAssignment(false, &inner));
        ++count;
        if (!Eat(Tok::Comma)) break;
        // The end of the comma just eaten equals its start plus one, so this follows the same
        // "position plus one" scheme as the rest position above.
        if (Is(Tok::RParen) && !coverOnly) coverOnly = m_prevEnd;
    }
    // An empty "()" is valid only before an arrow; the position noted is that of the closing
    // parenthesis.
    if (last == 0 && !coverOnly) coverOnly = m_tok.start + 1;
    Expect(Tok::RParen, ")");
    Finish(params);
    if (arrowOk && Is(Tok::Arrow) && !NewlineBefore()) {
        if (m_yieldPos) Fail(m_yieldPos - 1, "yield stands in arrow function parameters");
        if (m_awaitPos) Fail(m_awaitPos - 1, "await stands in arrow function parameters");
        // Of the inner facts only the comma after a rest element matters for parameters: "({a =
        // 1}) => a" is valid, so a shorthand default must not fail here.
        if (inner.trailingComma) Fail(inner.trailingComma - 1, "a rest element is followed by \",\"");
        m_yieldPos = savedYield, m_awaitPos = savedAwait;
        // A name await in these parameters stays noted after the arrow is accepted, because an
        // enclosing async parameter list must still refuse it. The other two positions are known
        // to be 0 here and simply return to their saved values.
        m_awaitNamePos = m_awaitNamePos ? m_awaitNamePos : savedAwaitName;
        return ParseArrowFromCover(start, params, false, refMark, scopeMark);
    }
    if (coverOnly) Fail(coverOnly - 1, "a token that cannot stand here");
    if (!m_yieldPos) m_yieldPos = savedYield;
    if (!m_awaitPos) m_awaitPos = savedAwait;
    if (!m_awaitNamePos) m_awaitNamePos = savedAwaitName;
    CheckCoverFacts(inner);
    std::uint32_t e = N(params).first;
    // For "(a, b)" the Params node is turned into a Sequence that starts at a instead of at the
    // parenthesis. For "(a)" the node of a itself is returned and the Params node is dropped.
    if (count > 1) {
        N(params).kind = NodeKind::Sequence;
        N(params).start = N(e).start;
        e = params;
    }
    N(e).flags |= kParenthesized;
    return e;
}

std::uint32_t CParser::ParseArrayLiteral(CoverFacts& facts) {
    const std::uint32_t n = NewNode(NodeKind::Array, m_tok.start);
    Next();
    std::uint32_t last = 0;
    while (!Eat(Tok::RBracket)) {
        // A comma where an element is expected stands for a hole: "[a,,b]" gives a, Hole, b. The
        // comma after an element is eaten below, so "[a,]" has one child and "[,]" one Hole.
        if (Is(Tok::Comma)) {
            Append(n, last, NewNode(NodeKind::Hole, m_tok.start));
            Next();
            continue;
        }
        std::uint32_t e;
        if (Is(Tok::Ellipsis)) {
            e = NewNode(NodeKind::Spread, m_tok.start);
            Next();
            N(e).first = ParseAssignment(false, &facts);
            Finish(e);
        } else {
            e = ParseAssignment(false, &facts);
        }
        Append(n, last, e);
        if (Is(Tok::RBracket)) continue;
        Expect(Tok::Comma, ",");
        // Harmless in a literal, so it is only noted; ToAssignmentTarget and ParseParenthesized
        // refuse it once the array is a pattern.
        if (N(e).kind == NodeKind::Spread && Is(Tok::RBracket) && !facts.trailingComma) facts.trailingComma = m_prevEnd;
    }
    return Finish(n);
}

std::uint32_t CParser::ParseObjectLiteral(CoverFacts& facts) {
    const std::uint32_t n = NewNode(NodeKind::Object, m_tok.start);
    Next();
    std::uint32_t last = 0;
    // Counted per literal, whereas facts is shared with nested literals: a __proto__ in an inner
    // object does not count for the outer one.
    bool sawProto = false;
    while (!Eat(Tok::RBrace)) {
        const std::uint32_t member = ParseObjectMember(facts, sawProto);
        Append(n, last, member);
        if (Is(Tok::RBrace)) continue;
        Expect(Tok::Comma, ",");
        if (N(member).kind == NodeKind::Spread && Is(Tok::RBrace) && !facts.trailingComma) facts.trailingComma = m_prevEnd;
    }
    return Finish(n);
}

// Also used for class members. Any Name token is a valid key, keywords included, and computed
// tells the caller that the returned node is the expression between the brackets.
std::uint32_t CParser::ParsePropertyKey(bool& computed) {
    computed = false;
    const Token t = m_tok;
    std::uint32_t n;
    switch (t.type) {
    case Tok::Name:
        n = NewNode(NodeKind::PropertyName, t.start);
        SetName(n, t);
        Next();
        return Finish(n);
    case Tok::String: case Tok::Number: case Tok::BigInt: return ParseLiteral();
    case Tok::LBracket:
        computed = true;
        Next();
        n = ParseAssignment();
        Expect(Tok::RBracket, "]");
        return n;
    default: Unexpected();
    }
}

static bool IsKeyEnd(Tok t) {
    // After get, set or async these tokens show that the word is itself the key: "{get: 1}",
    // "{async}", "{set() {}}" or, in a pattern, "{get = 1}".
    return t == Tok::Comma || t == Tok::Colon || t == Tok::LParen || t == Tok::RBrace || t == Tok::Assign;
}

std::uint32_t CParser::ParseObjectMember(CoverFacts& facts, bool& sawProto) {
    const std::uint32_t start = m_tok.start;
    if (Is(Tok::Ellipsis)) {
        const std::uint32_t s = NewNode(NodeKind::Spread, start);
        Next();
        N(s).first = ParseAssignment(false, &facts);
        return Finish(s);
    }
    bool isAsync = false, generator = false;
    PropKind kind = PropKind::Init;
    if (Is(Tok::Name) && !(m_tok.flags & kEscaped) && (m_tok.kw == Kw::Async || m_tok.kw == Kw::Get || m_tok.kw == Kw::Set)) {
        const Token next = Peek();
        if (!IsKeyEnd(next.type) && !(m_tok.kw == Kw::Async && (next.flags & kNewlineBefore))) {
            if (m_tok.kw == Kw::Async) isAsync = true;
            else kind = m_tok.kw == Kw::Get ? PropKind::Get : PropKind::Set;
            Next();
        }
    }
    // A star may follow async but not get or set, which leave kind other than Init.
    if (kind == PropKind::Init && Eat(Tok::Star)) generator = true;
    // Kept because the shorthand form needs the key's token a second time, as a reference, after
    // the key has been consumed.
    const Token keyTok = m_tok;
    bool computed = false;
    const std::uint32_t key = ParsePropertyKey(computed);
    const std::uint32_t p = NewNode(NodeKind::Property, start);
    if (computed) N(p).flags |= kComputed;
    std::uint32_t last = 0;
    Append(p, last, key);
    if (isAsync || generator || kind != PropKind::Init || Is(Tok::LParen)) {
        if (kind == PropKind::Init) kind = PropKind::Method;
        N(p).op = static_cast<std::uint16_t>(kind);
        Append(p, last, ParseFunctionRest(start, 0, isAsync, generator, kind, false, false));
        return Finish(p);
    }
    if (Eat(Tok::Colon)) {
        if (!computed && (N(key).kind == NodeKind::PropertyName || N(key).kind == NodeKind::String) &&
            IsProtoKey(key)) {
            // Only noted, since a pattern may name __proto__ twice. The shorthand, method and
            // computed forms do not count, as they never reach this point or are excluded by the
            // test.
            if (sawProto && !facts.doubleProto) facts.doubleProto = start + 1;
            sawProto = true;
        }
        Append(p, last, ParseAssignment(false, &facts));
        return Finish(p);
    }
    // shorthand: {a} or {a = 1} (the latter only as a pattern)
    if (keyTok.type != Tok::Name || computed) Unexpected();
    N(p).flags |= kShorthand;
    const std::uint32_t value = ReferenceNode(keyTok);
    if (Is(Tok::Assign)) {
        // "{a = 1}" is valid only as a pattern. The place is noted, and CheckCoverFacts raises the
        // error if the object stays a literal.
        if (!facts.shorthandInit) facts.shorthandInit = m_tok.start + 1;
        Next();
        const std::uint32_t init = ParseAssignment();
        NoteNamedEvaluation(value, init);
        const std::uint32_t a = Wrap(NodeKind::Assign, keyTok.start, value, init);
        N(a).op = static_cast<std::uint16_t>(Tok::Assign);
        Append(p, last, a);
    } else {
        Append(p, last, value);
    }
    return Finish(p);
}

// Text parts and substitutions alternate, beginning and ending with a text part: a template with
// one substitution has three children. There is thus always one more TemplateElement than there
// are expressions.
std::uint32_t CParser::ParseTemplate(bool tagged) {
    const std::uint32_t n = NewNode(NodeKind::Template, m_tok.start);
    std::uint32_t last = 0;
    while (true) {
        // A tagged template may hold an invalid escape; the element then carries the flag in aux.
        if (!tagged && (m_tok.flags & kBadEscape)) Fail(m_tok.start, "a template holds an escape that is not valid");
        const std::uint32_t q = NewNode(NodeKind::TemplateElement, m_tok.start);
        SetName(q, m_tok);
        N(q).end = m_tok.end;
        N(q).aux = m_tok.flags & kBadEscape;
        Append(n, last, q);
        if (Is(Tok::Template) || Is(Tok::TemplateTail)) break;
        Next();
        Append(n, last, ParseExpression());
        if (!Is(Tok::RBrace)) Fail(m_tok.start, "a template substitution does not end with \"}\"");
        const std::uint8_t keep = m_tok.flags;
        // The lexer has read the "}" as an ordinary brace. It is asked to go on from there as
        // template text, which gives the middle or tail token for the next round.
        m_tok = m_lex.ContinueTemplate(m_tok);
        m_tok.flags |= keep & kNewlineBefore;
        if (m_tok.type == Tok::Error) Unexpected();
    }
    Next();
    return Finish(n);
}

std::uint32_t CParser::ParseLiteral() {
    const Token t = m_tok;
    // Since ParsePropertyKey comes through here as well, the rule holds for keys of objects and
    // classes too.
    if ((t.flags & kLegacyOctal) && Strict())
        Fail(t.start, t.type == Tok::String ? "an octal escape stands in strict code" : "an octal number stands in strict code");
    const std::uint32_t n = NewNode(t.type == Tok::String ? NodeKind::String : t.type == Tok::Number ? NodeKind::Number : NodeKind::BigInt, t.start);
    N(n).aux = t.flags;
    Next();
    return Finish(n);
}

std::uint32_t CParser::ParseRegExp() {
    NextRegExpAware();
    const Token t = m_tok;
    const std::string_view raw = t.value;
    // Flags contain no slash, so the last one closes the pattern even if a class holds another: in
    // /[/]/g close is 4, the flags are "g" and the pattern is "[/]".
    const size_t close = raw.rfind('/');
    std::string_view flags = raw.substr(close + 1);
    std::uint32_t seen = 0;
    for (const char c : flags) {
        const char* known = "dgimsuyv";
        const char* at = std::char_traits<char>::find(known, 8, c);
        if (!at) Fail(t.start, "a regular expression has a flag that does not exist");
        // The flag's place in the list is its bit: u is at index 5 and v at index 7, which the
        // tests below use. Changing the order of the list would break them.
        const std::uint32_t bit = 1u << (at - known);
        if (seen & bit) Fail(t.start, "a regular expression has a flag twice");
        seen |= bit;
    }
    if ((seen & (1u << 5)) && (seen & (1u << 7))) Fail(t.start, "a regular expression has both flags u and v");
    std::uint32_t errorAt = 0;
    // The pattern checker reads UTF-8: a Shift-JIS or single-byte pattern is read in the
    // form where each character is one code point, so that no second byte of a Shift-JIS
    // character counts as "\\" or "]" (the place of a fault is then that of the form).
    const std::string_view pattern = raw.substr(1, close - 1);
    const Encoding encoding = m_lex.GetEncoding();
    // Stays empty for UTF-8, where the pattern itself is checked. Otherwise it must live until the
    // check is done, since the checker gets only a view of it.
    const std::string form =
        encoding == Encoding::Utf8
            ? std::string()
            : TextEncoding::ToReadingForm(pattern, encoding == Encoding::ShiftJis ? TextEncoding::Encoding::ShiftJis
                                                                                  : TextEncoding::Encoding::SingleByte);
    const char* reason = CheckRegExpPattern(encoding == Encoding::Utf8 ? pattern : std::string_view(form),
                                            (seen & (1u << 5)) != 0, (seen & (1u << 7)) != 0, errorAt);
    // The 1 accounts for the opening slash. An offset in the converted form can exceed the length
    // of the original pattern, so it is capped to keep the position inside the literal.
    if (reason) Fail(t.start + 1 + std::min<std::uint32_t>(errorAt, static_cast<std::uint32_t>(pattern.size())), reason);
    const std::uint32_t n = NewNode(NodeKind::RegExp, t.start);
    Next();
    return Finish(n);
}

}  // namespace JsSyntax

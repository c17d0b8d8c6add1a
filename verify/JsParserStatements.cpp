// The parser's statements: the program, bodies with their directive prologues, and
// every kind of statement.
#include "verify/JsParser.h"

namespace JsSyntax {

// The body is read first and names are resolved afterwards, because a var or function may be
// declared below its use. PinNames comes last: until ResolveReferences has run, the aux of a
// reference is a name id, while PinNames reads aux as a binding index plus one.
void CParser::ParseProgram() {
    // The program's scope has index 0 and the parent ~0u. The walks up the scope chain stop at
    // ~0u, and PinNames tells a script's top-level names by index 0.
    m_tree.scopes.push_back({~0u, m_options.module ? ScopeKind::Module : ScopeKind::Global, false});
    m_scope = 0;
    m_fn.strict = m_options.strict || m_options.module;
    m_fn.async = m_options.module;  // await at the top of a module
    m_fn.scope = 0;
    // With returnAtTop set, ParseReturn accepts a return outside any function.
    m_fn.function = m_options.returnAtTop;
    Next();
    m_tree.root = NewNode(NodeKind::Program, 0);
    if (m_options.module) N(m_tree.root).flags |= kModule;
    std::uint32_t last = 0;
    ParseBody(m_tree.root, last, true, Tok::End, m_tree.root);
    // Read after the body, since a "use strict" directive in the prologue may have turned strict
    // on during ParseBody.
    if (m_fn.strict) N(m_tree.root).flags |= kStrictCode;
    N(m_tree.root).end = static_cast<std::uint32_t>(m_tree.text.size());
    if (m_options.module) CheckExports();
    ResolveReferences();
    PinNames();
    // the tree outlives the parser: what only the parse needed goes first, then the
    // tree's arrays are copied to their size (while both copies are held)
    std::vector<Reference>().swap(m_refs);
    // ResolveReferences looks names up in both tables, so they can go only now. The new m_ids is
    // not quite empty: for a text size of 0 it still takes the minimum of 1024 slots.
    m_names = CNameTable(0);
    m_ids = CNameIds(0);
    m_tree.scopes.shrink_to_fit();
    m_tree.bindings.shrink_to_fit();
}

// The string statement stmt of a prologue made a Directive; false when it is not one.
bool CParser::MarkDirective(std::uint32_t stmt, bool& strictSeen, bool& octalBefore) {
    if (N(stmt).kind != NodeKind::ExprStmt) return false;
    const std::uint32_t e = N(stmt).first;
    // A string in parentheses, as in ("use strict"), is an ordinary expression. Returning false
    // for it makes ParseBody end the prologue.
    if (N(e).kind != NodeKind::String || (N(e).flags & kParenthesized) || N(e).start != N(stmt).start) return false;
    N(stmt).kind = NodeKind::Directive;
    // The source text is compared, quotes included, so a string that spells the same words with an
    // escape, such as 'use\x20strict', stays a directive without turning strict on.
    const std::string_view raw = Text(e);
    if (raw == "\"use strict\"" || raw == "'use strict'") {
        // Strictness covers the whole prologue, also the strings before the directive: "\01"; "use
        // strict"; is refused although the first string was accepted when it was read.
        if (octalBefore) Fail(N(stmt).start, "an octal escape stands before \"use strict\"");
        strictSeen = true;
        m_fn.strict = true;
    } else if (N(e).aux & kLegacyOctal) {
        // Not an error yet: it becomes one only if "use strict" follows in the same prologue.
        octalBefore = true;
    }
    return true;
}

// Reads items up to the token end, which stays current for the caller. The caller's last is the
// tail of parent's child list and moves on with each Append.
void CParser::ParseBody(std::uint32_t parent, std::uint32_t& last, bool topLevel, Tok end, std::uint32_t function) {
    (void)function;
    bool prologue = true, strictSeen = false, octalBefore = false;
    while (!Is(end)) {
        // Reached only when end is another token, such as a closing brace: the text ran out inside
        // the body.
        if (Is(Tok::End)) Unexpected();
        // Noted before the statement is read, because parsing it moves past the string token.
        const bool maybeDirective = prologue && Is(Tok::String);
        std::uint32_t s;
        // import(...) and import.meta are expressions, so an import followed by "(" or "." goes on
        // to ParseStatementListItem.
        if (topLevel && m_options.module && IsWord(Kw::Import) && Peek().type != Tok::LParen && Peek().type != Tok::Dot)
            s = ParseImport();
        else if (topLevel && m_options.module && IsWord(Kw::Export))
            s = ParseExport();
        else
            s = ParseStatementListItem();
        // The first item that is not a directive ends the prologue for good: in "a"; f(); "use
        // strict"; the last string is a plain expression statement.
        if (!(maybeDirective && MarkDirective(s, strictSeen, octalBefore))) prologue = false;
        Append(parent, last, s);
    }
}

// In sloppy code let may also be a variable's name, so the token after it decides. A line break
// between the two is not looked at: let, a new line and x still form a declaration.
bool CParser::IsLetDeclaration() {
    if (!IsWord(Kw::Let)) return false;
    const Token t = Peek();
    if (t.type == Tok::LBracket || t.type == Tok::LBrace) return true;
    if (t.type != Tok::Name) return false;
    // let in obj and let instanceof C are expressions that use a variable called let.
    if (t.kw == Kw::In || t.kw == Kw::Instanceof) return false;
    if (t.kw == Kw::Of && !(t.flags & kEscaped)) return true;
    // Other reserved words cannot begin a declared name. yield and await can in some contexts, and
    // an escaped word is taken as a name here too, so these count as declarations.
    return !IsReservedWord(t.kw) || t.kw == Kw::Yield || t.kw == Kw::Await || (t.flags & kEscaped);
}

// Takes the declarations that may stand in a statement list and hands the rest to ParseStatement,
// which refuses those same declarations where a single statement is required, such as a loop body.
std::uint32_t CParser::ParseStatementListItem() {
    // A keyword written with an escape does not act as a keyword, so it skips the switch.
    if (m_tok.type == Tok::Name && !(m_tok.flags & kEscaped)) {
        switch (m_tok.kw) {
        case Kw::Function: return ParseFunction(m_tok.start, true, false, false);
        case Kw::Class: return ParseClass(m_tok.start, true, false);
        case Kw::Const: return ParseVarStatement(Kw::Const);
        case Kw::Let:
            if (IsLetDeclaration()) return ParseVarStatement(Kw::Let);
            break;
        case Kw::Async: {
            const Token t = Peek();
            // async and function must share a line. With a line break between them, async is an
            // expression statement of its own and the function a separate declaration.
            if (t.type == Tok::Name && t.kw == Kw::Function && !(t.flags & (kNewlineBefore | kEscaped))) {
                // Kept so that the function node begins at async and not at function.
                const std::uint32_t start = m_tok.start;
                Next();
                return ParseFunction(start, true, true, false);
            }
            break;
        }
        default: break;
        }
    }
    return ParseStatement(true, false);
}

// labelledFunctionOk lets a label stand before a function declaration in sloppy code; ifClause
// says that the statement is a branch of an if, where sloppy code may have a bare function.
std::uint32_t CParser::ParseStatement(bool labelledFunctionOk, bool ifClause) {
    // The destructor lowers the depth on each of the many ways out of this method.
    struct DepthGuard {
        int& d;
        ~DepthGuard() { --d; }
    } guard{++m_depth};
    // Nested statements recurse through here, so the limit bounds the use of the call stack by
    // deeply nested text.
    if (m_depth > 1500) Fail(m_tok.start, "the text is nested too deeply");
    // Set by ParseLabelledOrExpression just before it calls here, and cleared at once so that
    // statements further inside do not inherit it. In a: { while (x) {} } the block takes the
    // flag, so a does not become a loop's label.
    const bool labelChain = m_labelChain;
    m_labelChain = false;
    if (Is(Tok::LBrace)) return ParseBlock(true);
    if (Is(Tok::Semicolon)) {
        const std::uint32_t n = NewNode(NodeKind::Empty, m_tok.start);
        Next();
        return Finish(n);
    }
    if (m_tok.type == Tok::Name && !(m_tok.flags & kEscaped)) {
        switch (m_tok.kw) {
        case Kw::Var: return ParseVarStatement(Kw::Var);
        case Kw::If: return ParseIf();
        case Kw::For:
        case Kw::While:
        case Kw::Do:
            // All labels directly before the loop become targets for continue: in a: b: while (x)
            // both a and b are marked. This must precede the body, where ParseJump tests the mark.
            if (labelChain)
                for (size_t i = m_chainStart; i < m_labels.size(); ++i) m_labels[i].loop = true;
            return m_tok.kw == Kw::For ? ParseFor() : m_tok.kw == Kw::While ? ParseWhile() : ParseDoWhile();
        case Kw::Continue: return ParseJump(false);
        case Kw::Break: return ParseJump(true);
        case Kw::Return: return ParseReturn();
        case Kw::With: return ParseWith();
        case Kw::Switch: return ParseSwitch();
        case Kw::Throw: return ParseThrow();
        case Kw::Try: return ParseTry();
        case Kw::Debugger: {
            const std::uint32_t n = NewNode(NodeKind::Debugger, m_tok.start);
            Next();
            ExpectSemicolon();
            return Finish(n);
        }
        case Kw::Function:
            if (ifClause && !Strict()) return ParseFunctionInIfClause();
            Fail(m_tok.start, "a function declaration cannot stand here");
        case Kw::Class: Fail(m_tok.start, "a class declaration cannot stand here");
        case Kw::Const: Fail(m_tok.start, "a declaration cannot stand here");
        case Kw::Let:
            // An expression statement may not begin with let [. Any other let goes on as an
            // expression, in which it can be a name.
            if (Peek().type == Tok::LBracket) Fail(m_tok.start, "a declaration cannot stand here");
            break;
        case Kw::Import:
            // A dynamic import or import.meta may begin an expression statement anywhere.
            if (Peek().type != Tok::LParen && Peek().type != Tok::Dot)
                Fail(m_tok.start, "an import stands only at the top of a module");
            break;
        case Kw::Export: Fail(m_tok.start, "an export stands only at the top of a module");
        case Kw::Async: {
            const Token t = Peek();
            if (t.type == Tok::Name && t.kw == Kw::Function && !(t.flags & (kNewlineBefore | kEscaped)))
                Fail(m_tok.start, "a function declaration cannot stand here");
            break;
        }
        default: break;
        }
    }
    return ParseLabelledOrExpression(labelledFunctionOk, labelChain);
}

// `if (x) function f() {}` of old code: the function as if in a block of its own.
std::uint32_t CParser::ParseFunctionInIfClause() {
    // The block scope makes DeclareFunction treat the name as one declared in a block: lexical
    // here, and also seen in the enclosing function where nothing between prevents it.
    PushScope(ScopeKind::Block);
    const std::uint32_t block = NewNode(NodeKind::Block, m_tok.start);
    std::uint32_t last = 0;
    const std::uint32_t fn = ParseFunction(m_tok.start, true, false, false);
    // ParseStatement saw only the word function; whether a * follows is known once the function
    // has been read.
    if (N(fn).flags & (kAsync | kGenerator)) Fail(N(fn).start, "a function declaration cannot stand here");
    Append(block, last, fn);
    PopScope();
    return Finish(block);
}

// With newScope false the block's names go into the scope that is already open. ParseTry uses this
// so that catch (e) { let e; } is refused as a second declaration of e.
std::uint32_t CParser::ParseBlock(bool newScope) {
    const std::uint32_t n = NewNode(NodeKind::Block, m_tok.start);
    Expect(Tok::LBrace, "{");
    if (newScope) PushScope(ScopeKind::Block);
    std::uint32_t last = 0;
    while (!Is(Tok::RBrace)) {
        if (Is(Tok::End)) Unexpected();
        Append(n, last, ParseStatementListItem());
    }
    Next();
    if (newScope) PopScope();
    return Finish(n);
}

std::uint32_t CParser::ParseVarStatement(Kw kind) {
    const std::uint32_t start = m_tok.start;
    Next();
    bool single = false, hasInit = false;
    // single and hasInit matter to for heads alone and are dropped here.
    const std::uint32_t n = ParseVarDeclarations(kind, start, false, single, hasInit);
    ExpectSemicolon();
    return Finish(n);
}

// With inFor set, a missing value is not refused here: for (const x of y) is valid, and whether
// "of" follows is not yet known. ParseForDeclaration makes that check later. hasInit tells whether
// at least one declarator has a value.
std::uint32_t CParser::ParseVarDeclarations(Kw kind, std::uint32_t start, bool inFor, bool& single, bool& hasInit) {
    const std::uint32_t n = NewNode(NodeKind::VarDecl, start);
    N(n).op = static_cast<std::uint16_t>(kind);
    const BindingKind bk = kind == Kw::Var ? BindingKind::Var : kind == Kw::Let ? BindingKind::Let : BindingKind::Const;
    std::uint32_t last = 0, count = 0;
    hasInit = false;
    do {
        const std::uint32_t d = NewNode(NodeKind::Declarator, m_tok.start);
        if (kind != Kw::Var && IsWord(Kw::Let)) Fail(m_tok.start, "\"let\" cannot be declared by let or const");
        const std::uint32_t target = ParseBindingTarget(bk);
        std::uint32_t dl = 0;
        Append(d, dl, target);
        if (Eat(Tok::Assign)) {
            hasInit = true;
            // In a for head the value must stop before "in", which there belongs to the loop, as
            // in for (var i = 0 in o).
            const std::uint32_t init = ParseAssignment(inFor);
            Append(d, dl, init);
            // In let f = () => 1 the function takes "f" as its name property, so PinNames must
            // keep f from being renamed. A pattern gives its value no such name.
            if (N(target).kind == NodeKind::BindingName) NoteNamedEvaluation(target, init);
        } else if (!inFor && (kind == Kw::Const || N(target).kind != NodeKind::BindingName)) {
            Fail(m_tok.start, kind == Kw::Const ? "a const declaration has no value" : "a pattern has no value");
        }
        Append(n, last, Finish(d));
        ++count;
    } while (Eat(Tok::Comma));
    single = count == 1;
    return Finish(n);
}

// "(" Expression ")", as the heads of if, while, do-while, with and switch have it,
// appended to n.
void CParser::AppendParenthesised(std::uint32_t n, std::uint32_t& last) {
    Expect(Tok::LParen, "(");
    Append(n, last, ParseExpression());
    Expect(Tok::RParen, ")");
}

std::uint32_t CParser::ParseIf() {
    const std::uint32_t n = NewNode(NodeKind::If, m_tok.start);
    Next();
    std::uint32_t last = 0;
    AppendParenthesised(n, last);
    Append(n, last, ParseStatement(false, true));
    // An inner if is parsed whole by the call above and takes an else that follows it, so else
    // goes with the nearest if. An If node has a third child only when there is an else.
    if (EatWord(Kw::Else)) Append(n, last, ParseStatement(false, true));
    return Finish(n);
}

std::uint32_t CParser::ParseLoopBody() {
    // ParseJump accepts a break or continue without a label while this count is above zero.
    ++m_fn.loops;
    const std::uint32_t body = ParseStatement(false, false);
    --m_fn.loops;
    return body;
}

std::uint32_t CParser::ParseWhile() {
    const std::uint32_t n = NewNode(NodeKind::While, m_tok.start);
    Next();
    std::uint32_t last = 0;
    AppendParenthesised(n, last);
    Append(n, last, ParseLoopBody());
    return Finish(n);
}

std::uint32_t CParser::ParseDoWhile() {
    const std::uint32_t n = NewNode(NodeKind::DoWhile, m_tok.start);
    Next();
    std::uint32_t last = 0;
    // The body comes before the condition among the children, the reverse of a While node.
    Append(n, last, ParseLoopBody());
    if (!EatWord(Kw::While)) Fail(m_tok.start, "\"while\" is missing");
    AppendParenthesised(n, last);
    Eat(Tok::Semicolon);  // a ";" is inserted after do-while even on the same line
    return Finish(n);
}

std::uint32_t CParser::ParseJump(bool isBreak) {
    const std::uint32_t n = NewNode(isBreak ? NodeKind::Break : NodeKind::Continue, m_tok.start);
    const std::uint32_t start = m_tok.start;
    Next();
    // A label must stand on the same line. After a line break the jump is complete, and the name
    // begins the next statement.
    if (Is(Tok::Name) && !NewlineBefore()) {
        CheckIdentifier(m_tok, false);
        bool found = false;
        // The search covers the labels from labelBase on, so a label below it counts as not
        // enclosing this statement. A labelled break needs no loop: a: { break a; } is valid.
        for (size_t i = m_fn.labelBase; i < m_labels.size(); ++i) {
            if (m_labels[i].name != m_tok.value) continue;
            if (!isBreak && !m_labels[i].loop) Fail(m_tok.start, "continue names a label that is not on a loop");
            found = true;
        }
        if (!found) Fail(m_tok.start, "a label that does not enclose this statement");
        // A PropertyName node, as at the label's own statement, and not a Name, so that it is not
        // resolved as a variable.
        const std::uint32_t label = NewNode(NodeKind::PropertyName, m_tok.start);
        SetName(label, m_tok);
        Next();
        N(n).first = Finish(label);
    } else if (isBreak ? (m_fn.loops + m_fn.switches == 0) : m_fn.loops == 0) {
        Fail(start, isBreak ? "break stands outside a loop or switch" : "continue stands outside a loop");
    }
    ExpectSemicolon();
    return Finish(n);
}

std::uint32_t CParser::ParseReturn() {
    if (!m_fn.function) Fail(m_tok.start, "return stands outside a function");
    const std::uint32_t n = NewNode(NodeKind::Return, m_tok.start);
    Next();
    // A line break ends the statement: return, a new line and x give a return without a value,
    // followed by the statement x.
    if (!Is(Tok::Semicolon) && !Is(Tok::RBrace) && !Is(Tok::End) && !NewlineBefore()) N(n).first = ParseExpression();
    ExpectSemicolon();
    return Finish(n);
}

std::uint32_t CParser::ParseWith() {
    if (Strict()) Fail(m_tok.start, "with is not allowed in strict code");
    const std::uint32_t n = NewNode(NodeKind::With, m_tok.start);
    Next();
    std::uint32_t last = 0;
    AppendParenthesised(n, last);
    // Opened after the object has been read, so the object's own names do not pass through it. A
    // reference in the body that finds its binding beyond this scope pins that binding, since at
    // run time the name may mean a property of the object.
    const std::uint32_t scope = PushScope(ScopeKind::With);
    m_tree.scopes[scope].dynamic = true;
    Append(n, last, ParseStatement(false, false));
    PopScope();
    return Finish(n);
}

std::uint32_t CParser::ParseSwitch() {
    const std::uint32_t n = NewNode(NodeKind::Switch, m_tok.start);
    Next();
    std::uint32_t last = 0;
    AppendParenthesised(n, last);
    Expect(Tok::LBrace, "{");
    // One scope serves all clauses, so case 1: let x; case 2: let x; declares x twice. The value
    // switched on is read before it and lies outside.
    PushScope(ScopeKind::Block);
    // Lets break stand in the clauses without a label; continue still needs a loop around the
    // switch.
    ++m_fn.switches;
    bool sawDefault = false;
    while (!Eat(Tok::RBrace)) {
        const std::uint32_t c = NewNode(NodeKind::Case, m_tok.start);
        std::uint32_t cl = 0;
        if (EatWord(Kw::Case)) {
            Append(c, cl, ParseExpression());
        } else if (IsWord(Kw::Default)) {
            if (sawDefault) Fail(m_tok.start, "a switch has two default clauses");
            sawDefault = true;
            Next();
            // An empty node takes the place of the test, so that the first child of a Case is its
            // test or None and the statements start at the second.
            Append(c, cl, NewNode(NodeKind::None, m_prevEnd));
        } else {
            Unexpected();
        }
        Expect(Tok::Colon, ":");
        while (!Is(Tok::RBrace) && !IsWord(Kw::Case) && !IsWord(Kw::Default)) {
            if (Is(Tok::End)) Unexpected();
            Append(c, cl, ParseStatementListItem());
        }
        Append(n, last, Finish(c));
    }
    --m_fn.switches;
    PopScope();
    return Finish(n);
}

std::uint32_t CParser::ParseThrow() {
    const std::uint32_t n = NewNode(NodeKind::Throw, m_tok.start);
    Next();
    // Unlike return, throw must have a value, so a line break here is an error and not the end of
    // the statement.
    if (NewlineBefore()) Fail(m_tok.start, "a line break stands after throw");
    N(n).first = ParseExpression();
    ExpectSemicolon();
    return Finish(n);
}

// After the first block a Try node has a Catch child, a Block child for finally, or both in that
// order; the node's kind tells them apart.
std::uint32_t CParser::ParseTry() {
    const std::uint32_t n = NewNode(NodeKind::Try, m_tok.start);
    Next();
    std::uint32_t last = 0;
    Append(n, last, ParseBlock(true));
    bool handled = false;
    if (IsWord(Kw::Catch)) {
        handled = true;
        const std::uint32_t c = NewNode(NodeKind::Catch, m_tok.start);
        Next();
        std::uint32_t cl = 0;
        PushScope(ScopeKind::Catch);
        if (Eat(Tok::LParen)) {
            const std::uint32_t param = ParseBindingTarget(BindingKind::Catch);
            // Must be set before the body is read: DeclareVar allows catch (e) { var e; } because
            // of this bit, and refuses catch ({e}) { var e; }, where it is missing.
            if (N(param).kind == NodeKind::BindingName) m_names.Get(m_scope, NameId(param)).bits |= kSimpleCatch;
            Append(c, cl, param);
            Expect(Tok::RParen, ")");
        }
        Append(c, cl, ParseBlock(false));
        PopScope();
        Append(n, last, Finish(c));
    }
    if (EatWord(Kw::Finally)) {
        handled = true;
        Append(n, last, ParseBlock(true));
    }
    if (!handled) Fail(m_tok.start, "a try has neither catch nor finally");
    return Finish(n);
}

// Whether the current token, a name, is followed by ":". Most statements that begin
// with a name are told by the next byte, without reading the next token.
bool CParser::NameFollowedByColon() {
    const std::string_view text = m_lex.Text();
    size_t p = m_tok.end;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    if (p >= text.size()) return false;
    const char c = text[p];
    if (c == ':') return true;
    // Bytes that may begin something the lexer skips before the colon: a comment, including the
    // old <!-- and --> forms, a line break, or white space outside ASCII. Only these cost a Peek;
    // any other byte settles the answer.
    const bool mayHide = c == '/' || c == '\n' || c == '\r' || c == '<' || c == '-' || c == '\v' || c == '\f' ||
                         static_cast<unsigned char>(c) >= 0x80;
    return mayHide && Peek().type == Tok::Colon;
}

std::uint32_t CParser::ParseLabelledOrExpression(bool labelledFunctionOk, bool labelChain) {
    const std::uint32_t start = m_tok.start;
    if (Is(Tok::Name) && NameFollowedByColon()) {
        CheckIdentifier(m_tok, false);
        // Only enclosing labels are still in the list, since each is popped after its body: a: x;
        // a: y; is valid, while a: { a: y; } is refused.
        for (size_t i = m_fn.labelBase; i < m_labels.size(); ++i)
            if (m_labels[i].name == m_tok.value) Fail(m_tok.start, "a label is used twice");
        const std::uint32_t n = NewNode(NodeKind::Labeled, start);
        const std::uint32_t label = NewNode(NodeKind::PropertyName, start);
        SetName(label, m_tok);
        Next();
        // Finished between the two calls of Next, so that the label's node ends with the name and
        // leaves out the colon.
        Finish(label);
        Next();
        // The first label of a run fixes the start and later ones keep it. In c: { a: b: for (;;)
        // {} } the list holds c, a, b and the start is 1, so the loop marks a and b but not c.
        if (!labelChain) m_chainStart = m_labels.size();
        m_labels.push_back({Text(label), false});
        std::uint32_t last = 0;
        Append(n, last, label);
        std::uint32_t body;
        if (IsWord(Kw::Function)) {
            if (Strict() || !labelledFunctionOk) Fail(m_tok.start, "a function declaration cannot stand here");
            body = ParseFunction(m_tok.start, true, false, false);
            if (N(body).flags & (kAsync | kGenerator)) Fail(N(body).start, "a function declaration cannot stand here");
        } else {
            // Must be set directly before the call, which takes and clears it.
            m_labelChain = true;
            body = ParseStatement(labelledFunctionOk, false);
        }
        m_labels.pop_back();
        Append(n, last, body);
        return Finish(n);
    }
    const std::uint32_t n = NewNode(NodeKind::ExprStmt, start);
    N(n).first = ParseExpression();
    ExpectSemicolon();
    return Finish(n);
}

// for (init; test; update) body, after the head's first ";" is the current token.
std::uint32_t CParser::ParseForClassic(std::uint32_t start, std::uint32_t init) {
    Expect(Tok::Semicolon, ";");
    // Omitted parts become None nodes, so a For node has four children in a fixed order: init,
    // test, update and body.
    const std::uint32_t test = Is(Tok::Semicolon) ? NewNode(NodeKind::None, m_tok.start) : ParseExpression();
    Expect(Tok::Semicolon, ";");
    const std::uint32_t update = Is(Tok::RParen) ? NewNode(NodeKind::None, m_tok.start) : ParseExpression();
    Expect(Tok::RParen, ")");
    const std::uint32_t n = NewNode(NodeKind::For, start);
    std::uint32_t last = 0;
    Append(n, last, init ? init : NewNode(NodeKind::None, start));
    Append(n, last, test);
    Append(n, last, update);
    Append(n, last, ParseLoopBody());
    return Finish(n);
}

// for (left in right) body or for (left of right) body, at "in" or "of".
std::uint32_t CParser::ParseForInOf(std::uint32_t start, std::uint32_t left, bool isAwait) {
    const bool isOf = IsWord(Kw::Of);
    if (isAwait && !isOf) Fail(m_tok.start, "for await needs \"of\"");
    Next();
    // After "of" a single assignment expression is allowed, after "in" a full one: for (x in a, b)
    // is valid and for (x of a, b) is refused at the comma.
    const std::uint32_t right = isOf ? ParseAssignment() : ParseExpression();
    Expect(Tok::RParen, ")");
    const std::uint32_t body = ParseLoopBody();
    const std::uint32_t n = Wrap(isOf ? NodeKind::ForOf : NodeKind::ForIn, start, left, right, body);
    if (isAwait) N(n).flags |= kAwait;
    return n;
}

std::uint32_t CParser::ParseForDeclaration(std::uint32_t start, bool isAwait) {
    const Kw kind = m_tok.kw;
    const std::uint32_t declStart = m_tok.start;
    Next();
    bool single = false, hasInit = false;
    const std::uint32_t decl = ParseVarDeclarations(kind, declStart, true, single, hasInit);
    if (IsWord(Kw::Of) || IsWord(Kw::In)) {
        if (!single) Fail(declStart, "a for-in or for-of loop declares one name only");
        const std::uint32_t d = N(decl).first;
        // One old form may have a value: for (var i = 0 in o), with var, a plain name and sloppy
        // code.
        if (hasInit && !(IsWord(Kw::In) && kind == Kw::Var && !Strict() && N(N(d).first).kind == NodeKind::BindingName))
            Fail(declStart, "the declaration of a for-in or for-of loop has a value");
        return ParseForInOf(start, decl, isAwait);
    }
    if (isAwait) Fail(m_tok.start, "for await needs \"of\"");
    // The check that ParseVarDeclarations put off. A declarator whose target has no next sibling
    // has no value: for (let x;;) passes, for (const x;;) and for (let [x];;) fail.
    for (std::uint32_t d = N(decl).first; d; d = N(d).next)
        if (!N(N(d).first).next && (kind == Kw::Const || N(N(d).first).kind != NodeKind::BindingName))
            Fail(N(d).start, kind == Kw::Const ? "a const declaration has no value" : "a pattern has no value");
    return ParseForClassic(start, decl);
}

std::uint32_t CParser::ParseFor() {
    const std::uint32_t start = m_tok.start;
    Next();
    bool isAwait = false;
    if (IsWord(Kw::Await)) {
        // ParseProgram sets async for a module, so for await is also accepted at a module's top
        // level.
        if (!m_fn.async || m_fn.inParams) Fail(m_tok.start, "for await stands outside an async function");
        isAwait = true;
        Next();
    }
    Expect(Tok::LParen, "(");
    // Holds the names declared in the head and encloses the body. A body in braces opens a scope
    // of its own, so for (let i;;) { let i; } is no redeclaration.
    PushScope(ScopeKind::Block);
    std::uint32_t n;
    if (Is(Tok::Semicolon)) {
        if (isAwait) Unexpected();
        n = ParseForClassic(start, 0);
    } else if (IsWord(Kw::Var) || IsWord(Kw::Const) || IsLetDeclaration()) {
        n = ParseForDeclaration(start, isAwait);
    } else {
        // Copied because the checks below ask how the head began, after the parser has moved on.
        const Token first = m_tok;
        CoverFacts facts;
        // Whether this is an expression or a pattern shows only at the next token: [a, b] may be
        // an array or, before "of", a target. facts collects what the outcome must settle, through
        // ToAssignmentTarget or CheckCoverFacts.
        std::uint32_t left = ParseAssignment(true, &facts);
        if (IsWord(Kw::Of) || IsWord(Kw::In)) {
            const bool isOf = IsWord(Kw::Of);
            const bool plainName = first.type == Tok::Name && !(first.flags & kEscaped) && N(left).kind == NodeKind::Name &&
                                   !(N(left).flags & kParenthesized);
            // Applies to the bare word alone: for ((async) of x) and for await (async of x) pass
            // this check.
            if (isOf && plainName && first.kw == Kw::Async && !isAwait) Fail(first.start, "for (async of ...) is not allowed");
            if (isOf && first.type == Tok::Name && first.kw == Kw::Let && !(first.flags & kEscaped))
                Fail(first.start, "a for-of loop cannot begin with let");
            ToAssignmentTarget(left, facts);
            n = ParseForInOf(start, left, isAwait);
        } else {
            if (isAwait) Fail(m_tok.start, "for await needs \"of\"");
            // No "in" or "of" followed, so the text is an ordinary expression, and forms that only
            // a pattern may have, such as {a = 1}, are refused.
            CheckCoverFacts(facts);
            // The comma is handled after the test for "in" and "of", so a list cannot become a
            // loop target: for (a, b of c) fails when ParseForClassic expects ";".
            if (Is(Tok::Comma)) {
                const std::uint32_t seq = NewNode(NodeKind::Sequence, N(left).start);
                std::uint32_t last = 0;
                Append(seq, last, left);
                while (Eat(Tok::Comma)) Append(seq, last, ParseAssignment(true));
                left = Finish(seq);
            }
            n = ParseForClassic(start, left);
        }
    }
    PopScope();
    return n;
}

}  // namespace JsSyntax

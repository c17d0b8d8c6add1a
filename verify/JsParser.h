// The parser behind Parse (SyntaxTree.h): recursive descent over the grammar of
// current JavaScript, scripts and modules, with the extensions browsers keep for old
// code (HTML-like comments, legacy octal numbers and escapes, functions in the clauses
// of an if, labelled functions, `var` redeclaring a catch parameter, duplicate
// functions in a block).
//
// Arrow parameters and destructuring assignments are first read as expressions and
// turned into patterns when "=>" or "=" follows; what only an expression may hold
// (`{a = 1}`, a doubled `__proto__`) or only a parameter list may hold is remembered in
// a CoverFacts until that is known. Names are declared in scopes as they are met, which
// finds redeclarations; references are resolved when the whole text has been read,
// since a declaration may follow its use.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "verify/JsLexer.h"
#include "verify/SyntaxTree.h"

namespace JsSyntax {

// What an expression read as a possible pattern still has to answer for.
struct CoverFacts {
    std::uint32_t shorthandInit = 0;  // offset + 1 of `a = 1` in an object literal
    std::uint32_t doubleProto = 0;    // offset + 1 of a second `__proto__:`
    std::uint32_t trailingComma = 0;  // after a rest element
    std::uint32_t parenPattern = 0;   // a parenthesized object or array literal
};

class CParser {
public:
    CParser(std::string_view text, const ParseOptions& options, CSyntaxTree& tree);
    bool Run();

private:
    // Per function (and for the program): what the code inside may use.
    struct FunctionContext {
        bool strict = false;
        bool async = false;
        bool generator = false;
        bool arrow = false;
        bool newTarget = false;
        bool superProperty = false;
        bool superCall = false;
        bool argumentsAllowed = true;   // not in class field initializers and static blocks
        bool staticBlock = false;
        bool inParams = false;
        bool function = false;          // return is allowed
        bool awaitReserved = false;     // await is no name here
        std::uint32_t duplicateParam = 0;  // offset + 1 of a parameter name met twice
        bool classFieldInit = false;
        std::uint32_t labelBase = 0;
        std::uint32_t loops = 0;
        std::uint32_t switches = 0;
        std::uint32_t scope = 0;
    };
    struct Label {
        std::string_view name;
        bool loop;
    };
    // A Name node read as a reference and its scope; until the references are
    // resolved, the node's aux holds the name's number in m_ids.
    struct Reference {
        std::uint32_t node;
        std::uint32_t scope;
    };
    struct ClassPrivate {
        std::vector<std::pair<std::string_view, std::uint8_t>> declared;  // name, 1 get 2 set 3 other | 4 static
        std::vector<std::pair<std::string_view, std::uint32_t>> used;
    };
    // Facts per (scope, name) for finding redeclarations.
    enum DeclBits : std::uint8_t {
        kLexical = 1,      // let, const, class, and functions where they are lexical
        kVarHere = 2,      // a var declared in this scope or passing through it
        kFunctionDecl = 4, // a plain function in a block (may repeat in sloppy code)
        kParam = 8,
        kSimpleCatch = 16, // the parameter of catch (e)
        kCatchParam = 32,
        kFunctionVar = 64, // a function declared at the top of a function or script
    };
    struct NameFacts {
        std::uint8_t bits = 0;
        std::uint32_t binding = ~0u;
    };
    // The names of a text, each given a number once (by an open-addressed table of
    // their hashes), so that the scope analysis compares numbers, never strings.
    class CNameIds {
    public:
        explicit CNameIds(size_t textSize);
        std::uint32_t Id(std::string_view name);

    private:
        struct Slot {
            std::uint64_t key = 0;   // NameKey
            std::uint32_t size = 0;  // of the name
            std::uint32_t id = ~0u;  // ~0u: empty
        };
        size_t Home(std::uint64_t key, size_t size) const { return NameKeyHash(key, size) >> m_shift; }
        void Grow();
        std::vector<Slot> m_slots;
        int m_shift = 0;  // 64 - log2 of the number of slots
        std::vector<std::string_view> m_names;
    };
    // NameFacts by scope and name number: each scope has an open-addressed table of
    // its own, a run of slots in one array, so that the names of a scope lie together
    // (those of the scopes being read stay in the cache). A table that fills moves to
    // a run of twice the size, one that another table left or a new one at the end.
    class CNameTable {
    public:
        explicit CNameTable(size_t textSize);
        NameFacts& Get(std::uint32_t scope, std::uint32_t name);
        const NameFacts* Find(std::uint32_t scope, std::uint32_t name) const;
        // Whether any name is recorded for scope: most scopes of a look up have none.
        bool HasNames(std::uint32_t scope) const { return scope < m_tables.size() && m_tables[scope].count != 0; }

    private:
        struct Slot {
            std::uint32_t name = ~0u;  // ~0u: empty
            NameFacts facts;
        };
        struct Table {
            std::uint32_t offset = 0;
            std::uint32_t count = 0;
            std::uint8_t sizeLog = 0;  // 0: none yet
        };
        static size_t Home(std::uint32_t name, std::uint8_t sizeLog) {
            return (name * 0x9E3779B1u) >> (32 - sizeLog);
        }
        void Grow(Table& t);
        std::vector<Table> m_tables;  // by scope
        std::vector<Slot> m_slots;
        std::vector<std::uint32_t> m_spare[32];  // by log2 of size: runs that grown tables left
    };

    // tokens (JsParserTokens.cpp)
    void Next();
    void NextRegExpAware();
    Token Peek();
    Token PeekSecond();
    bool Is(Tok t) const { return m_tok.type == t; }
    bool IsWord(Kw k) const { return m_tok.type == Tok::Name && m_tok.kw == k && !(m_tok.flags & kEscaped); }
    bool Eat(Tok t);
    bool EatWord(Kw k);
    void Expect(Tok t, const char* what);
    void ExpectSemicolon();
    bool NewlineBefore() const { return (m_tok.flags & kNewlineBefore) != 0; }
    [[noreturn]] void Fail(std::uint32_t pos, const char* reason);
    [[noreturn]] void Unexpected();

    // nodes
    std::uint32_t NewNode(NodeKind kind, std::uint32_t start);
    std::uint32_t Finish(std::uint32_t n) {
        m_tree.nodes[n].end = m_prevEnd;
        return n;
    }
    Node& N(std::uint32_t n) { return m_tree.nodes[n]; }
    std::string_view Text(std::uint32_t n) const { return m_tree.Text(n); }
    // A name node's text: its source bytes, or the decoded name where it has escapes.
    void SetName(std::uint32_t n, const Token& t) {
        if (t.flags & kEscaped) {
            m_tree.nodes[n].flags |= kDecodedName;
            m_tree.decoded.emplace(n, t.value);
        }
    }
    void Append(std::uint32_t parent, std::uint32_t& last, std::uint32_t child);
    std::uint32_t Wrap(NodeKind kind, std::uint32_t start, std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0);

    // statements (JsParserStatements.cpp)
    void ParseProgram();
    void ParseBody(std::uint32_t parent, std::uint32_t& last, bool topLevel, Tok end, std::uint32_t function);
    std::uint32_t ParseStatementListItem();
    std::uint32_t ParseStatement(bool labelledFunctionOk, bool ifClause);
    std::uint32_t ParseBlock(bool newScope);
    std::uint32_t ParseVarStatement(Kw kind);
    std::uint32_t ParseVarDeclarations(Kw kind, std::uint32_t start, bool inFor, bool& single, bool& hasInit);
    void AppendParenthesised(std::uint32_t n, std::uint32_t& last);
    std::uint32_t ParseIf();
    std::uint32_t ParseFor();
    std::uint32_t ParseForClassic(std::uint32_t start, std::uint32_t init);
    std::uint32_t ParseForInOf(std::uint32_t start, std::uint32_t left, bool isAwait);
    std::uint32_t ParseForDeclaration(std::uint32_t start, bool isAwait);
    std::uint32_t ParseLoopBody();
    std::uint32_t ParseWhile();
    std::uint32_t ParseDoWhile();
    std::uint32_t ParseJump(bool isBreak);
    std::uint32_t ParseReturn();
    std::uint32_t ParseWith();
    std::uint32_t ParseSwitch();
    std::uint32_t ParseThrow();
    std::uint32_t ParseTry();
    std::uint32_t ParseLabelledOrExpression(bool labelledFunctionOk, bool labelChain);
    std::uint32_t ParseFunctionInIfClause();
    void NoteNamedEvaluation(std::uint32_t target, std::uint32_t value);
    bool IsLetDeclaration();
    bool NameFollowedByColon();
    bool IsUsingDeclaration();
    bool MarkDirective(std::uint32_t stmt, bool& strictSeen, bool& octalBefore);

    // modules (JsParserModules.cpp)
    std::uint32_t ParseImport();
    std::uint32_t ParseExport();
    std::uint32_t ParseModuleName();
    std::uint32_t ImportBinding();
    void ParseImportSpecifiers(std::uint32_t n, std::uint32_t& last);
    std::uint32_t ParseExportList(std::uint32_t start);
    std::uint32_t ParseExportDefault(std::uint32_t start);
    std::uint32_t ParseExportName(bool& isString);
    void ParseAttributes(std::uint32_t parent, std::uint32_t& last);
    void AddExport(std::string_view name, std::uint32_t pos);
    void ExportBindingNames(std::uint32_t target);
    void CheckExports();

    // expressions (JsParserExpressions.cpp)
    std::uint32_t ParseExpression(bool noIn = false);
    std::uint32_t ParseAssignment(bool noIn = false, CoverFacts* facts = nullptr);
    std::uint32_t ParseAssignmentRest(std::uint32_t start, std::uint32_t left, bool noIn, CoverFacts& facts,
                                      std::uint32_t refMark, std::uint32_t scopeMark);
    std::uint32_t ParseYield(bool noIn);
    std::uint32_t ParseConditional(bool noIn, CoverFacts& facts);
    std::uint32_t ParseBinary(int minPrec, bool noIn, CoverFacts& facts);
    std::uint32_t ParseBinaryOperand(bool noIn, CoverFacts& facts);
    std::uint32_t ParseUnary(CoverFacts& facts);
    std::uint32_t ParsePostfix(CoverFacts& facts);
    std::uint32_t ParseCallOrMember(CoverFacts& facts);
    std::uint32_t ParseSubscripts(std::uint32_t start, std::uint32_t base, bool noCalls, bool& chained);
    std::uint32_t ParseArguments(std::uint32_t call, std::uint32_t& last);
    std::uint32_t ParseNew();
    std::uint32_t ParseSuper();
    std::uint32_t ParseMemberName();
    std::uint32_t ParseAsyncArrowWithName();
    std::uint32_t ParseAsyncCall(CoverFacts& facts);
    bool IsProtoKey(std::uint32_t key);
    std::uint32_t ParsePrimary(CoverFacts& facts);
    std::uint32_t ParseNameExpression(CoverFacts& facts);
    std::uint32_t ParseImportExpression(std::uint32_t start);
    std::uint32_t ParseParenthesized(CoverFacts& facts);
    std::uint32_t ParseArrayLiteral(CoverFacts& facts);
    std::uint32_t ParseObjectLiteral(CoverFacts& facts);
    std::uint32_t ParseObjectMember(CoverFacts& facts, bool& sawProto);
    std::uint32_t ParsePropertyKey(bool& computed);
    std::uint32_t ParseTemplate(bool tagged);
    std::uint32_t ParseLiteral();
    std::uint32_t ParseRegExp();
    std::uint32_t ReferenceNode(const Token& t);
    void CheckCoverFacts(const CoverFacts& facts);
    void CheckSimpleTarget(std::uint32_t n, std::uint32_t pos, bool logical = false);
    void ToAssignmentTarget(std::uint32_t n, const CoverFacts& facts);

    // functions, classes, patterns (JsParserFunctions.cpp)
    std::uint32_t ParseFunction(std::uint32_t start, bool declaration, bool isAsync, bool defaultExport);
    std::uint32_t ParseFunctionRest(std::uint32_t start, std::uint32_t id, bool isAsync, bool generator,
                                    PropKind method, bool classMethod, bool derived);
    void ParseParams(std::uint32_t params, bool& simple);
    std::uint32_t ParseFunctionBody(std::uint32_t fn, std::uint32_t params, bool simple, bool arrow);
    void CheckParamsAfterBody(std::uint32_t params, bool simple, bool arrow, bool method);
    std::uint32_t ParseArrowFromCover(std::uint32_t start, std::uint32_t cover, bool isAsync,
                                      std::uint32_t refMark, std::uint32_t scopeMark);
    std::uint32_t ParseArrowBody(std::uint32_t arrow, std::uint32_t params, bool isAsync, bool simple);
    std::uint32_t ParseClass(std::uint32_t start, bool declaration, bool defaultExport);
    std::uint32_t ParseClassBody(bool derived);
    std::uint32_t ParseClassMember(bool derived, bool& sawConstructor);
    std::uint32_t ParseFieldInit(std::uint32_t field);
    void EnterClassElementCode();
    std::uint32_t ParseStaticBlock(std::uint32_t start);
    std::uint32_t ParseClassMethod(std::uint32_t start, std::uint32_t key, bool isStatic, bool isAsync, bool generator,
                                   PropKind kind, bool computed, bool derived, bool& sawConstructor);
    void DeclarePrivate(std::string_view name, std::uint8_t what, std::uint32_t pos);
    void EndClassPrivates();
    std::uint32_t ParseBindingTarget(BindingKind kind);
    std::uint32_t ParseBindingElement(BindingKind kind);
    std::uint32_t ParseBindingPatternArray(BindingKind kind);
    std::uint32_t ParseBindingPatternObject(BindingKind kind);
    std::uint32_t BindingIdentifier(BindingKind kind);
    void ToPattern(std::uint32_t n, bool binding, BindingKind kind);
    void ToPatternProperty(std::uint32_t n, bool binding, BindingKind kind);

    // names and scopes (JsParserScopes.cpp)
    void CheckIdentifier(const Token& t, bool binding);
    void CheckIdentifierWord(std::string_view name, Kw kw, bool escaped, std::uint32_t pos, bool binding);
    std::uint32_t PushScope(ScopeKind kind);
    void PopScope() { m_scope = m_tree.scopes[m_scope].parent; }
    std::uint32_t FunctionScopeOf(std::uint32_t scope) const;
    void Declare(std::uint32_t nameNode, BindingKind kind);
    void DeclareVar(std::uint32_t nameNode, bool forOf);
    void DeclareOwnName(std::uint32_t nameNode, BindingKind kind);
    void DeclareFunction(std::uint32_t nameNode, bool plain);
    void DeclareLexical(std::uint32_t nameNode, BindingKind kind, bool blockFunction, bool plainFunction);
    std::uint32_t AddBinding(std::uint32_t scope, std::uint32_t nameNode, BindingKind kind);
    void AddReference(std::uint32_t node) {
        m_tree.nodes[node].aux = NameId(node);
        m_refs.push_back({node, m_scope});
    }
    std::uint32_t NameId(std::uint32_t nameNode) { return m_ids.Id(Text(nameNode)); }
    void MoveIntoScope(std::uint32_t newScope, std::uint32_t oldScope, std::uint32_t refMark, std::uint32_t scopeMark);
    void ResolveReferences();
    void PinNames();
    void CollectBoundNames(std::uint32_t pattern, std::vector<std::uint32_t>& out) const;
    bool Strict() const { return m_fn.strict; }

    CLexer m_lex;
    ParseOptions m_options;
    CSyntaxTree& m_tree;
    Token m_tok;
    std::uint32_t m_prevEnd = 0;
    FunctionContext m_fn;
    std::uint32_t m_scope = 0;
    std::vector<Label> m_labels;
    std::vector<Reference> m_refs;
    CNameIds m_ids;
    CNameTable m_names;
    std::vector<ClassPrivate> m_classes;
    std::vector<std::pair<std::string_view, std::uint32_t>> m_exports;        // exported names
    std::vector<std::pair<std::string_view, std::uint32_t>> m_exportLocals;   // export {x}: x must be declared
    std::vector<std::uint32_t> m_directEvalScopes;
    std::vector<std::uint32_t> m_withScopes;
    std::vector<std::uint32_t> m_pinnedNodes;      // BindingNames exported as themselves
    std::vector<std::uint32_t> m_namedEvaluation;  // BindingNames whose value is an anonymous function
    // Offsets + 1 of the first yield / await expression (or await as a name) since
    // they were last cleared: such a thing may not stand in arrow parameters.
    std::uint32_t m_yieldPos = 0;
    std::uint32_t m_awaitPos = 0;
    std::uint32_t m_awaitNamePos = 0;
    int m_depth = 0;
    std::uint32_t m_arrowStart = ~0u;  // where an arrow function may begin (an assignment's start)
    bool m_labelChain = false;  // the statement being read is the body of a label
    size_t m_chainStart = 0;    // the first label of the chain of labels it is the body of
};

}  // namespace JsSyntax

// The output check's parser: texts it must accept and reject (with where and why),
// what its scope analysis says a name is, and how it reads other encodings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "verify/SyntaxTree.h"
#include "verify/TreeCheck.h"

namespace {

using JsSyntax::CSyntaxTree;
using JsSyntax::NodeKind;
using JsSyntax::ParseOptions;

// Feeds short JavaScript texts to JsSyntax::Parse and checks the answer: accepted or refused, the
// place and reason of an error, the nodes of the tree, the binding behind each name, and how bytes
// of other encodings are read. The two row tables run through this helper, which parses into a
// tree of its own and hands back only the result and the error text. The scope tests go through
// NameRoles instead, which turns a tree into a list of strings to compare. The tests of nodes and
// encodings call the parser directly, because they need the tree or other options.
bool Parses(const std::string& text, bool module = false, std::string* error = nullptr) {
    ParseOptions options;
    options.module = module;
    CSyntaxTree tree;
    const bool ok = JsSyntax::Parse(text, options, tree);
    // error is written only on failure, so a caller that passes an empty string still finds it
    // empty when the text parses. Line and column count from 1: the b in "a = 1 b = 2" is 1:7.
    if (!ok && error) *error = JsSyntax::LineColumn(text, tree.error.pos) + " " + tree.error.reason;
    return ok;
}

// A text the parser must accept. The name becomes part of the test's name, so within its table it
// must be unique and hold only letters, digits and underscores, as GoogleTest demands.
struct ProgramRow {
    const char* name;
    std::string text;
    bool module;
};

// Programs whose reading turns on the grammar, not on the tokens alone.
const ProgramRow kPrograms[] = {
    {"ArrowBodyThenLineWithBracket", "var f = () => {}\n[1].map(g)", false},
    {"CatchWithoutBinding", "try { null.x } catch {\na = 1\nconsole.log(a)\n}", false},
    {"RegExpAfterCatchBlock", "try {} catch {}\n/a +b/.test('a b')", false},
    {"RegExpAfterForAwait", "async function f() { for await (const s of []) /a +b/.test(s) }", false},
    {"RegExpStatementAfterIf", "if (a) /x/.test(b)", false},
    {"MethodsNamedLikeKeywords", "class P { catch() {} if() {} static for() {} get while() {} *switch() {} }", false},
    {"SloppyYieldAwaitLetAsNames", "var yield = 1, await = 2, let = 3; yield\n(5); let\ny = 1", false},
    {"AwaitNameInArrowInsideAsyncFunction", "async function f() { var g = () => await / 2; return () => { await } }",
     false},
    {"HtmlLikeComments", "x = 1 <!-- comment\n--> also a comment\ny = 2", false},
    {"HtmlCloseCommentAtStart", "--> a comment\nx", false},
    {"ControlZInComment", "a() // \x1A\nb()", false},
    {"WideSpaces", "var\xE3\x80\x80x\xC2\xA0=\xEF\xBB\xBF" "1", false},
    {"ContextualWordsAsNames", "var of = 1, as = 2, from = 3, get = 4, set = 5, async = 6, target = 7;\nfrom\n(of)",
     false},
    {"CaseWithCommaExpression", "switch (a) { case 1, x: break }", false},
    {"DebuggerThenParenthesis", "debugger\n(x)", false},
    {"ClassExtendsOnNextLine", "class A\nextends B {}", false},
    {"IfVarObjectElse", "if (c) var x = {a: 1}\nelse y()", false},
    {"FunctionInIfClauseOfOldCode", "if (a) function f() {} else function g() {}", false},
    {"LabelledFunctionOfOldCode", "L: function f() {}", false},
    {"LegacyOctalAndEscapes", "x = 010 + 08; s = '\\101\\8'", false},
    {"CallAsAssignmentTargetOfOldCode", "f() = 1", false},
    {"DoWhileThenStatementOnSameLine", "do x(); while (0) y()", false},
    {"TopLevelAwaitInModule", "await import('x'); export const a = 1; export { a as 'b' }", true},
    {"ImportAttributes", "import data from './d.json' with { type: 'json' }", true},
    {"PrivateNamesAndStaticBlocks", "class A { #x = 1; static #y; static { this.#y = 2 } has(o) { return #x in o } }",
     false},
    {"DestructuringAndDefaults", "({a, b: [c = 1, ...d], ...e} = f); const {g = () => {}} = h", false},
    {"OptionalChainsAndNullish", "a?.b?.[c]?.(d) ?? (e || f)", false},
};

class ParserAcceptTest : public testing::TestWithParam<ProgramRow> {};

// The message is put together only after the expectation has failed, so by then error holds the
// parser's reason.
TEST_P(ParserAcceptTest, Parses) {
    std::string error;
    EXPECT_TRUE(Parses(GetParam().text, GetParam().module, &error)) << error;
}

// Names each test after its row; without the lambda GoogleTest would number them, and a failure
// would not show which text broke.
INSTANTIATE_TEST_SUITE_P(Parser, ParserAcceptTest, testing::ValuesIn(kPrograms),
                         [](const testing::TestParamInfo<ProgramRow>& row) { return std::string(row.param.name); });

// A text the parser must refuse. The row fixes one exact error, so rewording a reason or reporting
// another error first breaks it even if the text is still refused.
struct ErrorRow {
    const char* name;
    // A std::string can hold a zero byte, which NulInName needs: it passes the length 7, as "x\0y
    // = 1" read as a C string would end after the x.
    std::string text;
    bool module;
    std::string error;  // "line:column reason"
};

// The place is that of the offending part, not of its statement: in "let a; var a" it is 1:12, the
// second a, while the var starts in column 8. A template that does not end is reported where it
// begins, at 1:1.
const ErrorRow kErrors[] = {
    {"ArrowBodyCalledOnSameLine", "var f = () => {}[1]", false, "1:17 a token that cannot stand here"},
    {"NoSemicolonInsertedWithoutLineBreak", "a = 1 b = 2", false, "1:7 a token that cannot stand here"},
    {"LineBreakAfterThrow", "throw\nx", false, "2:1 a line break stands after throw"},
    {"StrictOctal", "'use strict'; x = 010", false, "1:19 an octal number stands in strict code"},
    {"OctalEscapeBeforeUseStrict", "function f() { '\\01'; 'use strict' }", false,
     "1:23 an octal escape stands before \"use strict\""},
    {"UseStrictWithDefaultParameter", "function f(a = 1) { 'use strict' }", false,
     "1:19 \"use strict\" stands in a function with non-simple parameters"},
    {"LetRedeclared", "let a; var a", false, "1:12 a name is declared twice"},
    {"VarOverLetInBlock", "{ let a; { var a } }", false, "1:16 a name is declared twice"},
    {"CatchParameterRedeclaredByLet", "try {} catch (e) { let e }", false, "1:24 a name is declared twice"},
    {"BreakOutsideLoop", "break", false, "1:1 break stands outside a loop or switch"},
    {"ContinueToNonLoopLabel", "L: { for (;;) continue L }", false, "1:24 continue names a label that is not on a loop"},
    {"ReturnAtTop", "return 1", false, "1:1 return stands outside a function"},
    {"AwaitNameInModule", "var await", true, "1:5 await cannot be a name here"},
    {"AwaitNameInArrowParametersInsideAsyncFunction", "async function f() { (a = await) => 1 }", false,
     "1:32 a token that cannot stand here"},
    {"HtmlCloseCommentInModule", "x = 1\n--> y", true, "2:3 a token that cannot stand here"},
    {"SuperOutsideMethod", "function f() { super.x }", false, "1:16 super stands outside a method"},
    {"UndeclaredPrivateName", "class A { m() { this.#x } }", false,
     "1:22 a private name is not declared in an enclosing class"},
    {"ShorthandInitializerOutsidePattern", "({a = 1})", false, "1:5 \"=\" stands in an object literal"},
    {"DuplicateProto", "({__proto__: 1, '__proto__': 2})", false, "1:17 an object literal sets __proto__ twice"},
    {"NullishMixedWithOr", "a ?? b || c", false, "1:3 \"??\" is mixed with \"||\" or \"&&\" without parentheses"},
    {"DuplicateExport", "export const a = 1; export { a }", true, "1:30 a name is exported twice"},
    {"ExportOfUndeclaredName", "export { nothing }", true, "1:10 an exported name is not declared"},
    {"UnterminatedTemplate", "`abc", false, "1:1 a template does not end"},
    {"BadEscapeInUntaggedTemplate", "`\\unicode`", false, "1:1 a template holds an escape that is not valid"},
    {"DeclarationAsIfBody", "if (a) let [b] = c", false, "1:8 a declaration cannot stand here"},
    {"LexicalDeclarationInLoopBody", "while (a) const b = 1", false, "1:11 a declaration cannot stand here"},
    {"NulInName", std::string("x\0y = 1", 7), false, "1:2 a character that cannot stand here"},
};

class ParserErrorTest : public testing::TestWithParam<ErrorRow> {};

// The first expectation shows the refusal, the second its place and reason. If the text parses
// after all, error stays empty and both fail.
TEST_P(ParserErrorTest, RejectsWithPlaceAndReason) {
    std::string error;
    EXPECT_FALSE(Parses(GetParam().text, GetParam().module, &error));
    EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Parser, ParserErrorTest, testing::ValuesIn(kErrors),
                         [](const testing::TestParamInfo<ErrorRow>& row) { return std::string(row.param.name); });

// What each name of a text is: "name:binding@scope", "name:ref->binding", "name:free".
std::vector<std::string> NameRoles(const std::string& text) {
    CSyntaxTree tree;
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot stand in a
    // function that returns one. After a failed parse the loop still runs over whatever nodes the
    // tree holds.
    EXPECT_TRUE(JsSyntax::Parse(text, {}, tree)) << tree.error.reason;
    std::vector<std::string> out;
    // Node 0 is left out. The list follows the order of the nodes in the tree, and the tests
    // compare it as a whole, so a change in the order in which nodes are made shows up as a
    // failure too.
    for (std::uint32_t i = 1; i < tree.nodes.size(); ++i) {
        const JsSyntax::Node& n = tree[i];
        const std::string name(tree.Text(i));
        if (n.kind == NodeKind::BindingName) {
            // aux holds the number of the binding plus one, so that 0 can mean "none". A
            // BindingName must therefore have an aux above 0, or the index would wrap around.
            const JsSyntax::Binding& b = tree.bindings[n.aux - 1];
            // For example "a:binding0@0!" is the name a, binding 0, in scope 0, and the "!" marks
            // it as pinned.
            out.push_back(name + ":binding" + std::to_string(n.aux - 1) + "@" + std::to_string(b.scope) +
                          (b.pinned ? "!" : ""));
        } else if (n.kind == NodeKind::Name) {
            // An aux of 0 means that no declaration in the text was found for the name; any other
            // value is turned back into the binding's number, the same one that the binding
            // entries show.
            out.push_back(name + (n.aux ? ":ref->" + std::to_string(n.aux - 1) : std::string(":free")));
        }
    }
    return out;
}

// Links between nodes are plain indexes and places are byte offsets, so one wrong value would send
// a reader of the tree outside the node array or the text.
TEST(ParserTree, EveryNodeLiesWithinTheText) {
    // the empty parts of a for loop and a class without a superclass are placeholder
    // nodes; names and literals keep their aux where other nodes have their first part
    for (const std::string text : {"x; for (;;);", "x; for (a; b;) c;", "x; for (; b; c) d;", "y = 1; class A {}",
                                   "var s = '\\x41' + 010, t = `a${b}c`"}) {
        CSyntaxTree tree;
        // Ends the whole test at a text that does not parse, since the checks below are meant for
        // a complete tree.
        ASSERT_TRUE(JsSyntax::Parse(text, {}, tree)) << text << ": " << tree.error.reason;
        for (std::uint32_t i = 1; i < tree.nodes.size(); ++i) {
            const JsSyntax::Node& n = tree[i];
            // Equal ends are allowed, because an empty part, such as those in "for (;;)", covers
            // no characters.
            EXPECT_LE(n.start, n.end) << text << " node " << i;
            EXPECT_LE(n.end, text.size()) << text << " node " << i;
            // A leaf may keep another value where first would be, so there the number need not be
            // an index of a node.
            if (!JsSyntax::IsLeaf(n.kind)) {
                EXPECT_LT(n.first, tree.nodes.size()) << text << " node " << i;
            }
            EXPECT_LT(n.next, tree.nodes.size()) << text << " node " << i;
        }
    }
}

TEST(ParserScopes, ResolvesReferencesToTheirBindings) {
    // var a (global, pinned), f (global), b (param of f) and c (let in f's block);
    // a is used before c is declared; x is free; the inner b shadows the outer one.
    EXPECT_EQ(NameRoles("var a; function f(b) { { let c = a + b + x } return function (b) { return b } }"),
              (std::vector<std::string>{"a:binding0@0!", "f:binding1@0!", "b:binding2@1", "c:binding3@2", "a:ref->0",
                                        "b:ref->2", "x:free", "b:binding4@3", "b:ref->4"}));
}

TEST(ParserScopes, HoistingAndArrowParametersFindTheirScopes) {
    // g is used before its declaration (scope 2 is g's own); the arrow's parameter p
    // is a binding of the arrow, and the default value q refers to f's q.
    EXPECT_EQ(NameRoles("function f(q) { g(); function g() {} return (p = q) => p }"),
              (std::vector<std::string>{"f:binding0@0!", "q:binding1@1", "g:ref->2", "g:binding2@1", "p:binding3@3",
                                        "q:ref->1", "p:ref->3"}));
}

// Inside the with block, a could also mean a property of o. The function assigned to b takes "b"
// as its own name property, which a program can read. A direct eval can reach c by its name. The
// parameter o is used only outside the with block, so it stays unpinned.
TEST(ParserScopes, NamesThatEvalWithAndAnonymousFunctionsSeeArePinned) {
    const std::vector<std::string> roles =
        NameRoles("function f(o) { var a, b = function () {}; with (o) { a } } function g() { var c; eval('') }");
    EXPECT_EQ(roles, (std::vector<std::string>{"f:binding0@0!", "o:binding1@1", "a:binding2@1!", "b:binding3@1!",
                                               "o:ref->1", "a:ref->2", "g:binding4@0!", "c:binding5@5!",
                                               "eval:free"}));
}

TEST(ParserEncodings, ShiftJisTrailBytesAreNeverPunctuation) {
    // 0x83 0x5C is one character whose second byte is "\" in ASCII
    const std::string text = "s = '\x83\x5C'; t = \"\x82\xA0\"\x81\x40;";
    ParseOptions options;
    options.encoding = JsSyntax::Encoding::ShiftJis;
    CSyntaxTree tree;
    EXPECT_TRUE(JsSyntax::Parse(text, options, tree)) << tree.error.reason;
    options.encoding = JsSyntax::Encoding::Utf8;
    // Read as UTF-8, 0x5C is a backslash of its own that escapes the closing quote, and no later
    // single quote ends the string.
    EXPECT_FALSE(JsSyntax::Parse(text, options, tree));
}

TEST(ParserEncodings, TheEncodingOfATextIsGuessedFromItsBytes) {
    using JsSyntax::Encoding;
    // The three bytes form one well-formed UTF-8 character.
    EXPECT_EQ(JsSyntax::GuessEncoding("a = '\xE3\x81\x82'"), Encoding::Utf8);
    // 0x83 cannot start a UTF-8 character, while 0x83 0x5C is a valid Shift-JIS pair and 0xB1 a
    // valid Shift-JIS character of one byte.
    EXPECT_EQ(JsSyntax::GuessEncoding("a = '\x83\x5C'; b = '\xB1'"), Encoding::ShiftJis);
    // 0xE9 could start a character in both other encodings, but the quote after it is a valid
    // second byte in neither, so only the single-byte reading is left.
    EXPECT_EQ(JsSyntax::GuessEncoding("a = 'caf\xE9'"), Encoding::SingleByte);
    // the tree check reads a Shift-JIS text as Shift-JIS: a trail byte 0x5C does not escape the quote
    const std::string input = "s = '\x83\x5C'\nt = 1";
    // An empty result means that both texts say the same; the line break and the semicolon count
    // as equal ends of the statement.
    EXPECT_EQ(TreeCheck::Check(input, "s='\x83\x5C';t=1", JsSyntax::GuessEncoding(input)), "");
    // The counterpart with a changed number shows that the empty result above does not come from a
    // check that overlooks everything after the Shift-JIS string.
    EXPECT_NE(TreeCheck::Check(input, "s='\x83\x5C';t=2", JsSyntax::GuessEncoding(input)), "");
}

TEST(ParserEncodings, SingleByteTextsHaveLettersAndANoBreakSpace) {
    ParseOptions options;
    options.encoding = JsSyntax::Encoding::SingleByte;
    CSyntaxTree tree;
    // 0xE9 must count as a letter of the name and 0xA0 as a blank. The literal is split before the
    // 1 because the escape would otherwise take it in as a further hex digit.
    EXPECT_TRUE(JsSyntax::Parse("var caf\xE9 =\xA0" "1; caf\xE9++", options, tree)) << tree.error.reason;
    EXPECT_EQ(JsSyntax::LineColumn("a\xE9\nb\xE9x", 5, JsSyntax::Encoding::SingleByte), "2:3");
}

}  // namespace

// The check by syntax trees: each kind of difference it refuses, with where and what,
// and outputs of other minifying styles that mean the same, which it accepts.
#include <gtest/gtest.h>

#include <string>

#include "verify/OutputCheck.h"
#include "verify/TreeCheck.h"

namespace {

// A pair of texts that the check must refuse, with the refusal expected. The rows feed one
// parameterized test, which runs each pair through Compare for the kind of difference, through
// Check for the place, through the output check as a whole, and once more with parsing on threads.
// A second table of accepted pairs goes through the tree check in the same two ways of reading and
// must come back without a difference. The plain tests between them cover what a single pair can't
// show: texts that don't parse, a check object used again, modules, comments, and a tree check
// begun beforehand.
struct RefusedRow {
    // Becomes the last part of the test's name, so it has to be unique within its table and hold
    // only letters, digits and underscores, as GoogleTest demands.
    const char* name;
    std::string input;
    std::string output;
    // Compared for equality with the kind from Compare, so a pair refused for another reason than
    // the one listed fails the test.
    TreeCheck::Difference what;
    // Lines and columns count from 1, and the place is where the differing piece of syntax starts:
    // for "x = a + b" it is 1:5, the "a" that begins the sum, not the sign at column 7. Something
    // merely added is placed just past the end of the input, as in StatementAdded, where "a()" has
    // three characters and the place is 1:4.
    std::string where;  // line:column in the input (in the output for OutputSyntax)
};

using D = TreeCheck::Difference;

// A refusal doesn't always mean another result: 1 + 2 + 'a' and 3+"a" both give "3a", and /[a]/
// matches what /a/ does, yet both pairs are refused. The table therefore also fixes how strict the
// check is, and loosening it makes rows fail here. Backslashes are doubled for C++, so "\\x41"
// reaches the check as the four characters \x41.
const RefusedRow kRefusedRows[] = {
    {"OtherOperator", "x = a + b", "x=a-b", D::Operator, "1:5"},
    {"OtherString", "x = 'a'", "x='b'", D::Literal, "1:5"},
    {"OtherNumber", "x = 10", "x=1", D::Literal, "1:5"},
    {"OtherFraction", "x = 1.5", "x=1.75", D::Literal, "1:5"},
    {"RegExpByteForByte", "x = /[a]/", "x=/a/", D::Literal, "1:5"},
    {"RegExpOfOtherFlags", "x = /a/gi", "x=/a/gm", D::Literal, "1:5"},
    {"TemplateRawText", "t = String.raw`\\x41`", "t=String.raw`A`", D::Literal, "1:15"},
    {"TemplateValue", "t = `a\\nb`", "t=`a\\tb`", D::Literal, "1:5"},
    {"RawTextOfNestedTaggedTemplate", "t = `${tag`\\x41`}`", "t=`${tag`A`}`", D::Literal, "1:11"},
    {"OtherDirective", "function f() { 'a'; return 1 }", "function f(){'b';return 1}", D::Directive, "1:16"},
    {"DirectiveWithLineContinuation", "function f() { 'use \\\nstrict'; return this }",
     "function f(){'use strict';return this}", D::Strictness, "1:1"},
    {"StrictnessLost", "function f() { 'use strict'; return this }", "function f(){return this}", D::Strictness, "1:1"},
    {"FreeNameChanged", "foo()", "bar()", D::FreeName, "1:1"},
    {"GlobalOfScriptRenamed", "var count = 1; count++", "var a=1;a++", D::PinnedName, "1:5"},
    {"TwoNamesBecomeOne", "function f(a, b) { return a + b }", "function f(a,a){return a+a}", D::NameMerged, "1:15"},
    {"RenamedNameCapturesFreeName", "function f(a) { return a + x }", "function f(x){return x+x}", D::Reference,
     "1:28"},
    {"ShadowingCapturesOuterName", "function f(a) { return function (b) { return a + b } }",
     "function f(a){return function(a){return a+a}}", D::Reference, "1:46"},
    {"PropertyRenamed", "o.foo", "o.bar", D::Property, "1:3"},
    // A function's own arguments object is not the local "arguments" of an outer one.
    {"RenamedArgumentsLocalCapturesInnerArguments",
     "function t() { var arguments = 1; return function () { return arguments } }",
     "function t(){var a=1;return function(){return a}}", D::Reference, "1:63"},
    {"LabelRenamed", "a: for (;;) break a", "b:for(;;)break b", D::Property, "1:1"},
    {"StatementDropped", "a(); b()", "a()", D::Structure, "1:6"},
    {"StatementAdded", "a()", "a();b()", D::Structure, "1:4"},
    {"LineBreakBecameCall", "a\n(b)", "a;(b)", D::Structure, "1:1"},
    {"AnonymousFunctionsNameRenamed", "function f() { const handler = () => {}; return handler.name }",
     "function f(){const a=()=>{};return a.name}", D::PinnedName, "1:22"},
    {"NameReachedByWithRenamed", "function f(o) { var a; with (o) { a } }", "function f(o){var b;with(o){b}}",
     D::PinnedName, "1:21"},
    {"NameReachedByEvalRenamed", "function f() { var a = 1; eval('a') }", "function f(){var b=1;eval('a')}",
     D::PinnedName, "1:20"},
    {"ExportRenamed", "export const value = 1", "export const a=1", D::PinnedName, "1:14"},
    // The name of a function or class expression is its name property and the name its
    // code refers to itself by.
    {"FunctionExpressionNameRenamed", "function f() { var q = function p() { return p }; return q }",
     "function f(){var a=function b(){return b};return a}", D::PinnedName, "1:33"},
    {"ClassExpressionNameRenamed", "function f() { var A = class B { m() { return B } }; return A }",
     "function f(){var a=class c{m(){return c}};return a}", D::PinnedName, "1:30"},
    {"OwnNameOfFunctionExpressionTakenByOuterVar", "function f() { var p = function p() { return p }; p = 1 }",
     "function f(){var a=function p(){return a};a=1}", D::PinnedName, "1:46"},
    {"KeyOfAnotherValue", "x = {'a': 1}", "x={b:1}", D::Property, "1:6"},
    {"ProtoShorthandWrittenOut", "function f(__proto__) { return {__proto__} }",
     "function f(a){return{__proto__:a}}", D::Operator, "1:33"},
    {"ExportedUnderAnotherName", "let value = 1; export { value }", "let a=1;export{a as v}", D::Property, "1:25"},
    {"FoldedToAnotherString", "x = 'a' + 'b'", "x=\"ba\"", D::Structure, "1:5"},
    {"UndefinedThatWithMayHide", "with (o) x = undefined", "with(o)x=void 0", D::Structure, "1:14"},
    {"LocalInfinity", "function f(Infinity) { return +Infinity }", "function f(a){return a}", D::Structure, "1:31"},
    {"LocalUndefined", "function f(undefined) { return undefined }", "function f(a){return void 0}", D::Structure,
     "1:32"},
    {"ConcatenationReordered", "x = a + 'b' + 'c'", "x=a+\"cb\"", D::Literal, "1:5"},
    {"NumbersAddedBeforeString", "x = 1 + 2 + 'a'", "x=3+\"a\"", D::Structure, "1:5"},
    {"ArrowBodyOfMoreStatements", "f = () => { g(); return 1 }", "f=()=>1", D::Operator, "1:5"},
    {"BlockWithLetUnwrapped", "{ let b = f() } b", "let b=f();b", D::Structure, "1:1"},
    // what other minifiers change: a constant put for process.env.NODE_ENV
    {"ProcessEnvReplaced", "if (process.env.NODE_ENV !== 'production') f()", "if(true)f()", D::Structure, "1:5"},
    {"DirectiveChanged", "function f() { 'use strict'; return this }", "function f(){'use  strict';return this}",
     D::Strictness, "1:1"},
    // the smallest cases of the faults that a token check let through
    {"ArrowBodyThenBracket", "var f = () => {}\n[1].map(console.log)", "var f=()=>{}[1].map(console.log)",
     D::OutputSyntax, "1:13"},
    {"CatchBlockThenRegExp", "try {} catch {}\n/a +b/.test('a b')", "try{}catch{}/a+b/.test('a b')", D::Literal,
     "2:1"},
    {"HtmlCommentBecameOperators", "var x = 1 <!-- y\nconsole.log(x)", "var x=1< !--y;console.log(x)",
     D::Structure, "1:9"},
    {"HtmlCloseCommentOutOfPlace", "x = 1\n--> note\nconsole.log(1)", "x=1;-->note;console.log(1)",
     D::OutputSyntax, "1:7"},
    {"LineStartMakesHtmlCloseComment", "x = 1\ny = a-->b", "x=1\n-->b", D::Structure, "2:1"},
    {"RegExpAfterForAwait", "async function f() { for await (const s of ['a  b']) /a +b/.test(s) }",
     "async function f(){for await(const s of['a  b'])/a+b/.test(s)}", D::Literal, "1:54"},
    {"SloppyYieldNameBecameStatements", "var z = yield\n(5)", "var z=yield;(5)", D::Structure, "1:9"},
};

// Empty because the row is all a test needs. The accepted rows need a fixture of their own, since
// the parameter type belongs to the fixture class.
class TreeRefusalTest : public testing::TestWithParam<RefusedRow> {};

TEST_P(TreeRefusalTest, NamesWhatAndWhere) {
    const RefusedRow& row = GetParam();
    // Compare gives the kind of difference as a value, while Check below gives the text for the
    // user. Both are asked about the same pair, so that kind and place are held to the same row.
    const TreeCheck::Result r = TreeCheck::Compare(row.input, row.output);
    EXPECT_EQ(r.what, row.what) << r.detail;
    const std::string text = TreeCheck::Check(row.input, row.output);
    // rfind with start 0 finds the prefix only at the very beginning of the text. The space after
    // the place matters: without it an expected 1:5 would also match 1:52. The words after the
    // place are left open here.
    EXPECT_EQ(text.rfind("VERIFY\t" + row.where + " ", 0), 0u) << text;
    // the output check as a whole never accepts what the tree check refuses
    EXPECT_NE(OutputCheck::Check(row.input, row.output), "");
    // the same refusal when both texts are parsed on threads of their own, the output
    // read ahead (as a script while the input's kind is not known yet)
    TreeCheck::CTreeCheck ahead(row.input, JsSyntax::Encoding::Utf8, TreeCheck::CTreeCheck::Reading::OnThreads);
    // Has to come before Check, or nothing would have been read ahead and only the input would be
    // covered by the threaded run.
    ahead.ReadOutput(row.output);
    // The whole text is compared, not just its prefix, so the way of reading may change neither
    // the place nor the words.
    EXPECT_EQ(ahead.Check(row.output), text);
}

// The last argument names each test after its row instead of its index, giving for example
// TreeCheck/TreeRefusalTest.NamesWhatAndWhere/OtherOperator, so a new row needs no other change
// than its entry in the table.
INSTANTIATE_TEST_SUITE_P(TreeCheck, TreeRefusalTest, testing::ValuesIn(kRefusedRows),
                         [](const testing::TestParamInfo<RefusedRow>& row) { return std::string(row.param.name); });

TEST(TreeCheck, InputThatIsNoProgramIsRefusedWithTheParsersReason) {
    // Both texts have the same fault, and the one in the input is reported: 2:5 is the "=" on the
    // input's second line, while in the output the same sign stands at 1:12.
    EXPECT_EQ(TreeCheck::Check("var x = 1;\nvar = 2", "var x=1;var=2"),
              "VERIFY\t2:5 入力は正しいプログラムではありません: a token that cannot stand here");
    // A text that ends too early is reported one past its last character: "f(1" has three, so the
    // place is 1:4.
    EXPECT_EQ(TreeCheck::Check("f(1", "f(1"), "VERIFY\t1:4 入力は正しいプログラムではありません: the text ends too early");
}

TEST(TreeCheck, OutputThatIsNoProgramIsRefusedAtItsPlaceInTheOutput) {
    EXPECT_EQ(TreeCheck::Check("a = 1\nb = 2", "a=1;b="),
              "VERIFY\t1:7 出力は正しいプログラムではありません (出力の位置): the text ends too early");
}

TEST(TreeCheck, ComparesTheOutputItIsGivenEvenWhenAnotherWasReadAhead) {
    // Both ways of reading must give the same answers, so the body runs once for each.
    for (const auto reading : {TreeCheck::CTreeCheck::Reading::InPlace, TreeCheck::CTreeCheck::Reading::OnThreads}) {
        // The good output only renames the parameter. The bad one also has 2 where the input has
        // 1, which is a difference of a literal.
        const std::string input = "function f(a) { return a + 1 }", good = "function f(b){return b+1}",
                          bad = "function f(b){return b+2}";
        TreeCheck::CTreeCheck check(input, JsSyntax::Encoding::Utf8, reading);
        check.ReadOutput(good);
        // The text read ahead and the text compared are crossed on purpose. If the result read
        // ahead were taken without looking at which text it belongs to, the bad output would pass
        // here and the good one would be refused below.
        EXPECT_EQ(check.Compare(bad).what, D::Literal);
        check.ReadOutput(bad);
        // The second round on the same object also shows that neither the earlier output nor its
        // refusal carries over.
        EXPECT_EQ(check.Compare(good).what, D::None);
    }
}

TEST(TreeCheck, ModuleBegunOnAThreadIsComparedAsAModule) {
    // Import and export are allowed only in a module, and the constructor isn't told which kind of
    // text it gets, so the kind has to come from the text itself.
    const std::string input = "import x from 'm'\nexport const y = x + 1";
    TreeCheck::CTreeCheck check(input, JsSyntax::Encoding::Utf8, TreeCheck::CTreeCheck::Reading::OnThreads);
    // The imported x is local to the module and may become a, but y is the name others import and
    // must stay.
    EXPECT_EQ(check.Check("import a from'm';export const y=a+1"), "");
    // The same object takes a second output, this time with the exported y renamed to z.
    // ReadOutput is never called here, so both outputs are read only when they are compared.
    EXPECT_EQ(check.Compare("import a from'm';export const z=a+1").what, D::PinnedName);
}

TEST(TreeCheck, OutputCommentsAreRecordedWithTheInputsEvenWhenTheInputBegunWithout) {
    const std::string input = "a() /* note */\nb()";
    TreeCheck::CTreeCheck check(input, JsSyntax::Encoding::Utf8, TreeCheck::CTreeCheck::Reading::OnThreads);
    // The second argument asks for comments, which the constructor was not told about. The input
    // was begun without them, so its tree must still gain its comment by the time Compare returns.
    EXPECT_EQ(check.Compare("a()/* note */;b()", true).what, D::None);
    // Both trees are looked at only after Compare. One comment in each shows that neither side was
    // left with a tree read without them.
    EXPECT_EQ(check.InputTree().comments.size(), 1u);
    EXPECT_EQ(check.OutputTree().comments.size(), 1u);
}

TEST(TreeCheck, OutputCheckUsesOnlyATreeCheckBegunForTheSameSource) {
    const std::string source = "var y = 2", other = "var x = 1";
    OutputCheck::Options options;
    // Begun while options.treeCheck still has its default value, so neither check is set up with a
    // pointer to another.
    const auto begun = OutputCheck::StartTreeCheck(source, options);
    const auto stranger = OutputCheck::StartTreeCheck(other, options);
    ASSERT_TRUE(begun && stranger);
    // Options gets a plain pointer, while begun and stranger keep the ownership. Both must live
    // until the last Check that uses these options.
    options.treeCheck = begun.get();
    EXPECT_EQ(OutputCheck::Check(source, "var y=2", options), "");
    // A check begun beforehand must still be able to refuse: 3 for 2 is another literal.
    EXPECT_NE(OutputCheck::Check(source, "var y=3", options), "");
    // a tree check of another text (a copy of the source, or another source) is not used
    const std::string copy = source;
    // The stranger was begun for "var x = 1". If it were used here, "var y=2" would be refused for
    // its name and value, so the empty answer shows that it was passed over.
    options.treeCheck = stranger.get();
    EXPECT_EQ(OutputCheck::Check(copy, "var y=2", options), "");
    // Passing over the stranger must not mean skipping the comparison, so a wrong value is still
    // refused.
    EXPECT_NE(OutputCheck::Check(copy, "var y=3", options), "");
}

// A pair that must pass. There is no place or kind to expect, since the one right answer is no
// difference at all.
struct AcceptedRow {
    const char* name;
    std::string input;
    std::string output;
};

// Several rows are the counterpart of a refused one and mark the border between them: undefined
// may become void 0 here, but not inside a with statement, and the line break after an arrow
// function's body may become a semicolon, but not vanish. Where a hex escape is followed by a
// digit, the C++ string is split, as in "\xC2\xA0" "1", because the escape would otherwise take in
// the 1 as well.
const AcceptedRow kAcceptedRows[] = {
    {"SemicolonDroppedBeforeBrace", "function f() { return 1; }", "function f(){return 1}"},
    {"QuotesChangedWithSameValue", "x = 'it\\'s'; y = \"\\u0041\"", "x=\"it's\";y='A'"},
    {"NestedScopesRenamedConsistently",
     "function outer(alpha) { function inner(beta) { return alpha + beta } return inner(alpha) }",
     "function outer(a){function b(c){return a+c}return b(a)}"},
    {"ShadowingRenamedConsistently", "function f(a) { { let a = 1; return a } }", "function f(b){{let c=1;return c}}"},
    {"ShorthandWrittenOut", "function f(value) { return {value} }", "function f(a){return{value:a}}"},
    {"NumberSpelledOtherwise", "x = 1.0 + 0x10", "x=1+16"},
    {"ParenthesesDropped", "x = (a + b) * (c)", "x=(a+b)*c"},
    {"EmptyStatementAdded", "try {} catch {}\nx()", "try{}catch{};x()"},
    {"LineContinuationDropped", "x = 'a\\\nb'", "x='ab'"},
    {"HtmlCommentDropped", "var x = 1 <!-- y\nconsole.log(x)", "var x=1;console.log(x)"},
    {"ControlZInComment", "a() // \x1A\nb()", "a();b()"},
    {"IdeographicAndNoBreakSpace", "var\xE3\x80\x80x =\xC2\xA0" "1", "var x=1"},
    {"ModuleLocalsRenamed", "import {a as b} from 'm'; const c = b + 1; export default c",
     "import{a as d}from'm';const e=d+1;export default e"},
    {"CatchWithoutBinding", "try { f() } catch {\n  chunks = []\n}", "try{f()}catch{chunks=[]}"},
    {"ArrowBodyThenLine", "var f = () => {}\n[1].map(g)", "var f=()=>{};[1].map(g)"},
    // the decoded names outlive the parse that read them (found by the parser's fuzzer)
    {"EscapedNamesComparedByValue", "x\n\nf\\uaC04; var \\u0061b = 1; o.\\u0063", "x;f\xEA\xB0\x84;var ab=1;o.c"},
    {"OuterVarRenamedBesideFunctionsOwnName", "function f() { var p = function p(x) { return p }; return p }",
     "function f(){var a=function p(x){return p};return a}"},
    {"ClassExpressionKeepsItsName", "function f() { var A = class B { m() { return B } }; return A }",
     "function f(){var a=class B{m(){return B}};return a}"},
    {"DirectiveInOtherQuotes", "function f() { 'use strict'; return this }", "function f(){\"use strict\";return this}"},
    // An untagged template is its value: escapes and line breaks are spelled either way.
    {"TemplateEscapeWrittenOut", "t = `a\\nb\\x41${c}\\u{42}`", "t=`a\nbA${c}B`"},
    // Keys, export names and constants written otherwise, as other minifiers write them.
    {"KeysWrittenAsStringsOrNumbers", "x = {'a': 1, \"b-c\": 2, 1: 3, 0x10: 4}; class A { 'm'() {} }",
     "x={a:1,\"b-c\":2,\"1\":3,16:4};class A{m(){}}"},
    {"ExportedUnderItsOwnName", "let value = 1; export { value }", "let a=1;export{a as value}"},
    {"ConstantsFolded", "x = !0 + !1; y = 'a' + 'b' + 'c'; z = undefined; w = +Infinity",
     "x=true+false;y=\"abc\";z=void 0;w=Infinity"},
    {"StringsOfConcatenationJoined", "x = a + 'b' + 'c' + d + 'e' + `f`", "x=a+\"bc\"+d+\"ef\""},
    {"ConcatenatedStringsAsTemplate", "x = 'a' + \"b\"", "x=`ab`"},
    {"ArrowBodyReturnWrittenAsExpression", "f = (a) => { return a + 1 }; g = b => b", "f=a=>a+1;g=b=>{return b}"},
    {"FractionsByValue", "x = [.5, 5., 1e3, 1_000.25, 0.1e-2]", "x=[0.5,5,1000,1000.25,.001]"},
    {"RegExpFlagsInAnotherOrder", "x = /a\\/b/mgi", "x=/a\\/b/gim"},
    {"BlockOfOneStatement", "if (a) { for (;;) b() } else c()", "if(a)for(;;)b();else c()"},
    {"MethodNamedLikeKeyword", "function f() { class P { catch() { var r } } return r }",
     "function f(){class a{catch(){var b}}return r}"},
};

class TreeAcceptTest : public testing::TestWithParam<AcceptedRow> {};

TEST_P(TreeAcceptTest, Accepts) {
    const TreeCheck::Result r = TreeCheck::Compare(GetParam().input, GetParam().output);
    // On failure the text from Check is printed, which tells the place and the reason that the
    // bare kind leaves out.
    EXPECT_EQ(r.what, TreeCheck::Difference::None) << TreeCheck::Check(GetParam().input, GetParam().output);
    TreeCheck::CTreeCheck ahead(GetParam().input, JsSyntax::Encoding::Utf8, TreeCheck::CTreeCheck::Reading::OnThreads);
    ahead.ReadOutput(GetParam().output);
    // The threaded run with the output read ahead must accept the pair too, and an empty text is
    // how Check says so.
    EXPECT_EQ(ahead.Check(GetParam().output), "");
}

// The prefix is the same as for the refused rows. The names don't clash, because the fixture's
// name is part of the full test name.
INSTANTIATE_TEST_SUITE_P(TreeCheck, TreeAcceptTest, testing::ValuesIn(kAcceptedRows),
                         [](const testing::TestParamInfo<AcceptedRow>& row) { return std::string(row.param.name); });

}  // namespace

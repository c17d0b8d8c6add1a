// Output that real JavaScript needs in order to still parse: "in", keywords after
// keywords, prefix operators, escapes, regular expressions, continued strings, keys
// and labels, accessors, scopes of nested names, safe short names.
#include <gtest/gtest.h>

#include "tests/core/EngineTestSupport.h"

namespace {

struct MendRow {
    const char* name;
    std::vector<std::string> lines;
    std::string written;
};

const MendRow kMendRows[] = {
    // "in" and "instanceof" are operators between two operands.
    {"InLoop", {"for (var k in o) f(k)"}, "for(var k in o)f(k)"},
    {"InAfterParenthesis", {"x = (a) in b"}, "x=(a)in b"},
    {"InAfterString", {"x = 'a' in o"}, "x='a' in o"},
    {"InAfterBracket", {"x = a[0] in o"}, "x=a[0]in o"},
    {"InstanceofAfterName", {"x = a instanceof B"}, "x=a instanceof B"},
    {"InstanceofAfterValueKeyword", {"x = this instanceof F"}, "x=this instanceof F"},
    {"InAfterKeywordAtStart", {"this in x"}, "this in x"},
    {"InstanceofAfterCall", {"if (f(a) instanceof B) g()"}, "if(f(a)instanceof B)g()"},
    // A keyword after a keyword that cannot end a statement.
    {"ThrowNew", {"throw new Error(x)"}, "throw new Error(x)"},
    {"ReturnTypeof", {"return typeof x"}, "return typeof x"},
    {"ReturnFunction", {"return function() { return 1 }"}, "return function(){return 1}\r\n"},
    {"KeywordAsPropertyEndsStatement", {"a.return", "var b"}, "a.return;var b"},
    {"BreakEndsStatement", {"break", "var x"}, "break;var x"},
    // "comment" and "label" are names.
    {"LabelIsName", {"label", "x = 1"}, "label;x=1"},
    // Prefix "++" and "--" after something that ends no operand.
    {"WhilePrefixIncrement", {"while (++i < n) f()"}, "while(++i<n)f()"},
    {"AssignPrefixIncrement", {"x = ++y"}, "x=++y"},
    {"IfThenPrefixIncrement", {"if (x) ++y"}, "if(x)++y"},
    {"ReturnPrefixDecrement", {"return --n"}, "return--n"},
    {"PostfixAfterBracketEndsStatement", {"a[0]++", "b = 1"}, "a[0]++;b=1"},
    {"PostfixAfterNameEndsStatement", {"x = i++", "j = 0"}, "x=i++;j=0"},
    // Escapes count by the parity of backslashes.
    {"EvenBackslashesEndString", {"s = 'a\\\\\\\\'; // c", "x = 1"}, "s='a\\\\\\\\';x=1"},
    {"OddBackslashesEscapeQuote", {"s = 'a\\\\\\' // b'; // c"}, "s='a\\\\\\' // b';"},
    // "a + ++b" keeps the operators apart.
    {"PlusBeforePrefixIncrement", {"x = a + ++b"}, "x=a+ ++b"},
    {"MinusBeforeUnaryMinus", {"x = a - -b"}, "x=a- -b"},
    {"MinusBeforePrefixDecrement", {"x = a - --b"}, "x=a- --b"},
    {"PlusBeforeUnaryPlus", {"x = a + +b"}, "x=a+ +b"},
    {"PlusWithoutBlankBeforePostfix", {"x = a+ b++"}, "x=a+b++"},
    {"PostfixThenPlus", {"x = a++ + b"}, "x=a++ +b"},
    {"PlusAtLineEndBeforePlus", {"x = a +", "+b"}, "x=a+ +b"},
    {"PlusAtLineEndBeforePrefixIncrement", {"a +", "++b"}, "a+ ++b"},
    // Regular-expression literals wherever an operand may start.
    {"SplitKeepsBlankInRegExp", {"r = s.split(/, /)"}, "r=s.split(/, /)"},
    {"RegExpWithSlashInClass", {"x = /[/]/"}, "x=/[/]/"},
    {"ReturnRegExp", {"return /'/.test(s)"}, "return /'/.test(s)"},
    {"RegExpEndsStatement", {"x = /a/", "y = 1"}, "x=/a/;y=1"},
    {"RegExpWithCommentMarkers", {"x = /a\\/*b/ // c"}, "x=/a\\/*b/"},
    // A string continued by a backslash at the end of a line.
    {"ContinuedString", {"s = 'abc\\", "def'", "x = 1"}, "s='abcdef';x=1"},
    // Keys, labels and accessor names keep their names.
    {"ObjectKeyKeepsName", {"function f(a) { return {a: a} }"}, "function f(b){return{a:b}}\r\n"},
    {"LabelKeepsName", {"function f(x) { x: for (;;) { break x } }"}, "function f(a){x:for(;;){break x}}\r\n"},
    {"AccessorKeepsName",
     {"function f(x) { return {get x() { return 1 }, set x(v) {}} }"},
     "function f(a){return{get x(){return 1},set x(b){}}}\r\n"},
    // ES5 accessors are parted from their names by a blank.
    {"Accessor", {"o = {get x() { return 1 }}"}, "o={get x(){return 1}}"},
    {"AccessorAfterComma", {"o = {a: 1, set x(v) { y = v }}"}, "o={a:1,set x(v){y=v}}"},
    // The "(" of a call kept whole with its regular expression.
    {"InAfterParenthesisOfKeptWholeCall", {"s = t.replace(/a/g, 'b')", "u = 1"}, "s=t.replace(/a/g,'b');u=1"},
    {"NestedKeptWholeCall", {"f(s.replace(/a/, b))", "x()"}, "f(s.replace(/a/,b));x()"},
    // A "var" of a nested function is renamed inside that function only.
    {"NestedVarRenamedInsideOnly",
     {"function f() {", "var a = 1;", "function g() { var t = 2; return t }", "return t + a }"},
     "function f(){var a=1;function g(){var b=2;return b}\r\nreturn t+a}\r\n"},
    {"TopLevelVarRenamedEverywhere",
     {"function f() { function g() { var k = 1; return k } var k = 2; return k }"},
     "function f(){function g(){var a=1;return a}\r\nvar a=2;return a}\r\n"},
    {"ParameterRenamedInNestedFunction",
     {"function f(p) { return function() { var q = p; return q } }"},
     "function f(a){return function(){var b=a;return b}\r\n}\r\n"},
    // Short names never meet a name that stays as written.
    {"ShortNameSkipsGlobal", {"function f(x) { return x + a }"}, "function f(b){return b+a}\r\n"},
    {"ShortNameSkipsPropertyName", {"function f(x) { return o.a + x }"}, "function f(b){return o.a+b}\r\n"},
    {"ShortNameSkipsUncollectedVar",
     {"function f(x) { var y, a; return x + y + a }"},
     "function f(b){var c,a;return b+c+a}\r\n"},
    // A value keyword after an operand begins a statement.
    {"ThisAfterName", {"x = y", "this.z = 1"}, "x=y;this.z=1"},
    {"TrueAfterString", {"x = 'a'", "true && f()"}, "x='a';true&&f()"},
};

class MendTest : public testing::TestWithParam<MendRow> {};

TEST_P(MendTest, Writes) { EXPECT_EQ(EngineTest::Shrink(GetParam().lines), GetParam().written); }

INSTANTIATE_TEST_SUITE_P(Engine, MendTest, testing::ValuesIn(kMendRows),
                         [](const testing::TestParamInfo<MendRow>& row) { return std::string(row.param.name); });

// Code that used to come out broken or be refused: each row's output is what the
// engine writes, and the output check accepts it (node runs input and output alike).
const MendRow kRepairRows[] = {
    // No operator goes on with an arrow function's block body: a line break before
    // anything but ",", ")", "]", "}", ";" or ":" ends the statement.
    {"ArrowBodyThenBracket", {"var f = () => {}", "[1].map(console.log)"}, "var f=()=>{};[1].map(console.log)"},
    {"AsyncArrowBodyThenParenthesis", {"var g = async () => {}", "(1)"}, "var g=async()=>{};(1)"},
    {"ArrowBodyThenTemplate", {"var f = () => {}", "`t`"}, "var f=()=>{};`t`"},
    {"ArrowBodyThenPlus", {"var f = () => {}", "+x"}, "var f=()=>{};+x"},
    {"ArrowBodyThenRegExp", {"var h = () => {}", "/a b/.test(s)"}, "var h=()=>{};/a b/.test(s)"},
    {"ArrowBodyThenComma", {"var f = () => {}", ", g = 1"}, "var f=()=>{},g=1"},
    {"ArrowFieldThenComputedKey", {"class A { x = () => {}", "[k] = 1 }"}, "class A{x=()=>{};[k]=1}"},
    {"ExportDefaultArrowThenBracket", {"export default () => {}", "[1].map(f)"}, "export default()=>{};[1].map(f)"},
    {"ArrowBodyThenWhile", {"var f = () => {}", "while (a) b()"}, "var f=()=>{};while(a)b()"},
    {"ArrowBodyThenElse", {"if (c) f = () => {}", "else g()"}, "if(c)f=()=>{};else g()"},
    // The end of an import or export declaration.
    {"ExportNamesThenBracket", {"export {}", "[1].map(f)"}, "export{};[1].map(f)"},
    {"ImportThenParenthesis", {"import \"m\"", "(a || b)()"}, "import \"m\";(a||b)()"},
    {"ImportFromThenTemplate", {"import x from \"m\"", "`t`"}, "import x from\"m\";`t`"},
    {"ExportNamesFromOnNextLine", {"export {a}", "from \"m\""}, "export{a}from\"m\""},
    // "catch" without a binding opens a block.
    {"CatchWithoutBindingIsBlock",
     {"try { null.x } catch {", "a = 1", "console.log(a)", "}"},
     "try{null.x}catch{a=1;console.log(a)}"},
    {"RegExpAfterCatchBlock", {"try {} catch {}", "/a +b/.test(s)"}, "try{}catch{}/a +b/.test(s)"},
    {"CatchBlockInFunction",
     {"function f() { try {} catch { chunks = [] }", "return chunks }"},
     "function f(){try{}catch{chunks=[]}return chunks}\r\n"},
    // A regular expression may begin a statement after a header.
    {"RegExpAfterForAwait",
     {"for await (const s of a) /a +b/.test(s) && f()"},
     "for await(const s of a)/a +b/.test(s)&&f()"},
    {"RegExpAfterIf", {"if (x) /a b/.test(s) && f()"}, "if(x)/a b/.test(s)&&f()"},
    {"RegExpAfterWhile", {"while (x) /a b/g.exec(s)"}, "while(x)/a b/g.exec(s)"},
    // A string where a statement begins keeps its line continuations: it may be a directive.
    {"DirectiveKeepsLineContinuation", {"\"use \\", "strict\"; x = 1"}, "\"use \\\nstrict\";x=1"},
    {"CrLfLineContinuationInString", {"var s = \"a\\\r", "b\"\r", "f(s)"}, "var s=\"ab\";f(s)"},
    // Class members: a field without an initializer ends at a line break.
    {"FieldThenGenerator", {"class A {", "x", "*a() {}", "}"}, "class A{x;*a(){}}"},
    {"FieldNamedGetThenGenerator", {"class A {", "get", "*a() {}", "}"}, "class A{get;*a(){}}"},
    {"FieldNamedAsyncThenGenerator", {"class A {", "async", "*a() {}", "}"}, "class A{async;*a(){}}"},
    {"FieldThenComputedField", {"class A {", "x", "[y] = 2", "}"}, "class A{x;[y]=2}"},
    {"FieldsNamedLikeKeywords", {"class A {", "in", "x", "instanceof", "}"}, "class A{in;x;instanceof}"},
    {"GetterOnNextLineStaysGetter", {"class A {", "get", "[k]() {}", "}"}, "class A{get[k](){}}"},
    {"ClassHeadOverLines", {"class A", "extends B {}"}, "class A extends B{}"},
    // Semicolon-free code after an object literal, and names that are keywords elsewhere.
    {"ObjectLiteralThenWhile",
     {"const pos = { i: 0 }", "while (pos.i < 2) pos.i++"},
     "const pos={i:0};while(pos.i<2)pos.i++"},
    {"ObjectLiteralThenElse", {"if (c) var x = {a: 1}", "else g()"}, "if(c)var x={a:1};else g()"},
    {"LinesStartingWithFromOfAs", {"x = 1", "from", "of", "as", "f(from + of + as)"}, "x=1;from;of;as;f(from+of+as)"},
    {"DebuggerThenParenthesis", {"debugger", "(f)(1)"}, "debugger;(f)(1)"},
    // Methods named like control keywords are functions: their "var" is their own.
    {"MethodNamedCatchHasItsOwnVar",
     {"function f() {", "function g() { return typeof r }", "class P { catch() { var r } }", "return g()", "}"},
     "function f(){function g(){return typeof r}\r\nclass P{catch(){var a}}return g()}\r\n"},
    {"ObjectMethodNamedIfHasItsOwnVar",
     {"function f() {", "function g() { return typeof r }", "var o = { if(x) { var r } }", "return g()", "}"},
     "function f(){function g(){return typeof r}\r\nvar a={if(b){var c}};return g()}\r\n"},
    // A binding that names an anonymous function or class keeps its name (f.name).
    {"BindingOfAnonymousFunctionKeepsName",
     {"function f() { const handler = () => {}; const V = class {}; let w = function(){}; var z = async x => x",
      "return handler.name + V.name + w.name + z.name }"},
     "function f(){const handler=()=>{};const V=class{};let w=function(){}\r\n;var z=async e=>e;return "
     "handler.name+V.name+w.name+z.name}\r\n"},
    {"FunctionAndClassExpressionsKeepTheirNames",
     {"function f() { var g = function walk(n) { return n ? walk(n - 1) : walk.name }",
      "var C = class Point { m() { return Point.name } }; return g(1) + new C().m() }"},
     "function f(){var a=function walk(n){return n?walk(n-1):walk.name}\r\nvar b=class Point{m(){return "
     "Point.name}};return a(1)+new b().m()}\r\n"},
    {"AssignedAnonymousFunctionKeepsName",
     {"function f() { var cb; cb = (function () {}); return cb.name }"},
     "function f(){var cb;cb=(function(){}\r\n);return cb.name}\r\n"},
    // «let» is a name outside a declaration: «let[idx]» reads idx.
    {"LetAsNameDeclaresNothing",
     {"function f() { var z = let[idx]; return z }"},
     "function f(){var a=let[idx];return a}\r\n"},
    // Outside generators "yield" is a name, and so is «let» outside a declaration.
    {"YieldNameThenParenthesis", {"var z = yield", "(5)"}, "var z=yield(5)"},
    {"YieldInGeneratorThenParenthesis",
     {"function* g() { var z = yield", "(5) }"},
     "function*g(){var a=yield;(5)}\r\n"},
    {"YieldInObjectGeneratorMethod", {"var o = { *g() { yield", "1 } }"}, "var o={*g(){yield;1}}"},
    {"YieldNameInArrow",
     {"function* g() { var f = () => { return yield", "(5) } }"},
     "function*g(){var f=()=>{return yield(5)}}\r\n"},
    // Methods, accessors, arrow functions and parameters of functions inside a generator
    // are no generator code: "yield" there is a name.
    {"YieldNameInObjectMethodOfGenerator",
     {"function* g() { var o = { m() { return yield", "(1) } }; return o }"},
     "function*g(){var a={m(){return yield(1)}};return a}\r\n"},
    {"YieldNameInGetterOfGenerator",
     {"function* g() { var o = { get x() { return yield", "/ 2 / 1 } }; return o }"},
     "function*g(){var a={get x(){return yield/2/1}};return a}\r\n"},
    {"YieldNameInConciseArrowOfGenerator",
     {"function* g() { var f = () => yield", "/ 2 / 1; return f }"},
     "function*g(){var f=()=>yield/2/1;return f}\r\n"},
    {"YieldNameInParametersOfFunctionInGenerator",
     {"function* g() { function h(a = yield", "/ 2) { return a } return h }"},
     "function*g(){function h(a=yield/2){return a}\r\nreturn h}\r\n"},
    {"GeneratorMethodAndPlainMethodOfObject",
     {"var o = { *m() { var v = yield", "/a b/g; return v }, n() { return yield", "/ 2 } }"},
     "var o={*m(){var v=yield;/a b/g;return v},n(){return yield/2}}"},
    // In the functions of a script that are not async "await" is a name, and a "/" after
    // it divides.
    {"AwaitOutsideFunctionsKeepsWhatFollows",
     {"var await = 6, g = 2", "var x = await / g / 1"},
     "var await=6,g=2;var x=await/ g / 1"},
    {"AwaitNameInFunctionIsRenamed",
     {"function f() { var await = 6; return await / 2 / 1 }"},
     "function f(){var a=6;return a/2/1}\r\n"},
    {"AwaitInConciseBodyOfAsyncArrow",
     {"function t() { var f = async () => await /a b/g, z = await / 2 / 1 }"},
     "function t(){var f=async()=>await/a b/g,z=await/2/1}\r\n"},
    {"AwaitInBlockBodyOfAsyncArrow",
     {"var h = async x => { return await /a b/g }", "var z = await / 2"},
     "var h=async x=>{return await/a b/g};var z=await/2"},
    {"AwaitInAsyncMethodAndNameInMethodNamedAsync",
     {"var o = { async m() { return await /a b/g }, async() { return await / 2 / 1 } }"},
     "var o={async m(){return await/a b/g},async(){return await/2/1}}"},
    {"AwaitInAsyncClassMethodAndNameInPlainOne",
     {"class A { async m() { return await /a b/g } n() { return await / 2 / 1 } }"},
     "class A{async m(){return await/a b/g}n(){return await/2/1}}"},
    {"AwaitNameInArrowInsideAsyncFunction",
     {"async function f() { var g = () => await / 2 / 1; return g }"},
     "async function f(){var g=()=>await/2/1;return g}\r\n"},
    {"AwaitInModuleIsAlwaysKeyword",
     {"export const h = async x => await /a b/g", "export async function k() { return await /c d/ }"},
     "export const h=async x=>await/a b/g;export async function k(){return await/c d/}\r\n"},
    // Where a single statement stands «let» is a name: a line break after it ends the
    // statement before a block or a name.
    {"LetNameThenBlockAfterIf", {"if (false) let", "{}"}, "if(false)let;{}"},
    {"LetNameThenNameAfterElse", {"if (false) ; else let", "x = 1"}, "if(false);else let;x=1"},
    {"LetNameThenBlockAfterLabel", {"L: let", "{}"}, "L:let;{}"},
    {"LetNameThenNameAfterFor", {"for (;;) let", "x = 1"}, "for(;;)let;x=1"},
    {"LetDeclaresInCaseClause", {"switch (1) { case 1: let", "y = 5 }"}, "switch(1){case 1:let y=5}"},
    {"LetNameThenLine", {"var x = let", "y"}, "var x=let;y"},
    {"LetDeclarationOverLines", {"let", "y = 1"}, "let y=1"},
    {"LetNameBeforeKeyword", {"let", "switch (1) {}"}, "let;switch(1){}"},
    // Nothing but "=", ",", ";", "in" or "of" goes on with a name a declaration binds.
    {"DeclaredNameThenBracket", {"let s", "[s] = [5]"}, "let s;[s]=[5]"},
    {"SecondDeclaredNameThenBracket", {"var q, s", "[s] = [5]"}, "var q,s;[s]=[5]"},
    {"DeclaredNameThenParenthesis", {"var s", "(function () { s = 5 })()"}, "var s;(function(){s=5}\r\n)()"},
    {"DeclaredNameThenTemplate", {"let s", "`t`"}, "let s;`t`"},
    {"DeclaredNameThenPlus", {"var s", "+5"}, "var s;+5"},
    {"InitializerGoesOnWithBracket", {"var s = [1, 2]", "[1]"}, "var s=[1,2][1]"},
    {"FieldNamedForThenName", {"class A { for", " length }"}, "class A{for;length}"},
    // HTML-like comments of a script run to the line's end; in a module they are operators.
    {"HtmlOpenCommentInScript", {"var x = 1 <!-- y", "f(x)"}, "var x=1;f(x)"},
    {"HtmlCloseCommentAtFileStart", {"--> note", "f(1)"}, "f(1)"},
    {"HtmlCloseCommentAfterFunctionBody", {"function g() {}", "  --> c", "f(2)"}, "function g(){}\r\nf(2)"},
    {"HtmlCloseCommentAfterMultiLineComment", {"x = 1 /*", "*/ --> c", "f(x)"}, "x=1;f(x)"},
    {"DecrementThenGreaterInsideLine", {"c = a-->b"}, "c=a-->b"},
    {"HtmlOpenCommentInModuleIsOperators", {"export var a = 1", "var b = a <!--c"}, "export var a=1;var b=a< !--c"},
    {"DecrementThenGreaterInModule", {"export var a = 1", "c = a-->b"}, "export var a=1;c=a-->b"},
    // Unicode spaces between tokens are white space.
    {"UnicodeSpacesBetweenTokens",
     {"var\xE3\x80\x80x = 1;\xC2\xA0"
      "f(x\xE2\x80\x82)"},
     "var x=1;f(x)"},
    // Labels: after "case …:" and after another label they keep their names.
    {"CaseWithCommaReadsName",
     {"function f(x) { switch (1) { case 1, x: return 1 } }"},
     "function f(a){switch(1){case 1,a:return 1}}\r\n"},
    {"LabelAfterLabelKeepsName",
     {"function f(a) { var b = 0; a: b: for (;;) { b++; if (b > 2) break a } return b }"},
     "function f(c){var d=0;a:b:for(;;){d++;if(d>2)break a}return d}\r\n"},
    // A local named "arguments" keeps its name: a nested function's "arguments" is its own.
    {"LocalNamedArgumentsKeepsItsName",
     {"function t() {", "var arguments = undefined", "return function () { return arguments.length }", "}"},
     "function t(){var arguments=undefined;return function(){return arguments.length}\r\n}\r\n"},
    {"LabelAfterCaseKeepsName",
     {"function f(x) { switch (x) { case 1: lbl: for (;;) { break lbl } } }"},
     "function f(a){switch(a){case 1:lbl:for(;;){break lbl}}}\r\n"},
};

class RepairTest : public testing::TestWithParam<MendRow> {};

TEST_P(RepairTest, WritesAndIsAccepted) {
    const auto run = EngineTest::ShrinkBytes(EngineTest::JoinLines(GetParam().lines));
    EXPECT_EQ(run.result, 1) << run.error;
    EXPECT_EQ(run.written, GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Engine, RepairTest, testing::ValuesIn(kRepairRows),
                         [](const testing::TestParamInfo<MendRow>& row) { return std::string(row.param.name); });

// A function with `count` parameters p0, p1, ... that returns the last two.
std::string ManyParameters(int count, const std::string& extra = "") {
    std::string s = "function func(";
    for (int i = 0; i < count; ++i) s += (i ? ",p" : "p") + std::to_string(i);
    return s + ") { return p" + std::to_string(count - 2) + " + p" + std::to_string(count - 1) + extra + " }";
}

TEST(EngineMend, ShortNamesSkipReservedWords) {
    // Positions 118 and 119 would be "do" and "dp": "do" is skipped.
    const std::string out = EngineTest::ShrinkBytes(ManyParameters(120)).written;
    EXPECT_NE(out.find("return dp+dq}"), std::string::npos) << out;
    EXPECT_EQ(out.find("do"), std::string::npos);
    const std::string big = EngineTest::ShrinkBytes(ManyParameters(250)).written;
    EXPECT_EQ(big.find(",if,"), std::string::npos);
    EXPECT_EQ(big.find(",in,"), std::string::npos);
}

TEST(EngineMend, NoLimitOnShortNames) {
    // 512 names less "do", "if", "in" leave 509; the positions after them go on with
    // «ss», «st», «su» …, skipping a kept global «ss».
    struct Row {
        int count;
        std::string extra;
        std::string end;
    };
    const Row rows[] = {{509, "", "return sq+sr}"},
                        {510, "", "return sr+ss}"},
                        {512, "", "return st+su}"},
                        {512, " + ss", "return su+sv+ss}"},
                        {800, "", "return adv+adw}"}};
    for (const Row& r : rows) {
        const auto run = EngineTest::ShrinkBytes(ManyParameters(r.count, r.extra));
        EXPECT_EQ(run.result, 1) << r.count << r.extra << run.error;
        ASSERT_GE(run.written.size(), r.end.size() + 2);
        EXPECT_EQ(run.written.substr(run.written.size() - r.end.size() - 2), r.end + "\r\n") << r.count << r.extra;
    }
}

}  // namespace

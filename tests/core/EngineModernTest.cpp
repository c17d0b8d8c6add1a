// Statement ends at line breaks as the language reads them, and current JavaScript:
// contextual words, template literals, classes, modules, newer operators and literals.
#include <gtest/gtest.h>

#include "tests/core/EngineTestSupport.h"

namespace {

// Runs short JavaScript sources through EngineTest::Shrink and compares the whole output. One
// table is about line breaks: whether a break becomes ";", a blank, nothing, or is covered by the
// break written after a function body. The other is about newer syntax and the blanks that must
// remain. Both use the same row type, but each has its own fixture, so each table runs under its
// own suite name.
struct ModernRow {
    // Becomes the last part of the test name, so it must be unique within its table and hold just
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    // Where a row splits its text is often the point of it, since each entry ends in a line break.
    // {"return", "42"} gives "return;42" because the language ends the statement there, while {"a
    // = b", "-c"} gives "a=b-c" because the expression can go on. Inside parentheses no ";" is put
    // at all: {"f(a", "b)"} becomes "f(a b)".
    std::vector<std::string> lines;
    // Exact bytes, with two kinds of line break. "\r\n" follows the body of a function written
    // with the function keyword, while "\n" stands inside a template and after the "#!" line.
    // Arrow bodies, class methods and accessors get no break, so "x = () => {}" before "y()" needs
    // a ";" where a function expression does not.
    std::string written;
};

// A line break becomes ";" exactly where the language ends the statement there.
const ModernRow kStatementEndRows[] = {
    {"CommentEndFoundBeforeCommentStart",
     {"var a = 47 /*/*/;", "var b = 2;", "console.log(a, b);"},
     "var a=47;var b=2;console.log(a,b);"},
    {"AfterObjectLiteral", {"var o = {a: 1}", "function f(){}"}, "var o={a:1};function f(){}\r\n"},
    {"AfterGroup", {"s = (s + \"y\")", "break"}, "s=(s+\"y\");break"},
    {"AfterPostfixIncrement", {"n++", "break"}, "n++;break"},
    {"AfterReturn", {"return", "42"}, "return;42"},
    {"AfterContinue", {"continue", "foo()"}, "continue;foo()"},
    {"AfterThrow", {"throw", "x"}, "throw;x"},
    {"AfterYield", {"yield", "1"}, "yield;1"},
    {"ReturnBeforeClosingBrace", {"if (a) { return", "}"}, "if(a){return}"},
    {"BeforePrefixIncrement", {"x = y", "++z"}, "x=y;++z"},
    {"PlusBeforePrefixIncrementOnNextLine", {"a +", "++b"}, "a+ ++b"},
    {"BeforeNot", {"x = y", "!z"}, "x=y;!z"},
    {"BeforeBlock", {"a = b", "{c()}"}, "a=b;{c()}"},
    {"AfterArrowBody", {"x = () => {}", "y()"}, "x=()=>{};y()"},
    {"AfterEmptyObject", {"x = {}", "y()"}, "x={};y()"},
    {"AfterClassExpression", {"x = class {}", "y()"}, "x=class{};y()"},
    // Where the expression goes on, nothing is put.
    {"BeforeParenthesis", {"a = b", "(c)"}, "a=b(c)"},
    {"BeforeBracket", {"a = b", "[c]"}, "a=b[c]"},
    {"BeforeTemplate", {"a = b", "`c`"}, "a=b`c`"},
    {"BeforeDivision", {"a = b", "/c/g.test(d)"}, "a=b/c/g.test(d)"},
    {"BeforeMinus", {"a = b", "-c"}, "a=b-c"},
    {"BeforeNotEqual", {"x = y", "!= z"}, "x=y!=z"},
    {"BeforeIn", {"x = a", "in b"}, "x=a in b"},
    {"BeforeOptionalChain", {"x = a", "?.b"}, "x=a?.b"},
    {"AfterHeader", {"if (a)", "b()"}, "if(a)b()"},
    {"AfterForHeader", {"for (;;)", "x++"}, "for(;;)x++"},
    {"InsideParentheses", {"f(a", "b)"}, "f(a b)"},
    {"AfterLabel", {"outer:", "for (;;) {}"}, "outer:for(;;){}"},
    // A statement that ends with a block needs no ";".
    {"AfterBlock", {"if (a) {} else {}", "y()"}, "if(a){}else{}y()"},
    {"BeforeElse", {"if (a) {}", "else {}"}, "if(a){}else{}"},
    {"AfterClassDeclaration", {"class A {}", "y()"}, "class A{}y()"},
    {"DoWhile", {"do {", "x++", "} while (a)", "b()"}, "do{x++}while(a);b()"},
    {"RegExpAfterBlock", {"if (a) {}", "/b/.test(c) && d()"}, "if(a){}/b/.test(c)&&d()"},
    // The writer's line break after a function body ends the statement.
    {"AfterFunctionExpression", {"x = function () { return {} }", "y()"}, "x=function(){return{}}\r\ny()"},
};

// Current JavaScript.
const ModernRow kModernRows[] = {
    {"LetAndConst", {"let x = 1", "const y = 2"}, "let x=1;const y=2"},
    {"LetBeforeLineBreak", {"let", "x = 1"}, "let x=1"},
    {"ForOf", {"for (const v of a) {}"}, "for(const v of a){}"},
    {"ForAwaitOf", {"for await (const v of a) {}"}, "for await(const v of a){}"},
    {"AwaitOperandOnNextLine", {"async function f() {", "await", "g()", "}"}, "async function f(){await g()}\r\n"},
    {"AsyncArrow", {"x = async () => await y"}, "x=async()=>await y"},
    {"AsyncBeforeLineBreak", {"x = async", "function f() {}"}, "x=async;function f(){}\r\n"},
    {"YieldOperand", {"function* g() { yield 1; yield", "2 }"}, "function*g(){yield 1;yield;2}\r\n"},
    {"ReturnAwait", {"async function f() { return await x }"}, "async function f(){return await x}\r\n"},
    {"Template", {"s = `a ${b} c`"}, "s=`a ${b} c`"},
    {"TemplateOverLines", {"s = `a", "  ${ b /* c */ }", "`"}, "s=`a\n  ${ b /* c */ }\n`"},
    {"TemplateWithCommentMarkers", {"s = `// a /* b */`", "t = 1"}, "s=`// a /* b */`;t=1"},
    {"TaggedTemplate", {"s = tag `x`"}, "s=tag`x`"},
    // "?" "?=" keeps the compiler from reading a trigraph.
    {"NewOperators",
     {"x = a?.b ?? c",
      "y ?"
      "?= d",
      "z = 2 ** 3"},
     "x=a?.b??c;y?"
     "?=d;z=2**3"},
    {"ConditionalWithFraction", {"x = a ? .5 : 1"}, "x=a?.5:1"},
    {"Numbers", {"n = 1_000_000 + 0x1Fn + 1e-3"}, "n=1_000_000+0x1Fn+1e-3"},
    {"MemberOfInteger", {"x = 1 .toString()"}, "x=1 .toString()"},
    {"RegExpFlags", {"r = /a/dgimsuyv", "s = 1"}, "r=/a/dgimsuyv;s=1"},
    {"MemberOfBigInt", {"x = 10n .toString()"}, "x=10n .toString()"},
    {"MemberOfFraction", {"x = 1.5.toFixed()"}, "x=1.5.toFixed()"},
    // Neighbours that would read as something else side by side keep a blank.
    {"DivisionBeforeStar", {"x = a / *b"}, "x=a/ *b"},
    {"DivisionBeforeRegExp", {"x = a / /b/"}, "x=a/ /b/"},
    {"DotBeforeDigit", {"x = a. 5"}, "x=a. 5"},
    {"IntegerBeforeFraction", {"x = 1 .5"}, "x=1 .5"},
    {"HashBeforeBangAtStart", {"", "# !x"}, "# !x"},
    {"Shebang", {"#!/usr/bin/env node", "// c", "run()"}, "#!/usr/bin/env node\nrun()"},
    {"Destructuring", {"const {a, b: [c], ...d} = e", "f(...g)"}, "const{a,b:[c],...d}=e;f(...g)"},
    {"Class",
     {"class B extends A{get x(){}static y=1;#z;constructor(){super()}}"},
     "class B extends A{get x(){}static y=1;#z;constructor(){super()}}"},
    // A line break after get, set or static before a member name joins them.
    {"ClassMembersOnLines",
     {"class B extends A {", "  static y = 1", "  get", "  x() { return this.#z }", "  #z", "  static",
      "  async *gen() {}", "  set", "  [k](v) {}", "}"},
     "class B extends A{static y=1;get x(){return this.#z}#z;static async*gen(){}set[k](v){}}"},
    // A class body's "{" on its own line still belongs to the class.
    {"ClassBodyOnNextLine",
     {"class A", "{}", "class B extends mix(A)", "{ m() {} }", "x = class extends B", "{}"},
     "class A{}class B extends mix(A){m(){}}x=class extends B{}"},
    // No line break may follow async in a method: the language reads a field.
    {"AsyncFieldBeforeMethod", {"class A {", "  async", "  x() {}", "}"}, "class A{async;x(){}}"},
    {"ObjectAccessorsOnLines", {"o = {", "  get", "  x() {},", "  set", "  y(v) {}", "}"}, "o={get x(){},set y(v){}}"},
    {"ImportNames", {"import {x} from \"m\""}, "import{x}from\"m\""},
    {"ImportNamespace", {"import * as ns from \"m\""}, "import*as ns from\"m\""},
    {"ModuleStatements",
     {"import d, {a as b,", "  c} from 'm'", "export {b}", "export default class A extends B {}", "export * from \"n\"",
      "foo()"},
     "import d,{a as b,c}from'm';export{b};export default class A extends B{}export*from\"n\";foo()"},
    {"ImportFromOnNextLine", {"import x", "  from \"m\""}, "import x from\"m\""},
    {"DynamicImport", {"import(\"m\").then(f)", "x = import.meta.url"}, "import(\"m\").then(f);x=import.meta.url"},
};

// A fixture of its own keeps the tables apart: GoogleTest runs every TEST_P of a fixture on every
// table bound to it, so with a shared fixture each row would run twice. It also lets both
// instantiations use the prefix Engine.
class StatementEndTest : public testing::TestWithParam<ModernRow> {};
class ModernTest : public testing::TestWithParam<ModernRow> {};

// The same last character can call for different results, so rows are best read in pairs. After
// "if (a)" a break gives nothing, but after the "while (a)" of a do loop it gives ";". After "x =
// {}" it gives ";", but after the braces of "else {}" nothing. A slash on the next line divides
// after a name and starts a regular expression after a block. A change that mends one of a pair
// can break the other.
TEST_P(StatementEndTest, Writes) { EXPECT_EQ(EngineTest::Shrink(GetParam().lines), GetParam().written); }
// Contextual words differ in what a line break after them means. "await" and "let" join with the
// next line, giving "await g()" and "let x=1", but "yield" ends there and gives "yield;2". "get"
// before a member name on the next line joins as "get x()", while "async" in the same place
// becomes a field, "async;x(){}".
TEST_P(ModernTest, Writes) { EXPECT_EQ(EngineTest::Shrink(GetParam().lines), GetParam().written); }

// The lambda turns the row's name into the test name, as in
// Engine/StatementEndTest.Writes/AfterReturn. Without it the tests would be numbered, and a row
// put in the middle would rename those after it.
INSTANTIATE_TEST_SUITE_P(Engine, StatementEndTest, testing::ValuesIn(kStatementEndRows),
                         [](const testing::TestParamInfo<ModernRow>& row) { return std::string(row.param.name); });
// ValuesIn copies the rows, but the copied name is still a pointer, so it must point to text that
// outlives the tests, as the string literals in the table do.
INSTANTIATE_TEST_SUITE_P(Engine, ModernTest, testing::ValuesIn(kModernRows),
                         [](const testing::TestParamInfo<ModernRow>& row) { return std::string(row.param.name); });

}  // namespace

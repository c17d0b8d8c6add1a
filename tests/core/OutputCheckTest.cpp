// The output check: its tokenizer, the damage it refuses, the outputs it accepts, and
// how ShrinkFile and ulvaro-shrink --check use it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>

#include "tests/core/EngineTestSupport.h"
#include "verify/CheckLexer.h"
#include "verify/OutputCheck.h"
#include "verify/SourceTokens.h"

namespace {

using OutputCheck::CCheckLexer;
using OutputCheck::TokKind;

// The tokens of a text as "kind:text", a "\n" before the kind when a line break precedes.
std::vector<std::string> Lex(std::string_view text) {
    // Lex casts the token's kind to an index into this array, so the entries must stand in the
    // order of the TokKind enumerators. An enumerator added or moved there has to be matched here,
    // or the expected strings below will name the wrong kinds.
    static const char* const kKinds[] = {"end",    "name",     "private", "punct", "number",
                                         "string", "template", "regexp",  "error"};
    CCheckLexer lexer(text);
    std::vector<std::string> out;
    // The loop stops on one of two tokens. End is left out of the result, so an expected list
    // holds real tokens only. Error is recorded first and then stops the loop, so for "s =
    // 'abc\nx" the list closes with "error:" and the x on the next line is never asked for.
    for (;;) {
        const OutputCheck::Token t = lexer.Next();
        if (t.kind == TokKind::End) break;
        // The line break mark is put in front of the kind and is not part of the token's own text:
        // "a\rb" gives "name:a" and "\nname:b", whatever character ended the line. A line break
        // inside a template or string stays in the text after the colon instead.
        out.push_back(std::string(t.NewlineBefore() ? "\n" : "") + kKinds[static_cast<int>(t.kind)] + ":" +
                      std::string(lexer.Text(t)));
        if (t.kind == TokKind::Error) break;
    }
    return out;
}

// One text and the exact tokens expected of it. The name becomes the last part of a test name, so
// it must be unique in its table and made of letters and digits, as GoogleTest requires of
// parameter names.
struct LexRow {
    const char* name;
    std::string text;
    // Written in Lex's notation. An error at the end of the text is listed with nothing after its
    // colon; the end token is never listed.
    std::vector<std::string> tokens;
};

// Many rows turn on what a slash means, which depends on the tokens before it: after "f(x)" it
// divides, while after the head in "if (x)" it begins a regular expression, though both follow a
// ")". The same holds for "}": a block is followed by a regular expression, an object literal or
// function expression by a division. Literals such as "a\xE2\x80\xA8" "b" are split because a hex
// escape would otherwise take in a following letter from a to f, and "?\?=" keeps two question
// marks from starting a trigraph.
const LexRow kLexRows[] = {
    {"DivisionAfterName", "a = b / c / d", {"name:a", "punct:=", "name:b", "punct:/", "name:c", "punct:/", "name:d"}},
    {"RegExpAfterOperator",
     "a = /b[/]c/g.test(d)",
     {"name:a", "punct:=", "regexp:/b[/]c/g", "punct:.", "name:test", "punct:(", "name:d", "punct:)"}},
    {"DivisionOnNextLine", "x = a\n/b/g", {"name:x", "punct:=", "name:a", "\npunct:/", "name:b", "punct:/", "name:g"}},
    {"RegExpAfterIfHead",
     "if (x) /re/.test(y)",
     {"name:if", "punct:(", "name:x", "punct:)", "regexp:/re/", "punct:.", "name:test", "punct:(", "name:y",
      "punct:)"}},
    {"DivisionAfterCall", "f(x) / 2", {"name:f", "punct:(", "name:x", "punct:)", "punct:/", "number:2"}},
    {"RegExpAfterBlock", "{}\n/re/", {"punct:{", "punct:}", "\nregexp:/re/"}},
    {"DivisionAfterObjectLiteral", "x = {} / 2", {"name:x", "punct:=", "punct:{", "punct:}", "punct:/", "number:2"}},
    {"DivisionAfterFunctionExpression",
     "x = function(){} / 2",
     {"name:x", "punct:=", "name:function", "punct:(", "punct:)", "punct:{", "punct:}", "punct:/", "number:2"}},
    {"RegExpAfterFunctionDeclaration",
     "function f(){}\n/re/",
     {"name:function", "name:f", "punct:(", "punct:)", "punct:{", "punct:}", "\nregexp:/re/"}},
    {"RegExpAfterKeyword", "return /a/", {"name:return", "regexp:/a/"}},
    {"DivisionAfterProperty", "a.return / 2", {"name:a", "punct:.", "name:return", "punct:/", "number:2"}},
    {"NestedTemplates",
     "`a${ {b: `c${d}`} }e`",
     {"template:`a${", "punct:{", "name:b", "punct::", "template:`c${", "name:d", "template:}`", "punct:}",
      "template:}e`"}},
    {"TemplateKeepsBlanksAndLines", "`a ${b} c\n`", {"template:`a ${", "name:b", "template:} c\n`"}},
    {"Numbers",
     "0x1F 0o17 0b101 1_000 .5 1e-3 1.5E+2 10n 0x1Fn 017 08 1..a",
     {"number:0x1F", "number:0o17", "number:0b101", "number:1_000", "number:.5", "number:1e-3", "number:1.5E+2",
      "number:10n", "number:0x1Fn", "number:017", "number:08", "number:1.", "punct:.", "name:a"}},
    {"OptionalChainingNotBeforeDigit",
     "a?.b; a?.5:1",
     {"name:a", "punct:?.", "name:b", "punct:;", "name:a", "punct:?", "number:.5", "punct::", "number:1"}},
    {"PrivateNames", "this.#x in #y", {"name:this", "punct:.", "private:#x", "name:in", "private:#y"}},
    {"HashBangLine", "#!/usr/bin/env node\nx", {"\nname:x"}},
    {"UnicodeLineTerminators",
     "a\xE2\x80\xA8"
     "b\xE2\x80\xA9"
     "c",
     {"name:a", "\nname:b", "\nname:c"}},
    {"CarriageReturnEndsLine", "a\rb", {"name:a", "\nname:b"}},
    {"UnicodeBlanks",
     "a\xC2\xA0"
     "b\xEF\xBB\xBF"
     "c",
     {"name:a", "name:b", "name:c"}},
    {"LineContinuationInString", "'a\\\nb' \"c\\\r\nd\"", {"string:'a\\\nb'", "string:\"c\\\r\nd\""}},
    {"EscapedAndNonAsciiNames",
     "\\u0061b caf\xC3\xA9 \\u{62}c",
     {"name:\\u0061b", "name:caf\xC3\xA9", "name:\\u{62}c"}},
    {"LongestPunctuators",
     "a >>>= b ?\?= c **= ...d => e?.[f] !== g",
     {"name:a", "punct:>>>=", "name:b", "punct:?\?=", "name:c", "punct:**=", "punct:...", "name:d", "punct:=>",
      "name:e", "punct:?.", "punct:[", "name:f", "punct:]", "punct:!==", "name:g"}},
    {"CommentWithLineBreakCountsAsOne", "a /*\n*/ b // c\nd", {"name:a", "\nname:b", "\nname:d"}},
    {"CommentEndsAtFirstStarSlash", "a /*/*/ b", {"name:a", "name:b"}},
    {"UnterminatedString", "s = 'abc\nx", {"name:s", "punct:=", "error:"}},
    {"UnterminatedComment", "a /* b", {"name:a", "error:"}},
    {"UnterminatedTemplate", "`a${b}", {"template:`a${", "name:b", "error:"}},
    {"UnterminatedRegExp", "x = /a\n/", {"name:x", "punct:=", "error:"}},
};

// Empty because the row is the only state. Both tests below take this fixture, so a row added to
// kLexRows is read once by the lexer alone and once with guidance.
class CheckLexerTest : public testing::TestWithParam<LexRow> {};

// Whole lists are compared, so a token too many or too few fails as surely as a wrong one.
TEST_P(CheckLexerTest, Tokens) { EXPECT_EQ(Lex(GetParam().text), GetParam().tokens); }

// The output is read guided by the source's tokens: on the same text, the guided
// reading finds the tokens the lexer's own reading finds, regular expressions and the
// parts of templates included.
TEST_P(CheckLexerTest, GuidedReadingFindsTheSameTokens) {
    // Both lexers read this one string, which is what makes their token positions comparable
    // further down.
    const std::string& text = GetParam().text;
    CCheckLexer own(text);
    CCheckLexer guided(text);
    // The two lexers move in lockstep: own decides by itself what the next token is, and that
    // token with its text is then handed to guided through NextLike. Each pass must advance both
    // by exactly one token, or every later comparison would be between unrelated tokens.
    for (;;) {
        const OutputCheck::Token t = own.Next();
        if (t.kind == TokKind::Error) break;  // a guide that does not end guides nothing
        const OutputCheck::Token g = guided.NextLike(t, own.Text(t));
        // This one is an ASSERT because after a differing kind the lexers are out of step and
        // further failures would say nothing new. The casts to int let the failure message show
        // the kinds as plain numbers.
        ASSERT_EQ(static_cast<int>(g.kind), static_cast<int>(t.kind)) << "at " << t.pos;
        // The loop is left only after the kinds have been compared, so when own reaches the end,
        // guided must have reached it too. Breaking before the comparison would let trailing
        // tokens in the guided reading go unnoticed.
        if (t.kind == TokKind::End) break;
        // Equal kinds are not enough: a regular expression or template part could be cut at
        // another place and still have the right kind. Start and length in the same text fix the
        // token's bytes.
        EXPECT_EQ(g.pos, t.pos);
        EXPECT_EQ(g.len, t.len);
        EXPECT_EQ(g.NewlineBefore(), t.NewlineBefore());
    }
}

// The lambda names each test after its row instead of its index, giving names such as
// OutputCheck/CheckLexerTest.Tokens/DivisionAfterName, so rows can be moved without renaming tests
// and a single row can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(OutputCheck, CheckLexerTest, testing::ValuesIn(kLexRows),
                         [](const testing::TestParamInfo<LexRow>& row) { return std::string(row.param.name); });

// The Japanese says that a literal's value differs from the input. These four constants serve the
// single tests further down; the refusal rows spell the same sentences out in full.
const char kLiteral[] = "リテラルの値が入力と異なります";
// Says that the input is not a correct program. The position given with it is one in the input.
const char kNoProgram[] = "入力は正しいプログラムではありません";
// Says that the structure of a statement or expression differs from the input.
const char kStructure[] = "文や式の構造が入力と異なります";
// Says that the output is not a correct program, and in parentheses that the position is one in
// the output. This is the only one of the four whose line and column must be counted in the output
// text.
const char kOutputNoProgram[] = "出力は正しいプログラムではありません (出力の位置)";

// An input, a damaged output and the message the check must give. The outputs are handed straight
// to the check and the engine never runs on these rows, so they can hold faults of any sort,
// whether or not the engine would produce them.
struct RefusalRow {
    const char* name;
    std::string input;
    std::string output;
    // Counted from 1. For "a = b\n(c)" against "a=b;(c)" the call begins at b, the fifth character
    // of the input, hence 1:5. For "if(a){};else{}" the words speak of the output, where else
    // begins at the ninth character, hence 1:9.
    std::string where;  // line:column in the input (in the output where the words say so)
    const char* words;  // what differs, and how
};

// The position follows the kind of difference. A part missing from the output is reported where it
// stands in the input: the 1 of "function* g() { yield 1 }" is at 1:23. A part added has no place
// in the input, so the spot just past the statement is given: "return\n42" against "return 42"
// yields 1:7, right after return. Only the first difference is reported, so a row with several
// faults must name the one met first.
const RefusalRow kRefusalRows[] = {
    // Modern code the way an ES3 joiner breaks it.
    {"LetDeclaration", "let x", "let;x", "1:1", "文や式の構造が入力と異なります: declaration → expression statement"},
    {"ImportFrom", "import {x} from \"m\"", "import{x}from;\"m\"", "1:14",
     "出力は正しいプログラムではありません (出力の位置): a module name is missing"},
    {"TemplateLosesBlanks", "x = `a ${b} c`", "x=`a${b}c`", "1:5", "リテラルの値が入力と異なります: template part"},
    {"ClassExtends", "class B extends A {}", "class B;extends A{}", "1:8",
     "出力は正しいプログラムではありません (出力の位置): \"{\" is missing"},
    {"ForOf", "for (const v of a) f(v)", "for(const v;of a)f(v)", "1:11",
     "出力は正しいプログラムではありません (出力の位置): a const declaration has no value"},
    {"GetterBecomesFieldAndMethod", "class A { m() {} get x() { return 1 } }", "class A{m(){}get;x(){return 1}}",
     "1:18", "文や式の構造が入力と異なります: method → field"},
    {"GetterOnItsOwnLine", "class A {\n  get\n  x() { return 1 }\n}", "class A{get;x(){return 1}}", "2:3",
     "文や式の構造が入力と異なります: method → field"},
    {"YieldValue", "function* g() { yield 1 }", "function* g(){yield;1}", "1:23",
     "文や式の構造が入力と異なります: yield: a part is missing"},
    {"ShorthandPropertyRenamed", "function f(name, age) { return {name, age} }", "function f(a,b){return{a,b}}", "1:33",
     "プロパティ名やラベルが変わっています: name → a"},
    // ES5 faults.
    {"CommentEndingInSlash", "var a = 47 /*/*/;\nvar b = 2;\nconsole.log(a, b);", "var a=47", "2:1",
     "文や式の構造が入力と異なります: program: a part is missing"},
    {"ObjectLiteralThenFunction", "var o = {a: 1}\nfunction f(){}", "var o={a:1}function f(){}", "1:12",
     "出力は正しいプログラムではありません (出力の位置): a token that cannot stand here"},
    {"ParenthesisThenBreak", "for (;;) { s = (s + \"y\")\nbreak }", "for(;;){s=(s+\"y\")break}", "1:18",
     "出力は正しいプログラムではありません (出力の位置): a token that cannot stand here"},
    {"IncrementThenBreak", "for (;;) { n++\nbreak }", "for(;;){n++break}", "1:12",
     "出力は正しいプログラムではありません (出力の位置): a token that cannot stand here"},
    {"ReturnThenValue", "return\n42", "return 42", "1:7", "文や式の構造が入力と異なります: return: a part is added"},
    {"ThrowThenValue", "throw\ne", "throw e", "2:1",
     "入力は正しいプログラムではありません: a line break stands after throw"},
    {"PrefixIncrementJoined", "a +\n++b", "a+++b", "1:1", "文や式の構造が入力と異なります: name → update"},
    {"PrefixIncrementOnNextLine", "a\n++b", "a++b", "1:4",
     "出力は正しいプログラムではありません (出力の位置): a token that cannot stand here"},
    // Semicolons where the language inserts none.
    {"AfterIfHead", "if (a)\nb()", "if(a);b()", "2:1",
     "文や式の構造が入力と異なります: expression statement → empty statement"},
    {"AfterWhileHead", "while (a)\nb()", "while(a);b()", "2:1",
     "文や式の構造が入力と異なります: expression statement → empty statement"},
    {"AfterWhileHeadAfterBlock", "if (a) {} while (a)\nb()", "if(a){}while(a);b()", "2:1",
     "文や式の構造が入力と異なります: expression statement → empty statement"},
    {"BeforeParenthesis", "a = b\n(c)", "a=b;(c)", "1:5", "文や式の構造が入力と異なります: call → name"},
    {"BeforeBracket", "a = b\n[1]", "a=b;[1]", "1:5", "文や式の構造が入力と異なります: member → name"},
    {"BeforeTemplate", "a = b\n`t`", "a=b;`t`", "1:5", "文や式の構造が入力と異なります: tagged template → name"},
    {"BeforeOperator", "a = b\n+ c", "a=b;+c", "1:5", "文や式の構造が入力と異なります: binary operator → name"},
    {"BeforeDot", "a = b\n.c", "a=b;.c", "1:5",
     "出力は正しいプログラムではありません (出力の位置): a token that cannot stand here"},
    {"WithoutLineBreak", "a = b + c", "a=b;+c", "1:5", "文や式の構造が入力と異なります: binary operator → name"},
    {"InsideArguments", "f(a,\nb)", "f(a,;b)", "1:5",
     "出力は正しいプログラムではありません (出力の位置): a token that cannot stand here"},
    {"InsideObjectLiteral", "x = {a: b\n}", "x={a:b;}", "1:7",
     "出力は正しいプログラムではありません (出力の位置): \",\" is missing"},
    {"BeforeElseAfterBlock", "if (a) {}\nelse {}", "if(a){};else{}", "1:9",
     "出力は正しいプログラムではありません (出力の位置): a reserved word is used as a name"},
    {"BeforeWhileOfDo", "do {}\nwhile (a)", "do{};while(a)", "1:5",
     "出力は正しいプログラムではありません (出力の位置): \"while\" is missing"},
    {"AfterOperator", "a = b +\nc", "a=b+;c", "1:5",
     "出力は正しいプログラムではありません (出力の位置): a token that cannot stand here"},
    {"BeforeClassBody", "class A extends B\n{}", "class A extends B;{}", "1:18",
     "出力は正しいプログラムではありません (出力の位置): \"{\" is missing"},
    {"BeforeMethodBody", "class A { m()\n{} }", "class A{m();{}}", "1:12",
     "出力は正しいプログラムではありません (出力の位置): \"{\" is missing"},
    {"AfterGetOnItsOwnLine", "x = {get\na() {}}", "x={get;a(){}}", "1:7",
     "出力は正しいプログラムではありません (出力の位置): a token that cannot stand here"},
    {"OutputLineBreakAfterReturn", "return x", "return\r\nx", "1:8",
     "文や式の構造が入力と異なります: return: a part is missing"},
    {"OutputLineBreakBeforePostfix", "a++", "a\r\n++", "2:3",
     "出力は正しいプログラムではありません (出力の位置): the text ends too early"},
    // Tokens joined, split or changed.
    {"PlusesJoined", "a + +b", "a++b", "1:4",
     "出力は正しいプログラムではありません (出力の位置): a token that cannot stand here"},
    {"OperatorSplit", "a += 1", "a+ =1", "1:4",
     "出力は正しいプログラムではありません (出力の位置): a token that cannot stand here"},
    {"KeywordJoinedToName", "return x", "returnx", "1:1",
     "文や式の構造が入力と異なります: return → expression statement"},
    {"StringChanged", "s = \"a  b\"", "s=\"a b\"", "1:5", "リテラルの値が入力と異なります: string"},
    {"RegExpChanged", "r = /a b/", "r=/ab/", "1:5", "リテラルの値が入力と異なります: regular expression"},
    {"TokenExtra", "a = b", "a=b c", "1:5",
     "出力は正しいプログラムではありません (出力の位置): a token that cannot stand here"},
    {"PrivateNameChanged", "class A { #x = 1 }", "class A{#y=1}", "1:11",
     "プロパティ名やラベルが変わっています: x → y"},
    {"KeywordRenamed", "function f(a) { if (a) {} }", "function f(b){do(b){}}", "1:20",
     "出力は正しいプログラムではありません (出力の位置): a token that cannot stand here"},
    {"RenamedToKeyword", "function f(a) { return a }", "function f(in){return in}", "1:12",
     "出力は正しいプログラムではありません (出力の位置): a reserved word is used as a name"},
    // Names.
    {"PropertyRenamed", "function f(a) { return o.a }", "function f(b){return o.b}", "1:26",
     "プロパティ名やラベルが変わっています: a → b"},
    {"OptionalPropertyRenamed", "function f(a) { return o?.a }", "function f(b){return o?.b}", "1:27",
     "プロパティ名やラベルが変わっています: a → b"},
    {"KeyRenamed", "function f(a) { return {a: a} }", "function f(b){return{b:b}}", "1:25",
     "プロパティ名やラベルが変わっています: a → b"},
    {"MethodNameRenamed", "function f(a) { return {a() {}} }", "function f(b){return{b(){}}}", "1:25",
     "プロパティ名やラベルが変わっています: a → b"},
    {"AccessorNameRenamed", "function f(a) { return {get a() {}} }", "function f(b){return{get b(){}}}", "1:29",
     "プロパティ名やラベルが変わっています: a → b"},
    {"LabelRenamed", "function f(x) { x: for (;;) break x }", "function f(a){a:for(;;)break a}", "1:17",
     "プロパティ名やラベルが変わっています: x → a"},
    {"GeneratorMethodRenamed", "function f(a) { return {*a() {}} }", "function f(b){return{*b(){}}}", "1:26",
     "プロパティ名やラベルが変わっています: a → b"},
    {"ClassGeneratorRenamed", "function f(a) { return class { static *a() {} } }",
     "function f(b){return class{static*b(){}}}", "1:40", "プロパティ名やラベルが変わっています: a → b"},
    {"ClassMemberRenamed", "function f(x) { return class { x() {} } }", "function f(a){return class{a(){}}}", "1:32",
     "プロパティ名やラベルが変わっています: x → a"},
    {"ImportNameRenamed", "import {a as b} from \"m\"", "import{c as b}from\"m\"", "1:9",
     "プロパティ名やラベルが変わっています: a → c"},
    {"GlobalRenamed", "var count = 1", "var a=1", "1:5", "変えてはならない名前が変わっています: count → a"},
    {"FunctionNameRenamed", "function count() { var count }", "function a(){var a}", "1:10",
     "変えてはならない名前が変わっています: count → a"},
    {"RenamedUnlikeElsewhere", "function f(a) { a(); g(a) }", "function f(b){b();g(c)}", "1:24",
     "名前の参照先が変わっています: a → c"},
    {"TwoNamesBecomeOne", "function f(a, b) { return a + b }", "function f(a,a){return a+a}", "1:15",
     "異なる名前が同じ名前になっています: b → a"},
    {"NewNameEqualsKeptName", "function f(a) { return a + c }", "function f(c){return c+c}", "1:28",
     "名前の参照先が変わっています: c → c"},
    // Statement ends after constructs that nothing goes on with, and strings that may be directives.
    {"ArrowBodyJoinedToBracket", "var f = () => {}\n[1].map(g)", "var f=()=>{}[1].map(g)", "1:13",
     "出力は正しいプログラムではありません (出力の位置): a token that cannot stand here"},
    {"ExportNamesJoinedToBracket", "export {}\n[1].map(g)", "export{}[1].map(g)", "1:9",
     "出力は正しいプログラムではありません (出力の位置): a token that cannot stand here"},
    {"FieldJoinedToGenerator", "class A {\nx\n*a() {}\n}", "class A{x*a(){}}", "1:10",
     "出力は正しいプログラムではありません (出力の位置): a token that cannot stand here"},
    {"DebuggerJoinedToParenthesis", "debugger\n(f)()", "debugger(f)()", "1:9",
     "出力は正しいプログラムではありません (出力の位置): a token that cannot stand here"},
    {"FromOfImportParted", "import x\nfrom \"m\"", "import x;from\"m\"", "1:9",
     "出力は正しいプログラムではありません (出力の位置): \"from\" is missing"},
    {"ElseAfterBlockParted", "if (a) {}\nelse {}", "if(a){};else{}", "1:9",
     "出力は正しいプログラムではありません (出力の位置): a reserved word is used as a name"},
    {"DirectiveLosesLineContinuation", "\"use \\\nstrict\"", "\"use strict\"", "1:1",
     "strict モードかどうかが入力と異なります: program"},
    {"RegExpAfterForAwaitChanged", "for await (const s of a) /a +b/.test(s)", "for await(const s of a)/a+b/.test(s)",
     "1:26", "リテラルの値が入力と異なります: regular expression"},
    {"CatchBlockIsNoObjectLiteral", "function f(x) { try {} catch { x = 1 } }", "function f(a){try{}catch{x=1}}",
     "1:32", "名前の参照先が変わっています: x → x"},
    {"DeclaredNameJoinedToBracket", "let s\n[s] = [5]", "let s[s]=[5]", "1:6",
     "出力は正しいプログラムではありません (出力の位置): a token that cannot stand here"},
    {"InitializerParted", "var s = a\n[1]", "var s=a;[1]", "1:9", "文や式の構造が入力と異なります: member → name"},
    // A "-->" that the output puts where a line begins is a comment of a script.
    {"HtmlCloseCommentAtOutputLineStart", "f = function () {}; x = a-->b", "f=function(){}\r\n;x=a\r\n-->b", "1:25",
     "文や式の構造が入力と異なります: binary operator → name"},
    {"HtmlOpenCommentKeptAsTokens", "var x = 1 <!-- y\nf(x)", "var x=1< !--y;f(x)", "1:9",
     "文や式の構造が入力と異なります: number → binary operator"},
    // Input that is not JavaScript.
    {"UnterminatedStringInInput", "s = \"abc\nx", "s=\"abc;x", "1:5",
     "入力は正しいプログラムではありません: a string does not end on its line"},
    {"UnterminatedCommentInInput", "a = 1 /* never closed\nb = 2", "a=1", "1:7",
     "入力は正しいプログラムではありません: a comment does not end"},
};

// One test per refusal row; the row holds everything the test needs.
class RefusalTest : public testing::TestWithParam<RefusalRow> {};

TEST_P(RefusalTest, NamesFirstDifference) {
    const RefusalRow& row = GetParam();
    // The whole message is compared, from the VERIFY mark and its tab through position and words.
    // Rewording a message or shifting a position by one column therefore fails here, and so does
    // accepting the output, which gives an empty string.
    EXPECT_EQ(OutputCheck::Check(row.input, row.output), "VERIFY\t" + row.where + " " + row.words);
}

// Row names must differ within this table, but may repeat names from the other tables, since each
// table has a fixture of its own.
INSTANTIATE_TEST_SUITE_P(OutputCheck, RefusalTest, testing::ValuesIn(kRefusalRows),
                         [](const testing::TestParamInfo<RefusalRow>& row) { return std::string(row.param.name); });

// An input and an output that the check must let through. The rows guard against a check that is
// too strict, as the refusal rows guard against one that is too lax.
struct AcceptRow {
    const char* name;
    std::string input;
    std::string output;
    // A row that leaves this out claims that the engine writes exactly these bytes, line ends
    // included, and EngineWritesAcceptedOutputs holds it to that. Set it to false for an output
    // that is correct but spelled otherwise, such as "n=16" for "n = 0x10"; the check itself is
    // still tested on it.
    bool engineWrites = true;  // the output is what the engine writes for the input
};

// Outputs that mean what their input means, written as the engine writes them.
const AcceptRow kAcceptRows[] = {
    {"WholeFile",
     EngineTest::JoinLines({"// utility", "function greet(name, times) {",
                            "  var msg = \"Hello, \" + name; /* build */", "  for (var i = 0; i < times; i++) {",
                            "    alert(msg);", "  }", "  return msg.replace(/l+/g, \"L\");", "}", "var count = 2",
                            "greet(\"world\", count)"}),
     "function greet(a,b){var c=\"Hello, \"+a;for(var d=0;d<b;d++){alert(c);}return c.replace(/l+/g,\"L\");}\r\n"
     "var count=2;greet(\"world\",count)"},
    {"Shortening",
     EngineTest::JoinLines({"function add(first, second) {", "var total = first + second; /* sum */", "return total",
                            "}", "var x = add(1, 2)"}),
     "function add(a,b){var c=a+b;return c}\r\nvar x=add(1,2)"},
    {"NestedFunction",
     EngineTest::JoinLines({"function outer(p, q) {", "var count = 0;", "var list = [], i;", "function inner(v) {",
                            "var tmp = v * 2;", "return tmp + count;", "}", "for (var k = 0; k < p; k++) {",
                            "list.push(inner(k));", "}", "return obj.count + list.length + q;", "}"}),
     "function outer(a,b){var c=0;var d=[],i;function inner(v){var e=v*2;return e+c;}\r\n"
     "for(var f=0;f<a;f++){d.push(inner(f));}return obj.count+d.length+b;}\r\n"},
    {"Statements", "var a = 1\nvar b = a\nb++\na = b", "var a=1;var b=a;b++;a=b"},
    {"ElseIf", "if (x) y = 1\nelse if (z) y = 2", "if(x)y=1;else if(z)y=2"},
    {"Calls", "foo(a)\nbar(b)", "foo(a);bar(b)"},
    {"AfterString", "x = 'a'\ny = 2", "x='a';y=2"},
    {"AfterBracket", "x = a[0]\ny = 1", "x=a[0];y=1"},
    {"AfterThis", "x = this\ny = 1", "x=this;y=1"},
    {"BlankBeforeSemicolon", "this\nx", "this ;x", false},
    {"FunctionExpressionThenCall", "var f = function() {\nreturn 1\n};\nf()", "var f=function(){return 1}\r\n;f()"},
    {"NestedFunctionsEachEndLine", "a(function() { b(function() { c() }) })",
     "a(function(){b(function(){c()}\r\n)}\r\n)"},
    {"BlockThenStatement", "if (a) {\n}\nfoo()", "if(a){}foo()"},
    {"FunctionDeclarationThenStatement", "function f() {}\nfoo()", "function f(){}\r\nfoo()"},
    {"DoWhileThenStatement", "do {\n} while (a)\nfoo()", "do{}while(a);foo()"},
    {"DoWhileThenSemicolon", "do {\n} while (a)\nfoo()", "do{}while(a);foo()", false},
    {"DoWhileBody", "do x++\nwhile (y)", "do x++;while(y)", false},
    {"ElseAfterStatement", "if (a) x()\nelse y()", "if(a)x();else y()"},
    {"ReturnOnItsOwnLine", "function f() {\nreturn\n}", "function f(){return}\r\n"},
    {"SemicolonAfterReturn", "return\nx", "return;x", false},
    {"PrefixIncrementAfterLineBreak", "a\n++b", "a;++b", false},
    {"BlankKeepsPlusesApart", "a + ++b", "a+ ++b"},
    {"SwappedNames", "function f(a, b) { return a - b }", "function f(b,a){return b-a}", false},
    {"KeyKeepsName", "function f(a) { return {a: a} }", "function f(b){return{a:b}}\r\n"},
    {"LabelKeepsName", "function f(x) { x: for (;;) { break x } }", "function f(a){x:for(;;){break x}}\r\n"},
    {"AccessorKeepsName", "function f(x) { return {get x() { return 1 }, set x(v) {}} }",
     "function f(a){return{get x(){return 1},set x(b){}}}\r\n"},
    {"SloppyModeNameRenamed", "function f(package, yield) { return package + yield }",
     "function f(a,b){return a+b}\r\n"},
    {"PropertyKeepsName", "function f(a) { return o.a + a }", "function f(b){return o.a+b}\r\n"},
    {"NestedVarRenamedOnlyInside", "function f() { x(); function g() { var x; x = 1 } }",
     "function f(){x();function g(){var a;a=1}\r\n}\r\n"},
    {"StringLosesLineContinuation", "s = 'ab\\\ncd'", "s='abcd'"},
    {"CommentsAndBlanksGo", "#!/usr/bin/env node\n/* a */ x = 1 // b\n\xE2\x80\xA8y = 2", "x=1;y=2", false},
    {"RegExpAndDivision", "a = b / c\nd = /e/g.test(f)", "a=b/c;d=/e/g.test(f)"},
    {"ModernTokens", "const {a, b: [c]} = o ?? {}; x = `t${a}` ?.5:1n", "const{a,b:[c]}=o??{};x=`t${a}`?.5:1n", false},
    // Line breaks where the language ends a statement before a token that could not go on.
    {"BlockAfterLineBreak", "a = b\n{c()}", "a=b;{c()}", false},
    {"DoWhileThenPrefixIncrement", "do { a++ } while (a < 3)\n++b", "do{a++}while(a<3);++b", false},
    {"DoWhileThenParenthesis", "do {} while (a)\n(b)()", "do{}while(a);(b)()", false},
    {"AsyncOnItsOwnLine", "async\nfunction f() {}", "async;function f(){}\r\n", false},
    {"ClassFieldAfterPrivateName", "class A {\n  #z\n  y = 1\n}", "class A{#z;y=1}", false},
    // Keys that look like names the function renames.
    {"DestructuringKeyOfRenamedName", "function f(o, b) {\n  let {a, b: c} = o\n  return a + b + c\n}",
     "function f(c,d){let{a,b:g}=c;return a+d+g}", false},
    {"MultiplicationInObjectLiteral", "function f(x) { return {a: x * 2, b: 3 * x} }",
     "function f(c){return{a:c*2,b:3*c}}", false},
    // A key named function begins no function: the functions after it are top-level.
    {"KeyNamedFunction", "var o = {function: 1, f: 2}\nfunction g(a, b) { return a }\nfunction h(c, d) { return d }",
     "var o={function:1,f:2};function g(a,b){return a}\r\nfunction h(a,b){return b}\r\n"},
    {"MultiplicationInClassField", "function f(x, y) { return class { z = x * y } }",
     "function f(a,b){return class{z=a*b}}", false},
    // Other spellings of the same program.
    {"NumberInAnotherBase", "n = 0x10", "n=16", false},
    {"SemicolonAtTheEndDropped", "a = b;", "a=b", false},
    {"RenamedToWordReservedInStrictCodeOnly", "function f(a) { return a }", "function f(let){return let}", false},
};

// Kept apart from RefusalTest because the row type, and so the parameter type, is a different one.
class AcceptTest : public testing::TestWithParam<AcceptRow> {};

// An empty string is the sign of acceptance. Comparing with it, rather than testing a flag, makes
// a failure print the full refusal message.
TEST_P(AcceptTest, Accepts) { EXPECT_EQ(OutputCheck::Check(GetParam().input, GetParam().output), ""); }

INSTANTIATE_TEST_SUITE_P(OutputCheck, AcceptTest, testing::ValuesIn(kAcceptRows),
                         [](const testing::TestParamInfo<AcceptRow>& row) { return std::string(row.param.name); });

// Where a row holds the engine's own output, ShrinkFile writes it through the check.
// (The engine's tests compare ShrinkFile's output with their worked examples, so each
// of their rows is an accepted output as well.)
TEST(OutputCheck, EngineWritesAcceptedOutputs) {
    // A single engine shrinks all the rows in turn, so a name table or other state left over from
    // one input would show up as a wrong output in a later row.
    CScriptShrinker engine;
    for (const AcceptRow& row : kAcceptRows) {
        // These outputs are right but not in the engine's own form, so comparing bytes would fail
        // without anything being wrong.
        if (!row.engineWrites) continue;
        const auto r = EngineTest::ShrinkBytes(row.input, engine);
        // A result other than 1 means the input was not shrunk; the error text is added so that a
        // refusal by the check can be read from the failure.
        EXPECT_EQ(r.result, 1) << row.name << ": " << r.error;
        // Compared byte for byte, which includes the CR LF the engine puts after the closing brace
        // of a function, as in "function f(){}\r\nfoo()".
        EXPECT_EQ(r.written, row.output) << row.name;
    }
}

// A source read on a thread of its own gives the check the tokens it reads in place:
// every row's verdict is the same either way, and so is that of a source of many
// chunks of tokens, accepted, refused at its start (the reader is stopped while it
// waits for room) and refused near its end.
TEST(OutputCheck, SourceReadAheadGivesTheSameVerdicts) {
    using OutputCheck::SourceReading;
    // Runs the same pair through both ways of reading and requires the same kind of difference at
    // the same input position. It returns the in-place result, so a caller can go on to test the
    // verdict itself without a third run; the name only labels failures.
    auto expectSame = [](const std::string& input, const std::string& output, const std::string& name) {
        const OutputCheck::Result inPlace = OutputCheck::Compare(input, output, SourceReading::InPlace);
        const OutputCheck::Result ahead = OutputCheck::Compare(input, output, SourceReading::Ahead);
        EXPECT_EQ(ahead.what, inPlace.what) << name;
        EXPECT_EQ(ahead.inputPos, inPlace.inputPos) << name;
        return inPlace;
    };
    // Equal verdicts would also come from two readings that both accept everything, so for the
    // refusal rows the verdict must be a difference as well.
    for (const RefusalRow& row : kRefusalRows)
        EXPECT_NE(expectSame(row.input, row.output, row.name).what, OutputCheck::Difference::None);
    // Here only the agreement of the two readings is tested; that the rows are accepted is the
    // business of AcceptTest.
    for (const AcceptRow& row : kAcceptRows) expectSame(row.input, row.output, row.name);

    // Builds 3000 small functions, each over 100 bytes, so the text runs to more than 300,000
    // bytes. The counter keeps the function names distinct. Each body also holds a regular
    // expression after a colon and a string, so the reader on its own thread meets tokens that
    // need more than splitting at blanks.
    std::string input;
    for (int i = 0; i < 3000; ++i)
        input += "function f" + std::to_string(i) + "(alpha, beta) {\n  var total = alpha + beta * " +
                 std::to_string(i) + ";\n  return total > 10 ? \"big\" : /x+/g.test(beta);\n}\n";
    // Guards the test itself: the cases below are meant for a source longer than this limit. If
    // the constant is ever raised past the size of the text, the test stops here and the 3000
    // above must grow, instead of passing with less covered.
    ASSERT_GT(input.size(), OutputCheck::CSourceTokens::kReadAheadBytes);
    std::string output;
    CString error;
    // Everything below compares against this output, so nothing further is worth running if the
    // engine fails.
    ASSERT_EQ(CScriptShrinker().ShrinkText(input, output, error), 1) << error.GetString();
    // The undamaged text must be accepted first; otherwise the refusals below could stem from
    // something other than the changed digit.
    EXPECT_EQ(expectSame(input, output, "long").what, OutputCheck::Difference::None);

    // The first "10" is the limit in the return of f0 and the last is the one in f2999, so the two
    // damages lie at opposite ends of the program.
    for (const size_t at : {output.find("10"), output.rfind("10")}) {
        std::string damaged = output;
        // Turns 10 into 20. The token stays a number of the same length in the same place, so the
        // program keeps its structure and only a literal's value differs, which is why the
        // expected difference is Tokens.
        damaged[at] = '2';
        const OutputCheck::Result r = expectSame(input, damaged, "damaged at " + std::to_string(at));
        EXPECT_EQ(r.what, OutputCheck::Difference::Tokens);
        // inputPos is an offset into the input, not the output. Reading two characters there must
        // give the original 10, which shows that the position was carried back to the source even
        // after thousands of shortened names.
        EXPECT_EQ(input.substr(r.inputPos, 2), "10");
    }
}

// Every keyword is known by its own bytes only: words that share its length and first
// letters, or differ only in case, are names.
TEST(OutputCheck, KeywordsKnownByTheirWholeBytes) {
    using OutputCheck::Kw;
    // The words expected to give kwNone are near misses: one letter short, one letter long, or
    // with a capital. The last is case with its a written as an escape; KeywordOf compares the
    // bytes as written, so the escaped spelling is not taken for the keyword.
    const std::pair<const char*, Kw> rows[] = {
        {"in", OutputCheck::kwIn},
        {"instanceof", OutputCheck::kwInstanceof},
        {"interface", OutputCheck::kwInterface},
        {"case", OutputCheck::kwCase},
        {"catch", OutputCheck::kwCatch},
        {"this", OutputCheck::kwThis},
        {"throw", OutputCheck::kwThrow},
        {"true", OutputCheck::kwTrue},
        {"try", OutputCheck::kwTry},
        {"as", OutputCheck::kwAs},
        {"async", OutputCheck::kwAsync},
        {"implements", OutputCheck::kwImplements},
        {"inx", OutputCheck::kwNone},
        {"instanceoF", OutputCheck::kwNone},
        {"Case", OutputCheck::kwNone},
        {"tru", OutputCheck::kwNone},
        {"trye", OutputCheck::kwNone},
        {"i", OutputCheck::kwNone},
        {"implementss", OutputCheck::kwNone},
        {"c\\u0061se", OutputCheck::kwNone},
    };
    // EXPECT rather than ASSERT, so that one run lists every word that is misjudged.
    for (const auto& [word, kw] : rows) EXPECT_EQ(OutputCheck::KeywordOf(word), kw) << word;
}

TEST(OutputCheck, PositionCountsLinesAndCharacters) {
    // CR LF, a lone CR and U+2028 each end one line; a character of several bytes is one column.
    const std::string input = "a\r\nb\rc\xE2\x80\xA8\xC3\xA9\xE3\x81\x82 = 1";
    EXPECT_EQ(OutputCheck::Check(input, "a;b;c;\xC3\xA9\xE3\x81\x82=2"),
              std::string("VERIFY\t4:6 ") + kLiteral + ": number");
}

TEST(OutputCheck, TextsStayShort) {
    // The size is in bytes, and each Japanese character takes three of them in UTF-8, so a message
    // reaches the limit much sooner than its visible length suggests. A new refusal row with
    // longer words is held to the limit as well.
    for (const RefusalRow& row : kRefusalRows) EXPECT_LT(OutputCheck::Check(row.input, row.output).size(), 255u);
    const std::string longLines(1000000, '\n');
    EXPECT_LT(OutputCheck::Check(longLines + "x", "y").size(), 255u);
}

// Answers false for every failure of stat, not only for a missing file. That is enough for the
// tests here, which use it on files they created themselves.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The input is refused before anything is written, so the file at the destination keeps its former
// content. Contrast this with CheckWrittenFile below, which judges a file already written and
// deletes it when it refuses.
TEST(OutputCheck, ShrinkFileRefusesAndRemovesDestination) {
    const std::string src = EngineTest::TempPath("refused.js");
    const std::string dst = EngineTest::TempPath("refused.out");
    EngineTest::WriteFile(src, "a = 1 /* never closed\nb = 2");
    // Known content from before the call, so that the later read can tell an untouched file from
    // one that was emptied, rewritten or deleted.
    EngineTest::WriteFile(dst, "old");
    CScriptShrinker engine;
    CString error;
    // 0 is the result for a refusal, and the reason comes back through error.
    EXPECT_EQ(engine.ShrinkFile(src.c_str(), dst.c_str(), error), 0);
    EXPECT_EQ(error.Str(), std::string("VERIFY\t1:7 ") + kNoProgram + ": a comment does not end");
    // The check comes before writing: the destination stays as it was.
    EXPECT_EQ(EngineTest::ReadFile(dst), "old");
    std::remove(dst.c_str());
    std::remove(src.c_str());
}

// The whole source is read: a byte 0x1A in a comment ends nothing.
TEST(OutputCheck, WrittenFileCheckedWhole) {
    const std::string src = EngineTest::TempPath("ctrlz.js");
    const std::string dst = EngineTest::TempPath("ctrlz.out");
    EngineTest::WriteFile(src, "x = 1\n// \x1A\ny = 2");
    EngineTest::WriteFile(dst, "x=1;y=2");
    // A value set beforehand shows that an accepted file leaves the caller's error text alone.
    CString error("kept");
    EXPECT_EQ(OutputCheck::CheckWrittenFile(src.c_str(), dst.c_str(), error), 1);
    EXPECT_EQ(error.Str(), "kept");
    // This output would match a source cut off at the 0x1A byte. It must be refused, and the
    // position 3:1 names the statement y = 2 that such a reading would have missed.
    EngineTest::WriteFile(dst, "x=1");
    EXPECT_EQ(OutputCheck::CheckWrittenFile(src.c_str(), dst.c_str(), error), 0);
    EXPECT_EQ(error.Str(), std::string("VERIFY\t3:1 ") + kStructure + ": program: a part is missing");
    // On refusal CheckWrittenFile takes the bad output off the disk, so only the source is left to
    // remove at the end.
    EXPECT_FALSE(Exists(dst));
    std::remove(src.c_str());
}

// What one run of the program left behind. The status stays -1 when the program did not end by
// itself, for instance when a signal killed it, so it cannot be mistaken for an exit code.
struct CliOutcome {
    int status = -1;
    std::string stderrText;
};

// Runs the built ulvaro-shrink through the shell and waits for it. Standard error goes to a
// temporary file that is read afterwards; standard output is not captured. The two paths are put
// in single quotes, so they may hold blanks but no single quote.
CliOutcome RunCheck(const std::string& src, const std::string& min) {
    const std::string errPath = EngineTest::TempPath("stderr");
    const std::string command =
        std::string(ULVARO_BINARY_DIR) + "/ulvaro-shrink --check '" + src + "' '" + min + "' 2>" + errPath;
    const int status = std::system(command.c_str());
    CliOutcome out;
    // On POSIX, std::system returns a wait status, not the exit code: an exit with 1 usually
    // arrives as 256. The macros take the code out of it.
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    out.stderrText = EngineTest::ReadFile(errPath);
    // Removed after reading, so that no message of this run can be taken for one of the next.
    std::remove(errPath.c_str());
    return out;
}

TEST(OutputCheck, CommandLineCheckOnly) {
    const std::string src = EngineTest::TempPath("cli-src.js");
    const std::string min = EngineTest::TempPath("cli-min.js");
    // The first statement has no semicolon, so in the output either a semicolon or a line break
    // must keep it apart from the function that follows.
    EngineTest::WriteFile(src, "var o = {a: 1}\nfunction f(x) { return x }\n");
    // A bare line feed does the separating here. The check judges meaning and not the engine's
    // style, so this is accepted although the engine would write a semicolon.
    EngineTest::WriteFile(min, "var o={a:1}\nfunction f(a){return a}");
    CliOutcome r = RunCheck(src, min);
    // Acceptance is silent: exit code 0 and nothing on standard error.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.stderrText, "");

    // The same text without its line break. The literal ends at column 11 and function follows at
    // column 12 with nothing to end the statement, hence 1:12, counted in the output.
    EngineTest::WriteFile(min, "var o={a:1}function f(a){return a}");
    r = RunCheck(src, min);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.stderrText, std::string("VERIFY\t1:12 ") + kOutputNoProgram + ": a token that cannot stand here\n");
    EXPECT_EQ(EngineTest::ReadFile(min), "var o={a:1}function f(a){return a}");  // nothing is written

    // The whole source is judged: a byte 0x1A in a comment ends nothing.
    EngineTest::WriteFile(src, "f(1)\n// \x1A\nf(2)\n");
    EngineTest::WriteFile(min, "f(1)");
    r = RunCheck(src, min);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.stderrText, std::string("VERIFY\t3:1 ") + kStructure + ": program: a part is missing\n");
    // The counterpart with both calls is accepted, so the refusal before it was due to the missing
    // call and not to the odd byte in the comment.
    EngineTest::WriteFile(min, "f(1);f(2)");
    EXPECT_EQ(RunCheck(src, min).status, 0);

    // A file that cannot be found also ends with 1, the same code as a refusal. The two are told
    // apart by the text: this one begins with the program's name and the path, a refusal with
    // VERIFY.
    r = RunCheck(src, "/nonexistent-ulvaro-min.js");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.stderrText, "ulvaro-shrink: /nonexistent-ulvaro-min.js: ﾌｧｲﾙが見つかりません。\n");
    std::remove(src.c_str());
    std::remove(min.c_str());
}

}  // namespace

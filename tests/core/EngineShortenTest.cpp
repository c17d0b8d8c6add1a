// Shortening the names of top-level functions: the short-name table, whole files, and
// the scopes of current JavaScript on joined token lists.
#include <gtest/gtest.h>

#include "engine/NameScopes.h"
#include "engine/ShortNameTable.h"
#include "tests/core/EngineTestSupport.h"

namespace {

TEST(EngineShorten, ShortNameTable) {
    CScriptShrinker engine;
    const CStringArray& names = engine.ShortNames();
    ASSERT_EQ(names.GetSize(), 512);
    // Up to «sr» the table keeps its places; past it the same order goes on without
    // end, leaving out reserved and contextual words («for», «get», «int» …).
    const std::pair<int, const char*> rows[] = {
        {0, "a"},      {25, "z"},     {26, "aa"},    {51, "az"},     {52, "ba"},     {118, "do"},   {239, "if"},
        {247, "in"},   {493, "rz"},   {494, "sa"},   {511, "sr"},    {512, "ss"},    {519, "sz"},   {520, "ta"},
        {701, "zz"},   {702, "aaa"},  {703, "aab"},  {4462, "foq"},  {4463, "fos"},  {4878, "ger"}, {4879, "ges"},
        {4880, "geu"}, {6464, "ins"}, {6465, "inu"}, {18269, "zzz"}, {18270, "aaaa"}};
    for (const auto& [index, name] : rows) EXPECT_EQ(engine.ShortNameAt(index), CString(name)) << index;
    EXPECT_EQ(engine.ShortNames().GetSize(), 18271);
    for (int x = 512; x < engine.ShortNames().GetSize(); ++x)
        EXPECT_FALSE(CShortNameTable::IsReservedWord(engine.ShortNames()[x].View())) << x;
}

TEST(EngineShorten, ReservedWords) {
    for (const char* word :
         {"let",       "static", "yield", "await",     "enum", "implements", "interface", "package", "private",
          "protected", "public", "eval",  "arguments", "new",  "for",        "try",       "var",     "int",
          "do",        "if",     "in",    "of",        "as",   "get",        "set",       "async",   "from"})
        EXPECT_TRUE(CShortNameTable::IsReservedWord(word)) << word;
    for (const char* word : {"ss", "aaa", "fos", "lets", "ge"})
        EXPECT_FALSE(CShortNameTable::IsReservedWord(word)) << word;
}

struct ShortenRow {
    const char* name;
    std::vector<std::string> lines;
    std::string written;
};

const ShortenRow kShortenRows[] = {
    {"ParametersAndVariable",
     {"function add(first, second) {", "var total = first + second; /* sum */", "return total", "}",
      "var x = add(1, 2)"},
     "function add(a,b){var c=a+b;return c}\r\nvar x=add(1,2)"},
    {"NestedFunction",
     {"function outer(p, q) {", "var count = 0;", "var list = [], i;", "function inner(v) {", "var tmp = v * 2;",
      "return tmp + count;", "}", "for (var k = 0; k < p; k++) {", "list.push(inner(k));", "}",
      "return obj.count + list.length + q;", "}"},
     "function outer(a,b){var c=0;var d=[],i;function inner(v){var e=v*2;return e+c;}\r\n"
     "for(var f=0;f<a;f++){d.push(inner(f));}return obj.count+d.length+b;}\r\n"},
    {"NothingToCollect", {"function f() {", "return g(1)", "}"}, "function f(){return g(1)}\r\n"},
    {"NameDeclaredTwiceUsesFirstPosition",
     {"function f(p) {", "var a = 1", "var a = 2", "var b = a", "return p}"},
     "function f(a){var b=1;var b=2;var d=b;return a}\r\n"},
    {"NamesTradePlaces", {"function f(b, a) { return b - a }"}, "function f(a,b){return a-b}\r\n"},
    {"CodeOutsideFunctionsKeepsNames", {"var total = 1", "total = total + 1"}, "var total=1;total=total+1"},
    {"FunctionAsArgumentIsTopLevel", {"run(function(x) { return x })"}, "run(function(a){return a}\r\n)"},
    // The function's own name is bound outside it and keeps its spelling.
    {"OwnNameKept",
     {"function total(a) {", "var total = a", "return total", "}"},
     "function total(a){var b=a;return b}\r\n"},
    // A shorthand property is also the key: that name stays as written.
    {"ShorthandPropertyKept",
     {"function f(name, age) {", "  return {name, age: age}", "}"},
     "function f(name,b){return{name,age:b}}\r\n"},
    // A "var" of an arrow's block body belongs to that arrow; where the function also
    // reads the name outside the arrow, the name keeps its spelling.
    {"ArrowVarScopedToArrow",
     {"function f(list) {", "  var out = list.map(x => { var sum = x * 2; return sum })", "  return out", "}"},
     "function f(a){var b=a.map(c=>{var d=c*2;return d});return b}\r\n"},
    {"ArrowVarNameAlsoReadOutside",
     {"function f(list) {", "  var out = list.map(x => { var sum = x * 2; return sum })", "  return sum", "}"},
     "function f(a){var b=a.map(c=>{var sum=c*2;return sum});return sum}\r\n"},
    {"ArrowParameters",
     {"function f(items) {", "  return items.map((item, index) => item * index)", "}"},
     "function f(a){return a.map((b,c)=>b*c)}\r\n"},
    // Names that differ in one byte in the middle, of up to 8, up to 16 and more bytes,
    // are different names («f», the function's own name, is no short name here).
    {"LongNamesToldApart",
     {"function f(abcXefg, abcYefg, abcdXfghij, abcdYfghij, aaaaaaaaXaaaaaaaaa, aaaaaaaaYaaaaaaaaa) {",
      "  return abcXefg + abcYefg + abcdXfghij + abcdYfghij + aaaaaaaaXaaaaaaaaa + aaaaaaaaYaaaaaaaaa", "}"},
     "function f(a,b,c,d,e,g){return a+b+c+d+e+g}\r\n"},
    {"ComputedKeyRenamedOptionalMemberKept",
     {"function f(key, data) {", "  return {[key]: data?.key, key: data}", "}"},
     "function f(a,b){return{[a]:b?.key,key:b}}\r\n"},
    {"LabelKept",
     {"function f(loop) {", "  loop: for (;;) { break loop }", "  return loop", "}"},
     "function f(a){loop:for(;;){break loop}return a}\r\n"},
    {"MethodAndAccessorNamesKept",
     {"function f(value) {", "  return {value() { return 1 }, get size() { return value }}", "}"},
     "function f(a){return{value(){return 1},get size(){return a}}}\r\n"},
    {"WithKeepsAllNames",
     {"function f(o) {", "  with (o) { return size }", "}"},
     "function f(o){with(o){return size}}\r\n"},
    {"EvalKeepsAllNames",
     {"function f(a) {", "  var total = eval('a')", "  return total", "}"},
     "function f(a){var total=eval('a');return total}\r\n"},
};

class ShortenTest : public testing::TestWithParam<ShortenRow> {};

TEST_P(ShortenTest, Shortens) { EXPECT_EQ(EngineTest::Shrink(GetParam().lines), GetParam().written); }

INSTANTIATE_TEST_SUITE_P(Engine, ShortenTest, testing::ValuesIn(kShortenRows),
                         [](const testing::TestParamInfo<ShortenRow>& row) { return std::string(row.param.name); });

// The tokens of a joined text as the joiner leaves them: words, strings, template
// literals and "#" names whole, every operator byte a token, a blank a " " token and a
// line feed a "\n" token.
CStringArray SplitJoined(const std::string& text) {
    CStringArray tokens;
    const std::string operators = "+-*/%<=>!&|^~?:(){}.;,[]\n";
    size_t i = 0;
    while (i < text.size()) {
        const char ch = text[i];
        size_t end = i + 1;
        if (ch == '"' || ch == '\'') {
            while (end < text.size() && text[end] != ch) end += text[end] == '\\' ? 2 : 1;
            ++end;
        } else if (ch == '`') {
            int depth = 0;
            for (; end < text.size(); ++end) {
                if (depth == 0 && text[end] == '`') break;
                if (text[end] == '$' && end + 1 < text.size() && text[end + 1] == '{') {
                    ++depth;
                    ++end;
                } else if (depth > 0 && text[end] == '}') {
                    --depth;
                }
            }
            ++end;
        } else if (ch != ' ' && operators.find(ch) == std::string::npos) {
            while (end < text.size() && text[end] != ' ' && text[end] != '"' && text[end] != '\'' && text[end] != '`' &&
                   operators.find(text[end]) == std::string::npos)
                ++end;
        }
        tokens.Add(CString(text.substr(i, end - i)));
        i = end;
    }
    return tokens;
}

std::string ShortenJoined(const std::string& joined) {
    CScriptShrinker engine;
    CStringArray tokens = SplitJoined(joined);
    engine.ShortenNames(tokens);
    std::string out;
    for (const CString& t : tokens) out += t.Str();
    return out;
}

struct ScopeRow {
    const char* name;
    const char* joined;
    const char* shortened;
};

const ScopeRow kScopeRows[] = {
    // Parameters: only the names they bind, never "=", "...", a key or a default's expression.
    {"DefaultAndRest", "function f(first,second=first+1,...others){return first+second+others.length}",
     "function f(a,b=a+1,...c){return a+b+c.length}"},
    {"DestructuredParameters",
     "function f({name,age:years},[head,...tail]=list,{deep:{inner}}={}){return name+years+head+tail+inner}",
     "function f({name,age:b},[c,...d]=list,{deep:{inner}}={}){return name+b+c+d+inner}"},
    {"DefaultReadsParameter", "function f(first,second=first){return second}", "function f(a,b=a){return b}"},
    // A default reads a name from outside, never the function's own "var" of that name.
    {"DefaultReadsOuterName", "function f(a=total){var total=1;return a+total}",
     "function f(a=total){var total=1;return a+total}"},
    {"SpreadArgumentRenamed", "function f(args){return g(...args)}", "function f(a){return g(...a)}"},
    // Arrows: their parameters reach the parameter list and the body, which ends at a
    // "," or ";", a ":" of no "?" of its own, or the bracket around the arrow.
    {"ArrowParameterWithCollectedName", "function f(item){return item.map(item=>item*2)}",
     "function f(a){return a.map(a=>a*2)}"},
    {"ArrowSingleParameter", "function f(list){return list.map(item=>item*2)}", "function f(a){return a.map(b=>b*2)}"},
    {"ArrowParameterNameAlsoReadOutside", "function f(list){return list.map(item=>item*2).concat(item)}",
     "function f(a){return a.map(item=>item*2).concat(item)}"},
    {"ArrowBodyEndsAtComma", "function f(list){g(x=>x+1,function(){return x})}",
     "function f(a){g(b=>b+1,function(){return x})}"},
    {"ArrowBodyEndsAtConditionalColon", "function f(c){return c?x=>x?1:2:function(){return x}}",
     "function f(a){return a?b=>b?1:2:function(){return x}}"},
    {"ArrowDefaultsAndPatterns", "function f(list){return list.map(({id,name:label},i=0)=>id+label+i)}",
     "function f(a){return a.map(({id,name:c},d=0)=>id+c+d)}"},
    {"AsyncArrowVar", "function f(list){return list.map(async(item)=>{var done=await item;return done})}",
     "function f(a){return a.map(async(b)=>{var c=await b;return c})}"},
    // Shorthand properties in literals and patterns keep their names.
    {"ShorthandPatternWithDefault", "function f(o){var{size=1,kind}=o;return size+kind}",
     "function f(a){var{size=1,kind}=a;return size+kind}"},
    {"ShorthandInNestedPattern", "function f(o){const{a:{inner},outer:x}=o;return inner+x}",
     "function f(b){const{a:{inner},outer:d}=b;return inner+d}"},
    {"ComputedKey", "function f(key,value){return{[key]:value,key:1}}", "function f(a,b){return{[a]:b,key:1}}"},
    {"OptionalChainAndNullish", "function f(data){return data?.data??data}", "function f(a){return a?.data??a}"},
    {"PropertyNamedVar", "function f(x){x.var=1;var y=x;return y}", "function f(a){a.var=1;var b=a;return b}"},
    // Class members keep their names; a field's initializer reads variables.
    {"ClassMembers",
     "function f(size){class Box{size=size;static size(){return size}#size=1;get size(){return this.#size}}return new "
     "Box}",
     "function f(a){class Box{size=a;static size(){return a}#size=1;get size(){return this.#size}}return new Box}"},
    {"ClassStaticBlockVar", "function f(x){class A{static{var hidden=x;use(hidden)}}return x}",
     "function f(a){class A{static{var b=a;use(b)}}return a}"},
    {"StaticBlockVarNameAlsoReadOutside", "function f(x){class A{static{var hidden=x}}return hidden}",
     "function f(a){class A{static{var hidden=a}}return hidden}"},
    {"MethodVar", "function f(x){var o={m(){var local=x;return local}};return o}",
     "function f(a){var b={m(){var c=a;return c}};return b}"},
    // Parameters of methods, getters and setters of classes and object literals are
    // collected like a function's (only the names they bind) and reach their method;
    // the names of the methods themselves never change.
    {"ClassMethodParameters", "function f(first){class A{m(alpha,beta){return alpha+beta+first}}return new A().m(1,2)}",
     "function f(a){class A{m(b,c){return b+c+a}}return new A().m(1,2)}"},
    {"ObjectMethodDefaultAndRest",
     "function f(x){return{m(first,second=first,...rest){return first+second+rest.length+x}}.m(1,undefined,3,4)}",
     "function f(a){return{m(b,c=b,...d){return b+c+d.length+a}}.m(1,undefined,3,4)}"},
    {"ObjectMethodDestructuredParameters",
     "function f(x){return{m({name,age:years},[head]){return name+years+head+x}}.m({name:\"n\",age:2},[3])}",
     "function f(a){return{m({name,age:c},[d]){return name+c+d+a}}.m({name:\"n\",age:2},[3])}"},
    {"GetterAndSetterParameter",
     "function f(x){var o={get size(){return x},set size(value){x=value}};o.size=5;return o.size}",
     "function f(a){var b={get size(){return a},set size(c){a=c}};b.size=5;return b.size}"},
    {"AsyncGeneratorMethod",
     "function f(x){var g={async*gen(param){yield param+x}}.gen(1);return g.next().then(r=>r.value)}",
     "function f(a){var b={async*gen(c){yield c+a}}.gen(1);return b.next().then(d=>d.value)}"},
    {"ConstructorAndStaticMethod",
     "function f(x){class A{constructor(value){this.v=value}static make(value){return new A(value+x)}}return "
     "A.make(2).v}",
     "function f(a){class A{constructor(b){this.v=b}static make(b){return new A(b+a)}}return A.make(2).v}"},
    {"PrivateMethodParameter",
     "function f(x){class A{#p(value){return value*x}static s(value){return new A().#p(value)}}return A.s(3)}",
     "function f(a){class A{#p(b){return b*a}static s(b){return new A().#p(b)}}return A.s(3)}"},
    {"MethodNamedLikeItsParameter", "function f(size){return{size(size){return size*2}}.size(size)}",
     "function f(a){return{size(a){return a*2}}.size(a)}"},
    {"ComputedMethodName", "function f(key){return{[key](value){return value+1}}[key](4)}",
     "function f(a){return{[a](b){return b+1}}[a](4)}"},
    {"MethodParameterAlsoReadOutside", "function f(list){var o={m(item){return item}};return o.m(list)+item}",
     "function f(a){var b={m(item){return item}};return b.m(a)+item}"},
    // A function written with "function" as a property's value keeps its parameters.
    {"FunctionValuedPropertyKeepsParameters", "function f(x){return{m:function(v){return v+x}}.m(1)}",
     "function f(a){return{m:function(v){return v+a}}.m(1)}"},
    {"MethodVarNameAlsoReadOutside", "function f(x){var o={m(){var local=x;return local}};return local}",
     "function f(a){var b={m(){var local=a;return local}};return local}"},
    // "let" and "const" are renamed within their block (or their "for" statement).
    {"ConstAndLetInBlocks", "function f(list){const first=list[0];{let first=2;list.push(first)}return first}",
     "function f(a){const b=a[0];{let b=2;a.push(b)}return b}"},
    // Within one function (written with "function") a name is written one way only:
    // a "let" whose name the function also reads outside its block stays as written.
    {"LetNameAlsoReadOutsideItsBlock", "function f(x){{let total=x;x=total}return total}",
     "function f(a){{let total=a;a=total}return total}"},
    {"LetNameReadOutsideInAnotherFunction", "function f(x){function g(){let total=1;return total}return total+x}",
     "function f(a){function g(){let b=1;return b}return total+a}"},
    {"LetNeverBecomesAKeptName", "function f(first){{let total=first;use(total)}return a}",
     "function f(b){{let c=b;use(c)}return a}"},
    {"ForLetWithBlock", "function f(n){for(let i=0;i<n;i++){n+=i}for(let i=1;i<n;i++){n-=i}return n}",
     "function f(a){for(let b=0;b<a;b++){a+=b}for(let b=1;b<a;b++){a-=b}return a}"},
    {"ForLetNameAlsoReadOutside", "function f(n){for(let i=0;i<n;i++){n+=i}return i}",
     "function f(a){for(let i=0;i<a;i++){a+=i}return i}"},
    {"ForLetWithoutBlockKept", "function f(n){for(let i=0;i<n;i++)n+=i;return n}",
     "function f(a){for(let i=0;i<a;i++)a+=i;return a}"},
    {"ForOfConstPattern", "function f(map){for(const[key,value]of map){use(key,value)}}",
     "function f(a){for(const[b,c]of a){use(b,c)}}"},
    {"LetSeveralNames", "function f(){let one=1,[two]=[2],three;return one+two+three}",
     "function f(){let a=1,[b]=[2],c;return a+b+c}"},
    // A name read inside "${…}" keeps its spelling; the template's text reads no names.
    {"TemplateSubstitution", "function f(name,count,extra){return`${name}: ${count}`+extra}",
     "function f(name,count,c){return`${name}: ${count}`+c}"},
    {"TemplateTextIsNoName", "function f(extra){return`extra`+extra}", "function f(a){return`extra`+a}"},
    {"NestedTemplateSubstitution", "function f(outer,inner){return`${`${inner}`}`+outer}",
     "function f(a,inner){return`${`${inner}`}`+a}"},
    // A contextual word used as a keyword in the function keeps its spelling.
    {"OfUsedAsKeyword", "function f(list){var of=list;for(var x of of)use(x);return of}",
     "function f(a){var of=a;for(var c of of)use(c);return of}"},
    {"GetAsAccessorKeywordAndName", "function f(get){return{get size(){return get}}}",
     "function f(a){return{get size(){return a}}}"},
    {"GetUsedAsKeywordOutsideKeys", "function f(let){return[let,()=>{let x=1;return x}]}",
     "function f(let){return[let,()=>{let b=1;return b}]}"},
    {"OfAsPlainName", "function f(of){return of[0]}", "function f(a){return a[0]}"},
    // Names that cannot be known: nothing is renamed.
    {"ExportInside", "function f(a){export{a}}", "function f(a){export{a}}"},
    {"EscapedName", "function f(ab){return \\u0061b}", "function f(ab){return \\u0061b}"},
    {"DynamicImportAndMeta", "function f(url){return import(url)+import.meta.url}",
     "function f(a){return import(a)+import.meta.url}"},
    // Brackets that are never closed have no partner, whatever was opened before them.
    {"UnclosedBrackets", "function f(alpha,gamma){if((alpha){var beta=[gamma,alpha;return beta}}",
     "function f(a,b){if((a){var c=[b,a;return c}}"},
    {"UnclosedBracketsInObject", "function f(alpha){var q={a:(alpha,b:[alpha};return q.a}",
     "function f(c){var d={a:(c,b:[c};return d.a}"},
    // A line-feed separator ends a statement like ";".
    {"LineFeedSeparator", "function f(x){var y=x\nloop:for(;;)break loop\nreturn y}",
     "function f(a){var b=a\nloop:for(;;)break loop\nreturn b}"},
};

class ScopeTest : public testing::TestWithParam<ScopeRow> {};

TEST_P(ScopeTest, Shortens) { EXPECT_EQ(ShortenJoined(GetParam().joined), GetParam().shortened); }

INSTANTIATE_TEST_SUITE_P(Engine, ScopeTest, testing::ValuesIn(kScopeRows),
                         [](const testing::TestParamInfo<ScopeRow>& row) { return std::string(row.param.name); });

// The names a template literal's substitutions may read: every word of their code,
// none of the text; where the token cannot be followed to its end, every word.
TEST(EngineShorten, WordsOfSubstitutions) {
    struct Row {
        const char* token;
        std::vector<std::string> words;
    };
    const Row rows[] = {
        {"`plain text`", {}},
        {"`a ${b} c ${d + e.f}`", {"b", "d", "e", "f"}},
        {"`${x ? '}' : \"{\"} ${y}`", {"x", "y"}},
        {"`${`in ${inner} ${`deep ${z}`}`} text ${outer}`", {"inner", "z", "outer"}},
        {"`${{a: 1}[key]}`", {"a", "key"}},
        {"`\\${notCode} ${code}`", {"code"}},
        {"`${ 12px + 3 }`", {}},
        {"`open ${never closed`", {"open", "$", "never", "closed"}},
    };
    for (const Row& r : rows) {
        std::vector<std::string_view> words;
        NameScopes::WordsOfSubstitutions(r.token, words);
        EXPECT_EQ(std::vector<std::string>(words.begin(), words.end()), r.words) << r.token;
    }
}

// ShortenFunction returns the closing brace of the body, or the last token when there
// is none; braces of the parameter list do not count.
TEST(EngineShorten, FunctionEnd) {
    CScriptShrinker engine;
    struct Row {
        std::vector<const char*> tokens;
        int end;
    };
    const Row rows[] = {{{"function", "(", ")", "{", "{", "}", "}", "x"}, 6},
                        {{"function", "(", ")", "{", "{", "}"}, 5},
                        {{"function", "(", "{", "a", "}", ")", "{", "}", "x"}, 7},
                        {{"function", "(", "a", "=", "{", "}", ")", "{", "{", "}", "}"}, 10},
                        {{"function", "(", "a"}, 2},
                        // A parameter list that never closes: the braces count from "function".
                        {{"function", "(", "{", "}", "x", "}"}, 3},
                        {{"function"}, 0}};
    for (const Row& r : rows) {
        CStringArray list;
        for (const char* t : r.tokens) list.Add(t);
        EXPECT_EQ(engine.ShortenFunction(list, 0), r.end);
    }
}

}  // namespace

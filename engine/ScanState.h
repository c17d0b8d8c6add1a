// What the scanner knows about the text it has read so far: the kind of the token
// before the next one, the open brackets with what each of them opened, and the
// construct a piece of text ends inside (a block comment, a template literal). One
// scan state serves a whole file; the line cleaner also carries it from line to line.
#pragma once

#include <cstdint>
#include <vector>

// The words the scanner tells apart; every other word is a plain name.
enum class WordId : std::uint8_t {
    None,  // a name, a number or no word at all
    // Values: an operand, after which "/" divides.
    This,
    Super,
    Null,
    True,
    False,
    // Statement ends that a line break after them completes.
    Return,
    Throw,
    Break,
    Continue,
    Yield,
    Debugger,
    // Heads of a parenthesised header.
    If,
    For,
    While,
    With,
    Switch,
    Catch,
    // Lead a block or a statement.
    Else,
    Do,
    Try,
    Finally,
    // Operators and declarations that an operand follows.
    Typeof,
    Instanceof,
    In,
    New,
    Delete,
    Void,
    Case,
    Default,
    Await,
    Var,
    Let,
    Const,
    Function,
    Class,
    Extends,
    Import,
    Export,
    Enum,
    // Contextual words that are names elsewhere.
    Of,
    Async,
    Get,
    Set,
    Static,
    From,
    As,
};

// What an opening bracket opened.
enum class FrameKind : std::uint8_t {
    Block,             // a block of statements, a switch body or a method body
    FunctionBody,      // the body of a function declaration
    FunctionBodyExpr,  // the body of a function expression
    ArrowBody,         // the block body of an arrow function
    ClassBody,         // the body of a class declaration
    ClassBodyExpr,     // the body of a class expression
    Object,            // an object literal or a destructuring pattern
    ModuleBraces,      // the names of an import or export statement
    TemplateSubst,     // "${" of a template literal
    Paren,             // a call, a group or the parameters of an arrow function
    HeaderParen,       // the header of if, for, while, with, switch or catch
    ParamParen,        // the parameters of a function or a method
    Bracket,           // "[" of an array or a member access
};

struct CScanFrame {
    FrameKind kind;
    std::uint8_t ternaries = 0;     // "?" of a conditional waiting for its ":"
    bool classInitializer = false;  // inside a class body: a field's initializer is open
    bool doBody = false;            // a block that follows "do"
    bool functionExpr = false;      // ParamParen: the function is an expression
    bool method = false;            // ParamParen: the parameters of a method
    bool forHeader = false;         // HeaderParen: the header of a "for"
    bool generator = false;         // ParamParen: the function is a generator
    bool async = false;             // ParamParen: the function is async
    bool afterAsync = false;        // Paren: it follows the word "async" (the parameters of an async arrow)
    // Inside it "yield" is a name: the innermost function is no generator (or is an
    // arrow function), outside every class.
    bool yieldIsName = false;
    // Inside it "await" is a name in a script: the innermost function (arrow functions
    // included) is not async.
    bool awaitIsName = false;
    // The concise body of an arrow function runs on at this level: until a ",", ";",
    // a ":" of no conditional inside it, or the end of the statement, "yield" is a
    // name and "await" is one unless the arrow is async.
    bool concise = false;
    bool conciseAwaitIsName = false;
    std::uint8_t conciseTernaries = 0;  // the conditionals open when the body began
    // Object literal and class body: where a property key or a member may begin, and
    // whether "*" or the word "async" stood before it (a method that is a generator,
    // that is async).
    bool key = false;
    bool keyGenerator = false;
    bool keyAsync = false;
};

// Where a piece of text starts besides ordinary code.
enum class ScanMode : std::uint8_t {
    Code,
    BlockComment,  // inside "/* */"
    Template,      // inside the characters of a template literal
    String,        // inside a string that a backslash at the end of the last text continues
};

// Flags of a token, kept beside it in the token list.
enum TokenFlag : std::uint8_t {
    kLineBefore = 1,       // a line break (or a comment holding one) stands before the token
    kBlankBefore = 2,      // white space or a comment stands before the token
    kSemicolonBefore = 4,  // the language ends the statement at the line break before the token
    kFunctionEnd = 8,      // "}" that closes the body of a function
    kShebang = 16,         // the "#!" line at the start of a file
    // The tokenizer knows that no blank is needed between this token and the one before
    // it (one of the two is a one-byte operator token that never runs together with
    // its neighbour, and the one before is no "#!" line); without the mark the joiner
    // looks at the bytes.
    kNoBlankNeeded = 32,
    // The tokenizer knows that a blank is needed between this token and the one before
    // it: both are words or numbers that begin with a digit.
    kBlankNeeded = 64,
    // "{" that opens an object literal, a binding pattern or the names of an import or
    // export, not a block of statements: decided once, here, for the shortening too.
    kObjectBrace = 128,
};

// The token before the next one, as far as the next one's reading depends on it. The
// yes-or-no marks share one byte, so that the record is copied in a few moves.
struct CPrevToken {
    enum Mark : std::uint8_t {
        kRegExpMayFollow = 1,  // a "/" after it starts a regular expression
        kEndsOperand = 2,      // an expression may end with it: a line break after it may end the statement
        kRestricted = 4,       // return, throw, break, continue, yield, debugger: a line break ends the statement
        kStatementStart = 8,   // a statement may begin after it
        kAfterDot = 16,        // it is "." or "?.": a word after it is a property name
        kPostfixPair = 32,     // it is the first "+" or "-" of a postfix "++" or "--"
        kPrefixPair = 64,      // it is the first "+" or "-" of a prefix "++" or "--"
        kNullishFirst = 128,   // it is the first "?" of "??"
    };
    // What a complete construct that it ends lets follow it: after the "}" of an
    // arrow function's body and after the end of an import or export declaration no
    // operator goes on, so a line break before any other token ends the statement.
    enum Ends : std::uint8_t {
        kNothing = 0,
        kArrowBody,          // only ",", ")", "]", "}", ";" or ":" goes on
        kModuleNames,        // "}" of the names of an import or export: only "from" goes on
        kModuleDeclaration,  // the module name that ends an import or export: only "with" goes on
        kBoundName,          // a name that a declaration binds: only "=", ",", ";", "in" or "of" goes on
        // The place of a single statement, where no declaration stands: after the
        // header of if, for, while or with, after else or do, after a label.
        kSingleStatement,
    };
    std::uint8_t marks = kRegExpMayFollow | kStatementStart;
    char punct = 0;              // the operator byte, for an operator token
    WordId word = WordId::None;  // the word, for a keyword or contextual word
    Ends ends = kNothing;

    bool Has(Mark m) const { return (marks & m) != 0; }
    void Set(Mark m, bool on) { marks = static_cast<std::uint8_t>(on ? marks | m : marks & ~m); }
};

struct CScanState {
    ScanMode mode = ScanMode::Code;
    CPrevToken prev;
    std::vector<CScanFrame> frames;  // open brackets, innermost last

    // Flags collected for the next token: line break and blank since the last token.
    std::uint8_t pendingFlags = 0;

    // Constructs waiting for their bracket.
    bool pendingHeader = false;     // if/for/while/with/switch/catch: the next "(" opens the header
    bool pendingFor = false;        // ... and it is the header of a "for"
    int pendingFunction = 0;        // 0 none, 1 declaration, 2 expression: the next "(" opens parameters
    bool pendingGenerator = false;  // ... of a generator
    bool bodyGenerator = false;     // the function whose body a "{" may open next is a generator
    bool bodyAsync = false;         // ... is async
    bool pendingAsync = false;      // "async function": the next parameters are those of an async function
    bool asyncHead = false;         // the last tokens are «async name», «async (…)» or their "=": an async arrow may follow
    bool arrowAsync = false;        // the "=>" read last is that of an async arrow function
    bool pendingClass = false;      // the next "{" at classDepth opens a class body
    bool pendingClassExpr = false;  // ... of a class expression
    size_t classDepth = 0;
    FrameKind expectBody = FrameKind::Paren;  // a "{" right after this token opens this; Paren: none
    bool afterDoBody = false;                 // the last token closed the block of a "do"
    bool moduleStatement = false;             // inside an import or export statement
    bool asyncAtStatementStart = false;       // the last token is "async" and stood where a statement begins
    // A var, let or const declaration is open at this depth of the brackets (0: none),
    // and a name it binds may come next.
    size_t declarationDepth = 0;
    bool bindingNext = false;
    // A "case" or "default" waits for its ":" at this depth of the brackets (0: none);
    // any other ":" that ends no conditional ends a label.
    size_t caseDepth = 0;

    char stringQuote = 0;  // the quote of a continued string

    // Template literals: how many are open, and where the outermost began.
    int templates = 0;
    size_t templateStart = 0;
    std::uint8_t templateFlags = 0;  // the flags of the outermost template's token
    CPrevToken templatePrev;         // the token before the outermost template
    bool atFileStart = true;         // nothing read yet: a "#!" line may come
    bool textStart = true;           // no token read yet: "-->" here begins a comment
    // The text is a script, whose "<!--" and "-->" at a line's start begin comments that
    // run to the line's end; a module (with an import or export) has none.
    bool htmlComments = false;
    bool sawModule = false;  // an import or export declaration was read
    int htmlCommentsRead = 0;  // "<!--" and "-->" read as comments

    // Places where the text is no JavaScript as the scanner reads it: a string that a
    // line break or the end leaves open, a "/" where an operand begins that closes no
    // regular expression, a closing bracket that matches no opening one.
    int anomalies = 0;
};

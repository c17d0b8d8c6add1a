// The tree a parse gives: nodes in one flat array, each with its first child and its
// next sibling by index, so that a parse allocates only when the array grows. Node 0
// stands for "none". Parentheses leave no node (a tree means what its text means), but
// an optional chain does: `(a?.b).c` and `a?.b.c` differ.
//
// Beside the nodes, the scope analysis: every scope of the program, every binding in a
// scope, and for every name of a node what it is: a binding (NodeKind::BindingName,
// aux = binding + 1), a reference (NodeKind::Name, aux = binding + 1, or 0 when free),
// or a word that no scope holds (property names, labels, export names).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "verify/JsLexer.h"

namespace JsSyntax {

enum class NodeKind : std::uint8_t {
    None,
    Program,      // flags: kModule
    Directive,    // a string of a directive prologue; compared by its raw text
    // statements
    VarDecl,      // op: Kw::Var / Kw::Let / Kw::Const / Kw::Using; children: declarators
    Declarator,   // target, [init]
    FunctionDecl, // see Function
    ClassDecl,    // see Class
    Block,
    Empty,
    ExprStmt,
    If,           // test, consequent, [alternate]
    For,          // init|None, test|None, update|None, body
    ForIn,        // left, right, body
    ForOf,        // flags: kAwait
    While,
    DoWhile,      // body, test
    Continue,     // [label]
    Break,        // [label]
    Return,       // [argument]
    With,
    Switch,       // discriminant, cases
    Case,         // test|None for default, statements
    Labeled,      // label, body
    Throw,
    Try,          // block, [catch], [finally]
    Catch,        // [param], body
    Debugger,
    Import,       // specifiers..., source, [attributes]
    ImportDefault,    // local
    ImportNamespace,  // local
    ImportSpecifier,  // imported (ExportName), local
    ExportNamed,      // specifiers..., [source, [attributes]] ; flags: kHasSource
    ExportSpecifier,  // local (Name or ExportName), exported (ExportName)
    ExportAll,        // [exported], source, [attributes]
    ExportDefault,    // declaration or expression
    ExportDecl,       // declaration
    ImportAttribute,  // key, value
    // expressions
    Name,         // a reference; aux: binding + 1 or 0 (free)
    BindingName,  // aux: binding + 1
    PropertyName, // a key, a member after ".", a label, an export name; value compared
    PrivateName,
    This,
    Super,
    Number,
    BigInt,
    String,
    RegExp,
    Template,         // quasis and expressions alternating, starting with a quasi
    TemplateElement,  // compared by cooked value and raw text
    TaggedTemplate,   // tag, template
    Null,
    True,
    False,
    Array,            // elements (Hole for an elision)
    Hole,
    Object,           // properties
    Property,         // key, value; op: PropKind; flags: kComputed, kShorthand
    Spread,
    Function,         // [id], params..., body (FunctionBody); flags: kAsync, kGenerator
    Arrow,            // params..., body; flags: kAsync, kExpressionBody
    FunctionBody,     // directives and statements
    Params,           // the parameters
    Class,            // [id], [superclass|None], ClassBody
    ClassBody,
    Method,           // key, Function; op: PropKind; flags: kComputed, kStatic
    Field,            // key, [value]; flags: kComputed, kStatic, kAccessor
    StaticBlock,
    Unary,            // op: Tok or Kw (typeof, void, delete)
    Update,           // op: Tok; flags: kPrefix
    Binary,           // op: Tok (and Kw::In / Kw::Instanceof as 200+)
    Logical,
    Assign,           // target, value; op: Tok
    Conditional,
    Call,             // callee, args...; flags: kOptional
    New,              // callee, args...
    Member,           // object, property; flags: kComputed, kOptional
    Chain,            // an optional chain as a whole
    Sequence,
    Yield,            // [argument]; flags: kDelegate
    Await,
    MetaProperty,     // op: 0 new.target, 1 import.meta
    ImportCall,       // source, [options]
    // patterns
    ArrayPattern,
    ObjectPattern,
    AssignPattern,    // target, default
    Rest,
};

enum NodeFlags : std::uint8_t {
    kModule = 1,
    kComputed = 1,
    kShorthand = 2,
    kStatic = 4,
    kAsync = 8,
    kGenerator = 16,
    kOptional = 2,
    kPrefix = 1,
    kDelegate = 1,
    kAwait = 1,
    kExpressionBody = 32,
    kAccessor = 32,
    kHasSource = 2,
    kParenthesized = 64,  // an expression written in parentheses (not compared)
    kStrictCode = 128,    // Function, Arrow, Program: the code is strict
    kDecodedName = 32,    // a name written with escapes; its text is in CSyntaxTree::decoded
};

enum class PropKind : std::uint16_t { Init, Get, Set, Method, Constructor };

// Whether nodes of kind k never have parts: names, literals and the like. For them
// the place of the first part holds aux instead.
constexpr bool IsLeaf(NodeKind k) {
    switch (k) {
    case NodeKind::Name: case NodeKind::BindingName: case NodeKind::PropertyName: case NodeKind::PrivateName:
    case NodeKind::This: case NodeKind::Super: case NodeKind::Number: case NodeKind::BigInt: case NodeKind::String:
    case NodeKind::RegExp: case NodeKind::TemplateElement: case NodeKind::Null: case NodeKind::True:
    case NodeKind::False: case NodeKind::Hole: case NodeKind::Empty: case NodeKind::Debugger:
    case NodeKind::MetaProperty:
        return true;
    default: return false;
    }
}

// 20 bytes: a leaf has no first part, so its aux shares that place.
struct Node {
    NodeKind kind = NodeKind::None;
    std::uint8_t flags = 0;
    std::uint16_t op = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    union {
        std::uint32_t first = 0;  // first child (not of a leaf)
        std::uint32_t aux;        // of a leaf: names, the binding + 1; literals, the token's flags
    };
    std::uint32_t next = 0;  // next sibling
};

static_assert(sizeof(Node) == 20, "a node stays small: the trees of a check hold one per token or so");

// The nodes of a tree in chunks of 4096: growing never moves a node (a reference to
// one stays good while others are added) and takes no more memory than the nodes
// and one chunk.
class CNodeArena {
public:
    Node& operator[](std::uint32_t i) { return m_chunks[i >> kShift][i & kMask]; }
    const Node& operator[](std::uint32_t i) const { return m_chunks[i >> kShift][i & kMask]; }
    std::uint32_t size() const { return m_size; }
    size_t capacity() const { return m_chunks.size() * kChunk; }
    void clear() { m_size = 0; }
    Node& emplace_back() {
        if ((m_size >> kShift) == m_chunks.size()) m_chunks.push_back(std::make_unique<Node[]>(kChunk));
        Node& n = (*this)[m_size++];
        n = Node{};
        return n;
    }

private:
    static constexpr std::uint32_t kShift = 12, kChunk = 1u << kShift, kMask = kChunk - 1;
    std::vector<std::unique_ptr<Node[]>> m_chunks;
    std::uint32_t m_size = 0;
};

enum class ScopeKind : std::uint8_t { Global, Module, Function, Block, Catch, Class, FunctionName, With };

struct Scope {
    std::uint32_t parent = ~0u;
    ScopeKind kind = ScopeKind::Global;
    bool dynamic = false;  // a direct eval or a with statement may add names here
    // A function other than an arrow: it has an arguments object of its own, which a
    // reference to "arguments" inside it means unless the function declares that name.
    bool ownArguments = false;
};

enum class BindingKind : std::uint8_t { Var, Let, Const, Function, Param, Class, Catch, Import, FunctionName };

// 12 bytes; its name is the text of its node.
struct Binding {
    std::uint32_t scope = 0;
    std::uint32_t node = 0;  // the first BindingName that declares it
    BindingKind kind = BindingKind::Var;
    // A binding whose name is seen from outside the program text: a global of a
    // script, an export, a name an eval or with may reach, or a name that gives an
    // anonymous function or class its `name` property.
    bool pinned = false;
};

struct SyntaxError {
    std::uint32_t pos = 0;
    std::string reason;
};

struct ParseOptions {
    Encoding encoding = Encoding::Utf8;
    bool module = false;
    bool strict = false;  // the whole text is strict code (as after "use strict")
    bool returnAtTop = false;  // a CommonJS module, run inside a function: return may stand at the top
    bool comments = false;     // the comments are recorded in CSyntaxTree::comments
};

class CSyntaxTree {
public:
    CNodeArena nodes;
    std::vector<Scope> scopes;
    std::vector<Binding> bindings;
    std::uint32_t root = 0;
    std::string_view text;
    bool ok = false;
    SyntaxError error;

    std::vector<CommentRange> comments;  // in order, where ParseOptions::comments asks for them
    std::unordered_map<std::uint32_t, std::string_view> decoded;  // names written with escapes
    std::deque<std::string> decodedText;                           // what they point into

    const Node& operator[](std::uint32_t i) const { return nodes[i]; }
    // What a node says: a name without escapes, a literal's or template part's raw
    // text, a private name without its "#".
    std::string_view Text(std::uint32_t i) const {
        const Node& n = nodes[i];
        if (n.kind <= NodeKind::PrivateName && n.kind >= NodeKind::Name && (n.flags & kDecodedName))
            return decoded.find(i)->second;
        if (n.kind == NodeKind::PrivateName) return text.substr(n.start + 1, n.end - n.start - 1);
        if (n.kind == NodeKind::Directive) return Text(n.first);
        return text.substr(n.start, n.end - n.start);
    }
    std::uint32_t ChildCount(std::uint32_t i) const {
        std::uint32_t n = 0;
        if (IsLeaf(nodes[i].kind)) return 0;
        for (std::uint32_t c = nodes[i].first; c; c = nodes[c].next) ++n;
        return n;
    }
};

// Parses text into tree. Returns false (and sets tree.error) when text is not a
// program of the kind options ask for.
bool Parse(std::string_view text, const ParseOptions& options, CSyntaxTree& tree);

// The encoding a text is most likely in: UTF-8 when it is valid UTF-8, else
// Shift-JIS when every byte past ASCII forms a Shift-JIS character, else single-byte.
Encoding GuessEncoding(std::string_view text);

// "line:column" (from 1, columns in characters) of byte offset pos in text.
std::string LineColumn(std::string_view text, std::uint32_t pos, Encoding encoding = Encoding::Utf8);

}  // namespace JsSyntax

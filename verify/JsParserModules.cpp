// The parser's import and export declarations.
#include "verify/JsParser.h"
#include "verify/Literals.h"

namespace JsSyntax {

// Reads import and export declarations into tree nodes and checks the rules that concern a whole
// module. Imported names are declared like other bindings. Exported names are gathered in
// m_exports, where AddExport refuses a second one of the same text. Local names in an export list
// go to m_exportLocals as well, and CheckExports looks them up later, because a module may export
// a name before declaring it.
std::uint32_t CParser::ParseModuleName() {
    if (!Is(Tok::String)) Fail(m_tok.start, "a module name is missing");
    return ParseLiteral();
}

// An import or export name: any word, or a string of well-formed text.
std::uint32_t CParser::ParseExportName(bool& isString) {
    isString = Is(Tok::String);
    if (isString) {
        const std::string value = CookedString(m_tok.value, m_options.encoding);
        // A surrogate in UTF-8 is the byte ED followed by one from A0 to BF: D800 is ED A0 80, and
        // A0 & E0 gives A0. D7FF is ED 9F BF, where 9F & E0 gives 80, so it passes. Writing i + 2
        // on the left keeps a short or empty string from wrapping the unsigned size.
        for (size_t i = 0; i + 2 < value.size(); ++i)
            if (value[i] == '\xED' && (static_cast<unsigned char>(value[i + 1]) & 0xE0) == 0xA0)
                Fail(m_tok.start, "an export name holds a lone surrogate");
        return ParseLiteral();
    }
    if (!Is(Tok::Name)) Unexpected();
    const std::uint32_t n = NewNode(NodeKind::PropertyName, m_tok.start);
    SetName(n, m_tok);
    Next();
    return Finish(n);
}

// Does nothing if no "with" follows. Sharing last with the caller puts the attributes behind the
// module name in the parent's child list.
void CParser::ParseAttributes(std::uint32_t parent, std::uint32_t& last) {
    if (!IsWord(Kw::With)) return;
    Next();
    Expect(Tok::LBrace, "{");
    std::vector<std::string> keys;
    while (!Eat(Tok::RBrace)) {
        const std::uint32_t a = NewNode(NodeKind::ImportAttribute, m_tok.start);
        bool isString = false;
        const std::uint32_t key = ParseExportName(isString);
        // Keys are compared without quotes and with escapes resolved, so {type: "a", "type": "b"}
        // counts as giving one key twice.
        const std::string k = isString ? CookedString(Text(key).substr(1, Text(key).size() - 2), m_options.encoding)
                                       : std::string(Text(key));
        for (const std::string& seen : keys)
            if (seen == k) Fail(N(key).start, "an import attribute is given twice");
        keys.push_back(k);
        Expect(Tok::Colon, ":");
        if (!Is(Tok::String)) Fail(m_tok.start, "an import attribute's value is not a string");
        N(key).next = ParseLiteral();
        N(a).first = key;
        Append(parent, last, Finish(a));
        if (!Is(Tok::RBrace)) Expect(Tok::Comma, ",");
    }
}

std::uint32_t CParser::ImportBinding() {
    return BindingIdentifier(BindingKind::Import);
}

std::uint32_t CParser::ParseImport() {
    const std::uint32_t n = NewNode(NodeKind::Import, m_tok.start);
    Next();
    std::uint32_t last = 0;
    if (!Is(Tok::String)) {
        bool needList = true;
        if (Is(Tok::Name)) {
            const std::uint32_t d = NewNode(NodeKind::ImportDefault, m_tok.start);
            N(d).first = ImportBinding();
            Append(n, last, Finish(d));
            // After a default import, more may follow only behind a comma. "import a from" clears
            // needList and goes on to "from", while "import a, from" keeps it set and fails for
            // want of a list or star.
            needList = Eat(Tok::Comma);
        }
        if (needList && Is(Tok::Star)) {
            const std::uint32_t s = NewNode(NodeKind::ImportNamespace, m_tok.start);
            Next();
            if (!EatWord(Kw::As)) Fail(m_tok.start, "\"as\" is missing");
            N(s).first = ImportBinding();
            Append(n, last, Finish(s));
        } else if (needList && Is(Tok::LBrace)) {
            ParseImportSpecifiers(n, last);
        } else if (needList) {
            Unexpected();
        }
        if (!EatWord(Kw::From)) Fail(m_tok.start, "\"from\" is missing");
    }
    // A bare import such as import "x" has no clause and no "from", so the module name is then the
    // first child.
    Append(n, last, ParseModuleName());
    ParseAttributes(n, last);
    ExpectSemicolon();
    return Finish(n);
}

void CParser::ParseImportSpecifiers(std::uint32_t n, std::uint32_t& last) {
    Next();  // {
    while (!Eat(Tok::RBrace)) {
        const std::uint32_t s = NewNode(NodeKind::ImportSpecifier, m_tok.start);
        // Kept because ParseExportName consumes the word, which without "as" must also serve as
        // the local name.
        const Token first = m_tok;
        bool isString = false;
        const std::uint32_t imported = ParseExportName(isString);
        std::uint32_t local;
        if (EatWord(Kw::As)) {
            local = ImportBinding();
        } else {
            if (isString) Fail(first.start, "an imported string needs \"as\"");
            // Only the short form needs a usable identifier. "{default as d}" is fine, since the
            // word before "as" names something in the other module.
            CheckIdentifier(first, true);
            local = NewNode(NodeKind::BindingName, first.start);
            SetName(local, first);
            N(local).end = first.end;
            Declare(local, BindingKind::Import);
        }
        N(s).first = imported;
        N(imported).next = local;
        Append(n, last, Finish(s));
        if (!Is(Tok::RBrace)) Expect(Tok::Comma, ",");
    }
}

void CParser::AddExport(std::string_view name, std::uint32_t pos) {
    for (const auto& e : m_exports)
        if (e.first == name) Fail(pos, "a name is exported twice");
    m_exports.emplace_back(name, pos);
}

// The text of a string node includes its quotes. For "x" in quotes, three characters long,
// substr(1, 1) yields x, so it clashes in AddExport with the same name written as a word.
static std::string_view ExportNameText(NodeKind kind, std::string_view text) {
    return kind == NodeKind::String ? text.substr(1, text.size() - 2) : text;
}

std::uint32_t CParser::ParseExportList(std::uint32_t start) {
    const std::uint32_t n = NewNode(NodeKind::ExportNamed, start);
    std::uint32_t last = 0;
    Next();  // {
    // Whether the names are local is known only once the token after the closing brace is seen, so
    // they wait here with their tokens.
    std::vector<std::pair<std::uint32_t, Token>> locals;
    while (!Eat(Tok::RBrace)) {
        const std::uint32_t s = NewNode(NodeKind::ExportSpecifier, m_tok.start);
        const Token first = m_tok;
        bool isString = false;
        const std::uint32_t local = ParseExportName(isString);
        // Without "as" one node serves as both names, and the specifier has a single child; with
        // "as" the exported name follows the local one.
        std::uint32_t exported = local;
        if (EatWord(Kw::As)) {
            bool s2 = false;
            exported = ParseExportName(s2);
            N(local).next = exported;
        }
        AddExport(ExportNameText(N(exported).kind, Text(exported)), N(exported).start);
        N(s).first = local;
        locals.emplace_back(local, first);
        Append(n, last, Finish(s));
        if (!Is(Tok::RBrace)) Expect(Tok::Comma, ",");
    }
    if (EatWord(Kw::From)) {
        N(n).flags |= kHasSource;
        Append(n, last, ParseModuleName());
        ParseAttributes(n, last);
    } else {
        // export {x}: x is a name of this module, a reference
        for (const auto& [local, tok] : locals) {
            if (N(local).kind == NodeKind::String) Fail(N(local).start, "a string is exported without \"from\"");
            CheckIdentifier(tok, false);
            if (IsReservedWord(tok.kw)) Fail(tok.start, "a reserved word is exported");
            // The node was made as a PropertyName, which refers to nothing; it becomes a Name
            // before being recorded as a reference.
            N(local).kind = NodeKind::Name;
            AddReference(local);
            m_exportLocals.emplace_back(Text(local), N(local).start);
        }
    }
    ExpectSemicolon();
    return Finish(n);
}

std::uint32_t CParser::ParseExportDefault(std::uint32_t start) {
    const std::uint32_t n = NewNode(NodeKind::ExportDefault, start);
    AddExport("default", m_tok.start);
    Next();  // default
    if (IsWord(Kw::Function)) {
        N(n).first = ParseFunction(m_tok.start, true, false, true);
    } else if (IsWord(Kw::Async) && Peek().type == Tok::Name && Peek().kw == Kw::Function && !(Peek().flags & kNewlineBefore)) {
        // The start is saved before moving on, as ParseFunction expects "function" to be the
        // current token while the node should begin at "async".
        const std::uint32_t s = m_tok.start;
        Next();
        N(n).first = ParseFunction(s, true, true, true);
    } else if (IsWord(Kw::Class)) {
        N(n).first = ParseClass(m_tok.start, true, true);
    } else {
        N(n).first = ParseAssignment();
        ExpectSemicolon();
    }
    return Finish(n);
}

std::uint32_t CParser::ParseExport() {
    const std::uint32_t start = m_tok.start;
    Next();
    if (Is(Tok::Star)) {
        const std::uint32_t n = NewNode(NodeKind::ExportAll, start);
        std::uint32_t last = 0;
        Next();
        // "export * as ns" adds the one name ns; a bare "export *" adds none to m_exports.
        if (EatWord(Kw::As)) {
            bool isString = false;
            const std::uint32_t name = ParseExportName(isString);
            AddExport(ExportNameText(N(name).kind, Text(name)), N(name).start);
            Append(n, last, name);
        }
        if (!EatWord(Kw::From)) Fail(m_tok.start, "\"from\" is missing");
        Append(n, last, ParseModuleName());
        ParseAttributes(n, last);
        ExpectSemicolon();
        return Finish(n);
    }
    if (Is(Tok::LBrace)) return ParseExportList(start);
    if (IsWord(Kw::Default)) return ParseExportDefault(start);
    const std::uint32_t n = NewNode(NodeKind::ExportDecl, start);
    // Gets no value when no declaration word matches, so the lines below count on Unexpected not
    // returning.
    std::uint32_t decl;
    if (IsWord(Kw::Var)) decl = ParseVarStatement(Kw::Var);
    else if (IsWord(Kw::Let) || IsWord(Kw::Const) || IsWord(Kw::Function) || IsWord(Kw::Class) || IsWord(Kw::Async))
        decl = ParseStatementListItem();
    else
        Unexpected();
    const NodeKind k = N(decl).kind;
    // A first word such as "async" may also begin an expression statement, so the kind of the
    // result is tested too.
    if (k != NodeKind::VarDecl && k != NodeKind::FunctionDecl && k != NodeKind::ClassDecl) Unexpected();
    N(n).first = decl;
    ExportBindingNames(decl);
    return Finish(n);
}

// The names a declaration exports as themselves, which keeps them from renaming.
void CParser::ExportBindingNames(std::uint32_t decl) {
    std::vector<std::uint32_t> names;
    // One declaration can bind several names: "const {a, b: [c]} = o" exports a and c, but not the
    // key b. A function or class has its name as first child.
    if (N(decl).kind == NodeKind::VarDecl) CollectBoundNames(decl, names);
    else names.push_back(N(decl).first);
    for (const std::uint32_t name : names) {
        AddExport(Text(name), N(name).start);
        m_pinnedNodes.push_back(name);
    }
}

// Has to run after the module's declarations have been read, or "export {a}; let a;" would fail.
// An entry whose binding is ~0u was seen as a name but has no declaration.
void CParser::CheckExports() {
    for (const auto& [name, pos] : m_exportLocals) {
        const NameFacts* found = m_names.Find(0, m_ids.Id(name));
        if (!found || found->binding == ~0u) Fail(pos, "an exported name is not declared");
    }
}

}  // namespace JsSyntax

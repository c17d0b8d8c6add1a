// libFuzzer target of the output check's parser and tree check. The first byte chooses
// how the rest is read (script or module, and the encoding); beside crashes and
// sanitizer reports it asserts:
//   - a text that parses is accepted by the tree check against itself;
//   - the tree of a text that parses gives every name a binding inside the tree, and
//     every node's children lie within it;
//   - a text that does not parse is refused by the tree check with a syntax error.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "verify/SyntaxTree.h"
#include "verify/TreeCheck.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "ParserFuzz: %s: %s\n", what, detail.c_str());
    std::abort();
}

void CheckTree(const JsSyntax::CSyntaxTree& tree) {
    for (std::uint32_t i = 1; i < tree.nodes.size(); ++i) {
        const JsSyntax::Node& n = tree[i];
        // a leaf's first part is its aux
        if ((!JsSyntax::IsLeaf(n.kind) && n.first >= tree.nodes.size()) || n.next >= tree.nodes.size())
            Fail("a link leaves the tree", std::to_string(i));
        if ((n.kind == JsSyntax::NodeKind::BindingName || n.kind == JsSyntax::NodeKind::Name) && n.aux > tree.bindings.size())
            Fail("a name's binding is not in the tree", std::to_string(i));
        if (n.end < n.start || n.end > tree.text.size()) Fail("a node lies outside the text", std::to_string(i));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::uint8_t how = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    JsSyntax::ParseOptions options;
    options.module = (how & 1) != 0;
    options.encoding = (how & 6) == 2 ? JsSyntax::Encoding::ShiftJis
                       : (how & 6) == 4 ? JsSyntax::Encoding::SingleByte
                                        : JsSyntax::Encoding::Utf8;
    JsSyntax::CSyntaxTree tree;
    const bool ok = JsSyntax::Parse(text, options, tree);
    if (ok) CheckTree(tree);
    if (options.module || options.encoding != JsSyntax::Encoding::Utf8) return 0;
    const TreeCheck::Result self = TreeCheck::Compare(text, text);
    if (ok && self.what != TreeCheck::Difference::None) Fail("a program differs from itself", self.detail);
    if (!ok && self.what == TreeCheck::Difference::None) {
        // it may still be a module or a CommonJS module
        JsSyntax::ParseOptions other;
        other.module = true;
        JsSyntax::CSyntaxTree t2;
        other.returnAtTop = false;
        if (!JsSyntax::Parse(text, other, t2)) {
            other.module = false;
            other.returnAtTop = true;
            if (!JsSyntax::Parse(text, other, t2)) Fail("a text that is no program is accepted", tree.error.reason);
        }
    }
    return 0;
}

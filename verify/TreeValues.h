// Values that two spellings of one program may write differently, for the tree check
// (TreeCheck.h): the key of a property, and the value of an expression made only of
// literals that a minifier may write as one literal (`"a" + "b"` as `"ab"`, `!0` as
// `true`, `void 0` for `undefined`).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "verify/SyntaxTree.h"

namespace TreeCheck {

// The property key a key node names (a name, a string or a number of a key that is not
// computed), as a string; none for a key of another kind or a number with no exact
// integer name.
std::optional<std::string> KeyOf(const JsSyntax::CSyntaxTree& tree, std::uint32_t node, JsSyntax::Encoding encoding);

struct Undefined {
    bool operator==(const Undefined&) const = default;
};
struct Null {
    bool operator==(const Null&) const = default;
};
using Constant = std::variant<Undefined, Null, bool, double, std::string>;

// The value of an expression of literals, "!" and "void" on them, "+" before a number,
// "+" of strings, and (where globalUndefined, that is no with statement or eval can
// hide the globals) the free names undefined and Infinity; none for any other
// expression.
std::optional<Constant> ConstantOf(const JsSyntax::CSyntaxTree& tree, std::uint32_t node, JsSyntax::Encoding encoding,
                                   bool globalUndefined);

// Whether no with statement and no direct eval stands in the tree, so that a free name
// undefined is the global's.
bool UndefinedIsGlobal(const JsSyntax::CSyntaxTree& tree);

}  // namespace TreeCheck

// The comments of an output, which its syntax tree does not hold, judged after the
// trees of source and output were found the same (TreeCheck.h). A comment stands in a
// place given by the nodes before it: the number of nodes that begin before it and of
// names and literals that end before it (statements may end with or without a ";", so
// their ends say nothing). Since the trees are the same node by node, a place of the
// source is the same place of the output. The output is accepted only when
//   - every comment it has is a comment of the source in the same place, byte for
//     byte, and in the source's order there;
//   - where kept comments are kept (KeptComments.h), every kept comment of the source
//     is there.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "verify/SyntaxTree.h"

namespace OutputCheck {

// Whether a text may hold a comment at all: a quick test before the comments are
// recorded.
bool MayHoldComment(std::string_view text);

// The offset in the source of the first place whose comments differ, or none. The
// trees must hold their comments (ParseOptions::comments) where a text may have some.
std::optional<std::uint32_t> FirstCommentDifference(const JsSyntax::CSyntaxTree& input,
                                                    const JsSyntax::CSyntaxTree& output, bool keepComments);

}  // namespace OutputCheck

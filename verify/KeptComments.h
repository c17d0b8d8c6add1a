// Comments that a minified file keeps where they stand: license and copyright notices
// ("/*!", "//!", or holding "@license", "@preserve" or "@copyright") and the
// conditional compilation of old Internet Explorer ("/*@cc_on ... @*/"). The engine
// keeps them by this rule, and the output check accepts a comment in the output only
// where the source had it, byte for byte.
#pragma once

#include <string_view>
#include <vector>

namespace OutputCheck {

// Whether a comment, given by its bytes from "//" or "/*" on, is one that is kept.
bool IsKeptComment(std::string_view comment);

// Whether a text holds anything that may begin a kept comment: a quick test before a
// closer look.
bool MayHoldKeptComment(std::string_view text);

// The comments in a gap between two tokens (blanks, line ends, comments, HTML-like
// comments of a script, a "#!" line at the start of a text, and the ";" an output adds),
// in order.
std::vector<std::string_view> CommentsOf(std::string_view gap);

// Whether the comments of an output's gap are comments of the source's gap between the
// same two tokens, byte for byte and in their order, and, where kept comments are
// kept, include every kept comment of the source's gap.
bool SameGapComments(std::string_view sourceGap, std::string_view outputGap, bool keepComments);

}  // namespace OutputCheck

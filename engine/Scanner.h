// The scanner that the tokenizer and the line cleaner share: it reads a text with a
// scan state, hands each token to a token list and each comment to a list of ranges.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "engine/ScanState.h"
#include "engine/TokenList.h"

using CTextRanges = std::vector<std::pair<size_t, size_t>>;  // [begin, end) offsets

// Reads `text` on from `state`. Tokens go to `tokens` (as spans of `text`), the ranges of
// comments outside template literals to `comments`; either may be null. With
// `commentTokens`, the index in `tokens` of the token after each comment goes there.
void ScanText(std::string_view text, CScanState& state, CTokenList* tokens, CTextRanges* comments,
              std::vector<int>* commentTokens = nullptr);

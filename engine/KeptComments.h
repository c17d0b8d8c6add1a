// Comments that the output keeps where they stand (the rule is the output check's,
// verify/KeptComments.h): found with the tokenizer's own reading of the text, so that a
// comment is exactly what the tokenizer skips, and put back into the written text
// before the token they stood before.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Scanner.h"
#include "engine/TokenList.h"

struct CKeptComment {
    size_t begin = 0;  // the comment's bytes in the text
    size_t end = 0;
    int token = 0;  // the index of the token after it (the number of tokens at the end)
    // The line end that the text has between the token or comment before it and the
    // comment, and between the comment and what follows; empty where there is none.
    std::string_view lineBefore;
    std::string_view lineAfter;
};

// The kept ones of the comments of a text, with the index of the token after each.
std::vector<CKeptComment> FindKeptComments(std::string_view text, const CTextRanges& comments,
                                           const std::vector<int>& commentTokens);

// Puts the kept comments into `out`, the text written for `output` (the list joined
// from the tokens of `text`): each before the token it stood before, after the
// separators the joiner put there; on a line of its own where it stood on one, and a
// line comment always ends its line.
void InsertKeptComments(std::string& out, const CTokenList& output, std::string_view text,
                        const std::vector<CKeptComment>& kept);

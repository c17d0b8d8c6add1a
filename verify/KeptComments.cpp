// Kept comments (see KeptComments.h).
#include "verify/KeptComments.h"

namespace OutputCheck {

namespace {

// Decides which comments must survive and compares the comments of two gaps. SameGapComments
// splits both gaps with CommentsOf and asks IsKeptComment about each source comment that the
// output lacks. The views returned point into the gap's own text, which must outlive them.
constexpr std::string_view kMarks[] = {"@license", "@preserve", "@copyright"};

bool IsLineEnd(std::string_view s, size_t i) {
    return s[i] == '\n' || s[i] == '\r' || (s.substr(i, 3) == "\xE2\x80\xA8" || s.substr(i, 3) == "\xE2\x80\xA9");
}

}  // namespace

bool IsKeptComment(std::string_view c) {
    if (!c.starts_with("//") && !c.starts_with("/*")) return false;  // HTML-like comments are not kept
    if (c.starts_with("/*!") || c.starts_with("//!")) return true;
    if (c.starts_with("/*@cc_on") && c.ends_with("@*/")) return true;
    for (const std::string_view mark : kMarks)
        if (c.find(mark) != std::string_view::npos) return true;
    return false;
}

// May say yes for a mark inside a string, but misses no kept comment as long as every form that
// IsKeptComment accepts is also searched for here.
bool MayHoldKeptComment(std::string_view text) {
    if (text.find("/*!") != std::string_view::npos || text.find("//!") != std::string_view::npos ||
        text.find("/*@cc_on") != std::string_view::npos)
        return true;
    for (const std::string_view mark : kMarks)
        if (text.find(mark) != std::string_view::npos) return true;
    return false;
}

std::vector<std::string_view> CommentsOf(std::string_view gap) {
    std::vector<std::string_view> comments;
    size_t i = 0;
    if (gap.starts_with("#!")) {
        while (i < gap.size() && !IsLineEnd(gap, i)) ++i;
    }
    while (i + 1 < gap.size()) {
        // In a gap "<!--" and "-->" can only be HTML-like comments of a script, which run
        // to the end of their line like "//".
        const bool html = gap.substr(i, 4) == "<!--" || gap.substr(i, 3) == "-->";
        if (!html && (gap[i] != '/' || (gap[i + 1] != '/' && gap[i + 1] != '*'))) {
            ++i;
            continue;
        }
        size_t end = i + 2;
        if (!html && gap[i + 1] == '*') {
            const size_t close = gap.find("*/", end);
            // An unclosed comment runs to the end of the gap.
            end = close == std::string_view::npos ? gap.size() : close + 2;
        } else {
            while (end < gap.size() && !IsLineEnd(gap, end)) ++end;
        }
        comments.push_back(gap.substr(i, end - i));
        i = end;
    }
    return comments;
}

bool SameGapComments(std::string_view sourceGap, std::string_view outputGap, bool keepComments) {
    const std::vector<std::string_view> source = CommentsOf(sourceGap);
    size_t j = 0;
    // A source comment passed over is one the output lost: never a kept one where they are kept.
    const auto lost = [&](std::string_view c) { return keepComments && IsKeptComment(c); };
    for (const std::string_view c : CommentsOf(outputGap)) {
        // Output comments are matched in order to the earliest equal source comment. With A, B, C
        // in the source and A, C in the output, B is passed over, which fails only if B must be
        // kept.
        while (j < source.size() && source[j] != c) {
            if (lost(source[j])) return false;
            ++j;
        }
        if (j == source.size()) return false;
        // Each source comment answers for one output comment, so a doubled comment in the output
        // fails.
        ++j;
    }
    // Source comments after the last match are lost too.
    for (; j < source.size(); ++j)
        if (lost(source[j])) return false;
    return true;
}

}  // namespace OutputCheck

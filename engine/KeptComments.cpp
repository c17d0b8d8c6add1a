// Kept comments (see KeptComments.h).
#include "engine/KeptComments.h"

#include "engine/ScanState.h"
#include "verify/KeptComments.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

bool IsSeparatorLine(std::string_view s) { return s == "\xE2\x80\xA8" || s == "\xE2\x80\xA9"; }

// The line end just before `at`, with only blanks between; "" at the start of the text,
// where the comment needs no line before it.
std::string_view LineEndBefore(std::string_view text, size_t at) {
    while (at > 0 && IsBlank(text[at - 1])) --at;
    if (at == 0) return {};
    if (text[at - 1] == '\n') return at >= 2 && text[at - 2] == '\r' ? "\r\n" : "\n";
    if (text[at - 1] == '\r' || (at >= 3 && IsSeparatorLine(text.substr(at - 3, 3)))) return "\n";
    return {};
}

// The line end just after `at`, with only blanks between; "" at the end of the text.
std::string_view LineEndAfter(std::string_view text, size_t at) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at >= text.size()) return {};
    if (text.substr(at, 2) == "\r\n") return "\r\n";
    if (text[at] == '\n' || text[at] == '\r' || IsSeparatorLine(text.substr(at, 3))) return "\n";
    return {};
}

void AppendComment(std::string& out, std::string_view text, const CKeptComment& c) {
    if (!c.lineBefore.empty() && !out.empty() && out.back() != '\n') {
        out += c.lineBefore;
    } else if (!out.empty() && out.back() == '/') {
        out += ' ';  // "/" and "/*" side by side would begin a line comment
    }
    out.append(text.substr(c.begin, c.end - c.begin));
    out += c.lineAfter;
}

}  // namespace

std::vector<CKeptComment> FindKeptComments(std::string_view text, const CTextRanges& comments,
                                           const std::vector<int>& commentTokens) {
    std::vector<CKeptComment> kept;
    for (size_t i = 0; i < comments.size() && i < commentTokens.size(); ++i) {
        const auto [begin, end] = comments[i];
        const std::string_view bytes = text.substr(begin, end - begin);
        if (!OutputCheck::IsKeptComment(bytes)) continue;
        CKeptComment c{begin, end, commentTokens[i], LineEndBefore(text, begin), LineEndAfter(text, end)};
        // A line comment runs to the end of its line: what follows it starts a new one.
        if (bytes.starts_with("//") && c.lineAfter.empty() && end < text.size()) c.lineAfter = "\n";
        kept.push_back(c);
    }
    return kept;
}

void InsertKeptComments(std::string& out, const CTokenList& output, std::string_view text,
                        const std::vector<CKeptComment>& kept) {
    if (kept.empty()) return;
    std::string result;
    result.reserve(out.size() + text.size() / 16);
    size_t pos = 0;  // where output token i begins in out
    size_t copied = 0;
    size_t c = 0;
    int source = 0;  // the index of output token i among the text's tokens
    for (int i = 0; i < output.GetSize() && c < kept.size(); ++i) {
        if (!output.IsSeparator(i)) {
            if (kept[c].token <= source) {
                result.append(out, copied, pos - copied);
                copied = pos;
                for (; c < kept.size() && kept[c].token <= source; ++c) AppendComment(result, text, kept[c]);
            }
            ++source;
        }
        pos += output.View(i).size();
        if (output.Flags(i) & kFunctionEnd) pos += 2;  // the line break after a function body
    }
    result.append(out, copied);
    for (; c < kept.size(); ++c) AppendComment(result, text, kept[c]);
    out = std::move(result);
}

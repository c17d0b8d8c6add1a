// The comments of an output against those of its source, place by place (see
// CommentCheck.h).
#include "verify/CommentCheck.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "verify/KeptComments.h"

namespace OutputCheck {

namespace {

using JsSyntax::CommentRange;
using JsSyntax::CSyntaxTree;
using JsSyntax::NodeKind;

// Names and literals end where their token ends; other nodes may end with a ";" or
// without one, or in a ")" that the other text leaves out.
bool EndIsPlace(NodeKind k) {
    switch (k) {
    case NodeKind::Name:
    case NodeKind::BindingName:
    case NodeKind::PropertyName:
    case NodeKind::PrivateName:
    case NodeKind::This:
    case NodeKind::Super:
    case NodeKind::Number:
    case NodeKind::BigInt:
    case NodeKind::String:
    case NodeKind::RegExp:
    case NodeKind::TemplateElement:
    case NodeKind::Null:
    case NodeKind::True:
    case NodeKind::False: return true;
    default: return false;
    }
}

// Calls f with every offset that is a place of the tree: the start of every node the
// tree check compares (an empty statement is none, and a hole of an array has no
// token of its own) and the end of every name and literal. The nodes are visited in
// the order of the text (each after its parent, before its next sibling), so that the
// places come nearly always in order.
template <typename F>
void ForEachPlace(const CSyntaxTree& t, F&& f) {
    const auto visit = [&](const JsSyntax::Node& n) {
        if (n.kind == NodeKind::Empty || n.kind == NodeKind::Hole) return false;
        f(n.start);
        // a leaf has no parts: its aux takes the place of the first
        if (!JsSyntax::IsLeaf(n.kind)) return true;
        if (EndIsPlace(n.kind)) f(n.end);
        return false;
    };
    // for each node being visited, the next of its parts to visit
    std::vector<std::uint32_t> next;
    if (visit(t[t.root])) next.push_back(t[t.root].first);
    while (!next.empty()) {
        const std::uint32_t c = next.back();
        if (c == 0) {
            next.pop_back();
            continue;
        }
        const JsSyntax::Node& n = t[c];
        next.back() = n.next;
        if (visit(n) && n.first) next.push_back(n.first);
    }
}

// For each comment of the tree, the number of places at or before its start.
std::vector<std::uint32_t> PlacesBefore(const CSyntaxTree& t) {
    const std::vector<CommentRange>& comments = t.comments;
    std::vector<std::uint32_t> counts(comments.size() + 1, 0);
    if (comments.empty()) return counts;
    // the first comment that starts at or after the last place: places mostly come in
    // order, so that the search goes on from there, and starts afresh otherwise
    size_t at = 0;
    std::uint32_t last = 0;
    ForEachPlace(t, [&](std::uint32_t pos) {
        if (pos < last) {
            at = static_cast<size_t>(std::lower_bound(comments.begin(), comments.end(), pos,
                                                      [](const CommentRange& c, std::uint32_t p) { return c.start < p; }) -
                                     comments.begin());
        } else {
            while (at < comments.size() && comments[at].start < pos) ++at;
        }
        last = pos;
        // the place is before every comment that starts at or after it
        ++counts[at];
    });
    for (size_t k = 1; k < counts.size(); ++k) counts[k] += counts[k - 1];
    return counts;
}

// The offset of place n of the tree (from 0, in the order of the text), or the end of
// the text where it has fewer places.
std::uint32_t PlaceOffset(const CSyntaxTree& t, std::uint32_t n) {
    std::vector<std::uint32_t> places;
    ForEachPlace(t, [&](std::uint32_t pos) { places.push_back(pos); });
    if (n >= places.size()) return static_cast<std::uint32_t>(t.text.size());
    std::nth_element(places.begin(), places.begin() + n, places.end());
    return places[n];
}

std::string_view TextOf(const CSyntaxTree& t, const CommentRange& c) { return t.text.substr(c.start, c.end - c.start); }

}  // namespace

bool MayHoldComment(std::string_view text) {
    return text.find("//") != std::string_view::npos || text.find("/*") != std::string_view::npos ||
           text.find("<!--") != std::string_view::npos || text.find("-->") != std::string_view::npos ||
           text.starts_with("#!");
}

std::optional<std::uint32_t> FirstCommentDifference(const CSyntaxTree& in, const CSyntaxTree& out, bool keepComments) {
    const size_t inCount = in.comments.size(), outCount = out.comments.size();
    if (outCount == 0 && (!keepComments || inCount == 0)) return std::nullopt;
    // An output without comments differs only where it lost a kept comment: without
    // one in the source there is no place to look at.
    if (outCount == 0 && std::none_of(in.comments.begin(), in.comments.end(), [&](const CommentRange& c) {
            return IsKeptComment(TextOf(in, c));
        }))
        return std::nullopt;
    const std::vector<std::uint32_t> inPlaces = PlacesBefore(in), outPlaces = PlacesBefore(out);
    constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
    // A source comment passed over is one the output lost: never a kept one where they are kept.
    const auto lost = [&](size_t i) { return keepComments && IsKeptComment(TextOf(in, in.comments[i])); };
    size_t i = 0, o = 0;
    while (i < inCount || o < outCount) {
        const std::uint32_t place = std::min(i < inCount ? inPlaces[i] : kNone, o < outCount ? outPlaces[o] : kNone);
        const auto differ = [&] { return PlaceOffset(in, place); };
        for (; o < outCount && outPlaces[o] == place; ++o, ++i) {
            const std::string_view comment = TextOf(out, out.comments[o]);
            for (; i < inCount && inPlaces[i] == place && TextOf(in, in.comments[i]) != comment; ++i)
                if (lost(i)) return differ();
            if (i == inCount || inPlaces[i] != place) return differ();
        }
        for (; i < inCount && inPlaces[i] == place; ++i)
            if (lost(i)) return differ();
    }
    return std::nullopt;
}

}  // namespace OutputCheck

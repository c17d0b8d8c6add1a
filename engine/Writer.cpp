// The writer: the output list byte for byte, with a line break after the closing
// brace of every function body. Nested functions are followed with a stack of brace
// depths rather than by recursion, so any depth of nesting is written alike.
#include <vector>

#include "engine/ScriptShrinker.h"
#include "engine/TokenList.h"

namespace {

using TokenLists::At;
using TokenLists::Count;

void WriteToken(CStdioFile& file, std::string_view token) { file.WriteBytes(token.data(), token.size()); }

template <class List>
int WriteFunctionOf(CStdioFile& file, const List& output, int start) {
    const int n = Count(output);
    std::vector<int> depths{0};  // one brace depth per function being written
    for (int i = start; i < n; ++i) {
        const std::string_view t = At(output, i);
        WriteToken(file, t);
        if (t == "function") {
            depths.push_back(0);
        } else if (t == "{") {
            ++depths.back();
        } else if (t == "}" && --depths.back() == 0) {
            file.WriteBytes("\r\n", 2);
            depths.pop_back();
            if (depths.empty()) return i;
        }
    }
    // No closing brace: the rest has been written once; every caller stops here.
    return n - 1;
}

template <class List>
void WriteAll(const CString& dst, const List& output) {
    CStdioFile file(dst, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary);
    const int n = Count(output);
    for (int i = 0; i < n; ++i) {
        const std::string_view t = At(output, i);
        WriteToken(file, t);
        if (t == "function") i = WriteFunctionOf(file, output, i + 1);
    }
    file.Close();
}

}  // namespace

int CScriptShrinker::WriteFunction(CStdioFile& file, const CStringArray& output, int start) {
    return WriteFunctionOf(file, output, start);
}

int CScriptShrinker::WriteFunction(CStdioFile& file, const CTokenList& output, int start) {
    return WriteFunctionOf(file, output, start);
}

void CScriptShrinker::WriteTokens(CString dst, const CStringArray& output) { WriteAll(dst, output); }

void CScriptShrinker::WriteTokens(CString dst, const CTokenList& output) { WriteAll(dst, output); }

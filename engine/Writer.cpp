// The writer: the output list byte for byte, with a line break after the closing
// brace of every function body. Nested functions are followed with a stack of brace
// depths rather than by recursion, so any depth of nesting is written alike.
#include <vector>

#include "engine/ScriptShrinker.h"

namespace {

void WriteToken(CStdioFile& file, const CString& token) {
    file.WriteBytes(token.View().data(), token.View().size());
}

}  // namespace

int CScriptShrinker::WriteFunction(CStdioFile& file, const CStringArray& output, int start) {
    const int n = output.GetSize();
    std::vector<int> depths{0};  // one brace depth per function being written
    for (int i = start; i < n; ++i) {
        const CString& t = output[i];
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

void CScriptShrinker::WriteTokens(CString dst, const CStringArray& output) {
    CStdioFile file(dst, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary);
    const int n = output.GetSize();
    for (int i = 0; i < n; ++i) {
        WriteToken(file, output[i]);
        if (output[i] == "function") i = WriteFunction(file, output, i + 1);
    }
    file.Close();
}

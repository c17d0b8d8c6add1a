// The writer: the output list byte for byte, with a line break after the closing brace
// of every function body (the tokenizer has marked those braces).
#include <algorithm>

#include "engine/ScriptShrinker.h"

void CScriptShrinker::WriteText(std::string& out, const CTokenList& output) {
    const int n = output.GetSize();
    size_t bytes = 0;
    for (int i = 0; i < n; ++i) bytes += output.View(i).size();
    out.clear();
    out.reserve(bytes + bytes / 16 + 16);
    for (int i = 0; i < n; ++i) {
        out.append(output.View(i));
        if (output.Flags(i) & kFunctionEnd) out.append("\r\n", 2);
    }
}

void CScriptShrinker::WriteTokens(CString dst, const CTokenList& output) {
    std::string text;
    WriteText(text, output);
    CFile file(dst, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary);
    for (size_t done = 0; done < text.size();) {
        const unsigned chunk = static_cast<unsigned>(std::min<size_t>(text.size() - done, 1u << 30));
        file.Write(text.data() + done, chunk);
        done += chunk;
    }
    file.Close();
}

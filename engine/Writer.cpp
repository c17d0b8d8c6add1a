// The writer: the output list byte for byte, with a line break after the closing brace
// of every function body (the tokenizer has marked those braces).
#include <algorithm>

#include "engine/ScriptShrinker.h"

void CScriptShrinker::WriteText(std::string& out, const CTokenList& output) { output.WriteTo(out, kFunctionEnd); }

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

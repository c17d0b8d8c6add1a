// The writer: the output list byte for byte, with a line break after the closing brace
// of every function body (the tokenizer has marked those braces).
#include <algorithm>

#include "engine/ScriptShrinker.h"

void CScriptShrinker::WriteText(std::string& out, const CTokenList& output) { output.WriteTo(out, kFunctionEnd); }

// The path is taken by value, as the engine's interface has always taken it.
void CScriptShrinker::WriteTokens(CString dst,  // NOLINT(performance-unnecessary-value-param)
                                  const CTokenList& output) {
    std::string text;
    WriteText(text, output);
    WriteBytes(dst, text);
}

void CScriptShrinker::WriteBytes(const CString& dst, const std::string& bytes) {
    CFile file(dst, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary);
    for (size_t done = 0; done < bytes.size();) {
        const unsigned chunk = static_cast<unsigned>(std::min<size_t>(bytes.size() - done, 1u << 30));
        file.Write(bytes.data() + done, chunk);
        done += chunk;
    }
    file.Close();
}

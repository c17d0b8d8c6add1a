// A run of the engine: read and tokenize the source, join and shorten, write. Every
// exception of the three steps becomes the result 0 and one error text.
#include <new>

#include "engine/OutputCheck.h"
#include "engine/ScriptShrinker.h"

namespace {

// Error texts by the cause code of a file exception.
const char* const s_fileErrorTexts[] = {
    "CFileException::none",          "CFileException::generic",          "CFileException::fileNotFound",
    "CFileException::badPath",       "CFileException::tooManyOpenFiles", "CFileException::accessDenied",
    "CFileException::invalidFile",   "CFileException::removeCurrentDir", "CFileException::directoryFull",
    "CFileException::badSeek",       "CFileException::hardIO ",          "CFileException::sharingViolation",
    "CFileException::lockViolation", "CFileException::diskFull",         "CFileException::endOfFile",
};

}  // namespace

CString CScriptShrinker::FileExceptionText(int cause) {
    if (cause < 0 || cause >= static_cast<int>(sizeof s_fileErrorTexts / sizeof s_fileErrorTexts[0]))
        return "FILE UNKNOWN ERROR";
    return s_fileErrorTexts[cause];
}

int CScriptShrinker::ShrinkFile(CString src, CString dst, CString& error) {
    try {
        CTokenList tokens;
        CTokenList output;
        ReadTokens(src, tokens);
        TransformTokens(output, tokens);
        tokens.ReleaseTokens();  // the output list still refers to their bytes
        WriteTokens(dst, output);
        // A second reading of source and output; an output that differs is removed.
        return OutputCheck::CheckWrittenFile(src, dst, error);
    } catch (const CFileException& e) {
        error = FileExceptionText(e.m_cause);
    } catch (...) {
        error = "UNKNOWN\tWHAT A RETARD";
    }
    return 0;
}

template <class List>
void CScriptShrinker::ReadInto(const CString& src, List& tokens) {
    CStdioFile file(src, CFile::modeRead | CFile::shareExclusive | CFile::typeText);
    int bInComment = 0, bInDQuote = 0, bInSQuote = 0, bInRegExp = 0, nRegExpSlashes = 0;
    CLineCarry carry;
    TokenLists::ReserveForSource(tokens, static_cast<size_t>(file.GetLength()));
    CString line;
    while (file.ReadString(line))
        TokenizeLine(tokens, line, &bInComment, &bInDQuote, &bInSQuote, &bInRegExp, &nRegExpSlashes, &carry);
    file.Close();
}

void CScriptShrinker::ReadTokens(const CString& src, CStringArray& tokens) { ReadInto(src, tokens); }

void CScriptShrinker::ReadTokens(const CString& src, CTokenList& tokens) { ReadInto(src, tokens); }

void CScriptShrinker::TransformTokens(CStringArray& output, const CStringArray& tokens) {
    output.RemoveAll();
    JoinTokens(output, tokens);
    ShortenNames(output);
}

void CScriptShrinker::TransformTokens(CTokenList& output, const CTokenList& tokens) {
    output.RemoveAll();
    JoinTokens(output, tokens);
    ShortenNames(output);
}

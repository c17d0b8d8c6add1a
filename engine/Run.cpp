// A run of the engine: read and tokenize the source, join and shorten, write. Every
// exception of the three steps becomes the result 0 and one error text.
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/KeptComments.h"
#include "engine/ScriptShrinker.h"
#include "platform/Exceptions.h"
#include "util/FailureTexts.h"
#include "verify/KeptComments.h"
#include "verify/OutputCheck.h"
#include "verify/TreeCheck.h"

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

namespace {

// The bytes of a UTF-8 byte-order mark at the start of a text, which stays at the start
// of the output as it was: none where there was none.
size_t ByteOrderMarkLength(std::string_view text) { return text.starts_with("\xEF\xBB\xBF") ? 3 : 0; }

// Runs one entry point's steps: their result, or 0 with the error text of any
// exception they raise (the text of a file exception by its cause code; memory
// exhausted and any other error in the words of the failure texts).
template <class Steps>
int RunCatchingAll(CString& error, Steps&& steps) {
    try {
        return steps();
    } catch (const CFileException& e) {
        error = CScriptShrinker::FileExceptionText(e.m_cause);
    } catch (const CMemoryException&) {
        error = OutOfMemoryText();
    } catch (const std::bad_alloc&) {
        error = OutOfMemoryText();
    } catch (const CInvalidArgException&) {
        error = InternalErrorText("範囲外の位置");
    } catch (const std::exception& e) {
        error = InternalErrorText(e.what());
    } catch (...) {
        error = InternalErrorText(nullptr);
    }
    return 0;
}

}  // namespace

int CScriptShrinker::ShrinkFile(CString src, CString dst, CString& error) {
    return RunCatchingAll(error, [&] {
        const std::string text = OutputCheck::ReadWholeFile(src);
        std::string out;
        if (!ShrinkText(text, out, error)) return 0;
        WriteBytes(dst, out);
        return 1;
    });
}

int CScriptShrinker::ShrinkText(const std::string& in, std::string& out, CString& error) {
    return RunCatchingAll(error, [&] {
        // The whole text: a byte 0x1A is a byte like any other.
        const std::string_view text = in;
        // The encoding is decided once, before the text is read.
        const TextEncoding::Detected found = TextEncoding::Detect(text, m_options.encoding);
        if (!found.known) {
            error = found.why.c_str();
            return 0;
        }
        m_lastEncoding = found.encoding;
        OutputCheck::Options options;
        options.keepComments = m_options.keepComments;
        options.encoding = found.encoding;
        // The check's parse of the source goes on (on a thread of its own for a long
        // text) while the engine writes the output.
        const std::unique_ptr<TreeCheck::CTreeCheck> treeCheck = OutputCheck::StartTreeCheck(text, options);
        options.treeCheck = treeCheck.get();
        if (found.encoding == TextEncoding::Encoding::Utf8) {
            const size_t bom = ByteOrderMarkLength(text);
            ShrinkBody(text.substr(bom), out);
            out.insert(0, text.substr(0, bom));
        } else {
            // Read and written in the reading form, where every character is one.
            const std::string form = TextEncoding::ToReadingForm(text, found.encoding);
            std::string written;
            ShrinkBody(form, written);
            if (!TextEncoding::FromReadingForm(written, found.encoding, out)) throw std::runtime_error("encoding");
        }
        // A second reading of source and output: an output that differs is refused.
        const std::string difference = OutputCheck::Check(text, out, options);
        if (!difference.empty()) {
            out.clear();
            error = difference.c_str();
            return 0;
        }
        return 1;
    });
}

void CScriptShrinker::ShrinkBody(std::string_view text, std::string& out) const {
    CTokenList tokens;
    CTokenList output;
    CScanState state;
    // Kept comments are looked for only in a text that may hold one.
    const bool keep = m_options.keepComments && OutputCheck::MayHoldKeptComment(text);
    CTextRanges comments;
    std::vector<int> commentTokens;
    TokenizeText(tokens, text, state, keep ? &comments : nullptr, keep ? &commentTokens : nullptr);
    TransformTokens(output, tokens);
    WriteText(out, output);
    if (keep) InsertKeptComments(out, output, text, FindKeptComments(text, comments, commentTokens));
}

void CScriptShrinker::TransformTokens(CTokenList& output, const CTokenList& tokens) const {
    output.RemoveAll();
    JoinTokens(output, tokens);
    ShortenNames(output);
}

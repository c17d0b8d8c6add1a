// CScriptShrinker: the minification engine. ShrinkFile reads a JavaScript source,
// cleans and tokenizes it, joins the tokens again with the separators its rules call
// for, shortens the local names of each top-level function and writes the result.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ScanState.h"
#include "engine/ShrinkOptions.h"
#include "engine/ShortNameTable.h"
#include "engine/TokenList.h"
#include "platform/CFile.h"
#include "platform/CString.h"
#include "platform/CStringArray.h"
#include "platform/TextEncoding.h"


class CScriptShrinker {
public:
    CScriptShrinker();

    // The options of the runs that follow.
    void SetOptions(const CShrinkOptions& options) { m_options = options; }
    const CShrinkOptions& Options() const { return m_options; }
    // The encoding the last run read its source in (once it could be found).
    TextEncoding::Encoding LastEncoding() const { return m_lastEncoding; }

    // 1 when dst was written completely; 0 with one short error text otherwise (the
    // error text is left alone on success).
    int ShrinkFile(CString src, CString dst, CString& error);

    // The error text for a file exception's cause code.
    static CString FileExceptionText(int cause);

    // The same in memory: `in` is the source text, `out` receives the minified text.
    // 1 on success (the error text is left alone); 0 with one short error text.
    int ShrinkText(const std::string& in, std::string& out, CString& error);

    // The steps of a run, in the order ShrinkText calls them.
    // Tokenizer: appends the tokens of a whole text, which must outlive the list. With
    // `comments`, the ranges of the comments go there and, with `commentTokens`, the
    // index of the token after each.
    static void TokenizeText(CTokenList& tokens, std::string_view text, CScanState& state,
                             std::vector<std::pair<size_t, size_t>>* comments = nullptr,
                             std::vector<int>* commentTokens = nullptr);
    void TransformTokens(CTokenList& output, const CTokenList& tokens) const;
    static void WriteText(std::string& out, const CTokenList& output);
    void WriteTokens(CString dst, const CTokenList& output);
    // Creates dst (or empties it) and writes the bytes; a failure raises the file exception.
    static void WriteBytes(const CString& dst, const std::string& bytes);

    // Line cleaner: the text without its comments; strings, templates and regular
    // expressions stay whole. The scan state goes on from one call to the next.
    static CString StripComments(const CString& line, CScanState& state);

    static int IsOperatorChar(char ch);
    static int IsSpaceChar(char ch);

    // Joining: a ";" where the language ends a statement at a line break, a blank where
    // two tokens would otherwise run together.
    static void JoinTokens(CTokenList& output, const CTokenList& tokens);
    static int IsKeyword(const CString& s);
    static int IsNonValueKeyword(const CString& s);
    static int IsInList(const CStringArray& list, const CString& s);

    // Shortening of the parameter and variable names of each top-level function.
    void ShortenNames(CStringArray& output) const;
    void ShortenNames(CTokenList& output) const;
    int ShortenFunction(CStringArray& output, int start) const;
    int ShortenFunction(CTokenList& output, int start) const;

    // The short names built so far (the first 512 from the start), and entry x of the
    // endless table.
    const CStringArray& ShortNames() const { return m_shortNames.Names(); }
    const CString& ShortNameAt(int x) const { return m_shortNames.At(x); }

    static const char s_operatorChars[24];
    static const char s_keywords[59][32];
    static const char s_nonValueKeywords[55][32];

private:
    // Tokenizes, joins, shortens and writes a text without a byte-order mark.
    void ShrinkBody(std::string_view text, std::string& out) const;

    CShrinkOptions m_options;
    TextEncoding::Encoding m_lastEncoding = TextEncoding::Encoding::Utf8;
    // The short names; entries past «sr» are added as a run needs them, so the table
    // grows while the engine is only read otherwise.
    mutable CShortNameTable m_shortNames;
};

// CScriptShrinker: the minification engine. ShrinkFile reads a JavaScript source,
// cleans and tokenizes it, joins the tokens again with the separators its rules call
// for, shortens the local names of each top-level function and writes the result.
#pragma once

#include <string>

#include "platform/CFile.h"
#include "platform/CString.h"
#include "platform/CStringArray.h"
#include "engine/ShortNameTable.h"
#include "engine/TokenList.h"

// What the line cleaner and the tokenizer carry from one line to the next besides the
// five scan values: the token before the next "/" as the cleaner saw it, a string
// literal continued by a backslash at the end of a line, and a "[...]" class that is
// open inside a regular expression kept whole.
struct CLineCarry {
    int nCleanPrev = 0;        // 0 nothing yet, 1 a word, 2 a byte, 3 a regular expression
    char cCleanPrevByte = 0;   // the last non-blank byte kept, when nCleanPrev is 2
    std::string strCleanWord;  // the last word kept (only its first 16 bytes), when nCleanPrev is 1
    char cContinueQuote = 0;   // the quote of a string that the next line goes on with, or 0
    int bInRegExpClass = 0;    // inside "[...]" of a regular expression kept whole
};

class CScriptShrinker {
public:
    CScriptShrinker();

    // 1 when dst was written completely; 0 with one short error text otherwise (the
    // error text is left alone on success).
    int ShrinkFile(CString src, CString dst, CString& error);

    // The error text for a file exception's cause code.
    static CString FileExceptionText(int cause);

    // The steps of a run, in the order ShrinkFile calls them. Each step takes either
    // list type; a run uses the compact CTokenList.
    void ReadTokens(const CString& src, CStringArray& tokens);
    void ReadTokens(const CString& src, CTokenList& tokens);
    void TransformTokens(CStringArray& output, const CStringArray& tokens);
    void TransformTokens(CTokenList& output, const CTokenList& tokens);
    void WriteTokens(CString dst, const CStringArray& output);
    void WriteTokens(CString dst, const CTokenList& output);

    // Line cleaner: drops comments, keeps strings and regular-expression literals whole.
    static CString StripComments(const CString& line, int* bInComment, CLineCarry* carry = nullptr);

    // Tokenizer: appends the tokens of one line; always 1.
    static int TokenizeLine(CStringArray& tokens, const CString& line, int* bInComment, int* bInDQuote,
                            int* bInSQuote, int* bInRegExp, int* nRegExpSlashes, CLineCarry* carry = nullptr);
    static int TokenizeLine(CTokenList& tokens, const CString& line, int* bInComment, int* bInDQuote,
                            int* bInSQuote, int* bInRegExp, int* nRegExpSlashes, CLineCarry* carry = nullptr);
    static void FlushToken(CStringArray& tokens, std::string& buffer);
    static int IsOperatorChar(char ch);
    static int IsSpaceChar(char ch);

    // Joining: separators " " and ";" between the tokens.
    static void JoinTokens(CStringArray& output, const CStringArray& tokens);
    static void JoinTokens(CTokenList& output, const CTokenList& tokens);
    static int CollectDeclaredNames(const CStringArray& tokens, CStringArray& names);
    static int IsKeyword(const CString& s);
    static int IsNonValueKeyword(const CString& s);
    static int IsInList(const CStringArray& list, const CString& s);

    // Shortening of the parameter and variable names of each top-level function.
    void ShortenNames(CStringArray& output) const;
    void ShortenNames(CTokenList& output) const;
    int ShortenFunction(CStringArray& output, int start) const;
    int ShortenFunction(CTokenList& output, int start) const;

    // Writes from the token after a "function" token through its closing brace and
    // the line break after it; returns the index where it stopped.
    static int WriteFunction(CStdioFile& file, const CStringArray& output, int start);
    static int WriteFunction(CStdioFile& file, const CTokenList& output, int start);

    // The short names built so far (the first 512 from the start), and entry x of the
    // endless table.
    const CStringArray& ShortNames() const { return m_shortNames.Names(); }
    const CString& ShortNameAt(int x) const { return m_shortNames.At(x); }

    static const char s_operatorChars[24];
    static const char s_spaceChars[4];
    static const char s_keywords[59][32];
    static const char s_nonValueKeywords[55][32];

private:
    template <class List>
    void ReadInto(const CString& src, List& tokens);

    // The short names; entries past «sr» are added as a run needs them, so the table
    // grows while the engine is only read otherwise.
    mutable CShortNameTable m_shortNames;
};

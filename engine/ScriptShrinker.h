// CScriptShrinker: the minification engine. ShrinkFile reads a JavaScript source,
// cleans and tokenizes it, joins the tokens again with the separators its rules call
// for, shortens the local names of each top-level function and writes the result.
#pragma once

#include "platform/CString.h"
#include "platform/CStringArray.h"

class CScriptShrinker {
public:
    CScriptShrinker();

    // 1 when dst was written completely; 0 with one short error text otherwise (the
    // error text is left alone on success).
    int ShrinkFile(CString src, CString dst, CString& error);

private:
    CStringArray m_shortNames;  // the 512 short names, built once
};

// CShortNameTable: the short names the shortening gives, in a fixed order without end.
// Entries 0 to 511 are «a» to «z», «aa» to «az», «ba» to «bz» … «sa» to «sr». The
// table goes on in the same order with the two-letter names after «sr», then the
// three-letter names «aaa», «aab» …, and so on, leaving out every keyword and reserved
// or contextual word of JavaScript; the entries up to «sr» keep their places.
#pragma once

#include <string>
#include <string_view>

#include "platform/CStringArray.h"

class CShortNameTable {
public:
    CShortNameTable();

    // Entry x, built when first asked for. Entries never move to another index, and
    // the array that Names() returns stays the same object, so a token list may refer
    // to an entry by its index.
    const CString& At(int x);
    const CStringArray& Names() const { return m_names; }

    // The word at `ordinal` of the endless sequence «a» … «z», «aa» … «zz», «aaa» ….
    static std::string WordAt(long long ordinal);
    // A word that a short name past «sr» must never be.
    static bool IsReservedWord(std::string_view word);

private:
    CStringArray m_names;
    long long m_nextWord;  // ordinal of the next word of the sequence not yet considered
};

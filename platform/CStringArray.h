// CStringArray: a growable array of CString. An index out of range raises
// CInvalidArgException instead of touching memory it does not own.
#pragma once

#include <vector>

#include "platform/CString.h"
#include "platform/Exceptions.h"

// Keeps the strings in a vector and offers int-based access to them. Element access by index goes
// through Check, which raises before the vector is touched, while iteration uses the vector's own
// iterators. References and iterators handed out follow the vector's rules, so growing or removing
// can invalidate them.
class CStringArray {
public:
    int GetSize() const { return static_cast<int>(m_items.size()); }
    int GetCount() const { return GetSize(); }
    // -1 for an empty array, so a loop running up to and including it does nothing.
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_items.empty(); }

    const CString& GetAt(int i) const { return m_items[Check(i)]; }
    CString& ElementAt(int i) { return m_items[Check(i)]; }
    void SetAt(int i, const CString& s) { m_items[Check(i)] = s; }
    const CString& operator[](int i) const { return GetAt(i); }
    CString& operator[](int i) { return ElementAt(i); }

    // Appends and returns the new element's index.
    int Add(const CString& s) {
        m_items.push_back(s);
        return GetSize() - 1;
    }
    int Add(CString&& s) {
        m_items.push_back(std::move(s));
        return GetSize() - 1;
    }
    void RemoveAt(int i, int count = 1) {
        // Checked before anything is erased: with 5 elements, RemoveAt(3, 2) removes the last two,
        // and RemoveAt(3, 3) raises and leaves the array as it was.
        if (i < 0 || count < 0 || i + count > GetSize()) throw CInvalidArgException();
        m_items.erase(m_items.begin() + i, m_items.begin() + i + count);
    }
    void RemoveAll() { m_items.clear(); }
    void Reserve(int n) { m_items.reserve(static_cast<size_t>(n < 0 ? 0 : n)); }

    std::vector<CString>::const_iterator begin() const { return m_items.begin(); }
    std::vector<CString>::const_iterator end() const { return m_items.end(); }

private:
    size_t Check(int i) const {
        if (i < 0 || static_cast<size_t>(i) >= m_items.size()) throw CInvalidArgException();
        return static_cast<size_t>(i);
    }

    std::vector<CString> m_items;
};

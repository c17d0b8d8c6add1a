// What a run did, told in one box at its end: how many files were minified, how many
// were left as they were (refused by the engine, not smaller, met twice) and how many
// failed, the bytes of the minified files before and after, also after gzip, and the
// first failed files with their causes.
#pragma once

#include <vector>

#include "platform/CString.h"
#include "util/NumberText.h"

class CRunSummary {
public:
    void Reset() { *this = CRunSummary(); }
    void Minified(long long before, long long after, long long gzipBefore, long long gzipAfter);
    void LeftAsItWas() { ++m_nUnchanged; }
    void Failed(const CString& path, const CString& cause);

    int MinifiedCount() const { return m_nMinified; }
    int UnchangedCount() const { return m_nUnchanged; }
    int FailedCount() const { return static_cast<int>(m_failures.size()); }
    long long BytesBefore() const { return m_nBefore; }
    long long BytesAfter() const { return m_nAfter; }
    long long GzipBefore() const { return m_nGzipBefore; }
    long long GzipAfter() const { return m_nGzipAfter; }

    // The box's text: "処理を終了しました。" and the figures below it.
    CString Text() const;

    // Failed files named in the box; the rest are counted only.
    static constexpr int kNamed = 5;

private:
    struct Failure {
        CString path;
        CString cause;
    };
    int m_nMinified = 0;
    int m_nUnchanged = 0;
    long long m_nBefore = 0, m_nAfter = 0;
    long long m_nGzipBefore = 0, m_nGzipAfter = 0;
    bool m_bGzipKnown = true;  // every minified file's gzip sizes could be counted
    std::vector<Failure> m_failures;
};

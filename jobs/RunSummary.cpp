#include "jobs/RunSummary.h"

#include <string>

#include "util/NumberText.h"

void CRunSummary::Minified(long long before, long long after, long long gzipBefore, long long gzipAfter) {
    ++m_nMinified;
    m_nBefore += before;
    m_nAfter += after;
    if (gzipBefore < 0 || gzipAfter < 0) m_bGzipKnown = false;
    m_nGzipBefore += gzipBefore;
    m_nGzipAfter += gzipAfter;
}

void CRunSummary::Failed(const CString& path, const CString& cause) { m_failures.push_back(Failure{path, cause}); }

namespace {

// "1,234 byte → 567 byte（54%減）"
CString BeforeAfter(long long before, long long after) {
    CString text = WithThousands(before) + " byte → " + WithThousands(after) + " byte";
    if (before > 0) {
        CString percent;
        percent.Format("（%lld%%減）", (before - after) * 100 / before);
        text += percent;
    }
    return text;
}

}  // namespace

CString CRunSummary::Text() const {
    CString text = "処理を終了しました。\n\n";
    CString counts;
    counts.Format("圧縮したファイル：%d 件\nそのままのファイル：%d 件\n失敗したファイル：%d 件", m_nMinified,
                  m_nUnchanged, FailedCount());
    text += counts;
    if (m_nMinified > 0) {
        text += "\n\nサイズ：" + BeforeAfter(m_nBefore, m_nAfter);
        if (m_bGzipKnown) text += "\ngzip 後：" + BeforeAfter(m_nGzipBefore, m_nGzipAfter);
    }
    if (m_failures.empty()) return text;
    text += "\n\n失敗したファイル：";
    for (int i = 0; i < FailedCount() && i < kNamed; ++i) {
        const Failure& failure = m_failures[static_cast<size_t>(i)];
        text += "\n" + failure.path + "\n　" + failure.cause;
    }
    if (FailedCount() > kNamed) text += "\n…";
    return text;
}

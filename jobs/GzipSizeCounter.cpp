#include "jobs/GzipSizeCounter.h"

#include <mutex>

#include "jobs/Threads.h"
#include "util/GzipSize.h"

namespace {

std::mutex s_hookMutex;
gzip_size_testing::HoldHook s_holdHook;

void Hold(const CGzipSizeJob& job) {
    gzip_size_testing::HoldHook hook;
    {
        std::lock_guard<std::mutex> lock(s_hookMutex);
        hook = s_holdHook;
    }
    if (hook) hook(job);
}

}  // namespace

void gzip_size_testing::SetHoldHook(HoldHook hook) {
    std::lock_guard<std::mutex> lock(s_hookMutex);
    s_holdHook = std::move(hook);
}

CGzipSizeCounter::~CGzipSizeCounter() {
    m_bStop.store(true);
    m_queue.Cancel();
    if (m_thread.joinable()) m_thread.join();
}

BOOL CGzipSizeCounter::Count(const CGzipSizeJob& job, CWnd* target) {
    if (!m_thread.joinable()) {
        m_queue.Open(target, WM_GZIP_SIZES);
        if (!StartThread(m_thread, [this] { Loop(); })) return FALSE;
    }
    return m_queue.Queue(job) ? TRUE : FALSE;
}

void CGzipSizeCounter::Loop() {
    for (;;) {
        bool cancelled = false;
        std::deque<CGzipSizeJob> jobs = m_queue.Take(1, cancelled);
        if (cancelled || jobs.empty()) return;
        const CGzipSizeJob& job = jobs.front();
        Hold(job);
        CGzipSizeResult result;
        result.job = job;
        result.nBefore = GzipSizeOfFile(job.strBackup.Str(), &m_bStop);
        if (result.nBefore >= 0) result.nAfter = GzipSizeOfFile(job.strPath.Str(), &m_bStop);
        if (m_bStop.load()) return;
        m_queue.Emit(std::move(result));
    }
}

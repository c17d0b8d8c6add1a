/*
 * Jobs pass from Count through the queue to Loop, which sizes the backup, then the file, and emits
 * both figures as one result, until the destructor sets m_bStop and cancels the queue.
 */
#include "jobs/GzipSizeCounter.h"

#include <utility>

#include "jobs/TestHook.h"
#include "jobs/Threads.h"
#include "util/GzipSize.h"

namespace {
CTestHook<const CGzipSizeJob&> s_holdHook;
}  // namespace

void gzip_size_testing::SetHoldHook(HoldHook hook) { s_holdHook.Set(std::move(hook)); }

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
        s_holdHook(job);
        CGzipSizeResult result;
        result.job = job;
        result.nBefore = GzipSizeOfFile(job.strBackup.Str(), &m_bStop);
        // A backup that gave -1 leaves nAfter at -1 too, without the second file being read.
        if (result.nBefore >= 0) result.nAfter = GzipSizeOfFile(job.strPath.Str(), &m_bStop);
        // A stop may have cut a count short, so its figures are dropped.
        if (m_bStop.load()) return;
        m_queue.Emit(std::move(result));
    }
}

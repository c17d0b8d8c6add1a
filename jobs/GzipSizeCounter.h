// CGzipSizeCounter: counts the gzip -9 sizes of a minified file and of its backup on a
// thread of its own, so that a large file never stalls the window that shows the
// figures. Jobs go in on the window's thread (Count); each result comes back through
// the work queue, announced by a message posted to the window (TakeResults then takes
// them on the window's thread). The thread has copies of the paths and touches
// nothing else; it starts with the first job and ends with the counter, giving up a
// file being counted.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <thread>

#include "jobs/WorkQueue.h"
#include "platform/CString.h"
#include "platform/Wnd.h"

// The message the counter posts when results are ready.
constexpr unsigned WM_GZIP_SIZES = WM_USER + 2;

struct CGzipSizeJob {
    unsigned nId = 0;  // the entry's id
    CString strBackup;
    CString strPath;
    bool operator==(const CGzipSizeJob& other) const {
        return nId == other.nId && strBackup == other.strBackup && strPath == other.strPath;
    }
};

struct CGzipSizeResult {
    CGzipSizeJob job;
    // The sizes after gzip -9 of the backup and of the file; -1 when one could not be
    // read or is not a regular file.
    long long nBefore = -1;
    long long nAfter = -1;
};

class CGzipSizeCounter {
public:
    CGzipSizeCounter() = default;
    // Gives up what is being counted and waits for the thread to end.
    ~CGzipSizeCounter();
    CGzipSizeCounter(const CGzipSizeCounter&) = delete;
    CGzipSizeCounter& operator=(const CGzipSizeCounter&) = delete;

    // Queues a job, in order after the others; the results are announced by posting
    // WM_GZIP_SIZES to target (the same target for every job). FALSE when no thread
    // can be made: nothing is counted then.
    BOOL Count(const CGzipSizeJob& job, CWnd* target);
    // The results since the last call, in the order of their jobs.
    std::deque<CGzipSizeResult> TakeResults() { return m_queue.TakeEvents(); }

private:
    void Loop();

    CWorkQueue<CGzipSizeJob, CGzipSizeResult> m_queue;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};

namespace gzip_size_testing {
// Called on the counter's thread before each job is counted, so that a test can hold
// the counting there.
using HoldHook = std::function<void(const CGzipSizeJob&)>;
void SetHoldHook(HoldHook hook);
}  // namespace gzip_size_testing

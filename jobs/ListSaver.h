// CListSaver: writes copies of the file list to the settings file on its own thread,
// one after another in the order they were handed over, so that the window never
// waits for the disk while runs and restores save their list. A later copy is never
// overtaken by an earlier one. What must wait for a save (a batch of minified files
// that may be put in place only once the list names their backups) is given as the
// save's continuation.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Types.h"
#include "platform/Wnd.h"

class CListSaver {
public:
    // Writes a copy of the list taken beforehand; TRUE when it was written. Called on
    // the saver's thread.
    using SaveFunction = std::function<BOOL()>;
    // Runs on the saver's thread once the save is done, with its outcome.
    using Continuation = std::function<void(BOOL)>;

    CListSaver() = default;
    // Writes what was handed over, then ends the thread.
    ~CListSaver();
    CListSaver(const CListSaver&) = delete;
    CListSaver& operator=(const CListSaver&) = delete;

    // Queues a save. After it (and its continuation) msg is posted to target, so that
    // the window learns the outcome (TakeResults). FALSE when no thread can be made;
    // the save has then been made on the calling thread.
    BOOL Save(SaveFunction save, CWnd* target, unsigned msg, Continuation then = {});
    // Waits until every save handed over is done.
    void Wait();
    // TRUE while saves are queued or being written, or their outcomes not yet taken.
    BOOL IsBusy() const;
    // TRUE while saves are queued or being written.
    BOOL IsWriting() const;
    // The outcomes of the saves done since the last call, in order.
    std::vector<BOOL> TakeResults();

private:
    struct Job {
        SaveFunction save;
        CWnd* target;
        unsigned msg;
        Continuation then;
    };
    void Loop();

    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<Job> m_jobs;
    std::vector<BOOL> m_results;
    bool m_bWriting = false;
    bool m_bEnding = false;
    std::thread m_thread;
};

/*
 * Save appends jobs to m_jobs and Loop runs them one at a time without the lock, so callers can
 * queue more during a slow write. Each outcome goes into m_results before its message is posted.
 * One mutex guards the queue, the results and the flags, and one condition variable wakes both
 * Loop and Wait.
 */
#include "jobs/ListSaver.h"

#include <utility>

#include "jobs/Threads.h"

CListSaver::~CListSaver() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bEnding = true;
    }
    m_cond.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

BOOL CListSaver::Save(SaveFunction save, CWnd* target, unsigned msg, Continuation then) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_thread.joinable()) StartThread(m_thread, [this] { Loop(); });
        if (m_thread.joinable()) {
            m_jobs.push_back(Job{std::move(save), target, msg, std::move(then)});
            m_cond.notify_all();
            return TRUE;
        }
    }
    // Without a thread the save is made here, in order with nothing else pending.
    const BOOL ok = save ? save() : FALSE;
    if (then) then(ok);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_results.push_back(ok);
    }
    // FALSE tells only that no thread ran: the save's outcome is in m_results, and no message is
    // posted.
    return FALSE;
}

void CListSaver::Wait() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cond.wait(lock, [&] { return m_jobs.empty() && !m_bWriting; });
}

BOOL CListSaver::IsBusy() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return (!m_jobs.empty() || m_bWriting || !m_results.empty()) ? TRUE : FALSE;
}

BOOL CListSaver::IsWriting() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return (!m_jobs.empty() || m_bWriting) ? TRUE : FALSE;
}

std::vector<BOOL> CListSaver::TakeResults() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<BOOL> results;
    results.swap(m_results);
    return results;
}

void CListSaver::Loop() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cond.wait(lock, [&] { return !m_jobs.empty() || m_bEnding; });
            // With two jobs left when m_bEnding is set, both are written before this returns.
            if (m_jobs.empty()) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // Set under the lock that popped the job, so Wait never takes it for done.
            m_bWriting = true;
        }
        const BOOL ok = job.save ? job.save() : FALSE;
        if (job.then) job.then(ok);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_results.push_back(ok);
            // Cleared only after the continuation has run, so Wait covers that too.
            m_bWriting = false;
        }
        m_cond.notify_all();
        if (job.target != nullptr) job.target->PostMessage(job.msg, 1, 0);
    }
}

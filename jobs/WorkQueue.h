// CWorkQueue: the hand-over between the window's thread and a worker's threads, the
// same for the run's worker and the restore's. Jobs go in (Queue) until the window says
// that no more come (NoMoreJobs) or stops the work (Cancel); events come out in the
// order the worker emits them (Emit, TakeEvents), and one posted message announces all
// events emitted until the window takes them, so a fast worker never floods the
// window's message queue.
//
// A worker whose threads hand over more than jobs and events guards that state with the
// queue's lock (Hold, Wait, Notify), so that every wait also wakes for a stop.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>

#include "platform/Wnd.h"

template <class Job, class Event>
class CWorkQueue {
public:
    using Lock = std::unique_lock<std::mutex>;

    // Empties the queue for new work whose events are announced by posting msg to target.
    void Open(CWnd* target, unsigned msg) {
        Lock lock(m_mutex);
        m_pTarget = target;
        m_msg = msg;
        m_jobs.clear();
        m_events.clear();
        m_bNoMore = m_bCancelled = m_bPosted = false;
    }
    // FALSE once no more jobs come or the work was stopped.
    bool Queue(const Job& job) {
        {
            Lock lock(m_mutex);
            if (m_bNoMore || m_bCancelled) return false;
            m_jobs.push_back(job);
        }
        m_cond.notify_all();
        return true;
    }
    void NoMoreJobs() { Raise(m_bNoMore); }
    void Cancel() { Raise(m_bCancelled); }
    bool IsCancelled() {
        Lock lock(m_mutex);
        return m_bCancelled;
    }

    // On a worker: waits until a job is there, no more come or the work is stopped, then
    // takes up to `most` jobs, or every job after a stop (`cancelled` says which). Empty
    // when no more come.
    std::deque<Job> Take(size_t most, bool& cancelled) {
        Lock lock(m_mutex);
        m_cond.wait(lock, [&] { return !m_jobs.empty() || m_bNoMore || m_bCancelled; });
        cancelled = m_bCancelled;
        std::deque<Job> taken;
        while (!m_jobs.empty() && (cancelled || taken.size() < most)) {
            taken.push_back(std::move(m_jobs.front()));
            m_jobs.pop_front();
        }
        return taken;
    }

    void Emit(Event event) {
        Lock lock(m_mutex);
        m_events.push_back(std::move(event));
        if (!m_bPosted) {
            m_bPosted = true;
            m_pTarget->PostMessage(m_msg, 1, 0);
        }
    }
    // The events since the last call, in order.
    std::deque<Event> TakeEvents() {
        Lock lock(m_mutex);
        std::deque<Event> events;
        events.swap(m_events);
        m_bPosted = false;
        return events;
    }

    // The worker's own hand-over state, under the queue's lock.
    Lock Hold() { return Lock(m_mutex); }
    template <class Ready>
    void Wait(Lock& lock, Ready ready) {
        m_cond.wait(lock, ready);
    }
    void Notify() { m_cond.notify_all(); }
    // With the lock held.
    bool CancelledHeld() const { return m_bCancelled; }
    bool NoMoreHeld() const { return m_bNoMore; }
    bool HasJobsHeld() const { return !m_jobs.empty(); }

private:
    void Raise(bool& flag) {
        {
            Lock lock(m_mutex);
            flag = true;
        }
        m_cond.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_cond;
    CWnd* m_pTarget = nullptr;
    unsigned m_msg = 0;
    std::deque<Job> m_jobs;
    std::deque<Event> m_events;
    bool m_bNoMore = false;
    bool m_bCancelled = false;
    bool m_bPosted = false;  // the message is on its way
};

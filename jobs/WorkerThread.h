// CWorkerThread: owns at most one background thread at a time and runs a work loop
// on it with three hooks: OnThreadStart, DoWork until it reports that it is finished
// or a stop is requested, then OnThreadEnd. There is deliberately no way to kill the
// thread: ending a thread in the middle of C++ code leaves locks held and objects
// half-changed, so the only way to end it is to ask (Stop) and wait.
#pragma once

#include <atomic>
#include <thread>

#include "platform/Event.h"
#include "platform/Types.h"

class CWorkerThread {
public:
    CWorkerThread() = default;
    // Waits for a running thread to end. A derived class whose hooks use its own
    // members must call Stop in its own destructor, before those members go.
    virtual ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // First call on the new thread.
    virtual void OnThreadStart();
    // One step of work; nonzero when finished. Called until finished or stopped.
    virtual int DoWork();
    // Last call on the thread.
    virtual void OnThreadEnd();
    // Collects an earlier thread (Stop), then starts a new one; FALSE when no thread
    // can be created. Called on the owning thread only.
    virtual BOOL Start();
    // Asks a running thread to stop and returns once it has ended; without a thread
    // it does nothing. Called on the owning thread only, never from the worker.
    virtual void Stop();

    // On the worker: TRUE when a stop was requested (and clears the request).
    BOOL IsStopRequested();
    // TRUE from Start until the thread has left its work loop and its last hook.
    BOOL IsThreadAlive() const;

protected:
    // Body of the thread: the hooks and the work loop for the given object.
    static unsigned WorkerThreadProc(void* param);

    std::thread m_hThread;              // the thread started last; joined by Stop
    CEvent m_evStop;                    // stop request: auto-reset, not signalled
    std::atomic<bool> m_bAlive{false};  // the thread has not finished its hooks yet
};

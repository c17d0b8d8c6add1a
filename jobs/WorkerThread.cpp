/*
 * Runs the hooks on a background thread that Start creates and Stop ends. Stop signals m_evStop,
 * which the loop in WorkerThreadProc polls between DoWork steps, then joins.
 */
#include "jobs/WorkerThread.h"

#include "jobs/Threads.h"

CWorkerThread::~CWorkerThread() { CWorkerThread::Stop(); }

void CWorkerThread::OnThreadStart() {}

int CWorkerThread::DoWork() { return 0; }

void CWorkerThread::OnThreadEnd() {}

BOOL CWorkerThread::Start() {
    Stop();
    // Set before the thread exists, so that a worker finishing at once cannot have its false
    // overwritten.
    m_bAlive.store(true);
    if (StartThread(m_hThread, [this] { WorkerThreadProc(this); })) return TRUE;
    m_bAlive.store(false);
    return FALSE;
}

void CWorkerThread::Stop() {
    if (!m_hThread.joinable()) return;
    // The worker cannot wait for its own end; the owner collects it later.
    if (m_hThread.get_id() == std::this_thread::get_id()) return;
    m_evStop.SetEvent();
    m_hThread.join();
    // A worker that ended through DoWork never consumed the request, which would stop the next
    // thread immediately.
    m_evStop.ResetEvent();
}

BOOL CWorkerThread::IsStopRequested() { return m_evStop.Lock(0); }

BOOL CWorkerThread::IsThreadAlive() const { return m_bAlive.load() ? TRUE : FALSE; }

unsigned CWorkerThread::WorkerThreadProc(void* param) {
    auto* self = static_cast<CWorkerThread*>(param);
    self->OnThreadStart();
    while (!self->IsStopRequested()) {
        if (self->DoWork() != 0) break;
    }
    self->OnThreadEnd();
    self->m_bAlive.store(false);
    return 0;
}

/*
 * Passes a signal between threads through m_bSignalled, which is read and written only under
 * m_mutex once the event is constructed.
 */
#include "platform/Event.h"

#include <chrono>

CEvent::CEvent(BOOL initiallyOwn, BOOL manualReset)
    : m_bSignalled(initiallyOwn != FALSE), m_bManualReset(manualReset != FALSE) {}

BOOL CEvent::SetEvent() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bSignalled = true;
    }
    if (m_bManualReset) {
        m_cond.notify_all();
    } else {
        m_cond.notify_one();
    }
    return TRUE;
}

BOOL CEvent::ResetEvent() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bSignalled = false;
    return TRUE;
}

BOOL CEvent::Lock(DWORD timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Checking the flag rather than the wake-up itself handles spurious wake-ups and a signal set
    // before the wait began.
    const auto signalled = [this] { return m_bSignalled; };
    if (timeoutMs == INFINITE_WAIT) {
        m_cond.wait(lock, signalled);
    } else if (!m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), signalled)) {
        return FALSE;
    }
    // Still under the lock, so one signal releases only one waiter.
    if (!m_bManualReset) m_bSignalled = false;
    return TRUE;
}

// CEvent: a signal that one thread sets and another waits for, over a mutex and a
// condition variable. An auto-reset event is cleared by the wait that sees it; a
// manual-reset event stays set until ResetEvent.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/Types.h"

class CEvent {
public:
    // Not signalled at first unless initiallyOwn; auto-reset unless manualReset.
    explicit CEvent(BOOL initiallyOwn = FALSE, BOOL manualReset = FALSE);
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // Signals the event and wakes the waiters (one of them for an auto-reset event).
    BOOL SetEvent();
    // Clears the signal.
    BOOL ResetEvent();
    // Waits up to timeoutMs (0: only tests; INFINITE_WAIT: no limit); TRUE when the
    // event was signalled, which an auto-reset event then clears.
    BOOL Lock(DWORD timeoutMs = INFINITE_WAIT);

    static constexpr DWORD INFINITE_WAIT = 0xFFFFFFFF;

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_bSignalled;
    const bool m_bManualReset;
};

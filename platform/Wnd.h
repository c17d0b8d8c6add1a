// CWnd: what the core knows of a window: something a message can be posted to from
// any thread. The Qt main window implements PostMessage as a queued call into the
// user-interface thread, so the handler runs there, never on the poster's thread.
#pragma once

#include "platform/Types.h"

constexpr unsigned WM_USER = 0x0400;

class CWnd {
public:
    virtual ~CWnd() = default;
    // Queues msg for the window's thread; FALSE when it cannot be queued. Thread-safe.
    virtual BOOL PostMessage(unsigned msg, WPARAM wParam = 0, LPARAM lParam = 0) = 0;
};

// The application's main window, or null before it exists (set by the application).
CWnd* AfxGetMainWnd();
void AfxSetMainWnd(CWnd* wnd);

/*
 * Keeps one process-wide, unowned window pointer in an atomic for any thread.
 */
#include "platform/Wnd.h"

#include <atomic>

namespace {
std::atomic<CWnd*> g_mainWnd{nullptr};
}

CWnd* AfxGetMainWnd() { return g_mainWnd.load(); }
void AfxSetMainWnd(CWnd* wnd) { g_mainWnd.store(wnd); }

// How every thread of the jobs is started: one way, so that a thread that cannot be
// made is always a result to act on, never an exception on the window's thread.
#pragma once

#include <system_error>
#include <thread>
#include <utility>

// Starts fn on a new thread held by `thread` (which must hold none); false when no
// thread can be made.
template <class Fn>
bool StartThread(std::thread& thread, Fn&& fn) {
    try {
        thread = std::thread(std::forward<Fn>(fn));
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

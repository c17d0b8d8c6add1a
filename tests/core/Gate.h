// A gate where a test holds a worker's thread (from one of the workers' hold hooks)
// until the test opens it. Shared by the core and the window tests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

class Gate {
public:
    explicit Gate(bool open) : m_open(open) {}
    // A test that ended early must not leave a thread held.
    ~Gate() { Open(); }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    // Holds the calling thread while the gate is closed.
    void Wait() {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_held;
        m_cond.notify_all();
        m_cond.wait(lock, [&] { return m_open; });
        --m_held;
    }
    // Waits until a thread is held at the closed gate; false when none came for
    // minutes (only a broken worker takes that long).
    bool WaitUntilHeld() {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, std::chrono::minutes(5), [&] { return m_held > 0 && !m_open; });
    }
    void Open() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_cond.notify_all();
    }
    void Close() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = false;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_open = false;
    int m_held = 0;  // threads in Wait
};

// Runs a function when the scope ends, also when a test returns early on a failed
// check: declared after what waits for a held worker at its end (a workspace, a
// frame), it lets the worker go first.
template <class Fn>
class AtScopeEnd {
public:
    explicit AtScopeEnd(Fn fn) : m_fn(std::move(fn)) {}
    ~AtScopeEnd() { m_fn(); }
    AtScopeEnd(const AtScopeEnd&) = delete;
    AtScopeEnd& operator=(const AtScopeEnd&) = delete;

private:
    Fn m_fn;
};

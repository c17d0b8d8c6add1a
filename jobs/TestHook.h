// CTestHook: a function a test sets to hold a worker's thread at a point of its work
// (or to watch it there). It is set on the test's thread and called on the worker's:
// the function is copied under a lock and called outside it, so a call that holds its
// thread never blocks the test from setting another.
#pragma once

#include <functional>
#include <mutex>
#include <utility>

template <class... Args>
class CTestHook {
public:
    using Function = std::function<void(Args...)>;

    void Set(Function fn) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fn = std::move(fn);
    }
    // Calls the function set last, if any.
    void operator()(Args... args) {
        Function fn;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            fn = m_fn;
        }
        if (fn) fn(std::forward<Args>(args)...);
    }

private:
    std::mutex m_mutex;
    Function m_fn;
};

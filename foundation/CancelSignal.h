#pragma once
// Cancelling long jobs from another thread.
//
// CancelEvent is the program's manual-reset event: once set it stays set until
// reset, and any number of threads may poll or wait on it. It is shared by
// std::shared_ptr so that a job that outlives its caller still holds it.
//
// CancelSignal is what a job carries: an optional event and an optional
// pointer to the wait dialog's cancel flag. A job is asked to stop when
// either of them says so.
#include "foundation/WinTypes.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

class CancelEvent {
public:
    CancelEvent() = default;
    CancelEvent(const CancelEvent&) = delete;
    CancelEvent& operator=(const CancelEvent&) = delete;

    void Set();
    void Reset();
    // A zero-time wait.
    bool IsSet() const noexcept { return m_set.load(std::memory_order_acquire); }
    // TRUE when the event is set within the timeout.
    bool WaitFor(std::chrono::milliseconds timeout) const;

private:
    std::atomic<bool> m_set{false};
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
};

using CancelEventPtr = std::shared_ptr<CancelEvent>;

class CancelSignal {
public:
    // Never cancelled.
    CancelSignal() = default;
    explicit CancelSignal(CancelEventPtr event, const std::atomic<int>* flag = nullptr)
        : m_event(std::move(event)), m_flag(flag)
    {
    }
    // The flag must outlive every copy of the signal that may still be asked.
    explicit CancelSignal(const std::atomic<int>* flag) : m_flag(flag) {}

    // TRUE when the flag is non-zero or the event is set. Either may be
    // missing; a set flag alone is a cancel request.
    BOOL IsSet() const noexcept;

    const CancelEventPtr& Event() const noexcept { return m_event; }
    const std::atomic<int>* Flag() const noexcept { return m_flag; }

private:
    CancelEventPtr m_event;
    const std::atomic<int>* m_flag = nullptr;
};

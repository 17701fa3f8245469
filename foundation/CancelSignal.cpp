/*
 * Backs the manual-reset event with an atomic flag, a mutex and a condition variable, and lets
 * CancelSignal answer from either of its two cancel sources.
 */
#include "foundation/CancelSignal.h"

void CancelEvent::Set()
{
    {
        // The flag is stored under the mutex, so a waiter cannot test the flag and then block just
        // after the notify has gone out.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set.store(true, std::memory_order_release);
    }
    m_changed.notify_all();
}

void CancelEvent::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set.store(false, std::memory_order_release);
}

bool CancelEvent::WaitFor(std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [this] { return m_set.load(std::memory_order_acquire); });
}

BOOL CancelSignal::IsSet() const noexcept
{
    if (m_flag && m_flag->load(std::memory_order_acquire) != 0)
        return TRUE;
    return m_event && m_event->IsSet() ? TRUE : FALSE;
}

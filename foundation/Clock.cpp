/*
 * Keeps one process-wide, replaceable time source behind a mutex; NowUtc uses it when it is set
 * and gives a valid time, and uses the system clock otherwise.
 */
#include "foundation/Clock.h"

#include <mutex>

namespace {

std::mutex& SourceMutex()
{
    static std::mutex m;
    return m;
}

std::function<QDateTime()>& Source()
{
    static std::function<QDateTime()> source;
    return source;
}

std::function<QDateTime()> Exchange(std::function<QDateTime()> next)
{
    std::lock_guard<std::mutex> lock(SourceMutex());
    std::swap(Source(), next);
    return next;
}

} // namespace

QDateTime Clock::NowUtc()
{
    std::function<QDateTime()> source;
    {
        std::lock_guard<std::mutex> lock(SourceMutex());
        // The source is copied under the lock and called outside it, so a source never runs while
        // the mutex is held.
        source = Source();
    }
    if (source) {
        const QDateTime t = source();
        if (t.isValid())
            return t.toUTC();
    }
    return QDateTime::currentDateTimeUtc();
}

QDateTime Clock::NowLocal() { return NowUtc().toLocalTime(); }

Clock::ScopedFixedTime::ScopedFixedTime(const QDateTime& now)
    : m_previous(Exchange([now] { return now; }))
{
}

// Puts back whatever source was current at construction, so nested scopes must end in reverse
// order.
Clock::ScopedFixedTime::~ScopedFixedTime() { Exchange(std::move(m_previous)); }

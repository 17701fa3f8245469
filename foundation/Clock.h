#pragma once
// The program's one reading of "now". Every date the program takes from the
// wall clock (new rows, report dates, proposed file names, search ranges)
// comes from here, so a test can fix the time.
#include <QDateTime>

#include <functional>

namespace Clock {

// The current instant; the fixed one while a test has set it.
QDateTime NowUtc();
// NowUtc() in the system's time zone.
QDateTime NowLocal();

// Fixes "now" for every thread for the object's life, then puts the previous
// source back.
class ScopedFixedTime {
public:
    explicit ScopedFixedTime(const QDateTime& now);
    ~ScopedFixedTime();
    ScopedFixedTime(const ScopedFixedTime&) = delete;
    ScopedFixedTime& operator=(const ScopedFixedTime&) = delete;

private:
    std::function<QDateTime()> m_previous;
};

} // namespace Clock

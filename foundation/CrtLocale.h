#pragma once
// A C runtime locale: a glibc locale object of all categories, created from a
// POSIX locale name and freed with its holder. The program keeps one for the
// user's locale and one for the current country.
#include "foundation/WinTypes.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <locale.h>

class CCrtLocale {
public:
    CCrtLocale() noexcept = default;
    ~CCrtLocale() { Free(); }
    CCrtLocale(CCrtLocale&& other) noexcept;
    CCrtLocale& operator=(CCrtLocale&& other) noexcept;
    CCrtLocale(const CCrtLocale&) = delete;
    CCrtLocale& operator=(const CCrtLocale&) = delete;

    // Frees any locale held, then creates one from a POSIX name ("de_DE.UTF-8").
    // An empty name never stands for the environment's locale: it fails with
    // ERROR_INVALID_PARAMETER. A locale glibc does not have fails with its errno
    // mapped to the last error.
    BOOL Create(const QString& name);
    void Free() noexcept;

    bool IsValid() const noexcept { return m_locale != locale_t(0); }
    locale_t Handle() const noexcept { return m_locale; }
    // A locale for reading texts: the name's code set is replaced by UTF-8
    // ("ru_RU.KOI8-R@mod" -> "ru_RU.UTF-8@mod"; empty -> "C"). Invalid when
    // the system has no such locale.
    static CCrtLocale Utf8(const QString& name);
    // The same for the language and territory of a QLocale.
    static CCrtLocale Utf8(const QLocale& locale);

    // strftime in this locale; empty for an invalid locale.
    QString FormatTime(const char* format, const struct tm& time) const;
    // The 12 month names (January first) and the 7 weekday names (Sunday
    // first), full or abbreviated, as "%B", "%b", "%A" and "%a" give them.
    QStringList MonthNames(bool abbreviated) const;
    QStringList WeekdayNames(bool abbreviated) const;

    // The name the locale was created from; empty when none is held.
    const QString& Name() const noexcept { return m_name; }

private:
    locale_t m_locale = locale_t(0);
    QString m_name;
};

#pragma once
// A C-library locale passed explicitly to the functions that need one, so
// that nothing depends on the locale of the process.
#include <QLocale>
#include <QString>
#include <QStringList>

#include <locale.h>

class CRuntimeLocale {
public:
    // The locale of that name ("ru_RU", "en_US.UTF-8", "C"). Texts are always
    // read as UTF-8, so the name's code set is replaced by UTF-8. IsValid() is
    // false when the system has no such locale.
    explicit CRuntimeLocale(const QString& name);
    // The C-library locale for the language and territory of a QLocale.
    static CRuntimeLocale ForLocale(const QLocale& locale);

    ~CRuntimeLocale();
    CRuntimeLocale(CRuntimeLocale&& other) noexcept;
    CRuntimeLocale& operator=(CRuntimeLocale&& other) noexcept;
    CRuntimeLocale(const CRuntimeLocale&) = delete;
    CRuntimeLocale& operator=(const CRuntimeLocale&) = delete;

    bool IsValid() const noexcept { return m_handle != static_cast<locale_t>(nullptr); }
    locale_t Handle() const noexcept { return m_handle; }

    // strftime in this locale; empty for an invalid locale.
    QString FormatTime(const char* format, const struct tm& time) const;
    // The 12 month names (January first) and the 7 weekday names (Sunday
    // first), full or abbreviated, as "%B", "%b", "%A" and "%a" give them.
    QStringList MonthNames(bool abbreviated) const;
    QStringList WeekdayNames(bool abbreviated) const;

private:
    locale_t m_handle = static_cast<locale_t>(nullptr);
};

/*
 * Implements the move-only owner of a glibc locale_t. Create and Free keep the handle and the name
 * in step. The moves leave the source empty, so a handle is freed by one holder only. FormatTime
 * is the single path to strftime_l, and the month and weekday lists are built by formatting fixed
 * dates through it.
 */
#include "foundation/CrtLocale.h"

#include "foundation/LastError.h"

#include <cerrno>
#include <ctime>
#include <utility>

CCrtLocale::CCrtLocale(CCrtLocale&& other) noexcept
    : m_locale(std::exchange(other.m_locale, locale_t(0))), m_name(std::move(other.m_name))
{
}

CCrtLocale& CCrtLocale::operator=(CCrtLocale&& other) noexcept
{
    // Self-move must not free the handle it is about to keep.
    if (this != &other) {
        Free();
        m_locale = std::exchange(other.m_locale, locale_t(0));
        m_name = std::move(other.m_name);
    }
    return *this;
}

BOOL CCrtLocale::Create(const QString& name)
{
    Free();
    if (name.isEmpty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const QByteArray bytes = name.toUtf8();
    // errno is cleared first so that a failure that leaves it untouched can be told apart; such a
    // failure is then reported as ENOENT.
    errno = 0;
    locale_t l = newlocale(LC_ALL_MASK, bytes.constData(), locale_t(0));
    if (!l) {
        SetLastErrorFromErrno(errno ? errno : ENOENT);
        return FALSE;
    }
    m_locale = l;
    m_name = name;
    return TRUE;
}

void CCrtLocale::Free() noexcept
{
    if (m_locale)
        freelocale(m_locale);
    m_locale = locale_t(0);
    m_name.clear();
}

CCrtLocale CCrtLocale::Utf8(const QString& name)
{
    QString base = name;
    QString modifier;
    if (const qsizetype at = base.indexOf(u'@'); at >= 0) {
        modifier = base.mid(at);
        base.truncate(at);
    }
    if (const qsizetype dot = base.indexOf(u'.'); dot >= 0)
        base.truncate(dot);
    if (base.isEmpty())
        base = QStringLiteral("C");
    CCrtLocale loc;
    // The saver restores the caller's last error, so a failed Create here shows only as an invalid
    // result.
    CLastErrorSaver keep;
    loc.Create(base + QStringLiteral(".UTF-8") + modifier);
    return loc;
}

CCrtLocale CCrtLocale::Utf8(const QLocale& locale)
{
    return Utf8(locale.language() == QLocale::C ? QStringLiteral("C") : locale.name());
}

QString CCrtLocale::FormatTime(const char* format, const struct tm& time) const
{
    if (!m_locale)
        return QString();
    // strftime_l returns 0 when the text does not fit in 256 bytes, which gives an empty string.
    char buffer[256];
    const size_t n = strftime_l(buffer, sizeof buffer, format, &time, m_locale);
    return QString::fromUtf8(buffer, qsizetype(n));
}

QStringList CCrtLocale::MonthNames(bool abbreviated) const
{
    QStringList names;
    struct tm t = {};
    // Any valid fixed date works here: %b and %B read only tm_mon, and %a and %A below read only
    // tm_wday, so no date arithmetic is needed.
    t.tm_year = 100;
    t.tm_mday = 1;
    for (int m = 0; m < 12; ++m) {
        t.tm_mon = m;
        names.append(FormatTime(abbreviated ? "%b" : "%B", t));
    }
    return names;
}

QStringList CCrtLocale::WeekdayNames(bool abbreviated) const
{
    QStringList names;
    struct tm t = {};
    t.tm_year = 100;
    t.tm_mday = 1;
    for (int d = 0; d < 7; ++d) {
        t.tm_wday = d;
        names.append(FormatTime(abbreviated ? "%a" : "%A", t));
    }
    return names;
}

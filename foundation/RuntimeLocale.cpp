/*
 * Owns a C-library locale_t created by newlocale and always opened with the UTF-8 codeset, so
 * strftime_l output can be decoded as UTF-8. The handle is released by freelocale in the
 * destructor. Moves transfer ownership and leave the source null, so no handle is freed twice.
 * Month and weekday names come from formatting a zeroed struct tm with only the month or weekday
 * field varied.
 */
#include "foundation/RuntimeLocale.h"

#include <QStringList>

#include <ctime>

CRuntimeLocale::CRuntimeLocale(const QString& name)
{
    // "ru_RU.KOI8-R@mod" -> "ru_RU.UTF-8@mod"
    QString base = name;
    QString modifier;
    // The modifier is cut off first, so a '.' inside it is not taken for the start of the codeset.
    // An empty name becomes "C.UTF-8".
    if (const qsizetype at = base.indexOf(u'@'); at >= 0) {
        modifier = base.mid(at);
        base.truncate(at);
    }
    if (const qsizetype dot = base.indexOf(u'.'); dot >= 0)
        base.truncate(dot);
    if (base.isEmpty())
        base = QStringLiteral("C");
    const QByteArray full = (base + QStringLiteral(".UTF-8") + modifier).toUtf8();
    // newlocale returns null when the locale is not installed, and IsValid then reports false.
    m_handle = newlocale(LC_ALL_MASK, full.constData(), static_cast<locale_t>(nullptr));
}

CRuntimeLocale CRuntimeLocale::ForLocale(const QLocale& locale)
{
    return CRuntimeLocale(locale.language() == QLocale::C ? QStringLiteral("C") : locale.name());
}

CRuntimeLocale::~CRuntimeLocale()
{
    if (m_handle)
        freelocale(m_handle);
}

CRuntimeLocale::CRuntimeLocale(CRuntimeLocale&& other) noexcept : m_handle(other.m_handle)
{
    other.m_handle = static_cast<locale_t>(nullptr);
}

CRuntimeLocale& CRuntimeLocale::operator=(CRuntimeLocale&& other) noexcept
{
    // Without the self-move check, the handle would be freed and then kept as m_handle.
    if (this != &other) {
        if (m_handle)
            freelocale(m_handle);
        m_handle = other.m_handle;
        other.m_handle = static_cast<locale_t>(nullptr);
    }
    return *this;
}

QString CRuntimeLocale::FormatTime(const char* format, const struct tm& time) const
{
    if (!m_handle)
        return QString();
    char buffer[256];
    // strftime_l returns 0 when the result does not fit in 256 bytes, which yields an empty
    // string.
    const size_t n = strftime_l(buffer, sizeof buffer, format, &time, m_handle);
    return QString::fromUtf8(buffer, qsizetype(n));
}

QStringList CRuntimeLocale::MonthNames(bool abbreviated) const
{
    QStringList names;
    struct tm t = {};
    // %b and %B read only tm_mon, and %a and %A read only tm_wday, so the other fields need not
    // form a real date.
    t.tm_year = 100;
    t.tm_mday = 1;
    for (int m = 0; m < 12; ++m) {
        t.tm_mon = m;
        names.append(FormatTime(abbreviated ? "%b" : "%B", t));
    }
    return names;
}

QStringList CRuntimeLocale::WeekdayNames(bool abbreviated) const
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

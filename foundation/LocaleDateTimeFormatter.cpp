/*
 * Turns OleDateTime values into text in a locale's short date pattern and time pattern. A
 * LocaleDateTimeFormatter reads both patterns once in its constructor. When the locale's zero
 * digit is ASCII "0" and the time pattern splits into known parts, FormatTime builds the time text
 * itself; otherwise QLocale formats it. Format splits the date into components, reuses the date
 * text while the day repeats, and picks the date, the time or both from the flags. The free
 * functions make a formatter for a single call, and the LCID overload chooses a QLocale first.
 */
#include "foundation/LocaleDateTimeFormatter.h"

#include "foundation/DateTextParser.h"

#include <QTime>

#include <cmath>

QString FormatDateTimeWithLocale(const OleDateTime& date, DWORD flags, const QLocale& locale)
{
    return LocaleDateTimeFormatter(locale).Format(date, flags);
}

LocaleDateTimeFormatter::LocaleDateTimeFormatter(const QLocale& locale)
    : m_locale(locale),
      m_datePattern(GetShortDatePattern(locale)),
      m_timePattern(GetTimePatternWithoutZone(locale))
{
    // FormatTime writes the digits '0'..'9' directly, so parsing is tried only for ASCII-digit
    // locales; the && short-circuits, which leaves m_timeParts empty otherwise.
    m_ownTime = locale.zeroDigit() == QLatin1String("0") && ParseTimePattern();
}

bool LocaleDateTimeFormatter::ParseTimePattern()
{
    const QString& p = m_timePattern;
    bool hasAmPm = false;
    QList<TimePart> parts;
    // Adjacent literal characters and quoted texts merge into one Literal part, so "H:mm" yields
    // Hour24, Literal ":", Minute.
    const auto literal = [&parts](QStringView text) {
        if (parts.isEmpty() || parts.last().kind != TimePart::Literal)
            parts.append(TimePart());
        parts.last().text += text;
    };
    for (qsizetype i = 0; i < p.size();) {
        const QChar c = p[i];
        if (c == u'\'') {
            // Quoted text; two quotes stand for one, inside quotes or out.
            if (i + 1 < p.size() && p[i + 1] == u'\'') {
                literal(u"'");
                i += 2;
                continue;
            }
            qsizetype j = i + 1;
            QString text;
            for (;; ++j) {
                // An unclosed quote rejects the whole pattern, and the time then falls back to
                // QLocale.
                if (j >= p.size())
                    return false;
                if (p[j] == u'\'') {
                    if (j + 1 < p.size() && p[j + 1] == u'\'') {
                        text += u'\'';
                        ++j;
                        continue;
                    }
                    break;
                }
                text += p[j];
            }
            literal(text);
            i = j + 1;
            continue;
        }
        // Any non-letter, such as ':', '.' or a space, is copied as it stands.
        if (!c.isLetter()) {
            literal(QStringView(&p.constData()[i], 1));
            ++i;
            continue;
        }
        // n counts the run of one letter: "HH" gives width 2, "H" width 1.
        qsizetype n = 1;
        while (i + n < p.size() && p[i + n] == c)
            ++n;
        TimePart part;
        part.width = int(n);
        switch (c.unicode()) {
        case u'h': part.kind = TimePart::Hour12; break;
        case u'H': part.kind = TimePart::Hour24; break;
        case u'm': part.kind = TimePart::Minute; break;
        case u's': part.kind = TimePart::Second; break;
        case u'A':
        case u'a':
            // Only "AP" (upper case) and "ap" (lower case).
            if (n != 1 || i + 1 >= p.size() || p[i + 1] != QChar(c.unicode() == u'A' ? u'P' : u'p'))
                return false;
            part.kind = c.unicode() == u'A' ? TimePart::AmPmUpper : TimePart::AmPmLower;
            // Both letters of "AP" or "ap" are consumed.
            n = 2;
            hasAmPm = true;
            break;
        default: return false;
        }
        // Runs of three or more, such as "hhh", are rejected, as are letters other than h, H, m, s
        // and the AM/PM pair.
        if (n > 2)
            return false;
        parts.append(part);
        i += n;
    }
    // "h" is the 12-hour clock only beside an AM/PM part.
    for (TimePart& part : parts) {
        if (part.kind == TimePart::Hour12 && !hasAmPm)
            part.kind = TimePart::Hour24;
    }
    m_timeParts = parts;
    // The first index is 0 for upper case and 1 for lower case; the second is 0 for AM and 1 for
    // PM, matching how FormatTime reads them.
    m_amPm[0][0] = m_locale.amText().toUpper();
    m_amPm[0][1] = m_locale.pmText().toUpper();
    m_amPm[1][0] = m_locale.amText().toLower();
    m_amPm[1][1] = m_locale.pmText().toLower();
    return true;
}

QString LocaleDateTimeFormatter::FormatTime(int hour, int minute, int second) const
{
    QString out;
    out.reserve(16);
    const auto number = [&out](int value, int width) {
        // Width 2 always pads: 7 prints "07" with "mm" and "7" with "m"; values 10..59 print two
        // digits either way.
        if (width == 2 || value >= 10)
            out += QChar(u'0' + value / 10);
        out += QChar(u'0' + value % 10);
    };
    for (const TimePart& part : m_timeParts) {
        switch (part.kind) {
        case TimePart::Literal: out += part.text; break;
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        case TimePart::Hour12: number(hour % 12 == 0 ? 12 : hour % 12, part.width); break;
        case TimePart::Hour24: number(hour, part.width); break;
        case TimePart::Minute: number(minute, part.width); break;
        case TimePart::Second: number(second, part.width); break;
        case TimePart::AmPmUpper: out += m_amPm[0][hour < 12 ? 0 : 1]; break;
        case TimePart::AmPmLower: out += m_amPm[1][hour < 12 ? 0 : 1]; break;
        }
    }
    return out;
}

QString LocaleDateTimeFormatter::Format(const OleDateTime& date, DWORD flags)
{
    if (date.GetStatus() == OleDateTime::null)
        return QString();
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!date.GetComponents(y, mo, d, h, mi, s))
        return QStringLiteral("Invalid DateTime");
    const QDate day(y, mo, d);
    // m_day starts as an invalid QDate, so the first call always formats; after that, dates on the
    // same day skip QLocale.
    if (day != m_day) {
        m_dayText = m_locale.toString(day, m_datePattern);
        m_day = day;
    }
    // When both flags are set, this test fails and the time alone is returned below.
    if (flags & VAR_DATEVALUEONLY && !(flags & VAR_TIMEVALUEONLY))
        return m_dayText;
    const QString timeText = m_ownTime ? FormatTime(h, mi, s) : m_locale.toString(QTime(h, mi, s), m_timePattern);
    if (flags & VAR_TIMEVALUEONLY)
        return timeText;
    const bool midnight = h == 0 && mi == 0 && s == 0;
    // A non-midnight time on day 0, such as 0.5 (noon on 1899-12-30), prints only the time; trunc
    // also gives 0 for -0.5, the same noon.
    if (!midnight && std::trunc(date.Value()) == 0.0)
        return timeText;
    return m_dayText + QLatin1Char(' ') + timeText;
}

QString FormatDateTimeWithLocale(const OleDateTime& date, DWORD flags, LCID lcid)
{
    // Only these two ids map to fixed locales; every other id, including 0x400 and 0x800, uses the
    // system locale.
    switch (lcid) {
    case 0x409: return FormatDateTimeWithLocale(date, flags, QLocale(QLocale::English, QLocale::UnitedStates));
    case 0x419: return FormatDateTimeWithLocale(date, flags, QLocale(QLocale::Russian, QLocale::Russia));
    default: return FormatDateTimeWithLocale(date, flags, QLocale::system());
    }
}

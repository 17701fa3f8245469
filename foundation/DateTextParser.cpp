/*
 * Parses dates typed in a locale's date pattern, and derives the patterns to parse with.
 * ParseLocalizedDate walks pattern and text together: TokenAt picks the longest token at the
 * pattern position, ReadNumber and MatchName consume digits or a locale name from the text, and a
 * literal pattern character must match one text character. Month and weekday names come from the
 * CCrtLocale once per call. GetMonthDayPart, GetShortDatePattern and GetTimePatternWithoutZone
 * rewrite QLocale patterns by plain string search.
 */
#include "foundation/DateTextParser.h"

#include "foundation/TextCompare.h"
#include "foundation/TextUtils.h"

#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <initializer_list>

namespace {

enum class TokenKind { WeekdayFull, WeekdayShort, Day, MonthFull, MonthShort, MonthNumber, YearFull, YearTwoDigits, YearOneDigit };

struct DateToken {
    QStringView text;
    TokenKind kind;
};

// Longer tokens of a letter come first so that "dddd" is not read as "d" four times.
constexpr DateToken kDateTokens[] = {
    {u"dddd", TokenKind::WeekdayFull},  {u"ddd", TokenKind::WeekdayShort}, {u"dd", TokenKind::Day},
    {u"d", TokenKind::Day},             {u"MMMM", TokenKind::MonthFull},   {u"MMM", TokenKind::MonthShort},
    {u"MM", TokenKind::MonthNumber},    {u"M", TokenKind::MonthNumber},    {u"yyyyy", TokenKind::YearFull},
    {u"yyyy", TokenKind::YearFull},     {u"yy", TokenKind::YearTwoDigits}, {u"y", TokenKind::YearOneDigit},
};

// Tokens are tried in table order, so the first hit is the longest of its letter; "yyy" reads as
// "yy" and then "y".
const DateToken* TokenAt(QStringView pattern, qsizetype pos)
{
    const QStringView rest = pattern.sliced(pos);
    for (const DateToken& token : kDateTokens) {
        if (rest.startsWith(token.text))
            return &token;
    }
    return nullptr;
}

enum class NumberRead { Ok, None, Overflow };

// Reads a run of decimal digits at pos into value.
NumberRead ReadNumber(QStringView text, qsizetype& pos, std::uint32_t& value)
{
    // The sum is kept in 64 bits and checked after each digit, so it cannot wrap before the test:
    // "4294967296" stops at its last digit as Overflow.
    std::uint64_t v = 0;
    qsizetype i = pos;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        v = v * 10 + (text[i].unicode() - u'0');
        if (v > UINT32_MAX)
            return NumberRead::Overflow;
        ++i;
    }
    // pos moves only on success, so None and Overflow leave the text position where it was.
    if (i == pos)
        return NumberRead::None;
    pos = i;
    value = static_cast<std::uint32_t>(v);
    return NumberRead::Ok;
}

// The index of the first name that the text at pos starts with, ignoring case; -1 when none.
int MatchName(QStringView text, qsizetype& pos, const QStringList& names)
{
    // Names are tried in list order and the first that fits wins, even when a later, longer name
    // would also fit.
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        // Empty names are skipped because an empty match would succeed without consuming any text.
        if (name.isEmpty() || pos + name.size() > text.size())
            continue;
        if (EqualsNoCase(text.sliced(pos, name.size()), name)) {
            pos += name.size();
            return i;
        }
    }
    return -1;
}

qsizetype IndexOfFirst(const QString& text, std::initializer_list<QStringView> tokens, qsizetype& length)
{
    for (const QStringView token : tokens) {
        // Tokens are passed longest first, so in "d MMMM yyyy" the month is found as "MMMM" at 2
        // with length 4, not as "M".
        const qsizetype at = text.indexOf(token);
        if (at >= 0) {
            length = token.size();
            return at;
        }
    }
    return -1;
}

} // namespace

QString GetMonthDayDatePattern(const QLocale& locale, BOOL longForm)
{
    return GetMonthDayPart(locale.dateFormat(longForm ? QLocale::LongFormat : QLocale::ShortFormat));
}

QString GetMonthDayPart(QStringView datePattern)
{
    QString pattern = datePattern.toString();
    if (pattern.isEmpty())
        return QString();
    // Weekday names are masked so that their letters are not taken for the day.
    pattern.replace(QStringLiteral("dddd"), QStringLiteral("XXXX"));
    pattern.replace(QStringLiteral("ddd"), QStringLiteral("XXX"));

    qsizetype monthLength = 0;
    qsizetype dayLength = 0;
    const qsizetype month = IndexOfFirst(pattern, {u"MMMM", u"MMM", u"MM", u"M"}, monthLength);
    const qsizetype day = IndexOfFirst(pattern, {u"dd", u"d"}, dayLength);
    if (month < 0 || day < 0)
        return QString();

    // Example: "dddd, MMMM d, yyyy" is masked to "XXXX, MMMM d, yyyy"; month is at 6 with length 4
    // and day at 11 with length 1, so the span is "MMMM d".
    const qsizetype start = std::min(month, day);
    const qsizetype end = month > day ? month + monthLength : day + dayLength;
    const QString span = pattern.mid(start, end - start).trimmed();
    // A masked weekday, a year or an era letter inside the span refuses the part: "d yyyy MMMM"
    // spans all three tokens and contains "y".
    for (const QStringView blocker : {u"XXXX", u"XXX", u"y", u"g"}) {
        if (span.contains(blocker))
            return QString();
    }
    return span;
}

BOOL ParseLocalizedDate(QStringView text, QStringView pattern, const CCrtLocale& locale, OleDateTime& date,
                        int currentYear)
{
    const QStringList monthsFull = locale.MonthNames(false);
    const QStringList monthsShort = locale.MonthNames(true);
    const QStringList weekdaysFull = locale.WeekdayNames(false);
    const QStringList weekdaysShort = locale.WeekdayNames(true);

    // -1 marks day and month as unread, so the range test below fails unless the text supplied
    // both; the year starts as currentYear for patterns without one.
    std::int64_t day = -1;
    std::int64_t month = -1;
    std::int64_t year = currentYear;

    qsizetype p = 0;
    qsizetype t = 0;
    for (;;) {
        while (p < pattern.size() && IsUnicodeWhiteSpace(pattern[p].unicode()))
            ++p;
        if (p >= pattern.size())
            break;
        const DateToken* token = TokenAt(pattern, p);
        while (t < text.size() && IsUnicodeWhiteSpace(text[t].unicode()))
            ++t;
        // Running out of text before the pattern ends is not an error: "15.01" under "dd.MM.yyyy"
        // gives 15 January of the current year.
        if (t >= text.size())
            break;

        if (!token) {
            // A literal must match exactly, case included; a mismatch stops parsing rather than
            // failing, leaving the range test to judge what was read.
            if (pattern[p] != text[t])
                break;
            ++p;
            ++t;
            continue;
        }

        std::uint32_t number = 0;
        NumberRead read = NumberRead::Ok;
        bool ok = true;
        switch (token->kind) {
        case TokenKind::Day:
            read = ReadNumber(text, t, number);
            if (read == NumberRead::Ok)
                day = number;
            break;
        case TokenKind::MonthNumber:
            read = ReadNumber(text, t, number);
            if (read == NumberRead::Ok)
                month = number;
            break;
        case TokenKind::MonthFull:
        case TokenKind::MonthShort: {
            const int index = MatchName(text, t, token->kind == TokenKind::MonthFull ? monthsFull : monthsShort);
            ok = index >= 0;
            if (ok)
                month = index + 1;
            break;
        }
        case TokenKind::WeekdayFull:
        case TokenKind::WeekdayShort:
            ok = MatchName(text, t, token->kind == TokenKind::WeekdayFull ? weekdaysFull : weekdaysShort) >= 0;
            break;
        case TokenKind::YearOneDigit:
            read = ReadNumber(text, t, number);
            // Example with currentYear 2024: "7" gives 2027, and under "yy" "99" gives 2099, never
            // 1999. A longer run such as "17" fails ok and stops parsing.
            ok = number <= 9;
            if (read == NumberRead::Ok && ok)
                year = currentYear - currentYear % 10 + number;
            break;
        case TokenKind::YearTwoDigits:
            read = ReadNumber(text, t, number);
            ok = number <= 99;
            if (read == NumberRead::Ok && ok)
                year = currentYear - currentYear % 100 + number;
            break;
        case TokenKind::YearFull:
            read = ReadNumber(text, t, number);
            if (read == NumberRead::Ok)
                year = number;
            break;
        }
        // A number too long for 32 bits refuses the whole text: stopping there
        // would let "15.01.99999999999" pass with the current year.
        if (read == NumberRead::Overflow)
            return FALSE;
        // None means a number token met a non-digit; this also stops parsing and keeps what was
        // read.
        if (read == NumberRead::None || !ok)
            break;
        p += token->text.size();
    }

    if (day < 1 || day > 31 || month < 1 || month > 12 || year < 0 || year > 9999)
        return FALSE;
    // The ranges above admit 31 February and years the date type cannot hold.
    OleDateTime parsed;
    if (!parsed.SetDate(int(year), int(month), int(day)))
        return FALSE;
    date = parsed;
    return TRUE;
}

BOOL ParseLocalizedDate(QStringView text, QStringView pattern, const CCrtLocale& locale, OleDateTime& date)
{
    return ParseLocalizedDate(text, pattern, locale, date, OleDateTime::GetCurrentTime().GetYear());
}

int GetDaysInMonth(int month, int year)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    // Example: 1900 is divisible by 100 but not by 400, so its February has 28 days; 2000 has 29.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

int GetDaysInMonthOf(const OleDateTime& date)
{
    if (!date.IsValid())
        return 0;
    return GetDaysInMonth(date.GetMonth(), date.GetYear());
}

QString GetTimePatternWithoutZone(const QLocale& locale)
{
    const QString pattern = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (const QChar c : pattern) {
        // A quote toggles the state and is kept itself, so quoted literal text keeps its letters,
        // 't' included.
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        out += c;
    }
    return out.trimmed();
}

QString GetShortDatePattern(const QLocale& locale)
{
    QString pattern = locale.dateFormat(QLocale::ShortFormat);
    // Only the first "yy" is widened, and only when no "yyyy" exists: "d/M/yy" becomes "d/M/yyyy".
    if (!pattern.contains(QStringLiteral("yyyy"))) {
        const qsizetype at = pattern.indexOf(QStringLiteral("yy"));
        if (at >= 0)
            pattern.replace(at, 2, QStringLiteral("yyyy"));
    }
    return pattern;
}

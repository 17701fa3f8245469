/*
 * Tests reading a date typed under a locale's date pattern, the locale wrapper that supplies month
 * and weekday names, taking the month-and-day part out of a full pattern, the number of days in a
 * month, and short patterns with a four-digit year. The parser tests share an English and a
 * Russian locale, built once for the whole suite. They are skipped when either locale is missing
 * from the system. Each parse starts from a known date, so a refused text can be shown to leave
 * that date untouched.
 */
#include "foundation/DateTextParser.h"

#include <gtest/gtest.h>

namespace {

// The locales are held in static pointers, so SetUpTestSuite builds them once and
// TearDownTestSuite frees them after the last test, not around every test.
class DateTextParserTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_english = new CCrtLocale(CCrtLocale::Utf8(QStringLiteral("en_US")));
        s_russian = new CCrtLocale(CCrtLocale::Utf8(QStringLiteral("ru_RU")));
    }
    static void TearDownTestSuite()
    {
        delete s_english;
        delete s_russian;
    }
    void SetUp() override
    {
        // GTEST_SKIP in SetUp marks the test as skipped instead of failed. The pointers are
        // already set here, because SetUpTestSuite runs before any SetUp.
        if (!s_english->IsValid() || !s_russian->IsValid())
            GTEST_SKIP() << "en_US and ru_RU locales are not installed";
    }
    static CCrtLocale* s_english;
    static CCrtLocale* s_russian;
};

CCrtLocale* DateTextParserTest::s_english = nullptr;
CCrtLocale* DateTextParserTest::s_russian = nullptr;

// Spaces around fields and text after the last field are ignored, and a trailing year may be left
// out. Names are matched without regard to case, and Russian accepts the name forms used inside a
// date. One- and two-digit years become 20xx: "7" under y is 2027. Refused texts include day 0 or
// 32, month 13, a missing field or a wrong separator, a sign, a year above 9999, unknown names,
// and English names under the Russian locale.
TEST_F(DateTextParserTest, ParsesUnderThePattern)
{
    struct Case {
        const char16_t* text;
        const char16_t* pattern;
        bool russian;
        int year, month, day;  // year 0: the text is refused
    };
    // The reference year 2023 stands for the current one.
    const Case cases[] = {
        {u"15.01", u"dd.MM", false, 2023, 1, 15},
        {u"  15 . 1 ", u"dd.MM", false, 2023, 1, 15},
        {u"15.01.2023xyz", u"dd.MM.yyyy", false, 2023, 1, 15},
        {u"1/5/2024", u"M/d/yyyy", false, 2024, 1, 5},
        {u"15.01.02024", u"dd.MM.yyyyy", false, 2024, 1, 15},
        {u"12/31/99", u"M/d/yy", false, 2099, 12, 31},
        {u"3/4/7", u"M/d/y", false, 2027, 3, 4},
        // A short year out of range only ends parsing; the current year stays.
        {u"3/4/10", u"M/d/y", false, 2023, 3, 4},
        {u"3/4/100", u"M/d/yy", false, 2023, 3, 4},
        {u"15.01", u"dd.MM.yyyy", false, 2023, 1, 15},
        {u"January 15", u"MMMM d", false, 2023, 1, 15},
        {u"SEPTEMBER 9", u"MMMM d", false, 2023, 9, 9},
        {u"dec 24", u"MMM d", false, 2023, 12, 24},
        {u"Sunday, January 15, 2023", u"dddd, MMMM d, yyyy", false, 2023, 1, 15},
        {u"Sun, Jan 15, 2023", u"ddd, MMM d, yyyy", false, 2023, 1, 15},
        {u"29.02.2024", u"dd.MM.yyyy", false, 2024, 2, 29},
        {u"15 января 2024", u"d MMMM yyyy", true, 2024, 1, 15},
        {u"3 МАЯ", u"d MMMM", true, 2023, 5, 3},
        {u"3 мая", u"d MMM", true, 2023, 5, 3},
        {u"7 дек", u"d MMM", true, 2023, 12, 7},
        {u"воскресенье, 15 января 2023", u"dddd, d MMMM yyyy", true, 2023, 1, 15},
        {u"15.01.2023", u"dd.MM.yyyy", true, 2023, 1, 15},
        // Refused.
        {u"32.01", u"dd.MM", false, 0, 0, 0},
        {u"0.01", u"dd.MM", false, 0, 0, 0},
        {u"15.13", u"dd.MM", false, 0, 0, 0},
        {u"5", u"d.MM", false, 0, 0, 0},
        {u"15-01", u"dd.MM", false, 0, 0, 0},
        {u"+5.01", u"d.MM", false, 0, 0, 0},
        {u"", u"dd.MM", false, 0, 0, 0},
        {u"1/1/10000", u"M/d/yyyy", false, 0, 0, 0},
        {u"Smarch 3", u"MMMM d", false, 0, 0, 0},
        {u"Funday, January 15, 2023", u"dddd, MMMM d, yyyy", false, 0, 0, 0},
        {u"15 January", u"d MMMM", true, 0, 0, 0},
        // Calendar dates the date type rejects.
        {u"31.02.2024", u"dd.MM.yyyy", false, 0, 0, 0},
        {u"29.02.2023", u"dd.MM.yyyy", false, 0, 0, 0},
        {u"31.04", u"dd.MM", false, 0, 0, 0},
        {u"01.01.0099", u"dd.MM.yyyy", false, 0, 0, 0},
        // Digit runs that do not fit 32 bits must not wrap into a small day or month.
        {u"4294967311.01", u"dd.MM", false, 0, 0, 0},
        {u"15.4294967297", u"dd.MM", false, 0, 0, 0},
        {u"15.01.4294969319", u"dd.MM.yyyy", false, 0, 0, 0},
    };
    // A noon date in another year, so that a refused parse which still wrote a result would show
    // in the comparison.
    const OleDateTime before(2000, 6, 1, 12, 0, 0);
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        OleDateTime date = before;
        const BOOL ok = ParseLocalizedDate(text, QString::fromUtf16(c.pattern), c.russian ? *s_russian : *s_english,
                                           date, 2023);
        if (c.year == 0) {
            EXPECT_FALSE(ok) << text.toStdString();
            // A refused text must leave the date exactly as it came in, not partly filled.
            EXPECT_EQ(date, before) << text.toStdString();
        } else {
            ASSERT_TRUE(ok) << text.toStdString();
            // The parsed date carries midnight, replacing the noon of before.
            EXPECT_EQ(date, OleDateTime(c.year, c.month, c.day, 0, 0, 0)) << text.toStdString();
        }
    }
}

TEST_F(DateTextParserTest, YearDefaultsToTheCurrentOne)
{
    // The year is read both before and after the call, so the test still passes if the year
    // changes while it runs.
    const int yearBefore = OleDateTime::GetCurrentTime().GetYear();
    OleDateTime date;
    // With no reference year given, the current year fills the missing year.
    ASSERT_TRUE(ParseLocalizedDate(u"15.01", u"dd.MM", *s_english, date));
    const int yearAfter = OleDateTime::GetCurrentTime().GetYear();
    EXPECT_TRUE(date.GetYear() == yearBefore || date.GetYear() == yearAfter);
    EXPECT_EQ(date.GetMonth(), 1);
    EXPECT_EQ(date.GetDay(), 15);
}

TEST(CrtLocale, NamesOfMonthsAndWeekdays)
{
    // Here the locale is built from a QLocale and below from a name string; IsValid tells whether
    // the system has that locale.
    const CCrtLocale russian = CCrtLocale::Utf8(QLocale(QLocale::Russian, QLocale::Russia));
    // Another code set in the name is read as UTF-8 all the same.
    const CCrtLocale koi8 = CCrtLocale::Utf8(QStringLiteral("ru_RU.KOI8-R"));
    const CCrtLocale unknown = CCrtLocale::Utf8(QStringLiteral("xx_YY"));
    if (!russian.IsValid() || !koi8.IsValid())
        GTEST_SKIP() << "ru_RU locale is not installed";
    // The flag asks for short names: false gives the full month name in the form used inside a
    // date, true the short weekday name. Index 0 is January or Sunday.
    EXPECT_EQ(russian.MonthNames(false).value(0), QStringLiteral("января"));
    EXPECT_EQ(koi8.MonthNames(false).value(0), QStringLiteral("января"));
    EXPECT_EQ(russian.WeekdayNames(true).value(0), QStringLiteral("Вс"));
    EXPECT_EQ(russian.MonthNames(true).size(), 12);
    EXPECT_EQ(russian.WeekdayNames(false).size(), 7);
    EXPECT_FALSE(unknown.IsValid());
    // An unknown locale still answers with empty names rather than failing; QList::value also
    // returns an empty string when the list is empty.
    EXPECT_TRUE(unknown.MonthNames(false).value(0).isEmpty());
}

TEST(MonthDayPattern, PartOfTheDatePattern)
{
    struct Case {
        const char16_t* pattern;
        const char16_t* expected;
    };
    // The part runs from the first month or day field to the last one, and keeps any literal text
    // between them. The result is empty when a year, a weekday or another field lies between month
    // and day, or when either of them is missing.
    const Case cases[] = {
        {u"M/d/yyyy", u"M/d"},
        {u"dd.MM.yyyy", u"dd.MM"},
        {u"dddd, MMMM d, yyyy", u"MMMM d"},
        {u"dddd, d MMMM yyyy 'г'.", u"d MMMM"},
        {u"yyyy-MM-dd", u"MM-dd"},
        {u"yyyy年M月d日dddd", u"M月d"},
        {u"MMM yyyy d", u""},
        {u"d dddd MMMM", u""},
        {u"d g MM", u""},
        {u"yyyy", u""},
        {u"MM/yyyy", u""},
        {u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetMonthDayPart(c.pattern), QString::fromUtf16(c.expected)) << QString::fromUtf16(c.pattern).toStdString();

    // TRUE gives the pattern with the month's name, FALSE the numeric one.
    EXPECT_EQ(GetMonthDayDatePattern(QLocale(QLocale::English, QLocale::UnitedStates), TRUE), QStringLiteral("MMMM d"));
    EXPECT_EQ(GetMonthDayDatePattern(QLocale(QLocale::Russian, QLocale::Russia), FALSE), QStringLiteral("dd.MM"));
}

TEST(DaysInMonth, GregorianRule)
{
    struct Case {
        int month, year, days;
    };
    // A month outside 1 to 12 gives 0. February follows the Gregorian rule, so 1900 has 28 days
    // and 2000 has 29.
    const Case cases[] = {
        {1, 2023, 31}, {2, 2023, 28}, {2, 2024, 29}, {2, 1900, 28}, {2, 2000, 29},
        {4, 2023, 30}, {12, 9999, 31}, {0, 2023, 0}, {13, 2023, 0}, {-1, 2023, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetDaysInMonth(c.month, c.year), c.days) << c.month << "/" << c.year;

    EXPECT_EQ(GetDaysInMonthOf(OleDateTime(2024, 2, 10, 8, 0, 0)), 29);
    // Invalid and null dates give 0 instead of a month length.
    EXPECT_EQ(GetDaysInMonthOf(OleDateTime::Invalid()), 0);
    EXPECT_EQ(GetDaysInMonthOf(OleDateTime::Null()), 0);
}

} // namespace

namespace {

TEST(ShortDatePattern, TheYearIsWrittenInFull)
{
    // Formatting 1 March 2024 must show "2024" exactly once, which catches both a two-digit year
    // and a repeated year field.
    for (const char* name : {"en_US", "de_DE", "ru_RU", "en_GB", "ja_JP"}) {
        const QLocale locale{QString::fromLatin1(name)};
        const QString pattern = GetShortDatePattern(locale);
        EXPECT_TRUE(pattern.contains(QStringLiteral("yyyy"))) << name << ": " << pattern.toStdString();
        EXPECT_EQ(locale.toString(QDate(2024, 3, 1), pattern).count(QStringLiteral("2024")), 1) << name;
    }
    // The US pattern keeps month before day and ends in a full year.
    EXPECT_EQ(GetShortDatePattern(QLocale(QStringLiteral("en_US"))), QStringLiteral("M/d/yyyy"));
}

} // namespace

/*
 * Checks the CSV text helpers: quoting one cell under a given delimiter, checking and repairing a
 * delimiter the user chose, and picking a list separator from a locale. Each table row makes one
 * call and compares its result with the expected text, and the row's name is printed when they
 * differ.
 */
#include "foundation/CsvText.h"

#include <gtest/gtest.h>

namespace {

TEST(CsvQuote, Cells)
{
    // The cell is computed while the table is built, so every call runs before the first
    // comparison; name only labels a failing row.
    struct Case {
        const char* name;
        QString cell;
        const char16_t* expected;
    };
    // A cell gets quotation marks when it holds a quotation mark, the delimiter, a line break or a
    // tab, and inner quotation marks are doubled. CR LF and LF CR pairs become one LF, but a lone
    // CR is kept. In CsvQuoteText, -1 means the whole string: a text length of 2 leaves "ab",
    // which holds no delimiter, and a delimiter length of 1 makes ";" alone the delimiter.
    const Case cases[] = {
        {"plain", CsvQuoteField(u"Cash 10", u";"), u"Cash 10"},
        {"quotation mark doubled", CsvQuoteField(u"a\"b", u";"), u"\"a\"\"b\""},
        {"delimiter", CsvQuoteField(u"a;b", u";"), u"\"a;b\""},
        {"other delimiter kept plain", CsvQuoteField(u"a;b", u","), u"a;b"},
        {"CR LF becomes LF", CsvQuoteField(u"a\r\nb", u";"), u"\"a\nb\""},
        {"LF CR becomes LF", CsvQuoteField(u"a\n\rb", u";"), u"\"a\nb\""},
        {"CR LF CR LF", CsvQuoteField(u"\r\n\r\n", u";"), u"\"\n\n\""},
        {"lone LF", CsvQuoteField(u"a\nb", u";"), u"\"a\nb\""},
        {"lone CR", CsvQuoteField(u"a\rb", u";"), u"\"a\rb\""},
        {"tab", CsvQuoteField(u"a\tb", u";"), u"\"a\tb\""},
        {"tab delimiter", CsvQuoteField(u"a\tb", u"\t"), u"\"a\tb\""},
        {"non-ASCII", CsvQuoteField(u"Ёж", u";"), u"Ёж"},
        {"empty", CsvQuoteField(u"", u";"), u""},
        {"null", CsvQuoteField(QStringView(), u";"), u""},
        {"multi-character delimiter absent", CsvQuoteField(u"a|b", u"||"), u"a|b"},
        {"multi-character delimiter", CsvQuoteField(u"a||b", u"||"), u"\"a||b\""},
        {"multi-character delimiter odd run", CsvQuoteField(u"a|||b", u"||"), u"\"a|||b\""},
        {"text length", CsvQuoteText(u"ab;c", 2, u";", -1), u"ab"},
        {"delimiter length", CsvQuoteText(u"a;b", -1, u";,", 1), u"\"a;b\""},
        {"empty delimiter never matches", CsvQuoteField(u"a;b", u""), u"a;b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.cell, QString::fromUtf16(c.expected)) << c.name;
}

TEST(ValidateCsvDelimiter, ChecksAndRepairs)
{
    struct Case {
        const char16_t* delimiter;
        BOOL correct;
        BOOL expected;
        const char16_t* after;
    };
    // A valid delimiter is non-empty, at most three characters long and has no quotation mark.
    // With repair, an empty one becomes a tab, a longer one is cut to three characters, a
    // quotation mark becomes an apostrophe, and CR and LF become spaces. An invalid delimiter
    // returns FALSE whether or not it was repaired.
    const Case cases[] = {
        {u";", TRUE, TRUE, u";"},
        {u"\t", TRUE, TRUE, u"\t"},
        {u";;;", TRUE, TRUE, u";;;"},
        {u"", TRUE, FALSE, u"\t"},
        {u"", FALSE, FALSE, u""},
        {u";;;;", TRUE, FALSE, u";;;"},
        {u";;;;", FALSE, FALSE, u";;;;"},
        {u"\"", TRUE, FALSE, u"'"},
        {u"a\r\n", TRUE, FALSE, u"a  "},
        {u"ab\"cd", TRUE, FALSE, u"ab'"},
        {u";\"", FALSE, FALSE, u";\""},
    };
    for (const Case& c : cases) {
        QString delimiter = QString::fromUtf16(c.delimiter);
        // The call may rewrite delimiter in place, so the string is compared only after the return
        // value.
        EXPECT_EQ(ValidateCsvDelimiter(delimiter, c.correct), c.expected) << delimiter.toStdString();
        EXPECT_EQ(delimiter, QString::fromUtf16(c.after));
    }
}

TEST(LocaleListSeparator, FollowsTheDecimalSeparator)
{
    // A decimal comma, as in the Russian and German locales, gets a semicolon; a decimal point, as
    // in US English and the C locale, gets a comma.
    EXPECT_EQ(GetLocaleListSeparator(QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral(","));
    EXPECT_EQ(GetLocaleListSeparator(QLocale(QLocale::Russian, QLocale::Russia)), QStringLiteral(";"));
    EXPECT_EQ(GetLocaleListSeparator(QLocale(QLocale::German, QLocale::Germany)), QStringLiteral(";"));
    EXPECT_EQ(GetLocaleListSeparator(QLocale::c()), QStringLiteral(","));
}

} // namespace

/*
 * Tests the reader and checker for tab-separated string tables. Parse turns file bytes into rows,
 * each tagged with a "file:line" origin, and collects one message per bad line. PrintfConversions
 * and Placeholders pull out the format pieces a translation must keep. Check validates a complete
 * row list against the table size. The Rows helper builds rows with "t.tsv:N" origins so that
 * Check's messages can be compared word for word.
 */
#include "resources/StringTableSource.h"

#include <gtest/gtest.h>

namespace {

using namespace StringTableSource;

// Origins are numbered from 1 in list order, so the fourth tuple gets "t.tsv:4". This matches the
// positions named in the expected Check messages.
QList<StringTableRow> Rows(const QList<std::tuple<int, QString, QString>>& list)
{
    QList<StringTableRow> rows;
    int line = 0;
    for (const auto& [index, en, ru] : list)
        rows << StringTableRow{index, en, ru, QStringLiteral("t.tsv:%1").arg(++line)};
    return rows;
}

TEST(StringTableSource, ParsesRowsCommentsAndEscapes)
{
    const QByteArray file = "\xEF\xBB\xBF# comment\r\n"
                            "\r\n"
                            "0\t1\t7\r\n"
                            "  \n"
                            "12\tTwo\\nlines\\tand \\\\ one\t\xD0\x94\xD0\xB0\n"
                            "13\t\t\n";
    QList<StringTableRow> rows;
    QStringList errors;
    EXPECT_TRUE(Parse(file, QStringLiteral("s.tsv"), rows, errors));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].index, 0);
    EXPECT_EQ(rows[0].origin, u"s.tsv:3");
    EXPECT_EQ(rows[1].index, 12);
    EXPECT_EQ(rows[1].english, u"Two\nlines\tand \\ one");
    EXPECT_EQ(rows[1].russian, u"Да");
    EXPECT_EQ(rows[1].origin, u"s.tsv:5");
    EXPECT_TRUE(rows[2].english.isEmpty());
    EXPECT_TRUE(rows[2].russian.isEmpty());
}

TEST(StringTableSource, MalformedLinesAreNamedAndSkipped)
{
    struct Case {
        QByteArray line;
        const char* message;
    };
    const Case cases[] = {
        {"5\tonly two\n", "s.tsv:2: expected index, English and Russian separated by two tabs, found 2 field(s)"},
        {"5\ta\tb\tc\n", "s.tsv:2: expected index, English and Russian separated by two tabs, found 4 field(s)"},
        {"x5\ta\tb\n", "s.tsv:2: \"x5\" is not a row index"},
        {"-5\ta\tb\n", "s.tsv:2: \"-5\" is not a row index"},
        {"5\ta\\qb\tc\n", "s.tsv:2: index 5: a backslash must be followed by n, r, t or another backslash"},
        {"5\ta\tends in \\\n", "s.tsv:2: index 5: a backslash must be followed by n, r, t or another backslash"},
        {"5\ta\t\xFF\n", "s.tsv: the file is not valid UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        QList<StringTableRow> rows;
        QStringList errors;
        // Parse must return false and report exactly one error, even though the first line of the
        // input is good.
        EXPECT_FALSE(Parse("0\t1\t7\n" + c.line, QStringLiteral("s.tsv"), rows, errors));
        EXPECT_EQ(errors, QStringList{QString::fromUtf8(c.message)});
    }
}

TEST(StringTableSource, PrintfConversionsAsTheFormatterReadsThem)
{
    struct Case {
        const char16_t* text;
        QStringList conversions;
    };
    // Conversions come back in text order and include "%%". In "0x%X" only "%X" counts. The space
    // flag makes "% d" in "100% done" a conversion. A percent sign followed by a non-ASCII letter,
    // or at the very end, gives nothing.
    const Case cases[] = {
        {u"Drawer %s counted %d", {"%s", "%d"}},
        {u"%0*u|%I64d|%-10.3f|%ls|%hs|0x%X|%%", {"%0*u", "%I64d", "%-10.3f", "%ls", "%hs", "%X", "%%"}},
        {u"100% done", {"% d"}},     // the formatter takes "% d" as a conversion too
        {u"скидка 50 % на всё", {}}, // a Cyrillic letter is no conversion
        {u"no conversion at the end %", {}},
        {u"#RANGE# and #N#", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintfConversions(c.text), c.conversions) << QString::fromUtf16(c.text).toStdString();
    // Only upper-case words between hashes count. They come back sorted, with duplicates kept.
    // "#lower#" and the lone "#" are ignored.
    EXPECT_EQ(Placeholders(u"#FILE# (#ERRCODE#) #ERRMSG# #FILE# #lower# #"),
              (QStringList{"#ERRCODE#", "#ERRMSG#", "#FILE#", "#FILE#"}));
}

TEST(StringTableSource, CheckNamesEveryFaultyRow)
{
    struct Case {
        const char* name;
        QList<std::tuple<int, QString, QString>> rows;
        QStringList errors;
    };
    // Check gets 3, so the valid indices are 0..2 and each must appear once. Row 0 must read "1"
    // and "7". An empty Russian text counts as untranslated and is no error. Conversions must
    // match in order, so swapping %s and %d fails. Placeholders must match as a set, so a Russian
    // text without #N# fails.
    const Case cases[] = {
        {"good", {{0, "1", "7"}, {1, "%s of %d", "%s из %d"}, {2, "", ""}}, {}},
        {"untranslated", {{0, "1", "7"}, {1, "%s of %d", ""}, {2, "#N# counts", ""}}, {}},
        {"duplicate",
         {{0, "1", "7"}, {1, "a", "а"}, {2, "b", "б"}, {1, "c", "в"}},
         {"t.tsv:4: index 1 is given again (first at t.tsv:2)"}},
        {"missing", {{0, "1", "7"}}, {"indices missing from the tables: 1-2"}},
        {"out of range",
         {{0, "1", "7"}, {1, "", ""}, {2, "", ""}, {3, "", ""}},
         {"t.tsv:4: index 3 is outside 0..2"}},
        {"string 0",
         {{0, "1", "1"}, {1, "", ""}, {2, "", ""}},
         {"t.tsv:1: string 0 must be \"1\" in English and \"7\" in Russian (the translation's country code)"}},
        {"no English", {{0, "1", "7"}, {1, "", "а"}, {2, "", ""}}, {"t.tsv:2: index 1 has a Russian text but no English text"}},
        {"order",
         {{0, "1", "7"}, {1, "%s of %d", "%d из %s"}, {2, "", ""}},
         {"t.tsv:2: index 1: the Russian conversions (%d %s) differ from the English ones (%s %d)"}},
        {"lost conversion",
         {{0, "1", "7"}, {1, "100%% of %s", "100 %s"}, {2, "", ""}},
         {"t.tsv:2: index 1: the Russian conversions (%s) differ from the English ones (%% %s)"}},
        {"placeholder",
         {{0, "1", "7"}, {1, "", ""}, {2, "Last #N# counts", "Последние N"}},
         {"t.tsv:3: index 2: the Russian placeholders (none) differ from the English ones (#N#)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Check(Rows(c.rows), 3), c.errors);
    }
}

} // namespace

#include "storage/HistoryCsv.h"

#include "common/FileSizeLimit.h"
#include "common/StrictCsvReader.h"
#include "foundation/ErrorText.h"
#include "foundation/LastError.h"
#include "foundation/LogCapture.h"
#include "foundation/StringIds.h"
#include "foundation/TextFile.h"
#include "storage/HistoryRecords.h"
#include "storage/HistoryReportFixture.h"

using namespace HistoryRecords;

namespace {

// Two counts in US dollars, newest first as the search gives them: the first
// with three petty-cash items, the second with none. A 1 coin and a 1 note
// are both counted.
QList<_COUNT_ITEMS_4_PRINT> OneCountry()
{
    const OleDateTime added(2024, 3, 1, 8, 15, 0);
    return {
        Count(u"Front Desk"_qs, OleDateTime(2024, 3, 5, 14, 30, 0), 250, 1,
              {Line(0.01, u"Pennies"_qs, 1, 3), Line(0.25, u"Quarters"_qs, 1, 12), Line(1, u"Dollar coins"_qs, 1, 0),
               Line(1, u"Ones"_qs, 0, 7), Line(20, u"Twenties"_qs, 0, 10)},
              {Petty(u"Coffee"_qs, 4.5, 1, added, u"Ann"_qs), Petty(u"Pens"_qs, 12.25, 1, OleDateTime(), u"Bob"_qs),
               Petty(u"Cab, 5th Ave"_qs, 20, 1, added, u""_qs)}),
        Count(u"Ann"_qs, OleDateTime(2024, 3, 4, 9, 0, 0), 100, 1,
              {Line(0.25, u"Quarters"_qs, 1, 4), Line(1, u"Ones"_qs, 0, 99)}),
    };
}

// A count in pounds and one in dollars whose petty cash mixes both.
QList<_COUNT_ITEMS_4_PRINT> TwoCountries()
{
    const OleDateTime added(2024, 3, 1, 8, 15, 0);
    return {
        Count(u"Zoë"_qs, OleDateTime(2024, 3, 6, 18, 5, 0), 20, 44,
              {Line(0.5, u"50p"_qs, 1, 2), Line(1, u"Pound coins"_qs, 1, 1), Line(5, u"Fivers"_qs, 0, 3)},
              {Petty(u"Lunch"_qs, 7.8, 44, added, u"Zoë"_qs)}),
        Count(u"Ann"_qs, OleDateTime(2024, 3, 4, 9, 0, 0), 100, 1,
              {Line(1, u"Dollar coins"_qs, 1, 1), Line(1, u"Ones"_qs, 0, 99)},
              {Petty(u"Tea"_qs, 1, 1, added, u"Ann"_qs), Petty(u"Taxi"_qs, 2, 44, added, u"Ann"_qs)}),
    };
}

_HISTORY_SEARCH_PARAMS Csv(int sci, DWORD flgs, int asc, const QString& file = QString())
{
    _HISTORY_SEARCH_PARAMS s;
    s.srchTp = 1;
    s.scs = {sci, flgs};
    s.asc = asc;
    s.prstAs = 2;
    s.file = file;
    return s;
}

using HistoryCsvTest = HistoryReportTest;

TEST_F(HistoryCsvTest, OneCountryWithDefaultSettings)
{
    // Default settings: UTF-16LE, tab, multi-row header with a line feed break.
    const QString file = Path(QStringLiteral("one.csv"));
    ASSERT_TRUE(WriteHistoryCsv(Ctx(), OneCountry(), Csv(3, 0x81, 0, file)));
    const QByteArray bytes = HistoryFixtures::ReadFile(file);
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    const QString text = BuildHistoryCsv(Ctx(), OneCountry(), Csv(3, 0x81, 0));
    EXPECT_EQ(bytes, EncodeTextFile(text, TRUE, TextEncodingUtf16Le));
    ExpectGolden(QStringLiteral("one-country.csv"), text);

    StrictCsv::Table t;
    QString error;
    ASSERT_TRUE(StrictCsv::Read(bytes, QStringLiteral("\t"), t, &error)) << error.toStdString();
    // Coin and banknote line, titles, three lines for the three items, one for the count without.
    ASSERT_EQ(t.rows.size(), 6);
    const QStringList kinds = t.rows[0].mid(8, 5);
    EXPECT_EQ(kinds, (QStringList{u"Coin"_qs, u"Coin"_qs, u"Coin"_qs, u"Banknote"_qs, u"Banknote"_qs}));
    EXPECT_EQ(t.rows[1].mid(10, 2), (QStringList{u"$1"_qs, u"$1"_qs}));
    EXPECT_EQ(t.rows[2].mid(0, 3), (QStringList{u"1"_qs, t.rows[2][1], u"Front Desk"_qs}));
    for (int k = 1; k < 3; ++k) {
        EXPECT_EQ(t.rows[2 + k].mid(0, 14), QStringList(14, QString())) << "line " << k << " repeats the count";
        EXPECT_EQ(t.rows[2 + k][14], k == 1 ? u"Pens"_qs : u"Cab, 5th Ave"_qs);
    }
    // No items: the line ends with the separator column.
    EXPECT_EQ(t.rows[5].size(), 15);
    EXPECT_EQ(t.rows[5][14], QString());
}

TEST_F(HistoryCsvTest, TwoCountriesSingleRowHeader)
{
    // UTF-8, ";" with the "sep=" line, a blank as the break, coin and banknote in the titles.
    m_settings.CsvFmtFlgs = 0x40001;
    m_settings.CsvCellDelim = QStringLiteral(";");
    m_settings.CsvAllowMultirowHdr = 0;
    const QString file = Path(QStringLiteral("two.csv"));
    ASSERT_TRUE(WriteHistoryCsv(Ctx(), TwoCountries(), Csv(3, 0x80, 1, file)));
    const QByteArray bytes = HistoryFixtures::ReadFile(file);
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF" "sep=;\r\n"));
    ExpectGolden(QStringLiteral("two-countries.csv"), QString::fromUtf8(bytes.mid(3)));

    StrictCsv::Table t;
    QString error;
    ASSERT_TRUE(StrictCsv::Read(bytes, QStringLiteral(";"), t, &error)) << error.toStdString();
    EXPECT_TRUE(t.hadSepLine);
    // Oldest first, numbered from 1; the mixed petty cash has no total.
    EXPECT_EQ(t.rows[1][0], u"1"_qs);
    EXPECT_EQ(t.rows[1][2], u"Ann"_qs);
    EXPECT_EQ(t.rows[1][5], u"-"_qs);
    EXPECT_EQ(t.rows[3][2], u"Zoë"_qs);
}

TEST_F(HistoryCsvTest, CellsReadBackUnderEveryDelimiterAndEncoding)
{
    const QStringList texts = {u"tab\there"_qs,       u"semi;colon"_qs,     u"com,ma"_qs,
                               u"say \"cheese\""_qs, u"two\r\nlines"_qs,   u"  edge blanks  "_qs,
                               u"Zoë Müller €5"_qs,  u"a|;|b 1 2 3"_qs};
    QList<_PETTY_CASH_COUNT_ITEM_4_PRINT> items;
    for (const QString& s : texts)
        items << Petty(s, 1.5, 1, OleDateTime(2024, 3, 1, 10, 0, 0), s);
    const QList<_COUNT_ITEMS_4_PRINT> counts = {
        Count(texts[4], OleDateTime(2024, 3, 5, 14, 30, 0), 100, 1, {Line(1, texts[0], 0, 10)}, items)};

    const struct {
        int setting;
        const char* firstBytes;
    } encodings[] = {{0, ""}, {1, "\xEF\xBB\xBF"}, {2, "\xFF\xFE"}};
    for (const auto& enc : encodings) {
        for (const QString& delim : {u"\t"_qs, u";"_qs, u","_qs, u"|;|"_qs, u"1"_qs}) {
            SCOPED_TRACE(testing::Message() << "encoding " << enc.setting << " delimiter '" << delim.toStdString() << "'");
            m_settings.CsvFmtFlgs = DWORD(enc.setting);
            m_settings.CsvCellDelim = delim;
            const QString file = Path(QStringLiteral("cells.csv"));
            ASSERT_TRUE(WriteHistoryCsv(Ctx(), counts, Csv(3, 0, 0, file)));
            const QByteArray bytes = HistoryFixtures::ReadFile(file);
            EXPECT_TRUE(bytes.startsWith(enc.firstBytes));
            if (enc.setting == 0) {
                EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE"));
            }

            StrictCsv::Table t;
            QString error;
            ASSERT_TRUE(StrictCsv::Read(bytes, delim, t, &error)) << error.toStdString();
            ASSERT_EQ(t.rows.size(), 1 + texts.size());
            // The titles end with a delimiter, the item lines with the last item cell.
            EXPECT_EQ(t.rows[0].size(), 15);
            for (qsizetype r = 1; r < t.rows.size(); ++r)
                EXPECT_EQ(t.rows[r].size(), 14);
            const QString user = texts[4];
            EXPECT_EQ(t.rows[1][0], u"1"_qs);
            EXPECT_EQ(t.rows[1][2], QString(user).replace(u"\r\n"_qs, u"\n"_qs));
            EXPECT_EQ(t.rows[1][8], u"10"_qs);
            for (qsizetype k = 0; k < texts.size(); ++k) {
                const QString expected = QString(texts[k]).replace(u"\r\n"_qs, u"\n"_qs);
                EXPECT_EQ(t.rows[1 + k][10], expected);
                EXPECT_EQ(t.rows[1 + k][13], expected);
            }
        }
    }
}

TEST_F(HistoryCsvTest, TheStrictReaderRefusesMalformedInput)
{
    const struct {
        const char* bytes;
        const char16_t* delimiter;
    } bad[] = {
        {"a,\"b\r\n", u","},          // unterminated quote
        {"a,\"b\"c\r\n", u","},       // text after the closing quote
        {"a,b\"c\r\n", u","},         // quote in an unquoted field
        {"a,b\nc,d\r\n", u","},       // bare line feed
        {"sep=;\r\na,b\r\n", u","},   // the hint names another delimiter
        {"\xEF\xBB\xBF\xC3(\r\n", u","},  // broken UTF-8
        {"a,b\r\n", u"||||"},         // four-character delimiter
    };
    for (const auto& b : bad) {
        StrictCsv::Table t;
        EXPECT_FALSE(StrictCsv::Read(QByteArray(b.bytes), QString::fromUtf16(b.delimiter), t)) << b.bytes;
    }
    StrictCsv::Table t;
    ASSERT_TRUE(StrictCsv::Read(QByteArray("a|;|\"x|;|\"\"y\"\"\"\r\n\"z\"\r\n"), u"|;|"_qs, t));
    EXPECT_EQ(t.rows, (QList<QStringList>{{u"a"_qs, u"x|;|\"y\""_qs}, {u"z"_qs}}));
}

TEST_F(HistoryCsvTest, SettingsChooseEncodingAndDelimiter)
{
    // The setting numbers UTF-8 1 and UTF-16 2; the file writer the other way round.
    EXPECT_EQ(CsvFileEncoding(0x10000), TextEncodingAnsi);
    EXPECT_EQ(CsvFileEncoding(0x10001), TextEncodingUtf8);
    EXPECT_EQ(CsvFileEncoding(0x10002), TextEncodingUtf16Le);
    EXPECT_EQ(CsvFileEncoding(0x000FF), TextEncodingUtf16Le);

    const struct {
        DWORD flags;
        const char16_t* stored;
        const char16_t* titlesStart;
    } delimiters[] = {
        {0x20000, u";", u",Date:,"},    // the locale's list separator wins
        {0, u"", u"\tDate:\t"},       // an empty delimiter becomes a tab
        {0, u";;;;", u";;;Date:;;;"},   // cut to three characters
        {0, u"\"", u"'Date:'"},        // a quote becomes an apostrophe
    };
    for (const auto& d : delimiters) {
        m_settings.CsvFmtFlgs = d.flags;
        m_settings.CsvCellDelim = QString::fromUtf16(d.stored);
        EXPECT_TRUE(BuildHistoryCsv(Ctx(), {}, Csv(0, 0, 0)).startsWith(QString::fromUtf16(d.titlesStart)))
            << QString::fromUtf16(d.stored).toStdString();
    }
}

TEST_F(HistoryCsvTest, AFailedSaveKeepsTheOldFile)
{
    const QString file = Path(QStringLiteral("old.csv"));
    ASSERT_TRUE(HistoryFixtures::WriteFile(file, "old;data\r\n"));
    // Far larger than the limit below: the write stops part-way.
    const QList<_COUNT_ITEMS_4_PRINT> counts = {
        Count(QString(5 * 1024 * 1024, u'x'), OleDateTime(2024, 3, 5, 14, 30, 0), 1, 1, {Line(1, u"Ones"_qs, 0, 1)})};

    LogCapture log;
    BOOL saved = TRUE;
    DWORD error = 0;
    {
        FileSizeLimit limit(8 * 1024 * 1024);
        saved = WriteHistoryCsv(Ctx(), counts, Csv(3, 0, 0, file));
        error = GetLastError();
    }
    EXPECT_FALSE(saved);
    EXPECT_NE(error, 0u);
    EXPECT_EQ(HistoryFixtures::ReadFile(file), QByteArray("old;data\r\n"));
    EXPECT_TRUE(log.Texts().join(u'\n').contains(FormatString(u"[956] file=\"%s\"", file)));

    // The message names the path, the error as hex and its text.
    const QString message = FormatReportFileError(IDS_ERR_SAVE_REPORT_FILE, file, error);
    EXPECT_EQ(message, FormatString(u"Failed to save report into the following file:\n\n%s\n\nERROR: (0x%X) %s", file, error,
                                    GetErrorText(error)));
}

TEST_F(HistoryCsvTest, ReportFileMessageKeepsAPathThatLooksLikeAField)
{
    const QString path = u"/home/ann/#ERRMSG# and #FILE#.csv"_qs;
    EXPECT_EQ(FormatReportFileError(IDS_ERR_OPEN_SAVED_REPORT, path, 2),
              FormatString(u"Saved report into the following file but failed to open it:\n\n%s\n\nERROR: (0x2) %s", path,
                           GetErrorText(2)));
}

} // namespace

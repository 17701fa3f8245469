/*
 * Checks BuildHistoryHtml and WriteHistoryHtml, which turn stored counts into an HTML page. Counts
 * are built in memory with the HistoryRecords helpers. The fixture supplies the database, the US
 * dollar currency, the settings and the US English locale. Each test builds a page from a list of
 * counts, search parameters and a fixed "now", then checks substrings, a golden file or the files
 * written to the private temporary folder. Ctx() hands the fixture's m_settings to each call, so a
 * test changes OpenRptsIn or PrintAutoPopupPrntDlg on m_settings just before the build that should
 * see it.
 */
#include "storage/HistoryHtml.h"

#include "foundation/LogCapture.h"
#include "foundation/PrivateTempFolder.h"
#include "storage/HistoryRecords.h"
#include "storage/HistoryReportFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using namespace HistoryRecords;

namespace {

// The same fragment goes into every build as the print-button markup, so the golden page does not
// depend on it.
const QString kPrintButton = u"<div class='pos_fixed'>[print]</div>"_qs;

// Search parameters for all of March 2024, with scs set from the two arguments and srchTp and
// prstAs left at zero.
_HISTORY_SEARCH_PARAMS Printable(int sci, DWORD flgs)
{
    _HISTORY_SEARCH_PARAMS s;
    s.srchTp = 0;
    s.dtFrom = OleDateTime(2024, 3, 1, 0, 0, 0);
    s.dtTo = OleDateTime(2024, 3, 31, 23, 59, 59);
    s.scs = {sci, flgs};
    s.prstAs = 0;
    return s;
}

// The item numbers of the petty-cash column that opens at the n-th column table (0 or 1).
QStringList ItemNumbersOfColumn(const QString& page, int n)
{
    // The opening cell of a petty-cash column. Each pass of the loop searches from one past the
    // previous hit, so with n = 1 it runs twice and lands on the second column.
    const QString open = u"<td width='42%' valign='top'><table border='0' cellpadding='0' cellspacing='2' class='pettycash'>"_qs;
    qsizetype at = -1;
    for (int i = 0; i <= n; ++i)
        at = page.indexOf(open, at + 1);
    // The column text ends at the first "</table></td>" after its opening, so rows of the other
    // column are never matched.
    const QString column = page.mid(at, page.indexOf(u"</table></td>"_qs, at) - at);
    QStringList numbers;
    // Captures the item number in the first cell of each row, e.g. "<tr><td valign='top'>3.</td>"
    // gives "3".
    const QRegularExpression number(u"<tr><td valign='top'>(\\d+)\\.</td>"_qs);
    for (auto it = number.globalMatch(column); it.hasNext();)
        numbers << it.next().captured(1);
    return numbers;
}

using HistoryHtmlTest = HistoryReportTest;

// Worked totals: the first count holds 0.25×12 + 1×0 + 20×10 = 203 against a drawer of 200, so it
// is over by $3. The second holds 1×99 + 0.25×4 = 100 against 100, a difference of $0.
TEST_F(HistoryHtmlTest, PageWithABalancedAndAnOverCount)
{
    const OleDateTime added(2024, 3, 1, 8, 15, 0);
    const QList<_COUNT_ITEMS_4_PRINT> counts = {
        // Over: more counted than the drawer should hold. A denomination without pieces is grey.
        Count(u"Front Desk"_qs, OleDateTime(2024, 3, 5, 14, 30, 0), 200, 1,
              {Line(0.25, u"Quarters"_qs, 1, 12), Line(1, u"Dollar coins"_qs, 1, 0), Line(20, u"Twenties"_qs, 0, 10)},
              {Petty(u"Coffee"_qs, 4.5, 1, added, u"Ann"_qs), Petty(u"Lunch"_qs, 7.8, 44, OleDateTime(), u""_qs)}),
        // Balanced.
        Count(u"Ann"_qs, OleDateTime(2024, 3, 4, 9, 0, 0), 100, 1, {Line(1, u"Ones"_qs, 0, 99), Line(0.25, u"Quarters"_qs, 1, 4)}),
    };
    _HISTORY_SEARCH_PARAMS srch = Printable(3, 0x80);
    srch.srchDiff = {4, -1.5};
    // The fixed "now" keeps the page the same on every run, which the exact golden comparison
    // needs.
    const QString page = BuildHistoryHtml(Ctx(), counts, srch, kPrintButton, OleDateTime(2024, 3, 6, 10, 0, 0));
    ExpectGolden(QStringLiteral("page.htm"), page);

    EXPECT_TRUE(page.contains(u"<span class=\"over\"><b>($3)</b></span>"_qs));
    EXPECT_TRUE(page.contains(u"Difference: <span>$0</span>"_qs));
    // Going by these checks, a line with flag 1 shows as "[Coin]" and flag 0 as "[Banknote]". Zero
    // pieces are greyed and a non-zero count is set in strong.
    EXPECT_TRUE(page.contains(u"<font color='#808080'>Dollar coins [Coin] x 0</font>"_qs));
    EXPECT_TRUE(page.contains(u"Twenties [Banknote] x <strong>10</strong>"_qs));
    EXPECT_TRUE(page.contains(u"<a href=\"https://www.vontaro.example/software\" target=\"_blank\">"_qs));
}

// Markup is put into the user name, a denomination name and a petty-cash text. The checks find
// each one escaped in the legend, the count line and the item's "by" text, and never raw.
TEST_F(HistoryHtmlTest, TextsFromTheDataAreEscaped)
{
    const QString user = u"<b>Ann & Co</b>"_qs;
    const QList<_COUNT_ITEMS_4_PRINT> counts = {
        Count(user, OleDateTime(2024, 3, 5, 14, 30, 0), 10, 1, {Line(10, u"<i>Ten</i>"_qs, 0, 1)},
              {Petty(u"<script>x</script>"_qs, 1, 1, OleDateTime(), user)})};
    _HISTORY_SEARCH_PARAMS srch = Printable(3, 0);
    srch.cntdBy = user;
    const QString page = BuildHistoryHtml(Ctx(), counts, srch, kPrintButton, OleDateTime(2024, 3, 6, 10, 0, 0));

    const QString safeUser = u"&lt;b&gt;Ann &amp; Co&lt;/b&gt;"_qs;
    EXPECT_TRUE(page.contains(u"<td nowrap>"_qs + safeUser + u"</td>"_qs)) << "legend";
    EXPECT_TRUE(page.contains(u"Counted By: "_qs + safeUser + u"</td>"_qs)) << "count line";
    EXPECT_TRUE(page.contains(u"by "_qs + safeUser)) << "item";
    EXPECT_TRUE(page.contains(u"&lt;script&gt;x&lt;/script&gt;"_qs));
    EXPECT_TRUE(page.contains(u"&lt;i&gt;Ten&lt;/i&gt;"_qs));
    // The check is case-insensitive and covers the whole page, so the page may not emit any script
    // element of its own either.
    EXPECT_FALSE(page.contains(u"<script"_qs, Qt::CaseInsensitive));
    EXPECT_FALSE(page.contains(u"<b>Ann"_qs));
    EXPECT_FALSE(page.contains(u"<i>"_qs));
}

// Each case gives the number of items and the expected numbers in each column. The first column
// takes the larger half: 5 items split as 1 2 3 and 4 5, and a single item leaves the second
// column empty.
TEST_F(HistoryHtmlTest, PettyCashItemsFillTwoColumnsFirstColumnFirst)
{
    const struct {
        int items;
        const char* first;
        const char* second;
    } cases[] = {{1, "1", ""}, {2, "1", "2"}, {5, "1 2 3", "4 5"}, {6, "1 2 3", "4 5 6"}};
    for (const auto& c : cases) {
        QList<_PETTY_CASH_COUNT_ITEM_4_PRINT> items;
        for (int i = 0; i < c.items; ++i)
            items << Petty(FormatString(u"Item %d", i + 1), 1, 1, OleDateTime(), u"Ann"_qs);
        const QString page =
            BuildHistoryHtml(Ctx(), {Count(u"Ann"_qs, OleDateTime(2024, 3, 5, 14, 30, 0), 10, 1, {}, items)},
                             Printable(2, 0), kPrintButton, OleDateTime(2024, 3, 6, 10, 0, 0));
        EXPECT_EQ(ItemNumbersOfColumn(page, 0).join(u' '), QString::fromLatin1(c.first)) << c.items;
        EXPECT_EQ(ItemNumbersOfColumn(page, 1).join(u' '), QString::fromLatin1(c.second)) << c.items;
    }
}

// Going by the view-file test below, 2 is the report window. There the print dialog must not pop
// up even with auto-popup on. Exactly one "<body" means the onload form replaces the plain body
// tag rather than adding a second one.
TEST_F(HistoryHtmlTest, PrintDialogPopsUpOnlyInABrowser)
{
    for (DWORD openIn : {0u, 1u, 2u}) {
        for (DWORD autoPrint : {0u, 1u}) {
            m_settings.OpenRptsIn = openIn;
            m_settings.PrintAutoPopupPrntDlg = autoPrint;
            const QString page = BuildHistoryHtml(Ctx(), {}, Printable(3, 0), kPrintButton, OleDateTime(2024, 3, 6, 10, 0, 0));
            EXPECT_EQ(page.contains(u"<body onload=\"print();\">"_qs), autoPrint && openIn != 2) << openIn << autoPrint;
            EXPECT_EQ(page.count(u"<body"_qs), 1);
        }
    }
}

TEST_F(HistoryHtmlTest, ViewFilesInThePrivateFolder)
{
    const QList<_COUNT_ITEMS_4_PRINT> counts = {
        Count(u"Ann"_qs, OleDateTime(2024, 3, 5, 14, 30, 0), 10, 1, {Line(10, u"Ten"_qs, 0, 1)})};
    const QString folder = PrivateTempFolder::Path();
    ASSERT_FALSE(folder.isEmpty());
    // Other tests expect the private folder as they left it.
    struct RemoveViews {
        QString folder;
        // A destructor, so the view files are deleted even when an ASSERT below leaves the test
        // early.
        ~RemoveViews()
        {
            for (const QString& name : QDir(folder).entryList({u"Vontaro_Cash_Count_History_View*"_qs}, QDir::Files))
                QFile::remove(folder + QLatin1Char('/') + name);
        }
    } removeViews{folder};

    // The report window may keep several views open: each gets a file of its own.
    m_settings.OpenRptsIn = 2;
    QString first, second;
    ASSERT_TRUE(WriteHistoryHtml(Ctx(), counts, Printable(3, 0), kPrintButton, &first));
    ASSERT_TRUE(WriteHistoryHtml(Ctx(), counts, Printable(3, 0), kPrintButton, &second));
    // In the report window every write gets a name of its own, so two views can be open at once.
    EXPECT_NE(first, second);
    for (const QString& p : {first, second}) {
        EXPECT_EQ(QFileInfo(p).absolutePath(), QDir(folder).absolutePath());
        EXPECT_TRUE(QFileInfo(p).fileName().startsWith(u"Vontaro_Cash_Count_History_View_"_qs));
        EXPECT_TRUE(p.endsWith(u".htm"_qs));
        const QByteArray bytes = HistoryFixtures::ReadFile(p);
        // Each file begins with the UTF-8 byte order mark, then the doctype.
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF<!DOCTYPE HTML"));
        EXPECT_TRUE(bytes.contains("Ann"));
    }

    // A browser gets one fixed view that each new one replaces.
    m_settings.OpenRptsIn = 0;
    QString a, b;
    ASSERT_TRUE(WriteHistoryHtml(Ctx(), counts, Printable(3, 0), kPrintButton, &a));
    // The second write has no counts, so a file without "Ann" shows that it overwrote the first
    // one.
    ASSERT_TRUE(WriteHistoryHtml(Ctx(), {}, Printable(3, 0), kPrintButton, &b));
    EXPECT_EQ(a, b);
    EXPECT_EQ(QFileInfo(a).fileName(), u"Vontaro_Cash_Count_History_View.htm"_qs);
    EXPECT_FALSE(HistoryFixtures::ReadFile(b).contains("Ann"));
}

TEST_F(HistoryHtmlTest, AFailedSaveIsReported)
{
    // A folder where the fixed name should be: the save cannot replace it.
    m_settings.OpenRptsIn = 1;
    const QString blocker = PrivateTempFolder::Path() + u"/Vontaro_Cash_Count_History_View.htm"_qs;
    // Clears any file left at that name, so mkpath can make a directory there.
    QFile::remove(blocker);
    ASSERT_TRUE(QDir().mkpath(blocker));
    LogCapture log;
    QString path = u"unchanged"_qs;
    EXPECT_FALSE(WriteHistoryHtml(Ctx(), {}, Printable(3, 0), kPrintButton, &path));
    // On failure the out-parameter keeps what the caller put in it.
    EXPECT_EQ(path, u"unchanged"_qs);
    EXPECT_TRUE(log.Texts().join(u'\n').contains(u"[515] file=\""_qs + blocker));
    QDir(blocker).removeRecursively();
}

} // namespace

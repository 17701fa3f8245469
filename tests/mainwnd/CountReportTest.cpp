/*
 * Checks the HTML cash-count report built from a count and its petty-cash lines, against exact
 * markup fragments and a golden file, and checks the files that writing the report leaves in the
 * private temporary folder. The fixture loads the built-in US currency into a CCountryCurrency and
 * default petty-cash columns. Count and Petty then build the print records the report functions
 * take, and Page renders them at one fixed report time so pages compare character for character.
 * Row, TotalsRow and DifferenceRow rebuild the markup a page must contain. CountReportFiles
 * removes earlier report files before each test so file counts are exact.
 */
#include "mainwnd/CountReport.h"

#include "NoPrivateFolder.h"
#include "common/FileSizeLimit.h"
#include "common/TestEnv.h"
#include "foundation/Clock.h"
#include "foundation/CountryCurrency.h"
#include "foundation/CountryTable.h"
#include "foundation/LogCapture.h"
#include "foundation/PrivateTempFolder.h"
#include "storage/AppSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTimeZone>

// gtest uses this overload to print compared QString values as quoted text in failure messages.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Country codes in the form the currency lookups and petty-cash records take them.
constexpr DWORD kUS = 1;
constexpr DWORD kGermany = 49;

// US dollars in row order: Pennies, Nickels, Dimes, Quarters, Half-dollars,
// 1 Dollar Coins, then the bills from 1 to 100 dollars.
class CountReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        _CURRENCY_FOTMAT_RAW format;
        QList<_DENOM_ITEM> list;
        // The built-in lookup must report exactly one result for kUS; its format and denomination
        // list become m_currency's current country, whose Rows() drive Count.
        ASSERT_EQ(GetBuiltInCurrencyData(kUS, &format, &list, 3), 1u);
        m_currency.SetCountry(kUS, FALSE, format, list);
        // Petty-cash report columns start from their defaults; PettyCashColumnsFollowTheUsersOrder
        // replaces them.
        SetDefaultPettyCashColumns(1, m_settings.PettyCashCols);
    }

    // A fresh context is built for each report call, so changes a test makes to m_settings before
    // a call take effect in that page.
    CountReportContext Ctx() const { return CountReportContext{m_currency, m_settings}; }

    // Every US denomination, with the pieces of counts (the rest 0).
    _COUNT_ITEMS_4_PRINT Count(const QList<int>& counts = {}) const
    {
        _COUNT_ITEMS_4_PRINT c;
        c.usrNm = QStringLiteral("Ann");
        c.drwAmt = 100.0;
        c.ctryCd = kUS;
        const QList<_DENOM_GUI_ITEM>& rows = m_currency.Rows();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            _CURRENCY_COUNT_ITEM_4_PRINT line;
            line.amt = rows[i].amt;
            line.nm = rows[i].nm;
            line.flgs = rows[i].flgs;
            // Rows past the end of the list count 0, so Count({0, 2}) has two Nickels and nothing
            // else.
            line.cnt = i < counts.size() ? counts[i] : 0;
            c.cntCur.append(line);
        }
        return c;
    }

    static _PETTY_CASH_COUNT_ITEM_4_PRINT Petty(const QString& name, double amount, DWORD country = kUS,
                                                const QString& user = QString())
    {
        _PETTY_CASH_COUNT_ITEM_4_PRINT p;
        p.nm = name;
        p.amt = amount;
        p.ctryCd = country;
        p.usrNm = user;
        // No line carries an add date unless a test sets one, which lets the report drop its date
        // column.
        p.dtAdd = OleDateTime::Invalid();
        // The format comes from the line's own country, which is how the German line below shows
        // its amount in euros rather than dollars.
        GetBuiltInCurrencyData(country, &p.CFR, nullptr, 3);
        p.cfrLd = 1;
        return p;
    }

    QString Page(const _COUNT_ITEMS_4_PRINT& c, int mode = 2) const
    {
        // Mode 2 unless a test asks for another; the fixed time keeps pages equal between calls
        // and with the golden file.
        return BuildCountReportHtml(Ctx(), mode, c, OleDateTime(2024, 3, 5, 14, 30, 0));
    }

    static void ExpectGolden(const QString& name, const QString& text)
    {
        // With PELKORA_UPDATE_GOLDEN set to 1, the golden file and its folder are written from the
        // text and nothing is compared. Otherwise a missing file fails the test, and any
        // difference from the file's UTF-8 content is reported.
        const QString path = TestEnv::SourceDir() + QStringLiteral("/mainwnd/fixtures/count-report/") + name;
        if (qEnvironmentVariable("PELKORA_UPDATE_GOLDEN") == QLatin1String("1")) {
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text.toUtf8());
            return;
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(text, QString::fromUtf8(f.readAll())) << "golden file " << name.toStdString();
    }

    static QString Row(const char* name, const char* pieces, const char* value, const char* amount)
    {
        // A denomination line: name, pieces, face value, line amount and an empty fifth cell, the
        // same five cells the spacer row has.
        return QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td></td></tr>")
            .arg(QString::fromUtf8(name), QString::fromUtf8(pieces), QString::fromUtf8(value), QString::fromUtf8(amount));
    }
    static QString TotalsRow(const char* label, const QString& value)
    {
        return QStringLiteral("<tr><td><b>%1</b></td><td nowrap>%2</td></tr>").arg(QString::fromUtf8(label), value);
    }
    static QString DifferenceRow(const QString& spanAndValue)
    {
        // The caller supplies the rest of the span's opening tag and the value, so the class
        // attribute and bold markup can be checked together.
        return QStringLiteral("<tr><td><b>Difference:</b></td><td nowrap><span") + spanAndValue +
               QStringLiteral("</span></td></tr>");
    }

    CCountryCurrency m_currency;
    APP_SETTINGS_BLOCK m_settings;
};

TEST_F(CountReport, GoldenPage)
{
    _COUNT_ITEMS_4_PRINT c = Count({7, 0, 3, 12, 0, 0, 20, 0, 4, 2});
    c.usrNm = QStringLiteral("Ann Lee");
    c.drwAmt = 150.0;
    _PETTY_CASH_COUNT_ITEM_4_PRINT stamps = Petty(QStringLiteral("Stamps"), 12.5, kUS, QStringLiteral("Bob"));
    stamps.dtAdd = OleDateTime(2024, 3, 4, 9, 0, 0);
    c.cntPttyCsh = {stamps, Petty(QStringLiteral("Coffee"), 4.25)};
    ExpectGolden(QStringLiteral("page.htm"), Page(c));
}

TEST_F(CountReport, LinesSpacersAndEscapedTexts)
{
    // A line with no piece adds nothing and shows "-"; the spacer stands
    // only where coins give way to banknotes.
    _COUNT_ITEMS_4_PRINT c = Count({0, 2});
    // Every character HTML reserves appears in the name, so the checks below see each one escaped
    // and none left raw.
    c.usrNm = QStringLiteral("A&B <C> \"D\"");
    const QString page = Page(c);
    EXPECT_TRUE(page.contains(Row("Pennies", "-", "$0.01", "-")));
    EXPECT_TRUE(page.contains(Row("Nickels", "2", "$0.05", "$0.10")));
    // Unlike the Petty Cash row, the Total Counted row gives both of its cells width='50%', so the
    // plain TotalsRow markup is widened to match.
    EXPECT_TRUE(page.contains(TotalsRow("Total Counted:", QStringLiteral("$0.10")).replace(
        QStringLiteral("<tr><td><b>"), QStringLiteral("<tr><td width='50%'><b>")).replace(
        QStringLiteral("<td nowrap>"), QStringLiteral("<td width='50%' nowrap>"))));
    EXPECT_TRUE(page.contains(QStringLiteral("Counted By: A&amp;B &lt;C&gt; &quot;D&quot;</td>")));
    EXPECT_FALSE(page.contains(QStringLiteral("A&B")));

    const QString spacer = QStringLiteral("<tr><td height='4'></td><td></td><td></td><td></td><td></td></tr>");
    // Exactly one spacer: the US rows pass from coins to bills only once, between 1 Dollar Coins
    // and 1 Dollar Bills.
    EXPECT_EQ(page.count(spacer), 1);
    EXPECT_TRUE(page.contains(Row("1 Dollar Coins", "-", "$1", "-") + spacer + Row("1 Dollar Bills", "-", "$1", "-")));

    // Banknotes followed by coins get none; an unnamed line takes the
    // currency's name for it.
    c.cntCur = {c.cntCur[6], c.cntCur[0], c.cntCur[1]};
    // Index 6 is the 1 Dollar Bills line, so the order becomes bill, Pennies, Nickels; Pennies,
    // now at index 1, loses its name and must still appear as Pennies.
    c.cntCur[1].nm.clear();
    const QString reordered = Page(c);
    EXPECT_EQ(reordered.count(spacer), 0);
    EXPECT_TRUE(reordered.contains(Row("Pennies", "-", "$0.01", "-")));
}

TEST_F(CountReport, PettyCashTableAndTotal)
{
    struct Case {
        const char* name;
        QList<_PETTY_CASH_COUNT_ITEM_4_PRINT> lines;
        const char* total;   // the petty-cash total row's value
        bool table;
        const char* inTable;  // a text the table holds
    };
    // blank has neither name nor amount, and tiny has a whitespace-only name and less than a cent;
    // together they give a $0 petty total and no table.
    _PETTY_CASH_COUNT_ITEM_4_PRINT blank = Petty(QString(), 0.0);
    _PETTY_CASH_COUNT_ITEM_4_PRINT tiny = Petty(QStringLiteral("  "), 0.001);
    const Case cases[] = {
        {"all lines empty", {blank, tiny}, "$0", false, ""},
        {"one line in the currency", {blank, Petty(QStringLiteral("Tape"), 2.5)}, "$2.50", true, "<td valign=top>Tape</td>"},
        {"a foreign line", {Petty(QStringLiteral("Tape"), 2.5), Petty(QStringLiteral("Brot"), 3.2, kGermany)}, "-",
         true, "<td valign=top nowrap>3,20 €</td>"},
        {"a foreign empty line still mixes", {Petty(QStringLiteral("Tape"), 2.5), Petty(QString(), 0.0, kGermany)}, "-",
         true, "<td valign=top nowrap>$2.50</td>"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        _COUNT_ITEMS_4_PRINT c = Count({0, 0, 0, 0, 0, 0, 90});
        c.cntPttyCsh = k.lines;
        const QString page = Page(c);
        EXPECT_TRUE(page.contains(TotalsRow("Petty Cash:", QString::fromUtf8(k.total))));
        EXPECT_EQ(page.contains(QStringLiteral("class='pettycash'")), k.table);
        EXPECT_TRUE(page.contains(QString::fromUtf8(k.inTable)));
        // A mixed petty cash is left out of the difference, as on the sheet.
        const bool mixed = QByteArray(k.total) == "-";
        const double petty = mixed ? 0.0 : k.lines.last().amt;
        const QString diff = m_currency.GetFormatter().FormatAmount(100.0 - 90.0 - petty, 8);
        // A positive difference carries class under in bold.
        EXPECT_TRUE(page.contains(DifferenceRow(QStringLiteral(" class=\"under\"><b>") + diff + QStringLiteral("</b>"))));
    }
}

TEST_F(CountReport, DifferenceIsBoldAndColouredOnlyWhenNotZero)
{
    struct Case {
        double drawer;
        const char* expected;
    };
    // Counted: 7 Dimes and 2 Quarters, 1.20; the double sum is not exactly 1.2.
    const Case cases[] = {
        {1.2, ">$0.00"},
        // Below half a cent: balanced, and no sign on the zero.
        {1.196, ">$0.00"},
        {0.7, " class=\"over\"><b>($0.50)</b>"},
        {1.7, " class=\"under\"><b>$0.50</b>"},
    };
    // 7 Dimes and 2 Quarters make 0.70 + 0.50 = 1.20 counted. A drawer of 0.7 is 0.50 over, shown
    // in parentheses with class over, and 1.7 is 0.50 under with class under. 1.196 is only 0.004
    // off and must show a plain $0.00.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.drawer);
        _COUNT_ITEMS_4_PRINT c = Count({0, 0, 7, 2});
        c.drwAmt = k.drawer;
        EXPECT_TRUE(Page(c).contains(DifferenceRow(QString::fromUtf8(k.expected))));
    }
}

TEST_F(CountReport, PrintsItselfOnlyOutsideTheReportWindow)
{
    const QString onload = QStringLiteral("<body onload=\"print();\">");
    for (const DWORD autoPrint : {0u, 1u}) {
        m_settings.opts.PrintAutoPopupPrntDlg = autoPrint;
        for (const int mode : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", auto print " << autoPrint);
            const QString page = Page(Count(), mode);
            // The onload print appears only with automatic printing on and a mode other than 2;
            // every other page opens with a bare body tag, so exactly one of the two forms is
            // present.
            EXPECT_EQ(page.contains(onload), autoPrint && mode != 2);
            EXPECT_EQ(page.contains(QStringLiteral("<body>")), !(autoPrint && mode != 2));
        }
    }
}

TEST_F(CountReport, PettyCashColumnsFollowTheUsersOrder)
{
    // Five columns are listed in the user's order, but the expected table has only three; the
    // captured log line names the entry at index 1, whose first field is 3.
    m_settings.PettyCashCols = {{8, -1, -1}, {3, -1, -1}, {4, -1, -1}, {2, -1, -1}, {1, -1, -1}};
    _COUNT_ITEMS_4_PRINT c = Count();
    c.cntPttyCsh = {Petty(QStringLiteral("Tape & glue"), 2.5, kUS, QStringLiteral("<Bob>"))};
    LogCapture log;
    const QString page = Page(c);
    // The date column is left out: no line has a date.
    EXPECT_TRUE(page.contains(QStringLiteral(
        "cellspacing='3' width='75%' class='pettycash'><tr><td colspan='3'><hr><br><b>Petty Cash:</b></td></tr>"
        "<tr><td><u>User</u></td><td><u>Amt</u></td><td><u>Item</u></td></tr>"
        "<tr><td>&lt;Bob&gt;</td><td valign=top nowrap>$2.50</td><td valign=top>Tape &amp; glue</td></tr></table>")));
    EXPECT_TRUE(log.Texts().contains(QStringLiteral("[513] c=1, colId=3")));
}

class CountReportFiles : public CountReport {
protected:
    static QStringList Reports()
    {
        // Report files are matched by name prefix and sorted by name, so both the per-page files
        // and the shared file are counted.
        return QDir(PrivateTempFolder::Path())
            .entryList({QStringLiteral("Vontaro_Cash_Count_Report_View*")}, QDir::Files, QDir::Name);
    }
    void SetUp() override
    {
        CountReport::SetUp();
        // Leftovers from earlier runs are removed so the counts and emptiness checks below see
        // only this test's files.
        for (const QString& f : Reports())
            QFile::remove(PrivateTempFolder::Path() + QLatin1Char('/') + f);
    }
    static QByteArray Bytes(const QString& path)
    {
        QFile f(path);
        // An unreadable file yields an empty array, which then fails the content checks instead of
        // stopping the test.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(CountReportFiles, ReportWindowPagesHaveFilesOfTheirOwnOthersShareOne)
{
    // With the clock frozen, both mode 2 writes happen at the same instant, yet their paths must
    // still differ.
    const Clock::ScopedFixedTime now(QDateTime(QDate(2024, 3, 5), QTime(14, 30), QTimeZone::utc()));
    QString first, second;
    ASSERT_TRUE(WriteCountReportHtml(Ctx(), 2, Count(), &first));
    ASSERT_TRUE(WriteCountReportHtml(Ctx(), 2, Count(), &second));
    EXPECT_NE(first, second);
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(QStringLiteral("Vontaro_Cash_Count_Report_View_")));
    EXPECT_TRUE(first.endsWith(QStringLiteral(".htm")));
    const QByteArray bytes = Bytes(first);
    // Three bytes precede the doctype; past them, the file holds exactly the page
    // BuildCountReportHtml returns for the same input.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF<!DOCTYPE HTML"));
    EXPECT_EQ(QString::fromUtf8(bytes.mid(3)), Page(Count(), 2));
    // Neither group nor others may read the file.
    EXPECT_EQ(QFile(first).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    QString a, b;
    ASSERT_TRUE(WriteCountReportHtml(Ctx(), 1, Count(), &a));
    _COUNT_ITEMS_4_PRINT other = Count();
    other.usrNm = QStringLiteral("Zoe");
    ASSERT_TRUE(WriteCountReportHtml(Ctx(), 0, other, &b));
    // Modes 1 and 0 write to the same path, and the later write replaces the earlier one: the file
    // holds Zoe from the mode 0 call.
    EXPECT_EQ(a, b);
    EXPECT_EQ(QFileInfo(a).fileName(), QStringLiteral("Vontaro_Cash_Count_Report_View.htm"));
    EXPECT_TRUE(Bytes(a).contains("Counted By: Zoe"));
    // Two mode 2 files plus the shared one make three.
    EXPECT_EQ(Reports().size(), 3);
}

TEST_F(CountReportFiles, AFailedWriteLeavesNoFile)
{
    // Cut off part-way, as on a full disk.
    _COUNT_ITEMS_4_PRINT c = Count({1});
    // Two hundred petty-cash lines make the page long enough for the 4096-byte limit to cut the
    // write off.
    for (int i = 0; i < 200; ++i)
        c.cntPttyCsh.append(Petty(QStringLiteral("Item %1").arg(i), 1.0));
    for (const int mode : {2, 1}) {
        SCOPED_TRACE(mode);
        // The path keeps this text when the write fails, showing that a failed call hands back no
        // path.
        QString path = QStringLiteral("unchanged");
        {
            // The size limit lasts only for this block.
            const FileSizeLimit limit(4096);
            EXPECT_FALSE(WriteCountReportHtml(Ctx(), mode, c, &path));
        }
        EXPECT_EQ(path, QStringLiteral("unchanged"));
        // No partial file is left behind, in either mode.
        EXPECT_TRUE(Reports().isEmpty());
    }

    // No private folder to write in.
    LogCapture log;
    {
        const NoPrivateFolder noFolder;
        // A null path pointer is accepted.
        EXPECT_FALSE(WriteCountReportHtml(Ctx(), 2, c, nullptr));
    }
    // Exactly one line is logged, carrying an empty file name and the count's own log string.
    EXPECT_EQ(log.Texts(), QStringList{QStringLiteral("[514] file=\"\", CI={") + c.ToLogString() + u'}'});
}

} // namespace

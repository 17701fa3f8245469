/*
 * Checks the HTML export of the event log: the whole page against a stored golden page, filtering
 * by source, order and entry limit, the missing and unreadable log, files written whole or not at
 * all, and the rows of system facts. Each fixture test copies a fixture log into a temporary
 * folder, opens a store on the copy, fixes the clock and writes the page through WriteEventLogHtml
 * or ExportEventLogToFile. The last tests check the escaping helpers and the buffered UTF-8
 * writer.
 */
#include "app/EventLogExport.h"

#include "app/DisplayMonitors.h"
#include "common/FileSizeLimit.h"
#include "common/TestEnv.h"
#include "foundation/Clock.h"
#include "foundation/EventStore.h"
#include "foundation/LastError.h"
#include "foundation/UserLocale.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

namespace {

// Five entries, oldest first: 1 error and 4 (type 8) of "Pelkora - Vontaro",
// 3 information of "pelkora - VONTARO", 2 warning and 5 error of
// 'Other <&"> Source'. Texts: see the file.
QString FixtureLog() { return TestEnv::SourceDir() + QStringLiteral("/app/fixtures/eventlog/events.log"); }
// When PELKORA_UPDATE_GOLDEN is 1, the test rewrites this file from the current output instead of
// comparing against it.
QString Golden() { return TestEnv::SourceDir() + QStringLiteral("/app/fixtures/eventlog/page.htm"); }

// Builds a monitor with no error and 24 bits per pixel, using one DPI for both axes, so 144 later
// shows as 150.0%.
MONITOR_DBG_INFO Monitor(const QRect& rc, const QRect& work, bool primary, int dpi)
{
    MONITOR_DBG_INFO m;
    m.err = 0;
    m.rcMonitor = rc;
    m.rcWork = work;
    m.dwFlags = primary ? DWORD(MONITOR_DBG_INFO::MONITORINFOF_PRIMARY) : 0u;
    m.bitsPerPixel = 24;
    m.dpiX = m.dpiY = dpi;
    return m;
}

// The facts are fixed, and markup characters sit in the service pack, product text and app path,
// so the rows compare exactly and escaping shows. RAM of 16 GiB with 4 available and a disk of 100
// GiB with 25 free both give 25.0% free. The app disk fields stay unset, which shows as 0.00GB.
SystemInfoHtmlFacts FixedFacts()
{
    SystemInfoHtmlFacts f;
    f.version.size = OsVersionRecord::kExtendedSize;
    f.version.major = 6;
    f.version.minor = 1;
    f.version.build = 55;
    f.version.servicePack = QStringLiteral("#1 SMP <Debian>");
    f.version.productType = 1;
    f.machine = QStringLiteral("x86_64");
    f.productText = QStringLiteral("Example GNU/Linux , v 12 , Release brisk (Build: \"6.1.0-13-amd64\")");
    // Shown as (0x0409) in the locale row.
    f.lcid = 0x409;
    f.localeName = QStringLiteral("English_United States.UTF-8");
    f.localeCountry = 1;
    f.totalRam = 16ull << 30;
    f.availableRam = 4ull << 30;
    f.osPath = QStringLiteral("/");
    f.osDiskTotal = 100ull << 30;
    f.osDiskFree = 25ull << 30;
    f.appPath = QStringLiteral("/opt/<pelkora>/pelkora");
    f.packageState = 1;
    f.elevated = 0;
    f.remoteSession = 1;
    f.monitors = {Monitor(QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040), true, 96),
                  Monitor(QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 1024), false, 144)};
    // Marks the second monitor as the one holding the application window, which the row shows as
    // [App].
    f.monitors[1].holdsAppWindow = true;
    return f;
}

class EventLogExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The store reads a copy, so nothing a test does can change the fixture.
        ASSERT_TRUE(QFile::copy(FixtureLog(), m_dir.filePath(QStringLiteral("events.log"))));
        m_store = std::make_unique<EventStore>(m_dir.filePath(QStringLiteral("events.log")));
        m_store->SetSystemLogSink(nullptr);
        m_info.store = m_store.get();
        m_info.facts = FixedFacts();
        m_info.title = QStringLiteral("Event Log Export - Pelkora - Vontaro");
        m_info.appName = QStringLiteral("Pelkora - Vontaro");
        m_info.version = QStringLiteral("1.3.17");
        m_info.appLink = QStringLiteral("https://www.vontaro.example/pelkora");
    }

    // The page written to memory, without its byte-order mark.
    int Page(QString& page)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // Starts nonzero, so a success must clear it.
        DWORD error = 0xFFFF;
        const int r = WriteEventLogHtml(&buffer, m_info, error);
        if (r >= 0) {
            EXPECT_EQ(error, DWORD(ERROR_SUCCESS));
        }
        // The page must begin with the UTF-8 byte-order mark, whose three bytes are dropped before
        // the page is turned into text.
        EXPECT_TRUE(buffer.data().startsWith("\xEF\xBB\xBF"));
        page = QString::fromUtf8(buffer.data().mid(3));
        return r;
    }
    // The texts of the entries, in page order.
    static QStringList EntryTexts(const QString& page)
    {
        // A dot does not match a newline, so each match is the text cell of one entry on its line.
        static const QRegularExpression text(QStringLiteral("<td colspan='4'>(.*)</td></tr>"));
        QStringList texts;
        for (auto it = text.globalMatch(page); it.hasNext();)
            texts.append(it.next().captured(1));
        return texts;
    }
    static bool Complete(const QString& page) { return page.endsWith(QStringLiteral("</body>\n</html>\n")); }

    // Declared before the store, so the folder is destroyed after the store that reads from it.
    QTemporaryDir m_dir;
    std::unique_ptr<EventStore> m_store;
    EventLogExportInfo m_info;
    // Fixes the clock, so the generated time in the page, and with it the golden comparison, stays
    // the same between runs.
    Clock::ScopedFixedTime m_now{QDateTime(QDate(2026, 12, 9), QTime(10, 11, 12, 345), QTimeZone::utc())};
};

TEST_F(EventLogExportTest, PageOfEveryEntryMatchesTheGoldenPage)
{
    QString page;
    // 0 means the page was written in full.
    ASSERT_EQ(Page(page), 0);
    if (qEnvironmentVariable("PELKORA_UPDATE_GOLDEN") == QLatin1String("1")) {
        QFile f(Golden());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(page.toUtf8());
        return;
    }
    QFile f(Golden());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(page, QString::fromUtf8(f.readAll()));

    // What the golden page must show, whatever else changes in it.
    EXPECT_TRUE(page.contains(QStringLiteral("<title>Event Log Export - Pelkora - Vontaro</title>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<h1>Event Log Export</h1>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<tr class='cE'><td rowspan='2' nowrap>Error</td>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<tr class='cW'><td rowspan='2' nowrap>Warning</td>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<tr><td rowspan='2' nowrap>Info</td>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<tr><td rowspan='2' nowrap>&lt;0x8&gt;</td>")));
    // The source name's markup characters are escaped in its cell.
    EXPECT_TRUE(page.contains(QStringLiteral("<td>2026-12-07T22:18:13</td><td>Other &lt;&amp;&quot;&gt; Source</td>"
                                             "<td>0x80020002</td>")));
    EXPECT_TRUE(page.contains(QStringLiteral("path=&quot;/home/&lt;&amp;&gt;&quot;")));
    EXPECT_FALSE(page.contains(QStringLiteral("<&")));
    EXPECT_TRUE(page.endsWith(QStringLiteral("Generated by Pelkora - Vontaro v.1.3.17</p></div>\n</body>\n</html>\n")));
}

TEST_F(EventLogExportTest, FilterOrderAndMaximum)
{
    struct Case {
        const char* filter;
        int forwards;
        std::uint64_t max;
        int result;
        QStringList texts;
    };
    // The oldest entry's text, with its markup escaped.
    const QString first = QStringLiteral("2026-12-07T22:18:12.045 {1.3.17|x64} (2) [343] path=&quot;/home/&lt;&amp;&gt;&quot;");
    // The filter ignores case but matches whole source names, since "Other" finds nothing in the
    // source that starts with it. Forwards lists entries oldest first, otherwise newest first, cut
    // at the maximum. Both rows with a maximum return 1, including 5, which equals the entry
    // count, while a maximum of 0 lists every match and returns 0.
    const Case cases[] = {
        {"PELKORA - vontaro", 1, 0, 0, {first, QStringLiteral("started"), QStringLiteral("audit entry")}},
        {"", 0, 3, 1, {QStringLiteral("x &lt; y"), QStringLiteral("audit entry"), QStringLiteral("started")}},
        {"", 0, 5, 1, {QStringLiteral("x &lt; y"), QStringLiteral("audit entry"), QStringLiteral("started"),
                       QStringLiteral("disk &amp; folder &gt; full"), first}},
        {"Other", 1, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        m_info.sourceFilter = QString::fromUtf8(c.filter);
        m_info.forwards = c.forwards;
        m_info.maxEntries = c.max;
        QString page;
        EXPECT_EQ(Page(page), c.result);
        EXPECT_EQ(EntryTexts(page), c.texts);
        EXPECT_TRUE(Complete(page));
        // The no-entries message appears exactly when no entry is listed.
        EXPECT_EQ(page.contains(QStringLiteral("<em>There's no entries found...</em>")), c.texts.isEmpty());
    }
}

TEST_F(EventLogExportTest, LogNotWrittenYetGivesTheSingleRowAndAnUnreadableOneFails)
{
    // A store whose file and folder do not exist yet counts as an empty log, not an error.
    EventStore missing(m_dir.filePath(QStringLiteral("none/events.log")));
    m_info.store = &missing;
    QString page;
    ASSERT_EQ(Page(page), 0);
    EXPECT_TRUE(page.contains(QStringLiteral(
        "<tr><td colspan=\"5\" class=\"tac\"><em>There's no entries found...</em></td></tr></table>\n")));
    EXPECT_TRUE(Complete(page));

    // A folder where the log should be.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.log")));
    EventStore unreadable(m_dir.filePath(QStringLiteral("folder.log")));
    m_info.store = &unreadable;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    DWORD error = 0;
    // A folder cannot be read as a log, so the write fails with -1 and sets an error code.
    EXPECT_EQ(WriteEventLogHtml(&buffer, m_info, error), -1);
    EXPECT_NE(error, DWORD(ERROR_SUCCESS));
}

TEST_F(EventLogExportTest, FileIsWrittenWholeOrNotAtAll)
{
    const QString path = m_dir.filePath(QStringLiteral("report.html"));
    // Set beforehand, so the check below shows that a success resets it.
    SetLastError(ERROR_ACCESS_DENIED);
    ASSERT_EQ(ExportEventLogToFile(path, m_info), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().endsWith("</html>\n"));
    written.close();

    // A stop: -2 with 1235, and the file that stood there is left as it was.
    auto stop = std::make_shared<CancelEvent>();
    // The signal is already set, so the export stops before it finishes.
    stop->Set();
    m_info.stop = CancelSignal(stop);
    const QString fresh = m_dir.filePath(QStringLiteral("fresh.html"));
    EXPECT_EQ(ExportEventLogToFile(fresh, m_info), -2);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_REQUEST_ABORTED));
    EXPECT_FALSE(QFile::exists(fresh));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray before = written.readAll();
    written.close();
    EXPECT_EQ(ExportEventLogToFile(path, m_info), -2);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), before);

    // A folder that does not exist.
    m_info.stop = CancelSignal();
    EXPECT_EQ(ExportEventLogToFile(m_dir.filePath(QStringLiteral("no/such/report.html")), m_info), -1);
    EXPECT_NE(GetLastError(), DWORD(ERROR_SUCCESS));
}

TEST_F(EventLogExportTest, FailingWriteGivesError29AndNoFile)
{
    // A device that takes nothing.
    class FullDevice : public QIODevice {
    protected:
        qint64 readData(char*, qint64) override { return -1; }
        // Every write fails, so the writer reports ERROR_WRITE_FAULT and the call returns -1.
        qint64 writeData(const char*, qint64) override { return -1; }
    } device;
    device.open(QIODevice::WriteOnly);
    DWORD error = 0;
    EXPECT_EQ(WriteEventLogHtml(&device, m_info, error), -1);
    EXPECT_EQ(error, DWORD(ERROR_WRITE_FAULT));

    // A file the system stops writing part way.
    const QString path = m_dir.filePath(QStringLiteral("cut.html"));
    int result = 0;
    DWORD lastError = 0;
    {
        // Limits file size to 1000 bytes for this scope, which the expected failure shows is less
        // than the page needs.
        FileSizeLimit limit(1000);
        result = ExportEventLogToFile(path, m_info);
        lastError = GetLastError();
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(lastError, DWORD(ERROR_WRITE_FAULT));
    EXPECT_FALSE(QFile::exists(path));
    // Only the fixture log remains, so neither a partial file nor any other file was left behind.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("events.log")});
}

TEST(EventLogStats, RowsFromGivenFacts)
{
    EventLogExportInfo info;
    info.appName = QStringLiteral("Pelkora - Vontaro");
    info.version = QStringLiteral("1.3.17");
    info.appLink = QStringLiteral("https://www.vontaro.example/pelkora?a=1&b=2");
    info.selectedCountry = 49;
    info.defaultCountry = 1;
    info.countryInUse = 7;
    SystemInfoHtmlFacts f = FixedFacts();
    const QDateTime generated(QDate(2026, 1, 2), QTime(3, 4, 5, 6), QTimeZone::utc());

    // The link's ampersand is escaped, and the 144 DPI monitor shows as 150.0%. With a country
    // chosen, the row lists it next to the default country.
    EXPECT_EQ(FormatEventLogStatsRows(info, f, generated),
              QStringLiteral(
                  "<tr><td>Application: </td><td><a href=\"https://www.vontaro.example/pelkora?a=1&amp;b=2\" "
                  "target=\"_blank\">Pelkora - Vontaro v.1.3.17</a></td></tr>"
                  "<tr><td>Generated: </td><td>2026-01-02 03:04:05.006 (local)</td></tr>"
                  "<tr><td>OS: </td><td>Example GNU/Linux , v 12 , Release brisk (Build: &quot;6.1.0-13-amd64&quot;)</td></tr>"
                  "<tr><td>OS Ver: </td><td><a href=\"https://man7.org/linux/man-pages/man2/uname.2.html\" "
                  "target=\"_blank\">6.1 b.55 #1 SMP &lt;Debian&gt; sp_v.0.0, STE=0x0, Type=0x1</a>, ProductType=<a "
                  "href=\"https://www.freedesktop.org/software/systemd/man/os-release.html\" "
                  "target=\"_blank\">0xFFFFFFFE</a>, Bitness=64-bit</td></tr>"
                  "<tr><td>Locale: </td><td>(0x0409) English_United States.UTF-8</td></tr>"
                  "<tr><td>Country: </td><td>1, Selected: 49, Default: 1</td></tr>"
                  "<tr><td>Screen(s): </td><td>1. Sz:{w=1920, h=1080}, Wrk:{w=1920, h=1040}, BPP=24, "
                  "DPI:{x=100.0%, y=100.0%} [Primary]<br/>2. Sz:{w=1280, h=1024}, Wrk:{w=1280, h=1024}, BPP=24, "
                  "DPI:{x=150.0%, y=150.0%} [App]</td></tr>"
                  "<tr><td>OS: </td><td>\"/\"</td></tr>"
                  "<tr><td>App: </td><td>\"/opt/&lt;pelkora&gt;/pelkora\"</td></tr>"
                  "<tr><td>RAM: </td><td>16.00GB (25.0% free)</td></tr>"
                  "<tr><td>Disk (OS): </td><td>100.00GB (25.0% free)</td></tr>"
                  "<tr><td>Disk (App): </td><td>0.00GB (0.0% free)</td></tr>"
                  "<tr><td>Other: </td><td>Type=Win32, Elevated=0, RDC=1</td></tr>"));

    // No country chosen; an unknown machine and package state; no link.
    info.selectedCountry = 0;
    info.appLink.clear();
    f.machine = QStringLiteral("<mips>");
    f.packageState = 5;
    const QString rows = FormatEventLogStatsRows(info, f, generated);
    // With no country chosen, the row says default and lists the country in use in place of the
    // default country.
    EXPECT_TRUE(rows.contains(QStringLiteral("<td>1, Selected: default, Used: 7</td>")));
    // An unknown machine appears escaped inside angle brackets, as does an unknown package state.
    EXPECT_TRUE(rows.contains(QStringLiteral("Bitness=&lt;&lt;mips&gt;&gt;</td>")));
    EXPECT_TRUE(rows.contains(QStringLiteral("<td>Type=&lt;5&gt;, Elevated=0, RDC=1</td>")));
    // Without a link, the application row is plain text.
    EXPECT_TRUE(rows.startsWith(QStringLiteral("<tr><td>Application: </td><td>Pelkora - Vontaro v.1.3.17</td></tr>")));
}

TEST(EventLogStats, FactsFromTheSystemFiles)
{
    // Sets the user locale for this scope, and the facts take the locale name, country 49 and LCID
    // 0x407 from it.
    ScopedUserLocale german(QStringLiteral("de_DE.UTF-8"));
    const QList<MONITOR_DBG_INFO> monitors{Monitor(QRect(0, 0, 800, 600), QRect(0, 0, 800, 560), true, 96)};
    const SystemInfoHtmlFacts f = GetSystemInfoHtml(monitors);
    EXPECT_EQ(f.localeName, QStringLiteral("German_Germany.UTF-8"));
    EXPECT_EQ(f.localeCountry, 49);
    EXPECT_EQ(f.lcid, LCID(0x407));
    EXPECT_EQ(f.version.size, OsVersionRecord::kExtendedSize);
    EXPECT_TRUE(f.productText.endsWith(QStringLiteral("\")")));
    EXPECT_GT(f.totalRam, 0u);
    EXPECT_GT(f.osDiskTotal, 0u);
    EXPECT_GT(f.appDiskTotal, 0u);
    EXPECT_EQ(f.osPath, QStringLiteral("/"));
    EXPECT_EQ(f.packageState, 1);
    EXPECT_EQ(f.monitors.size(), 1);

    ScopedUserLocale c(QStringLiteral("C"));
    // Under the C locale, the name is given as it stands.
    EXPECT_EQ(GetSystemInfoHtml({}).localeName, QStringLiteral("C"));
}

TEST(EventLogStats, OwnerMonitorIsMarked)
{
    // Replaces the monitor list with two monitors side by side. The owner window at x 1200 lies in
    // the second, which spans 1000 to 2000.
    SetDisplayMonitorSource([] {
        return QList<MONITOR_DBG_INFO>{Monitor(QRect(0, 0, 1000, 800), QRect(0, 0, 1000, 760), true, 96),
                                       Monitor(QRect(1000, 0, 1000, 800), QRect(1000, 0, 1000, 800), false, 96)};
    });
    QWidget owner;
    owner.setGeometry(1200, 100, 300, 200);
    const QList<MONITOR_DBG_INFO> monitors = CollectExportMonitors(&owner);
    // The default source is restored before the assertions, so a failing assertion cannot leave it
    // replaced.
    SetDisplayMonitorSource({});
    ASSERT_EQ(monitors.size(), 2);
    EXPECT_FALSE(monitors[0].holdsAppWindow);
    EXPECT_TRUE(monitors[1].holdsAppWindow);
}

TEST(EventLogHtmlText, EscapeAndPlaceholders)
{
    EXPECT_EQ(HtmlEscape(QString()), QString());
    // The single quote is left as it is.
    EXPECT_EQ(HtmlEscape(QStringLiteral("a<b>&\"c'")), QStringLiteral("a&lt;b&gt;&amp;&quot;c'"));

    QString text = QStringLiteral("#T# and #T#");
    // Inserted text is not searched again, so a replacement that holds the placeholder neither
    // repeats nor loops.
    ReplacePlaceholder(text, u"#T#", u"<#T#>");
    EXPECT_EQ(text, QStringLiteral("<#T#> and <#T#>"));
}

TEST(BufferedUtf8Writer, EncodesEveryPlaneAndTextsLargerThanTheBuffer)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    BufferedUtf8Writer writer(&buffer);
    // A lone high surrogate and a lone low one each become U+FFFD.
    const QString mixed = QStringLiteral("a\u00e9\u20ac") + QChar(0xD83D) + QChar(0xDE00) + QChar(0xD800) +
                          QStringLiteral("z") + QChar(0xDC00);
    const QByteArray mixedUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBDz\xEF\xBF\xBD");
    // Utf8Length must count the encoded bytes exactly, before anything is written.
    EXPECT_EQ(BufferedUtf8Writer::Utf8Length(mixed), mixedUtf8.size());
    ASSERT_TRUE(writer.WriteUtf8(mixed));
    EXPECT_TRUE(buffer.data().isEmpty());  // still in the buffer

    // 100 characters more than the buffer holds, at two bytes each, so the text has to pass
    // through the buffer in several pieces.
    const QString large(BufferedUtf8Writer::kBufferSize + 100, QChar(0x0416));  // two bytes each
    ASSERT_TRUE(writer.WriteUtf8(large));
    ASSERT_TRUE(writer.WriteBytes("!", 1));
    ASSERT_TRUE(writer.Flush());
    // The output keeps the order of all three writes.
    EXPECT_EQ(buffer.data(), mixedUtf8 + large.toUtf8() + "!");
    EXPECT_EQ(writer.Error(), DWORD(ERROR_SUCCESS));
}

} // namespace

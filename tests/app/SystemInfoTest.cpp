/*
 * Checks the system-information helpers against a fake OS source that the fixture installs before
 * each test and removes after it, so kernel queries and os-release text come from the test rather
 * than the machine. The version tests drive GetOsVersionInfo, GetWindowsVersionName and
 * GetWindowsVersionLine by switching the primary and fallback queries on and off. The formatting
 * tests feed hand-built SystemInfoFacts and SystemInfoDisplay values to FormatSystemInfoText and
 * compare exact strings. GetSystemInfoText is then checked end to end with a test locale provider.
 * The last error value is checked after most calls because it is part of each function's result.
 */
#include "app/SystemInfo.h"

#include "EventLogCapture.h"
#include "common/TestEnv.h"
#include "foundation/LastError.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

namespace {

// A machine described by the test: which kernel queries work and what they say.
class FakeOsSource : public OsInfoSource {
public:
    // Switches for the two kernel queries; a test flips them to reach each failure path, and each
    // query leaves its own error code on failure so the tests can tell which one answered.
    bool primaryWorks = true;
    // Set as the last error when the primary query fails; GetOsVersionInfo is expected to pass it
    // on when no fallback is allowed.
    DWORD primaryError = ERROR_NOT_SUPPORTED;
    bool fallbackWorks = true;
    // The primary release 6.1.0-13-amd64 gives 6, 1, 0 and the fallback 5.10.200-1 gives 5, 10,
    // 200, so the numbers in a record show which query answered.
    KernelInfo primary{QStringLiteral("Linux"), QStringLiteral("6.1.0-13-amd64"),
                       QStringLiteral("#1 SMP PREEMPT_DYNAMIC Example 6.1.55-1"), QStringLiteral("x86_64")};
    KernelInfo fallback{QStringLiteral("Linux"), QStringLiteral("5.10.200-1"), QStringLiteral("#2 SMP"), QString()};
    // Filled from the fixture file in SetUp; tests overwrite or clear it to change the
    // distribution part of the name.
    QString osRelease;

    BOOL QueryKernel(KernelInfo& info) const override
    {
        if (!primaryWorks) {
            SetLastError(primaryError);
            return FALSE;
        }
        info = primary;
        return TRUE;
    }
    BOOL QueryKernelFallback(KernelInfo& info) const override
    {
        if (!fallbackWorks) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
        info = fallback;
        return TRUE;
    }
    QString ReadOsRelease() const override { return osRelease; }
};

class SystemInfo : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile f(TestEnv::SourceDir() + QStringLiteral("/app/fixtures/os-release"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        source.osRelease = QString::fromUtf8(f.readAll());
        // Installed by pointer, so the fixture member must outlive every call; TearDown removes it
        // before the fixture is destroyed.
        OsInfoSource::Install(&source);
    }
    void TearDown() override
    {
        OsInfoSource::Install(nullptr);
        // Clears any locale provider a test set, so the next test starts without it.
        SetSystemInfoLocaleProvider({});
    }

    FakeOsSource source;
};

TEST_F(SystemInfo, OsReleaseFixtureParsesQuotedAndBareValues)
{
    const QMap<QString, QString> v = ParseOsRelease(source.osRelease);
    EXPECT_EQ(v.value(QStringLiteral("PRETTY_NAME")), QStringLiteral("Example GNU/Linux 12 (\"brisk\")"));
    EXPECT_EQ(v.value(QStringLiteral("NAME")), QStringLiteral("Example GNU/Linux"));
    EXPECT_EQ(v.value(QStringLiteral("ID")), QStringLiteral("example"));
    // Comment lines are skipped rather than stored as keys.
    EXPECT_FALSE(v.contains(QStringLiteral("# A distribution's identity file.")));
}

TEST_F(SystemInfo, VersionRecordBySizeAndFallback)
{
    OsVersionRecord rec;
    rec.size = OsVersionRecord::kExtendedSize;
    ASSERT_TRUE(GetOsVersionInfo(&rec, FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(rec.major, 6u);
    EXPECT_EQ(rec.minor, 1u);
    // The third number of 6.1.0-13-amd64 is 0; the part after the dash does not become the build.
    EXPECT_EQ(rec.build, 0u);
    EXPECT_EQ(rec.platformId, kOsPlatformLinux);
    // The service pack field carries the kernel version string.
    EXPECT_EQ(rec.servicePack, QStringLiteral("#1 SMP PREEMPT_DYNAMIC Example 6.1.55-1"));
    EXPECT_EQ(rec.productType, kOsProductWorkstation);

    OsVersionRecord basic;
    basic.size = OsVersionRecord::kBasicSize;
    ASSERT_TRUE(GetOsVersionInfo(&basic, FALSE));
    EXPECT_EQ(basic.productType, 0) << "the basic record has no product type";

    // A record of an unknown size: 122, unless the second way is allowed (which checks the size too).
    OsVersionRecord odd;
    odd.size = 100;
    EXPECT_FALSE(GetOsVersionInfo(&odd, FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_FALSE(GetOsVersionInfo(&odd, TRUE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));

    EXPECT_FALSE(GetOsVersionInfo(nullptr, TRUE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    // The first query missing: its error without fallback, the second way's answer with it.
    source.primaryWorks = false;
    OsVersionRecord rec2;
    rec2.size = OsVersionRecord::kBasicSize;
    EXPECT_FALSE(GetOsVersionInfo(&rec2, FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
    // With fallback allowed, the fallback answers and the last error is reset to ERROR_SUCCESS
    // rather than left at the primary's ERROR_NOT_SUPPORTED.
    ASSERT_TRUE(GetOsVersionInfo(&rec2, TRUE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(rec2.major, 5u);
    EXPECT_EQ(rec2.minor, 10u);
    EXPECT_EQ(rec2.build, 200u);

    source.fallbackWorks = false;
    // With both queries failing, the error reported is the fallback's, not the primary's.
    EXPECT_FALSE(GetOsVersionInfo(&rec2, TRUE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(SystemInfo, VersionNameAndLine)
{
    QString name;
    ASSERT_TRUE(GetWindowsVersionName(name));
    // The name joins PRETTY_NAME, the kernel's sysname and release, and a bitness taken from the
    // machine field (x86_64 gives 64-bit).
    EXPECT_EQ(name, QStringLiteral("Example GNU/Linux 12 (\"brisk\"), Linux 6.1.0-13-amd64, 64-bit"));

    source.primary.machine = QStringLiteral("i686");
    // Without PRETTY_NAME, NAME and the unquoted VERSION are joined with a space, and i686 gives
    // 32-bit.
    source.osRelease = QStringLiteral("NAME=Other\nVERSION=\"3\"\n");
    ASSERT_TRUE(GetWindowsVersionName(name));
    EXPECT_EQ(name, QStringLiteral("Other 3, Linux 6.1.0-13-amd64, 32-bit"));

    // An unrecognised machine adds no bitness and an empty os-release adds no distribution part,
    // leaving only the kernel.
    source.primary.machine = QStringLiteral("mips");
    source.osRelease.clear();
    ASSERT_TRUE(GetWindowsVersionName(name));
    EXPECT_EQ(name, QStringLiteral("Linux 6.1.0-13-amd64"));

    source.primaryWorks = false;
    source.fallbackWorks = false;
    EXPECT_FALSE(GetWindowsVersionName(name));
    // On failure the name is still set, to a question mark.
    EXPECT_EQ(name, QStringLiteral("?"));
}

TEST_F(SystemInfo, VersionLineJoinsAndTrimsLines)
{
    source.primary.release = QString();
    source.primary.sysname = QString();
    source.primary.machine = QString();
    // Each os-release value is one line; the line form still drops a CR and trims blanks and tabs.
    source.osRelease = QStringLiteral("PRETTY_NAME=\" \t Spaced\r Out \t\"\n");
    QString line;
    ASSERT_TRUE(GetWindowsVersionLine(line));
    // The kernel fields are empty here, so only the word Linux follows the comma and no bitness is
    // added.
    EXPECT_EQ(line, QStringLiteral("Spaced Out \t, Linux"));
}

// Builds a monitor entry whose err of 0 marks it as read, so the formatter prints its rectangles,
// DPI and depth.
MONITOR_DBG_INFO Monitor(QRect rc, QRect work, int bpp, int dpiX, int dpiY)
{
    MONITOR_DBG_INFO m;
    m.err = 0;
    m.rcMonitor = rc;
    m.rcWork = work;
    m.bitsPerPixel = bpp;
    m.dpiX = dpiX;
    m.dpiY = dpiY;
    return m;
}

SystemInfoFacts SampleFacts()
{
    SystemInfoFacts f;
    f.versionKnown = TRUE;
    f.versionLine = QStringLiteral("Example 12, Linux 6.1.0, 64-bit");
    // A negative product type prints as its 32-bit two's complement in hex: -2 becomes xFFFFFFFE.
    f.productType = -2;
    f.packageState = 1;
    f.defCountry = 1;
    f.lcidUser = 0x409;
    f.lcidThread = 0x409;
    f.crtLocale = QStringLiteral("en_US.UTF-8");
    f.selCountry = 49;
    f.selLcid = 0x407;
    f.selCrtLocale = QStringLiteral("de_DE.UTF-8");
    return f;
}

TEST_F(SystemInfo, DiagnosticTextWithoutDisplay)
{
    SystemInfoFacts f = SampleFacts();
    // Hex values print with an x prefix and no leading zeros (0x409 as x409), and with no display
    // the text ends after the Sel part.
    EXPECT_EQ(FormatSystemInfoText(f, nullptr),
              QStringLiteral("Example 12, Linux 6.1.0, 64-bit; Tp=xFFFFFFFE; Pkg=Win32; Def:[ctry=1, lcidUsr=x409, "
                             "lcidThrd=x409, en_US.UTF-8]; Sel:[ctry=49, lcid=x407, de_DE.UTF-8]"));
    f.versionKnown = FALSE;
    f.productType = -3;
    f.packageState = 2;
    // An unknown version prints <Error> in place of the version line; package state 2 prints UWP.
    EXPECT_TRUE(FormatSystemInfoText(f, nullptr).startsWith(QStringLiteral("<Error>; Tp=xFFFFFFFD; Pkg=UWP; ")));
    f.packageState = 0;
    f.packageError = 5;
    // State 0 prints the package error code instead of a package name.
    EXPECT_TRUE(FormatSystemInfoText(f, nullptr).contains(QStringLiteral("; Pkg=<err:5>; ")));
}

TEST_F(SystemInfo, DiagnosticTextDisplayPart)
{
    const QString head = FormatSystemInfoText(SampleFacts(), nullptr);
    struct Case {
        const char* what;
        SystemInfoDisplay display;
        QString tail;
    };
    SystemInfoDisplay one;
    one.sizesKnown = TRUE;
    one.screen = QSize(1920, 1040);
    one.window = QSize(800, 600);
    // DPI is shown as a percentage of 96: 144 px is 150%.
    one.monitors = {Monitor(QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040), 24, 144, 144)};

    // sizesKnown is left unset, so screen and window sizes print as Err.
    SystemInfoDisplay two;
    MONITOR_DBG_INFO failed;
    failed.err = 31;
    // A dpiY of 0 prints y=?; the failed entry prints <Err:31> with unknown DPI and a depth of -1,
    // and with more than one monitor each is numbered, Mon(1), Mon(2).
    two.monitors = {Monitor(QRect(-1280, 0, 1280, 1024), QRect(-1280, 0, 1280, 984), 32, 96, 0), failed};

    // Rc and Wrk give right as left plus width and bottom as top plus height: the monitor at -1280
    // with width 1280 ends at r=0.
    const Case cases[] = {
        {"one monitor", one,
         QStringLiteral("Scr:[w=1920, h=1040]; Wnd:[w=800, h=600]; Mon: Rc:[l=0, t=0, r=1920, b=1080], "
                        "Wrk:[l=0, t=0, r=1920, b=1040], Sz:[w=1920, h=1080], DPI:[x=144 px (150%), y=144 px (150%)], "
                        "BPP=24")},
        {"two monitors, one failed, sizes unknown", two,
         QStringLiteral("Scr:[Err]; Wnd:[Err]; Mon(1): Rc:[l=-1280, t=0, r=0, b=1024], Wrk:[l=-1280, t=0, r=0, b=984], "
                        "Sz:[w=1280, h=1024], DPI:[x=96 px (100%), y=?], BPP=32; Mon(2): <Err:31>, DPI:[x=?, y=?], BPP=-1")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatSystemInfoText(SampleFacts(), &c.display), head + QStringLiteral("; ") + c.tail) << c.what;
}

TEST_F(SystemInfo, GatheredTextUsesTheProvidersAndLogsAnUnreadableVersion)
{
    // The provider supplies the Def values; the Sel part stays at ctry=0, lcid=x0 and an empty
    // locale because nothing here sets a selection.
    SetSystemInfoLocaleProvider([] {
        SystemInfoLocale l;
        l.defCountry = 7;
        l.lcidUser = 0x419;
        l.lcidThread = 0x419;
        l.crtLocale = QStringLiteral("ru_RU.UTF-8");
        return l;
    });
    // With the fixture os-release and the primary kernel, the version part matches what
    // GetWindowsVersionName produced.
    EXPECT_EQ(GetSystemInfoText(FALSE),
              QStringLiteral("Example GNU/Linux 12 (\"brisk\"), Linux 6.1.0-13-amd64, 64-bit; Tp=xFFFFFFFE; Pkg=Win32; "
                             "Def:[ctry=7, lcidUsr=x419, lcidThrd=x419, ru_RU.UTF-8]; Sel:[ctry=0, lcid=x0, ]"));

    // The offscreen screen: one monitor, no main window.
    const QString withDisplay = GetSystemInfoText(TRUE);
    // The single monitor prints as Mon: with no number.
    EXPECT_TRUE(withDisplay.contains(QStringLiteral("; Scr:[Err]; Wnd:[Err]; Mon: Rc:[l=0, t=0, r=800, b=800]")))
        << withDisplay.toStdString();

    source.primaryWorks = false;
    source.fallbackWorks = false;
    EventLogCapture log;
    // Set before the call to check that gathering leaves the caller's last error unchanged even
    // though the version queries fail inside it.
    SetLastError(ERROR_ACCESS_DENIED);
    // When no version can be read the product type prints as xFFFFFFFD rather than xFFFFFFFE.
    EXPECT_TRUE(GetSystemInfoText(FALSE).startsWith(QStringLiteral("<Error>; Tp=xFFFFFFFD; ")));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // Exactly one log entry is expected for the failed version read.
    EXPECT_EQ(log.CountContaining(QStringLiteral("(2) [936]")), 1) << log.Texts().join(u'\n').toStdString();
}

TEST_F(SystemInfo, ClipboardTakesTextAndRefusesNull)
{
    ASSERT_TRUE(CopyTextToClipboard(QStringLiteral("ctry=1 code=1 sym=$\n")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("ctry=1 code=1 sym=$\n"));
    // A null QString counts as no text and is refused.
    EXPECT_FALSE(CopyTextToClipboard(QString()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(SystemInfo, NothingRunsAsAPackage)
{
    // Pre-filled so the test shows the family name is cleared, not just left alone, when the
    // process is not a package.
    QString family = QStringLiteral("stale");
    EXPECT_EQ(GetPackageState(&family), 1);
    EXPECT_TRUE(family.isEmpty());
}

} // namespace

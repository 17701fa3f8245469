// The main window on a real X server with a window manager (started by
// run-on-xvfb.sh): what the desktop makes of the program's window, and the
// totals and texts as the user sees them at the font size the screen leads
// to, under an English and a Russian interface. Screenshots go to
// $PELKORA_SHOTS_DIR, the Russian ones with "-ru" in their names.
#include "mainwnd/MainWndFixture.h"

#include "app/DisplayMonitors.h"
#include "app/MessageBoxSeam.h"
#include "foundation/CountryMenuTable.h"
#include "common/InterfaceLanguage.h"
#include "mainwnd/WindowLayoutChecks.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>

// A frame in a failure message.
void PrintTo(const QRect& r, std::ostream* os)
{
    *os << '(' << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height() << ')';
}

namespace {

constexpr int kUnitedStatesItem = 36865;

// Runs an X tool with its arguments; its output, empty when it failed.
QString RunTool(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// The id ("0x...") of the top-level window with the title once it is on the
// screen and the window manager has taken it among its windows (those a
// taskbar lists); empty when that does not happen within the time.
QString WaitForManagedWindow(const QString& title, const QProcess* owner)
{
    const QRegularExpression line(QStringLiteral("^\\s*(0x[0-9a-f]+) \"") + QRegularExpression::escape(title) + u'"',
                                  QRegularExpression::MultilineOption);
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && owner->state() == QProcess::Running) {
        const QRegularExpressionMatch m = line.match(RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}));
        if (m.hasMatch()) {
            const QString id = m.captured(1);
            const QString clients = RunTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")});
            if (RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}).contains(QStringLiteral("IsViewable")) &&
                clients.contains(QRegularExpression(QRegularExpression::escape(id) + QStringLiteral("\\b"))))
                return id;
        }
        QTest::qWait(50);
    }
    return QString();
}

// The tests run once in each interface language: true for Russian.
class MainWindowOnDesktop : public testing::TestWithParam<bool> {
protected:
    bool Russian() const { return GetParam(); }
    void SaveScreenshot(const QString& name) const;
    // Runs the program's main window over a new database of its own in US
    // dollars, in the test's language; check works the window, shown on the
    // screen, in place of its modal loop. No message box may show.
    void RunMainWindow(const std::function<void(CPelkoraDlg&)>& check) const;
};

void MainWindowOnDesktop::SaveScreenshot(const QString& name) const
{
    const QString folder = qEnvironmentVariable("PELKORA_SHOTS_DIR");
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    EXPECT_TRUE(shot.save(folder + u'/' + name + (Russian() ? QStringLiteral("-ru-") : QStringLiteral("-")) +
                          qEnvironmentVariable("PELKORA_SCREEN") +
                          QStringLiteral(".png")));
}

TEST_P(MainWindowOnDesktop, TheProgramsWindowIsANormalWindowWithItsOwnEntry)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* sub : {"config", "data", "state", "cache", "runtime"})
        QDir().mkpath(home.filePath(QLatin1String(sub)));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    if (Russian()) {
        env.insert(QStringLiteral("LANG"), QStringLiteral("ru_RU.UTF-8"));
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            env.remove(QLatin1String(name));
    }
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(PELKORA_PROGRAM_PATH), {});
    ASSERT_TRUE(program.waitForStarted());

    const QString id = WaitForManagedWindow(QStringLiteral("Pelkora - Vontaro"), &program);
    ASSERT_FALSE(id.isEmpty()) << "no window the window manager lists: " << program.readAll().constData();
    const QString props = RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_WINDOW_TYPE"),
                                                            QStringLiteral("_NET_WM_STATE"), QStringLiteral("WM_TRANSIENT_FOR")});
    EXPECT_TRUE(props.contains(QStringLiteral("_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_NORMAL\n"))) << props.toStdString();
    EXPECT_FALSE(props.contains(QStringLiteral("_NET_WM_STATE_MODAL"))) << props.toStdString();
    EXPECT_TRUE(props.contains(QStringLiteral("WM_TRANSIENT_FOR:  not found"))) << props.toStdString();
    SaveScreenshot(QStringLiteral("program-window"));

    program.terminate();
    if (!program.waitForFinished(5000)) {
        program.kill();
        program.waitForFinished(5000);
    }
}

void MainWindowOnDesktop::RunMainWindow(const std::function<void(CPelkoraDlg&)>& check) const
{
    std::optional<ScopedRussianInterface> language;
    if (Russian())
        language.emplace();
    QTemporaryDir dir;
    CPelkoraApp app;
    app.Settings().DatabaseFolderPath = dir.path();
    app.Settings().HistoryFolderPath = dir.path();
    app.Settings().CntryCode = 1;
    ASSERT_TRUE(app.LoadPersistentData(TRUE, FALSE));
    app.SetMainWindowFactory([](CPelkoraApp& a, RescaleRecord* r) -> std::unique_ptr<CDialog> {
        return std::make_unique<CPelkoraDlg>(a, r);
    });
    MessageBoxScript boxes;
    CDialog::SetModalLoopHook([&](CDialog& dlg) {
        dlg.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        check(static_cast<CPelkoraDlg&>(dlg));
        return int(IDOK);
    });
    EXPECT_EQ(app.RunMainWindow(), IDOK);
    CDialog::SetModalLoopHook({});
    EXPECT_TRUE(boxes.Boxes().isEmpty());
}

TEST_P(MainWindowOnDesktop, TotalsAndTextsAreShownWholeAtTheLargestAmounts)
{
    int shownAt = 0;
    RunMainWindow([&](CPelkoraDlg& dlg) {
        shownAt = dlg.font().pointSize();
        // Every text whole, in the language asked for, and no control over another.
        EXPECT_EQ(ClippedTexts(&dlg), QStringList());
        EXPECT_EQ(LayoutFaults(&dlg), QStringList());
        if (Russian()) {
            EXPECT_EQ(EnglishTextsLeft(&dlg, {QStringLiteral("Pelkora"), QStringLiteral("Vontaro")}), QStringList());
        }
        const auto field = [&dlg](int id) { return dlg.findChild<QLineEdit*>(QString::number(id), Qt::FindDirectChildrenOnly); };
        for (int i = 0; QLineEdit* count = field(IDC_ROW_COUNT_BASE + i); ++i) {
            count->clear();
            QTest::keyClicks(count, QStringLiteral("999"));
        }
        QLineEdit* drawer = field(IDC_CASH_DRAWER_AMT);
        const int chars = drawer->maxLength();
        for (const QString& amount : {u'-' + QString(chars - 1, u'9'), QString(chars, u'9')}) {
            drawer->selectAll();
            QTest::keyClicks(drawer, amount);
            QTest::qWait(50);
            for (const int id : {IDC_CASH_DRAWER_AMT, IDC_TOTAL_COUNTED, IDC_PETTY_CASH_TOTAL, IDC_DIFFERENCE})
                EXPECT_TRUE(ShowsWholeText(field(id))) << id << " \"" << field(id)->text().toStdString() << '"';
            SaveScreenshot(amount.startsWith(u'-') ? QStringLiteral("totals-over") : QStringLiteral("totals-short"));
        }
    });
    EXPECT_GE(shownAt, CPelkoraApp::kMinMainWindowPointSize);
}

// The window manager's idea of the window: its frame once the window
// manager and Qt agree on it, after the events of a change have settled.
QRect SettledFrame(QWidget& window)
{
    QRect frame;
    for (int i = 0; i < 40; ++i) {
        QTest::qWait(50);
        const QRect now = window.frameGeometry();
        if (now == frame && i >= 4)
            break;
        frame = now;
    }
    return frame;
}

// Twice the centre of a rectangle: exact also for an odd size.
QPoint Centre2(const QRect& r) { return QPoint(2 * r.x() + r.width(), 2 * r.y() + r.height()); }

// The work area of the screen the window is on.
QRect WorkArea(const QWidget& window)
{
    const QList<MONITOR_DBG_INFO> monitors = GetDisplayMonitors();
    const int m = MonitorFromRect(monitors, window.frameGeometry());
    return m < 0 ? QRect() : monitors[m].rcWork;
}

// The window starts centred in the work area, with the frame the window
// manager really draws. Rebuilding the count sheet (a country chosen, rare
// rows hidden or shown, an import, a reset) keeps the whole frame on the
// screen, in the font a fresh start with that sheet would take: a rebuild
// that keeps the size does not move the window, and the first country brings
// back the first place, size and font.
TEST_P(MainWindowOnDesktop, RebuildingTheCountSheetKeepsTheWindowWholeOnTheScreen)
{
    RunMainWindow([this](CPelkoraDlg& main) {
        const QRect start = SettledFrame(main);
        const QRect work = WorkArea(main);
        const int points = main.font().pointSize();
        ASSERT_FALSE(work.isEmpty());
        ASSERT_NE(start.size(), main.size()) << "the window manager framed the window";
        const QPoint off = Centre2(start) - Centre2(work);
        EXPECT_LE(std::abs(off.x()), 1) << "centred in the work area";
        EXPECT_LE(std::abs(off.y()), 1) << "centred in the work area";

        const auto run = [&](int command) {
            main.Command(command)->trigger();
            return SettledFrame(main);
        };
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(main.ApplyCountry(1, TRUE));
            EXPECT_EQ(SettledFrame(main), start);
        }
        // Wide sheets: Switzerland, Cambodia, Japan.
        for (const DWORD code : {41u, 855u, 81u}) {
            SCOPED_TRACE(code);
            EXPECT_EQ(run(ID_VIEW_HIDE_RARE_DENOMINATIONS), start);
            EXPECT_EQ(run(ID_VIEW_HIDE_RARE_DENOMINATIONS), start);
            ASSERT_NE(main.Command(GetMenuIdForCountry(code)), nullptr);
            const QRect frame = run(GetMenuIdForCountry(code));
            EXPECT_TRUE(work.contains(frame)) << frame.x() << ',' << frame.y() << ' ' << frame.width() << 'x'
                                              << frame.height();
            SaveScreenshot(QStringLiteral("country-%1").arg(code));
            EXPECT_EQ(run(kUnitedStatesItem), start);
            EXPECT_EQ(main.font().pointSize(), points);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(, MainWindowOnDesktop, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Russian" : "English"; });

} // namespace

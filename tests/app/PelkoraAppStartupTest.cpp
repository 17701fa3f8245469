/*
 * Tests CPelkoraApp from its main-window loop up to a whole start-up. MainWindowLoop replaces the
 * modal loop with a hook that records the point size of each window actually run. ScriptedWindow
 * and FitDialog decide in their initialisation whether a round ends with a rescale, an error or a
 * run. StartUp writes a private settings file and a temporary database folder, then calls
 * InitInstance and ExitInstance. It checks the single-instance lock, settings corrections,
 * database and string-loading failures, the user locale and the language of Qt's own texts. The
 * last tests cover the country code read at construction and bringing a running instance forward.
 */
#include "app/PelkoraApp.h"

#include "EventLogCapture.h"
#include "app/Dialog.h"
#include "app/MailService.h"
#include "app/MessageBoxSeam.h"
#include "app/QtTranslations.h"
#include "app/ProgramMainWindow.h"
#include "foundation/CountryTable.h"
#include "foundation/LocaleIds.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/PrivateTempFolder.h"
#include "foundation/StringIds.h"
#include "foundation/UserLocale.h"
#include "storage/CountSnapshots.h"
#include "storage/DbLocation.h"

#include "FitDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The support address is formatted into every expected error text.
QString Support() { return QString::fromUtf16(kSupportEmail); }

// Whether a running instance holds the single-instance lock.
bool InstanceLockHeld()
{
    // A missing lock file means no instance is running, so the probe reports the lock as not held.
    const QByteArray path = QFile::encodeName(PrivateTempFolder::Path() + QStringLiteral("/instance.lock"));
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A non-blocking exclusive flock fails while another open file holds the lock. Closing the
    // descriptor releases any lock this probe itself took.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

// A main window that decides in its initialisation how its round ends; 0 lets
// it run (the modal loop hook answers IDOK).
class ScriptedWindow : public CDialog {
public:
    using Script = std::function<int(RescaleRecord&)>;
    // Nothing is owned: the record and the size list must outlive the window.
    ScriptedWindow(RescaleRecord* record, Script script, std::vector<int>* sizes)
        : m_record(record), m_script(std::move(script)), m_sizes(sizes)
    {
    }

protected:
    BOOL OnInitDialog() override
    {
        // The size is recorded before the script decides, so a round that ends at once is still
        // counted.
        m_sizes->push_back(font().pointSize());
        // Zero lets the round run. Any other value ends the dialog with that code, and
        // kRescaleDialogResult asks the app for another round.
        if (const int end = m_script(*m_record))
            EndDialog(end);
        return TRUE;
    }

private:
    RescaleRecord* m_record;
    Script m_script;
    std::vector<int>* m_sizes;
};


class MainWindowLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hook stands in for the modal loop. It records the point size of each window that
        // reaches it and answers IDOK.
        CDialog::SetModalLoopHook([this](CDialog& dlg) {
            shownAt.push_back(dlg.font().pointSize());
            return IDOK;
        });
    }
    // The empty hook is restored so that later tests run without this one.
    void TearDown() override { CDialog::SetModalLoopHook({}); }

    CPelkoraApp app;
    MessageBoxScript script;
    std::vector<int> shownAt;
};

TEST_F(MainWindowLoop, RoundsEndAsTheWindowAsksAndNeverBelowSixPoints)
{
    // This is the one error text that every failing case expects in its box.
    const QString openFailed = FormatString(gStrings.GetString(IDS_ERR_OPEN_MAIN_WINDOW), Support());
    struct Case {
        const char* name;
        ScriptedWindow::Script script;  // null: no window can be made
        int result;
        std::vector<int> sizes;         // the point size of each round
        const char* failure;            // the text of event 166 (then message 1111 too); null: none
    };
    // Rescale is asked for while attempt is below 8, and each request counts. Rounds therefore run
    // at 14 down to 6 points, nine in all, and the ninth runs the window.
    auto tooLarge = [](RescaleRecord& r) {
        if (r.attempt >= 8)
            return 0;
        ++r.attempt;
        return int(kRescaleDialogResult);
    };
    // The first round alone rescales and counts. After that the window returns later; given
    // kRescaleDialogResult, attempt stays at 1, so only the 6-point floor stops the rounds.
    auto onceThen = [](int later) {
        return [later](RescaleRecord& r) {
            if (r.attempt == 0) {
                ++r.attempt;
                return int(kRescaleDialogResult);
            }
            return later;
        };
    };
    const Case cases[] = {
        {"never fits: opens at 6 points after 8 attempts", tooLarge, IDOK, {14, 13, 12, 11, 10, 9, 8, 7, 6}, nullptr},
        {"fits at once", [](RescaleRecord&) { return 0; }, IDOK, {14}, nullptr},
        {"no window at the first round", nullptr, -1, {}, "attempt=0, nszFontPts=14, bResAppliedFontAdjustments=0"},
        {"cannot run in the first round", [](RescaleRecord&) { return -1; }, -1, {14},
         "attempt=0, nszFontPts=14, bResAppliedFontAdjustments=1"},
        // A failure after a rescale stops there instead of shrinking the font away.
        {"cannot run after a rescale", onceThen(-1), -1, {14, 13}, "attempt=1, nszFontPts=13, bResAppliedFontAdjustments=1"},
        // A rescale request that no longer counts its attempt stops at 6 points.
        {"rescale without counting", onceThen(int(kRescaleDialogResult)), kRescaleDialogResult,
         {14, 13, 12, 11, 10, 9, 8, 7, 6}, "attempt=1, nszFontPts=6, bResAppliedFontAdjustments=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxScript boxes;
        EventLogCapture log;
        std::vector<int> sizes;
        if (c.script) {
            // Each round's factory must receive this app and a record whose initial size is 14
            // points.
            app.SetMainWindowFactory([&](CPelkoraApp& a, RescaleRecord* r) -> std::unique_ptr<CDialog> {
                EXPECT_EQ(&a, &app);
                EXPECT_EQ(r->initialPointSize, 14);
                return std::make_unique<ScriptedWindow>(r, c.script, &sizes);
            });
        } else {
            // An empty factory makes no window, so the first round fails with no size recorded.
            app.SetMainWindowFactory({});
        }
        EXPECT_EQ(app.RunMainWindow(), c.result);
        EXPECT_EQ(sizes, c.sizes);
        // Event 166 is logged once on a failure and never otherwise.
        EXPECT_EQ(log.CountContaining(QStringLiteral("[166] ")), c.failure ? 1 : 0);
        if (c.failure) {
            EXPECT_EQ(log.CountContaining(QStringLiteral("[166] ") + QLatin1String(c.failure)), 1);
        }
        QStringList texts;
        for (const MessageBoxRequest& box : boxes.Boxes()) {
            EXPECT_EQ(box.type, UINT(MB_OK | MB_ICONERROR));
            texts << box.text;
        }
        // A failure shows exactly one error box with the open-failed text; a success shows none.
        EXPECT_EQ(texts, c.failure ? QStringList{openFailed} : QStringList{});
    }
}

TEST_F(MainWindowLoop, AWindowTooLargeForASmallScreenIsShownAtTheSizeThatFits)
{
    // A huge screen never forces a rescale, so this returns FitDialog's natural size at the given
    // point size.
    auto sizeAt = [](int points) {
        RescaleRecord record;
        FitDialog probe(&record, QSize(100000, 100000), 8);
        QFont f = probe.font();
        f.setPointSize(points);
        probe.setFont(f);
        probe.CreateControls();
        probe.adjustSize();
        return probe.size();
    };
    const QSize at11 = sizeAt(11);
    ASSERT_LT(at11.width(), sizeAt(12).width());
    // The screen is exactly as wide as the 11-point window. The 12-point window does not fit, and
    // the 11-point one just fits.
    const QSize screen(at11.width(), 100000);

    app.SetMainWindowFactory([screen](CPelkoraApp&, RescaleRecord* r) { return std::make_unique<FitDialog>(r, screen, 8); });
    EXPECT_EQ(app.RunMainWindow(), IDOK);
    // Only the 11-point round reaches the modal loop; the larger rounds end in their
    // initialisation.
    EXPECT_EQ(shownAt, std::vector<int>{11});
    EXPECT_TRUE(script.Boxes().isEmpty());
}

// The start-up as a whole, over the user's own (private, per test run) settings file.
class StartUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dbDir.isValid());
        // The database goes into a private temporary folder. The stored LimitCountDigits of 10 is
        // one the start-up corrects to 3 in memory.
        m_profile.WriteString(QStringLiteral("DatabaseFolderPath"), m_dbDir.path());
        m_profile.WriteDword(QStringLiteral("CntryCode"), 49);
        m_profile.WriteDword(QStringLiteral("MaxStoredCashCnts"), 250);
        m_profile.WriteDword(QStringLiteral("LimitCountDigits"), 10);
        // The hook counts the main windows run instead of showing them.
        CDialog::SetModalLoopHook([this](CDialog&) {
            ++m_windowsRun;
            return IDOK;
        });
    }
    void TearDown() override
    {
        CDialog::SetModalLoopHook({});
        // Every value a test writes is removed, including ver and path, which InitInstance itself
        // stores.
        for (const char* name : {"DatabaseFolderPath", "CntryCode", "MaxStoredCashCnts", "LimitCountDigits", "ver", "path"})
            m_profile.DeleteValue(QString::fromLatin1(name));
    }

    QString DbPath() const { return GetHistoryDbPath(m_dbDir.path()); }

    SettingsStore m_profile;
    QTemporaryDir m_dbDir;
    MessageBoxScript m_script;
    int m_windowsRun = 0;
};

TEST_F(StartUp, RunsTheMainWindowWithSettingsAndDatabaseLoadedAndTheGuardHeld)
{
    CPelkoraApp app;
    bool guardHeld = false;
    int points = 0;
    // The factory runs in the middle of start-up, so it samples the lock, the initial point size
    // and the open database at that moment.
    app.SetMainWindowFactory([&](CPelkoraApp& a, RescaleRecord* r) {
        guardHeld = InstanceLockHeld();
        points = r->currentPointSize;
        EXPECT_TRUE(a.Db().IsOpen());
        return std::make_unique<CDialog>();
    });
    // An attachment the last run handed to the mail program.
    const QString staged = MailOutboxPath() + QStringLiteral("/mail-last/export.plkracsv");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(staged).path()));
    QFile(staged).open(QIODevice::WriteOnly);

    // InitInstance returns false even after the window has run. The run's end is then checked
    // through ExitInstance's 0.
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(m_windowsRun, 1);
    EXPECT_TRUE(guardHeld);
    EXPECT_FALSE(QFile::exists(staged)) << "the mail outbox is emptied at start-up";
    EXPECT_EQ(points, 14);
    EXPECT_EQ(app.ExitInstance(), 0);

    EXPECT_EQ(m_profile.GetString(QStringLiteral("ver"), QString()), QStringLiteral("1.3.17"));
    EXPECT_EQ(m_profile.GetString(QStringLiteral("path"), QString()), QCoreApplication::applicationFilePath());
    EXPECT_EQ(app.Settings().DatabaseFolderPath, m_dbDir.path());
    EXPECT_EQ(app.Settings().opts.MaxStoredCashCnts, DWORD(250));
    EXPECT_EQ(app.Settings().opts.LimitCountDigits, DWORD(3));
    // The stored 10 stays in the file, while the settings in memory hold the corrected 3.
    EXPECT_EQ(m_profile.GetDword(QStringLiteral("LimitCountDigits"), 0), DWORD(10)) << "corrections stay in memory";
    EXPECT_TRUE(QFile::exists(DbPath()));
    EXPECT_EQ(app.Currency().GetCountryCode(), DWORD(49));
    EXPECT_TRUE(m_script.Boxes().isEmpty());

    // The guard is given up when the main window has closed.
    EXPECT_FALSE(InstanceLockHeld());
}

TEST_F(StartUp, AFirstStartLogsNoError)
{
    // Nothing of an earlier run: no settings but the database folder, and no database.
    for (const char* name : {"CntryCode", "MaxStoredCashCnts", "LimitCountDigits"})
        m_profile.DeleteValue(QString::fromLatin1(name));
    ASSERT_FALSE(QFile::exists(DbPath()));
    CPelkoraApp app;
    app.SetMainWindowFactory([](CPelkoraApp&, RescaleRecord*) { return std::make_unique<CDialog>(); });
    EventLogCapture log;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(m_windowsRun, 1);
    EXPECT_TRUE(QFile::exists(DbPath()));
    EXPECT_EQ(log.CountContaining(QStringLiteral("[1037] Creating new database")), 1);
    // Creating the database is logged as information; no entry of the error type appears.
    EXPECT_EQ(log.TextsOfType(CEventLog::TypeError), QStringList());
}

TEST_F(StartUp, AHandEditedSettingsFileThatFailsToParseIsKeptAndEveryWriteCounts)
{
    const QString path = m_profile.FilePath();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // A malformed section header and an unterminated quote are added to whatever the file already
    // holds.
    const QByteArray original = file.readAll() + "[Broken\nX=1\nNote=\"unterminated\n";
    ASSERT_TRUE(file.seek(0) && file.write(original) == original.size());
    file.close();

    CPelkoraApp app;
    app.SetMainWindowFactory([](CPelkoraApp&, RescaleRecord*) { return std::make_unique<CDialog>(); });
    EventLogCapture log;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(m_windowsRun, 1);
    EXPECT_EQ(app.Profile().GetString(QStringLiteral("ver"), QString()), QStringLiteral("1.3.17"));
    EXPECT_EQ(app.Settings().opts.MaxStoredCashCnts, DWORD(250));
    // Writing after the recovery must succeed, which shows the settings store still works.
    EXPECT_TRUE(WritePersistentSettings(app.Profile(), app.Settings()));

    // The file that failed to parse is kept byte for byte beside the settings file, with a .bad
    // suffix.
    QFile kept(path + QStringLiteral(".bad"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), original);
    EXPECT_EQ(log.CountContaining(QStringLiteral("[401] ")), 1);
    for (const char* failure : {"[402]", "[503]", "[504]", "[505]", "[506]", "[964]"})
        EXPECT_EQ(log.CountContaining(QString::fromLatin1(failure)), 0) << failure;
    kept.remove();
}

TEST_F(StartUp, StringsThatCannotBeLoadedEndTheProgramWithTheFatalMessage)
{
    CPelkoraApp app;
    bool windowMade = false;
    app.SetMainWindowFactory([&](CPelkoraApp&, RescaleRecord*) {
        windowMade = true;
        return std::make_unique<CDialog>();
    });
    // The loader fails, so start-up must stop before any window is made.
    app.SetStringLoader([] { return FALSE; });
    EventLogCapture log;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_FALSE(windowMade);
    ASSERT_EQ(m_script.Boxes().size(), 1);
    EXPECT_EQ(m_script.Boxes()[0].text,
              QStringLiteral("FATAL ERROR: Failed to load localized information for your regional settings. "
                             "Contact developers at ") + Support());
    EXPECT_EQ(m_script.Boxes()[0].type, UINT(MB_OK | MB_ICONERROR));
    EXPECT_EQ(log.CountContaining(QStringLiteral("[160] thLCID=0x400, iniLocale=\"en_US.UTF-8\", iniCtryCd=0x1")), 1);
    // No ver is stored, so start-up stopped before writing the program's details to the settings.
    EXPECT_FALSE(m_profile.Exists(QStringLiteral("ver")));
}

TEST_F(StartUp, ADatabaseThatCannotBeOpenedEndsTheProgramWithoutAWindow)
{
    // A folder where the database file belongs.
    ASSERT_TRUE(QDir().mkpath(DbPath()));
    CPelkoraApp app;
    bool windowMade = false;
    app.SetMainWindowFactory([&](CPelkoraApp&, RescaleRecord*) {
        windowMade = true;
        return std::make_unique<CDialog>();
    });
    EventLogCapture log;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_FALSE(windowMade);
    EXPECT_EQ(log.CountContaining(QStringLiteral("[828]")), 1);
    EXPECT_EQ(m_script.Boxes().size(), 1) << "the database's own message only";
}

TEST_F(StartUp, AMissingUserLocaleIsReportedEvenWhenTheDatabaseCannotBeOpened)
{
    ASSERT_TRUE(QDir().mkpath(DbPath()));
    // An unknown locale makes the locale setup fail on top of the database failure.
    const ScopedUserLocale locale(QStringLiteral("xx_XX.UTF-8"));
    CPelkoraApp app;
    app.SetMainWindowFactory([](CPelkoraApp&, RescaleRecord*) { return std::make_unique<CDialog>(); });
    EventLogCapture log;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(m_windowsRun, 0);
    EXPECT_EQ(log.CountContaining(QStringLiteral("[828]")), 1);
    EXPECT_EQ(log.CountContaining(QStringLiteral("[165] ")), 1);
    // The database's box comes first and the locale's second, even though the program ends without
    // a window.
    ASSERT_EQ(m_script.Boxes().size(), 2) << "the database's message, then the locale's";
    EXPECT_TRUE(m_script.Boxes()[1].text.startsWith(QStringLiteral("ERROR: Failed to set up the default locale.")));
}

TEST_F(StartUp, AMissingUserLocaleIsReportedAndTheProgramGoesOn)
{
    const ScopedUserLocale locale(QStringLiteral("xx_XX.UTF-8"));
    CPelkoraApp app;
    app.SetMainWindowFactory([](CPelkoraApp&, RescaleRecord*) { return std::make_unique<CDialog>(); });
    EventLogCapture log;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(m_windowsRun, 1);
    EXPECT_EQ(log.CountContaining(QStringLiteral("[165] localeDefault=0x0, localeUS=0x")), 1);
    ASSERT_EQ(m_script.Boxes().size(), 1);
    // Country code 0 in the text is what an unknown region reads as.
    EXPECT_EQ(m_script.Boxes()[0].text,
              QStringLiteral("ERROR: Failed to set up the default locale. This may lead to unpredictable results while "
                             "running this program.\n\nCurrent Locale: xx_XX.UTF-8\nCountry Code: 0\n\n"
                             "Please contact developers to fix the issue at ") + Support());
    EXPECT_EQ(m_script.Boxes()[0].type, UINT(MB_OK | MB_ICONERROR));
}

// The texts of a real Yes/No/Cancel box's buttons, without their mnemonics.
QStringList YesNoCancelTexts()
{
    // The box is a real one, so whatever Qt translator is installed decides the button texts.
    MessageBoxRequest request;
    request.text = QStringLiteral("?");
    request.type = MB_YESNOCANCEL | MB_ICONQUESTION;
    const std::unique_ptr<QMessageBox> box = CreateMessageBox(request);
    QStringList texts;
    for (const QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
        texts << box->button(b)->text().remove(QLatin1Char('&'));
    return texts;
}

TEST_F(StartUp, QtsOwnTextsSpeakTheInterfaceLanguage)
{
    struct Case {
        const char* name;
        int language;
        QString folder;  // Qt's translations; empty: Qt's own
        QStringList buttons;
        int warnings;
        QString programText;  // a window text of the program's own
    };
    const QStringList english{QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Cancel")};
    const Case cases[] = {
        {"Russian", CLocalizedStrings::kLangRussian, QString(),
         {QStringLiteral("Да"), QStringLiteral("Нет"), QStringLiteral("Отмена")}, 0, QStringLiteral("Отмена")},
        {"English", CLocalizedStrings::kLangEnglish, QString(), english, 0, QStringLiteral("Cancel")},
        {"Russian without Qt's translations", CLocalizedStrings::kLangRussian, m_dbDir.path(), english, 1,
         QStringLiteral("Отмена")},
    };
    // A missing Russian Qt translation fails the test instead of skipping it, because the Russian
    // cases depend on it.
    if (!QFile::exists(QtTranslationsFolder() + QStringLiteral("/qtbase_ru.qm")))
        GTEST_FAIL() << "qt6-translations-l10n is not installed (scripts/install-deps.sh installs it)";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is set before the app is made. An empty folder means Qt's own; the temporary
        // database folder holds no .qm file, which gives the one warning.
        SetQtTranslationsFolder(c.folder);
        EventLogCapture log;
        QStringList shown;
        QString programText;
        {
            // The app lives only in this block, so the checks after it show its translators leave
            // with it.
            CPelkoraApp app;
            app.SetStringLoader([&c] { return gStrings.LoadLanguage(c.language); });
            app.SetMainWindowFactory([&shown, &programText](CPelkoraApp&, RescaleRecord*) {
                shown = YesNoCancelTexts();
                programText = QCoreApplication::translate("CDelayedOp", "Cancel");
                return std::make_unique<CDialog>();
            });
            EXPECT_FALSE(app.InitInstance());
        }
        // English strings and Qt's default folder are restored for the checks below and for later
        // tests.
        gStrings.LoadLanguage(CLocalizedStrings::kLangEnglish);
        SetQtTranslationsFolder(QString());
        EXPECT_EQ(shown, c.buttons);
        EXPECT_EQ(programText, c.programText) << "the program's own window texts come in the same language";
        EXPECT_EQ(log.CountContaining(QStringLiteral("Qt translation \"qtbase_ru\" not found")), c.warnings);
        EXPECT_EQ(YesNoCancelTexts(), english) << "the translation goes with the application object";
        EXPECT_EQ(QCoreApplication::translate("CDelayedOp", "Cancel"), QStringLiteral("Cancel"));
    }
}

TEST(PelkoraAppConstruction, UserCountryCodeAndProgramName)
{
    // A locale's region gives the country code; an en_JM variant still reads as 1. "C" reads as 0
    // with event 162, and an unknown region reads as 0 with event 502 naming the region.
    const struct {
        const char* locale;
        int code;
        const char* event;
    } cases[] = {
        {"en_US.UTF-8", 1, nullptr},
        {"de_DE.UTF-8", 49, nullptr},
        {"en_JM.UTF-8", 1, nullptr},  // a variant of code 1 reads as 1
        {"de", 49, nullptr},
        {"C", 0, "[162]"},
        {"xx_XX.UTF-8", 0, "[502] buff=\"XX\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const ScopedUserLocale locale(QString::fromLatin1(c.locale));
        EventLogCapture log;
        CPelkoraApp app;
        EXPECT_EQ(app.UserCountryCode(), c.code);
        if (c.event) {
            EXPECT_EQ(log.CountContaining(QString::fromLatin1(c.event)), 1);
        }
        EXPECT_EQ(log.CountContaining(QStringLiteral("[162]")) + log.CountContaining(QStringLiteral("[502]")),
                  c.event ? 1 : 0);
        // The tests do not run as "pelkora".
        EXPECT_EQ(log.CountContaining(QStringLiteral("[906] path=\"%1\"").arg(QCoreApplication::applicationFilePath())), 1);
        EXPECT_TRUE(app.IsMainThread());
    }
}

TEST(RunningInstance, ASecondStartRestoresTheWindowAndPrefersAnOpenModalDialog)
{
    QDialog main;
    main.setWindowTitle(QStringLiteral("Pelkora - Vontaro"));
    main.showMinimized();
    SetProgramMainWindow(&main);
    ASSERT_TRUE(main.isMinimized());
    // With no modal dialog open, the main window is the one to bring forward.
    EXPECT_EQ(FindRunningInstanceWindow(&main), &main);
    BringRunningInstanceForward();
    EXPECT_FALSE(main.isMinimized());
    EXPECT_TRUE(main.isVisible());

    QDialog modal(&main);
    modal.setModal(true);
    modal.show();
    // An open modal child is preferred over its main window, and once hidden it is no longer
    // chosen.
    EXPECT_EQ(FindRunningInstanceWindow(&main), &modal);
    modal.hide();
    EXPECT_EQ(FindRunningInstanceWindow(&main), &main);
    // The global pointer is cleared before main is destroyed.
    SetProgramMainWindow(nullptr);
}

} // namespace

#pragma once
// The application object: one for the whole run, built after the global
// objects (CGlobalObjects) and before anything else. It owns the history
// database connection, the settings block, the program-data record, the
// current currency, the crypto service and the user's settings store. Its
// InitInstance() is the program's start-up: it loads the strings, keeps a
// second copy of the program from running, loads the settings and the
// database and then runs the main window, whose modal loop is the program's
// main loop. The program ends when InitInstance() returns.
//
// GetApp() reaches the one object from anywhere on the UI thread.
#include "app/DialogRunner.h"
#include "foundation/CountryCurrency.h"
#include "foundation/Records.h"
#include "foundation/WinTypes.h"
#include "storage/AppSettings.h"
#include "storage/CryptoHelper.h"
#include "storage/HistoryDb.h"
#include "storage/SettingsStore.h"

#include <QIcon>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class CDialog;
class QTranslator;
class QWidget;

// The database information this program writes into a new file and expects
// in every file it opens (the id and the version are checked).
inline constexpr char16_t kDbProductName[] = u"Vontaro - Pelkora";
inline constexpr char16_t kDbProductId[] = u"PLKRA";

class CPelkoraApp {
public:
    // Makes a country the current currency (code 0: the user's own country);
    // FALSE when its data could not be loaded. LoadCountryData of the
    // database unless a test puts another in.
    using CountryLoader = std::function<BOOL(CHistoryDb& db, SettingsStore& profile, DWORD code)>;

    // Builds the main window for one round of the main-window loop. The
    // window raises rescale->attempt and ends with kRescaleDialogResult when
    // it does not fit its screen. main() supplies the program's main window;
    // app/ cannot name it.
    using MainWindowFactory = std::function<std::unique_ptr<CDialog>(CPelkoraApp& app, RescaleRecord* rescale)>;
    // Loads the string array; gStrings.Load() unless a test puts another in.
    using StringLoader = std::function<BOOL()>;

    // The main window's first point size, and the smallest it is ever built with.
    static constexpr int kMainWindowPointSize = 14;
    static constexpr int kMinMainWindowPointSize = 6;
    // Rounds of the main-window loop at most.
    static constexpr int kMainWindowRounds = 100;

    // Builds the members and checks them: an unusable crypto service (761),
    // the user's country (162, 502) and the program's file name (906) are
    // logged; none of them stops the program.
    CPelkoraApp();
    ~CPelkoraApp();
    CPelkoraApp(const CPelkoraApp&) = delete;
    CPelkoraApp& operator=(const CPelkoraApp&) = delete;

    // The start-up, then the main window until it closes. Always FALSE: the
    // program ends when it returns (ExitInstance, then the destructor).
    BOOL InitInstance();
    // The program's exit code.
    int ExitInstance();

    // Reads the settings block from the user's "Settings" section with the
    // load-time checks (LoadAppSettings).
    void LoadSettings();

    // Runs the main window from kMainWindowPointSize points, one point smaller
    // each time it ends with kRescaleDialogResult (or cannot be run) after it
    // raised the attempt counter, while the counter is 1..8, never below
    // kMinMainWindowPointSize. When it cannot be opened: event 166 and
    // message 1111. No window is opened once the program has been asked to
    // end (SessionEnd). Returns the window's last result (-1 when none ran).
    int RunMainWindow();

    // Opens the database of the settings' folder (creating it when missing),
    // checks that it is this program's and of the current version, and
    // converts an older version once when allowConversion is set. Every
    // refusal is logged and shown in an error box (MessageBoxSeam); the
    // database is then closed. backup only appears in the log texts.
    BOOL OpenDatabase(BOOL allowConversion, BOOL backup);
    // Shows string 68 with description once in the run, when the database
    // in use was found damaged; its writing has ended (CHistoryDb::IsDamaged).
    void ReportDamagedDatabase(const QString& description);
    // OpenDatabase, then the program-data row and the country of the
    // "CntryCode" setting. A country that cannot be loaded is written back as
    // 1, so that the next start succeeds.
    BOOL LoadPersistentData(BOOL allowConversion, BOOL backup);

    CHistoryDb& Db() { return m_db; }
    APP_SETTINGS_BLOCK& Settings() { return m_settings; }
    // The program-data row; the current currency keeps the one record of it.
    _PERSISTENT_DATA& PersistentData() { return m_currency.PersistentData(); }
    CCountryCurrency& Currency() { return m_currency; }
    SettingsStore& Profile() { return m_profile; }

    CCryptoHelper& Crypto() { return m_crypto; }
    const QIcon& Icon() const { return m_icon; }

    // The user's locale name at start and the telephone-style code of its
    // country (0 when unknown), for the diagnostics.
    const QString& LocaleName() const { return m_localeName; }
    int UserCountryCode() const { return m_userCountryCode; }

    // The UI thread: the one that built this object.
    Qt::HANDLE MainThreadId() const { return m_mainThreadId; }
    bool IsMainThread() const;

    // Operating-system levels that some behaviour used to depend on. They
    // mean nothing on this platform and read as the newest level.
    BOOL IsWinXP() const { return m_isWinXP; }
    BOOL IsWin7OrLater() const { return m_isWin7OrLater; }
    BOOL IsWin10OrLater() const { return m_isWin10OrLater; }

    // Makes a country the current currency through the country loader.
    BOOL LoadCountry(DWORD code) { return m_countryLoader && m_countryLoader(m_db, m_profile, code) ? TRUE : FALSE; }
    void SetCountryLoader(CountryLoader loader) { m_countryLoader = std::move(loader); }
    void SetMainWindowFactory(MainWindowFactory factory) { m_mainWindowFactory = std::move(factory); }
    void SetStringLoader(StringLoader loader) { m_stringLoader = std::move(loader); }

private:
    void CheckLocales();

    Qt::HANDLE m_mainThreadId = nullptr;
    QIcon m_icon;
    CHistoryDb m_db;
    APP_SETTINGS_BLOCK m_settings;
    QString m_localeName;        // the user's locale at start
    int m_userCountryCode = 0;   // the country of that locale; 0 unknown
    CCountryCurrency m_currency;
    CCryptoHelper m_crypto;
    BOOL m_isWinXP = FALSE;
    BOOL m_isWin7OrLater = TRUE;
    BOOL m_isWin10OrLater = TRUE;
    SettingsStore m_profile;
    // The version 1.1 history is imported only into a database made at
    // start-up: one made after a reset must stay empty.
    bool m_v11ImportAllowed = true;
    CountryLoader m_countryLoader;
    MainWindowFactory m_mainWindowFactory;
    StringLoader m_stringLoader;
    bool m_damageReported = false;
    // Queued calls to this object run on the UI thread while it lives.
    QObject m_uiContext;
    // Qt's own texts and the windows' texts in the interface language,
    // from the start-up on.
    std::unique_ptr<QTranslator> m_qtTranslator;
    std::unique_ptr<QTranslator> m_programTranslator;
};

// The application object; null before it is built and after it is gone.
CPelkoraApp* GetApp();

// The window a second start brings forward: the topmost visible, enabled
// modal dialog of the program while one is open, else window itself.
QWidget* FindRunningInstanceWindow(QWidget* window);
// Restores the main window when it is minimised and brings the window that
// FindRunningInstanceWindow gives to the front with the focus.
void BringRunningInstanceForward();

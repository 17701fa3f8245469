#include "app/PelkoraApp.h"

#include "app/Dialog.h"
#include "app/ImageResources.h"
#include "app/MailService.h"
#include "app/MessageBoxSeam.h"
#include "app/ProgramMainWindow.h"
#include "app/SessionEnd.h"
#include "app/QtTranslations.h"
#include "app/SingleInstance.h"
#include "app/SystemInfo.h"
#include "app/ZoneMarker.h"
#include "foundation/CountryTable.h"
#include "foundation/EventLog.h"
#include "foundation/LocaleIds.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/PrivateTempFolder.h"
#include "foundation/StringIds.h"
#include "foundation/TextCompare.h"
#include "foundation/UserLocale.h"
#include "storage/CountryCurrencyDb.h"
#include "storage/DbLocation.h"
#include "storage/HistorySchema.h"
#include "storage/ProgramData.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QThread>
#include <QTranslator>
#include <QWidget>

#include <cstdint>

namespace {

CPelkoraApp* g_app = nullptr;

// The program's file name; another name is logged (906) because support
// looks for it under this name.
constexpr char16_t kProgramFileName[] = u"pelkora";
// The icon of the program's windows.
constexpr int kAppIconId = 128;

QString SupportAddress() { return QString::fromUtf16(kSupportEmail); }

// The telephone-style code of the user's country, as the locale's country
// setting gives it: 0 with event 162 when the locale names no country at all
// (the C locale), 0 with event 502 when it names one this program does not
// know. Codes that several countries share read without their variant.
int ReadUserCountryCode()
{
    const PosixLocaleName p = PosixLocaleName::Parse(UserLocale::Name());
    if (p.IsC()) {
        gEventLog.Log(162);
        return 0;
    }
    QString territory = p.territory;
    if (territory.isEmpty()) {
        const QLocale language(p.language);
        if (QLocale::languageToCode(language.language()) == p.language)
            territory = QLocale::territoryToCode(language.territory());
    }
    for (const BuiltInCountry& c : BuiltInCountries()) {
        if (!territory.isEmpty() && territory == QLatin1String(c.territory))
            return int(c.code & 0xFFFF);
    }
    gEventLog.Log(502, "buff=\"%s\"", territory);
    return 0;
}

_DB_INIT_INFO ExpectedDbInfo()
{
    _DB_INIT_INFO dii;
    dii.nm = QString::fromUtf16(kDbProductName);
    dii.id = QString::fromUtf16(kDbProductId);
    dii.ver = QString::fromUtf16(kDbVersionCurrent);
    return dii;
}

void ShowError(const QString& text) { ShowMessageBox(nullptr, text, QString(), MB_OK | MB_ICONHAND); }

} // namespace

CPelkoraApp* GetApp() { return g_app; }

CPelkoraApp::CPelkoraApp()
    : m_mainThreadId(QThread::currentThreadId()),
      m_icon(LoadIconForDpi(kAppIconId, 48, 48, FALSE, kProgramIconModule)),
      m_localeName(UserLocale::Name()),
      m_userCountryCode(ReadUserCountryCode()),
      m_countryLoader([this](CHistoryDb& db, SettingsStore& profile, DWORD code) {
          return ::LoadCountryData(db, profile, m_currency, code);
      }),
      m_stringLoader([] { return gStrings.Load(); })
{
    g_app = this;

    QString cryptoError;
    if (!m_crypto.IsValid(cryptoError))
        gEventLog.Log(761, "%s", cryptoError);

    const QString path = QCoreApplication::applicationFilePath();
    if (!EqualsNoCase(QFileInfo(path).fileName(), kProgramFileName))
        gEventLog.Log(906, "path=\"%s\"", path);

    // The database may notice its damage on a worker thread; the message is
    // shown on the UI thread, outside the statement that failed.
    m_db.SetDamageHandler([this](const QString& description) {
        QMetaObject::invokeMethod(
            &m_uiContext, [this, description] { ReportDamagedDatabase(description); }, Qt::QueuedConnection);
    });

    m_currency.SetSystemInfoProvider([] { return GetSystemInfoText(FALSE); });
    SetSystemInfoLocaleProvider([this] {
        SystemInfoLocale l;
        l.defCountry = m_userCountryCode;
        l.lcidUser = m_currency.GetUserLcid();
        l.lcidThread = LOCALE_USER_DEFAULT;
        l.crtLocale = m_localeName;
        l.selCountry = int(m_currency.GetCurrentCode());
        l.selLcid = m_currency.GetCountryLcid();
        l.selCrtLocale = m_currency.GetCountryCrtLocale().Name();
        return l;
    });
}

CPelkoraApp::~CPelkoraApp()
{
    if (g_app == this) {
        SetSystemInfoLocaleProvider({});
        g_app = nullptr;
    }
}

bool CPelkoraApp::IsMainThread() const { return QThread::currentThreadId() == m_mainThreadId; }

BOOL CPelkoraApp::InitInstance()
{
    if (!m_stringLoader || !m_stringLoader()) {
        gEventLog.Log(160, "thLCID=0x%x, iniLocale=\"%s\", iniCtryCd=0x%x", LOCALE_USER_DEFAULT, m_localeName,
                      m_userCountryCode);
        // The string array is unusable: the message comes from the built-in English table.
        ShowMessageBox(nullptr, FormatString(CLocalizedStrings::BuiltInEnglish(IDS_FATAL_LOAD_STRINGS), SupportAddress()),
                       QString(), MB_OK | MB_ICONERROR);
        return FALSE;
    }

    m_qtTranslator = InstallQtTranslations(gStrings.GetUiCountryCode());
    m_programTranslator = InstallProgramTranslation(gStrings.GetUiCountryCode());

    // The main window's modal loop is the program's main loop: closing it must
    // not also quit an event loop that never runs, nor poison later ones.
    QApplication::setQuitOnLastWindowClosed(false);
    if (!m_icon.isNull())
        QApplication::setWindowIcon(m_icon);

    // One copy per user. The guard is held until the main window has closed.
    std::unique_ptr<CSingleInstance> instance;
    const QString instanceFolder = PrivateTempFolder::Path();
    if (!instanceFolder.isEmpty()) {
        instance = std::make_unique<CSingleInstance>(instanceFolder);
        instance->SetRaiseHandler(&BringRunningInstanceForward);
        const CSingleInstance::Result r = instance->Acquire();
        if (r == CSingleInstance::Other)
            return FALSE;
        if (r == CSingleInstance::Unguarded)
            instance.reset();
    }

    // Attachments handed to the mail program by the last run; only now, with
    // no other copy of the program running, are they surely read.
    EmptyMailOutbox();

    // A file system without extended attributes has no download marks to remove.
    const int zone = RemoveZoneIdentifier(QString(), true);
    if (zone == 2 || zone == -1)
        gEventLog.LogWarningWithCode(507, "r=%d", zone);

    m_profile.WriteString(QStringLiteral("ver"), QString::fromUtf16(kProgramVersion));
    m_profile.WriteString(QStringLiteral("path"), QCoreApplication::applicationFilePath());

    LoadSettings();

    // Without the database there is no main window, but a locale that
    // cannot be set up is still reported.
    const BOOL dataLoaded = LoadPersistentData(TRUE, TRUE);
    if (!dataLoaded)
        gEventLog.Log(828);

    CheckLocales();
    if (dataLoaded)
        RunMainWindow();
    return FALSE;
}

int CPelkoraApp::ExitInstance()
{
    // Nothing ends the program with a code of its own through this path: the
    // windows that must exit with a special code end the process themselves.
    return 0;
}

void CPelkoraApp::LoadSettings() { LoadAppSettings(m_profile, m_settings); }

void CPelkoraApp::CheckLocales()
{
    const CCrtLocale& userLocale = m_currency.GetUserCrtLocale();
    const bool defaultMissing = !userLocale.IsValid();
    const bool usMissing = m_db.SqlLocale() == static_cast<locale_t>(nullptr);
    if (!defaultMissing && !usMissing)
        return;
    gEventLog.Log(165, "localeDefault=0x%x, localeUS=0x%x",
                  std::uintptr_t(static_cast<void*>(userLocale.Handle())),
                  std::uintptr_t(static_cast<void*>(m_db.SqlLocale())));
    const int which = defaultMissing && usMissing ? IDS_LOCALE_DEFAULT_AND_US
                      : usMissing                 ? IDS_LOCALE_US
                                                  : IDS_LOCALE_DEFAULT;
    ShowMessageBox(nullptr,
                   FormatString(gStrings.GetString(IDS_ERR_LOCALE_SETUP), gStrings.GetString(which),
                                GetLocaleCrtName(LOCALE_USER_DEFAULT, TRUE), m_userCountryCode, SupportAddress()),
                   QString(), MB_OK | MB_ICONERROR);
}

int CPelkoraApp::RunMainWindow()
{
    RescaleRecord rescale;
    rescale.attempt = 0;
    rescale.initialPointSize = kMainWindowPointSize;
    rescale.currentPointSize = kMainWindowPointSize;

    int result = -1;
    for (int round = 0; round < kMainWindowRounds; ++round) {
        // Asked to end before the window opened (or between two rounds):
        // there is nothing on a sheet to keep yet.
        if (SessionEnd::Requested())
            return result;
        const int attemptBefore = rescale.attempt;
        BOOL applied = FALSE;
        {
            std::unique_ptr<CDialog> window = m_mainWindowFactory ? m_mainWindowFactory(*this, &rescale) : nullptr;
            result = DoModalRescaled(nullptr, window.get(), 102, QString(),
                                     static_cast<std::uint16_t>(rescale.currentPointSize), &applied);
        }
        if (result != -1 && result != kRescaleDialogResult)
            return result;

        // Only a window that found itself too large (and counted the attempt)
        // is tried again smaller; a window that could not be run at all would
        // fail the same way at every size.
        const bool counted = rescale.attempt >= 1 && rescale.attempt <= 8;
        const bool advanced = rescale.attempt > attemptBefore;
        const bool retry = counted && (result == kRescaleDialogResult || advanced) &&
                           rescale.currentPointSize > kMinMainWindowPointSize;
        if (retry) {
            --rescale.currentPointSize;
            continue;
        }
        gEventLog.Log(166, "attempt=%d, nszFontPts=%d, bResAppliedFontAdjustments=%d", rescale.attempt,
                      rescale.currentPointSize, applied);
        ShowMessageBox(nullptr, FormatString(gStrings.GetString(IDS_ERR_OPEN_MAIN_WINDOW), SupportAddress()), QString(),
                       MB_OK | MB_ICONERROR);
        return result;
    }
    return result;
}

QWidget* FindRunningInstanceWindow(QWidget* window)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible() && modal->isEnabled())
        return modal;
    return window;
}

void BringRunningInstanceForward()
{
    QWidget* main = ProgramMainWindow();
    QWidget* target = FindRunningInstanceWindow(main);
    for (QWidget* w : {main, target}) {
        if (w && w->isMinimized()) {
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
            w->show();
        }
    }
    if (!target)
        return;
    target->raise();
    target->activateWindow();
}

BOOL CPelkoraApp::OpenDatabase(BOOL allowConversion, BOOL backup)
{
    const QString support = QString::fromUtf16(kSupportEmail);
    const QString current = QString::fromUtf16(kDbVersionCurrent);
    const QString path = GetHistoryDbPath(m_settings.DatabaseFolderPath);
    bool converted = false;

    for (;;) {
        // What a new file gets; an existing file is judged by its own values.
        _DB_INIT_INFO expected = ExpectedDbInfo();
        QString error;
        BOOL importFailed = FALSE;
        const QString v11Path = m_v11ImportAllowed ? GetV11HistoryPath(m_settings.HistoryFolderPath) : QString();
        m_v11ImportAllowed = false;
        if (!m_db.Open(path, expected, &error, v11Path, &importFailed)) {
            gEventLog.Log(168, u"bAllowConv=%d, bBkp=%d, DII={%s}, desc=%s", allowConversion, backup,
                          expected.ToLogString(), error);
            ShowError(FormatString(gStrings.GetString(IDS_ERR_OPEN_DATABASE), error));
            return FALSE;
        }
        if (importFailed)
            MessageBeep(MB_ICONHAND);

        // A value that cannot be read stays empty: an id that is not this
        // program's, a version that is none.
        _DB_INIT_INFO dii;
        error.clear();
        if (!m_db.ReadInitData(dii, &error)) {
            gEventLog.Log(169, u"bAllowConv=%d, bBkp=%d, DII={%s}, desc=%s", allowConversion, backup,
                          dii.ToLogString(), error);
            m_db.CloseIfOpen(nullptr);
            ShowError(FormatString(gStrings.GetString(IDS_ERR_READ_DATABASE_INFO), error));
            return FALSE;
        }
        if (dii.id != QStringView(kDbProductId)) {
            gEventLog.Log(170, u"ID=%s, bAllowConv=%d, bBkp=%d, DII={%s}", dii.id, allowConversion, backup,
                          dii.ToLogString());
            m_db.CloseIfOpen(nullptr);
            ShowError(FormatString(gStrings.GetString(IDS_ERR_WRONG_DATABASE_FILE), support));
            return FALSE;
        }

        auto refuseVersion = [&] {
            gEventLog.Log(171, u"ver=%s, bAllowConv=%d, bBkp=%d, DII={%s}", dii.ver, allowConversion, backup,
                          dii.ToLogString());
            m_db.CloseIfOpen(nullptr);
            ShowError(FormatString(gStrings.GetString(IDS_ERR_DATABASE_VERSION), dii.ver, current));
            return FALSE;
        };
        auto refuseConversion = [&](int res, const QString& dbPath) {
            gEventLog.LogInfo(u"[1039] res=%d, path=\"%s\", bAllowConv=%d, bBkp=%d, DII={%s}", res, dbPath,
                              allowConversion, backup, dii.ToLogString());
            gEventLog.Log(174, u"ver=%s, bAllowConv=%d, bBkp=%d, DII={%s}", dii.ver, allowConversion, backup,
                          dii.ToLogString());
            m_db.CloseIfOpen(nullptr);
            ShowError(FormatString(gStrings.GetString(IDS_ERR_CONVERT_DATABASE), dii.ver, current, support));
            return FALSE;
        };
        auto refuseFile = [&](const QString& why) {
            gEventLog.Log(168, u"bAllowConv=%d, bBkp=%d, DII={%s}, desc=%s", allowConversion, backup,
                          dii.ToLogString(), why);
            m_db.CloseIfOpen(nullptr);
            ShowError(FormatString(gStrings.GetString(IDS_ERR_OPEN_DATABASE), why));
            return FALSE;
        };

        const bool isCurrent = dii.ver == current;
        if (!isCurrent && !allowConversion)
            return refuseVersion();

        // Nothing is written to a file whose tables are not this program's
        // for its version; a table that is missing is made as in a new file.
        const DbSchemaCheck schema = CheckDbSchema(m_db, dii.ver);
        if (schema.result == DbSchemaCheck::Differs || schema.result == DbSchemaCheck::Unreadable)
            return refuseFile(schema.difference);
        if (isCurrent) {
            if (schema.result == DbSchemaCheck::MissingTables) {
                gEventLog.LogInfo(u"[405] Creating missing tables %s: path=\"%s\"", schema.missingTables.join(u", "),
                                  path);
                error.clear();
                if (!AddMissingDbTables(m_db, &error))
                    return refuseFile(error);
            }
            return TRUE;
        }

        // One conversion per call: a file that still reads as old after it
        // would otherwise be converted forever.
        if (converted)
            return refuseConversion(1, path);

        QString dbPath;
        if (!m_db.GetPath(dbPath)) {
            gEventLog.Log(172, u"bAllowConv=%d, bBkp=%d, DII={%s}", allowConversion, backup, dii.ToLogString());
            return refuseConversion(-1, dbPath);
        }
        error.clear();
        if (!m_db.CloseIfOpen(&error)) {
            gEventLog.Log(173, u"path=\"%s\", desc=%s", dbPath, error);
            return refuseConversion(-1, dbPath);
        }
        const int res = CheckDbVersion(dii.ver, &dbPath);
        if (res == 1) {
            gEventLog.LogInfo(u"[1038] Converted DB OK: bRepeatOpen=%d, bAllowConv=%d, path=\"%s\", bBkp=%d, DII={%s}",
                              1, allowConversion, dbPath, backup, dii.ToLogString());
            converted = true;
            continue;
        }
        if (res == 2) {
            gEventLog.LogInfo(u"[425] path=\"%s\", bAllowConv=%d, bBkp=%d, DII={%s}", dbPath, allowConversion, backup,
                              dii.ToLogString());
            return refuseVersion();
        }
        return refuseConversion(res, dbPath);
    }
}

void CPelkoraApp::ReportDamagedDatabase(const QString& description)
{
    // A file refused while it was being opened has had its message.
    if (m_damageReported || !m_db.IsOpen())
        return;
    m_damageReported = true;
    ShowError(FormatString(gStrings.GetString(IDS_ERR_OPEN_DATABASE), description));
}

BOOL CPelkoraApp::LoadPersistentData(BOOL allowConversion, BOOL backup)
{
    if (!OpenDatabase(allowConversion, backup)) {
        gEventLog.LogId(426);
        m_db.CloseIfOpen(nullptr);
        return FALSE;
    }

    // The row id belongs to the file that was open before (an import or a
    // reset replaces it); the amount stays unless the new file has a row.
    PersistentData().id = 0;
    if (!ReadProgramDataRow(m_db, PersistentData())) {
        gEventLog.LogId(163);
        ShowError(FormatString(gStrings.GetString(IDS_ERR_LOAD_PERSISTENT_DATA), QString::fromUtf16(kSupportEmail)));
        return FALSE;
    }
    DropMissingProgramDataUser(m_db, PersistentData());

    const DWORD code = DWORD(m_settings.CntryCode);
    if (m_countryLoader && m_countryLoader(m_db, m_profile, code))
        return TRUE;
    gEventLog.Log(164, u"ctryCd=0x%x, thLCID=0x%x, iniLocale=\"%s\", iniCtryCd=0x%x", code, LOCALE_USER_DEFAULT,
                  m_localeName, m_userCountryCode);
    m_profile.WriteDword(QStringLiteral("CntryCode"), 1);
    QString text = gStrings.GetString(IDS_ERR_LOAD_COUNTRY_DATA);
    text.replace(QStringLiteral("#C#"), FormatString(u"%u", code));
    ShowError(FormatString(text, QString::fromUtf16(kSupportEmail)));
    return FALSE;
}

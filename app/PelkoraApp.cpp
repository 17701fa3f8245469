#include "app/PelkoraApp.h"

#include "app/MessageBoxSeam.h"
#include "foundation/CountryTable.h"
#include "foundation/EventLog.h"
#include "foundation/LocaleIds.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/StringIds.h"
#include "foundation/UserLocale.h"
#include "storage/CountryCurrencyDb.h"
#include "storage/DbLocation.h"
#include "storage/HistorySchema.h"
#include "storage/ProgramData.h"

namespace {

CPelkoraApp* g_app = nullptr;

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
    : m_localeName(UserLocale::Name()),
      m_userCountryCode(GetUserCountryCode()),
      m_countryLoader([this](CHistoryDb& db, SettingsStore& profile, DWORD code) {
          return ::LoadCountryData(db, profile, m_currency, code);
      })
{
    g_app = this;
}

CPelkoraApp::~CPelkoraApp()
{
    if (g_app == this)
        g_app = nullptr;
}

BOOL CPelkoraApp::OpenDatabase(BOOL allowConversion, BOOL backup)
{
    const QString support = QString::fromUtf16(kSupportEmail);
    const QString current = QString::fromUtf16(kDbVersionCurrent);
    const QString path = GetHistoryDbPath(m_settings.DatabaseFolderPath);
    bool converted = false;

    for (;;) {
        _DB_INIT_INFO dii = ExpectedDbInfo();
        QString error;
        BOOL importFailed = FALSE;
        const QString v11Path = m_v11ImportAllowed ? GetV11HistoryPath(m_settings.HistoryFolderPath) : QString();
        m_v11ImportAllowed = false;
        if (!m_db.Open(path, dii, &error, v11Path, &importFailed)) {
            gEventLog.Log(168, u"bAllowConv=%d, bBkp=%d, DII={%s}, desc=%s", allowConversion, backup,
                          dii.ToLogString(), error);
            ShowError(FormatString(gStrings.GetString(IDS_ERR_OPEN_DATABASE), error));
            return FALSE;
        }
        if (importFailed)
            MessageBeep(MB_ICONHAND);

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
        if (dii.ver == current)
            return TRUE;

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

        if (!allowConversion)
            return refuseVersion();
        // One conversion per call: a file that still reads as old after it
        // (t0 with several rows, say) would otherwise be converted forever.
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

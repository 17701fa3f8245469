#pragma once
// The application object: one for the whole run. It owns the history
// database connection, the settings block, the program-data record and the
// user's settings store, and opens the database at start-up and after the
// database file was exchanged (import, reset, export).
//
// GetApp() reaches the one object from anywhere on the UI thread.
#include "foundation/CountryCurrency.h"
#include "foundation/Records.h"
#include "foundation/WinTypes.h"
#include "storage/AppSettings.h"
#include "storage/HistoryDb.h"
#include "storage/SettingsStore.h"

#include <QString>

#include <functional>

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

    CPelkoraApp();
    ~CPelkoraApp();
    CPelkoraApp(const CPelkoraApp&) = delete;
    CPelkoraApp& operator=(const CPelkoraApp&) = delete;

    // Opens the database of the settings' folder (creating it when missing),
    // checks that it is this program's and of the current version, and
    // converts an older version once when allowConversion is set. Every
    // refusal is logged and shown in an error box (MessageBoxSeam); the
    // database is then closed. backup only appears in the log texts.
    BOOL OpenDatabase(BOOL allowConversion, BOOL backup);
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

    void SetCountryLoader(CountryLoader loader) { m_countryLoader = std::move(loader); }

private:
    CHistoryDb m_db;
    APP_SETTINGS_BLOCK m_settings;
    QString m_localeName;        // the user's locale at start
    DWORD m_userCountryCode = 0; // the country of that locale
    CCountryCurrency m_currency;
    SettingsStore m_profile;
    // The version 1.1 history is imported only into a database made at
    // start-up: one made after a reset must stay empty.
    bool m_v11ImportAllowed = true;
    CountryLoader m_countryLoader;
};

// The application object; null before it is built and after it is gone.
CPelkoraApp* GetApp();

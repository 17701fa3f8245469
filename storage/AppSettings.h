#pragma once
// The program's options under "Settings" and the settings block the
// application object keeps for the whole run. Read once at start-up; the
// settings pages write them back.
#include "foundation/Records.h"
#include "foundation/WinTypes.h"

#include <QList>
#include <QString>

#include <cstdint>

class SettingsStore;

// The options, each with its factory default. The names are the value names.
struct _APP_SETTINGS {
    DWORD CloseAppAfterDoneBtn = 1;
    DWORD RememberCntdBy = 0;
    DWORD EnterAsTab = 1;
    DWORD IncludeRareDenoms = 1;
    DWORD ExpandPettyCashLst = 1;
    DWORD SkipRareDenoms = 1;
    DWORD PrintAutoPopupPrntDlg = 0;
    DWORD CsvAllowMultirowHdr = 1;
    DWORD PrevCashCntCloseWhenDone = 1;
    DWORD DoneAutoPrntCashCnt = 1;
    DWORD MaxStoredCashCnts = 1000;     // 1..999999
    DWORD LimitCountDigits = 3;         // 1..9
    DWORD RestoreCshCntOnCncl = 1;
    DWORD PrevCashCntMoreOptionsDef = 0;
    DWORD CountedByCheck = 1;           // 0 none, 1 warn, 2 require
    DWORD OpenRptsIn = 2;               // 0 browser, 1 .htm program, 2 report window
    DWORD CsvFmtFlgs = 0x10002;
    QString CsvCellDelim = QStringLiteral("\t");
    std::uint64_t ExprtEvtLgEntries = 1000;  // 0 = all, else 100 or more
    DWORD ExprtEvtLgType = 0;                // 0 or 1
    DWORD Pbkdf2IterExpDb = 100000;          // 10000 or more

    bool operator==(const _APP_SETTINGS&) const = default;
};

// Everything the application reads from "Settings" at start-up.
struct APP_SETTINGS_BLOCK {
    QString DatabaseFolderPath;      // empty: the default folder
    int CntryCode = 0;               // 0: the user's own country
    _APP_SETTINGS opts;
    QList<_COL_ID_WIDTH> PettyCashCols;
    QString HistoryFolderPath;       // empty: the default folder
    int MaxNumHistoryFileEntries = 1000;
};

// Fills the petty-cash columns with the defaults: ids 1, 2, 4 (mode 0) or
// 1, 2, 8, 4 (mode 1), every width automatic.
void SetDefaultPettyCashColumns(int mode, QList<_COL_ID_WIDTH>& columns);

// Reads a petty-cash column layout: consecutive little-endian i32 pairs
// (id, width), 8 bytes a pair; trailing bytes are ignored. FALSE (with the
// last error) when the value is missing or not binary.
BOOL ReadPettyCashColumns(const SettingsStore& store, const QString& section, const QString& valueName,
                          QList<_COL_ID_WIDTH>& columns);

// Reads every value of the block, applying the load-time checks: numbers
// that are missing or not numbers take their defaults, out-of-range ones are
// corrected in memory (nothing is written back), the CSV delimiter is
// corrected (event 963), and petty-cash columns with a bad id or width are
// dropped (none left: the default columns).
void LoadAppSettings(const SettingsStore& store, APP_SETTINGS_BLOCK& block);

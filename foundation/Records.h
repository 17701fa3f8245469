#pragma once
// The plain records the layers exchange. Each copies field by field; the log
// texts leave the thread's last error as they found it.
#include "foundation/AmountFormatter.h"
#include "foundation/CurrencyFormat.h"
#include "foundation/OleDateTime.h"
#include "foundation/WinTypes.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <cstdint>

// One denomination. flgs: bit 0 coin (clear: banknote), bit 1 rare,
// bit 2 shown in the right-hand column of the count sheet.
struct _DENOM_ITEM {
    enum : DWORD { FlagCoin = 1, FlagRare = 2, FlagRightColumn = 4 };

    DWORD ctryCd = 0;
    QString nm;
    double amt = 0.0;
    DWORD flgs = 0;

    // "ctryCd=0x%x, nm=\"%s\", amt=%f, flgs=0x%x"
    QString ToLogString() const;

    // TRUE when (flgs & mask) == (flags & mask), the name (when given) equals
    // nm ignoring case, and both values are the same number of minor units.
    BOOL Matches(double amount, double multiplier, const QString* name, DWORD flags, DWORD mask) const;
};

// One row of the count sheet: the denomination and the row's four widgets,
// which the count sheet creates and owns (null where a widget was not made).
struct _DENOM_GUI_ITEM : _DENOM_ITEM {
    enum : int { WndName = 0, WndValue = 1, WndCount = 2, WndResult = 3, WndPerRow = 4 };

    QPointer<QObject> wnd[WndPerRow];

    _DENOM_GUI_ITEM() = default;
    explicit _DENOM_GUI_ITEM(const _DENOM_ITEM& item) : _DENOM_ITEM(item) {}
};

// A denomination on the Denominations settings page with the identity the
// page gives it while it is open (never stored).
struct _DENOM_ITEM_WITH_ID {
    DWORD id = 0;
    _DENOM_ITEM di;
};

// The count of one denomination in the saved count snapshots.
struct _COUNT_ITEM {
    DWORD ctryCd = 0;
    double amt = 0.0;
    DWORD flgs = 0;
    int cnt = 0;
};

// One denomination line of a stored count.
struct _CURRENCY_COUNT_ITEM_4_PRINT {
    int id = 0;
    int cntID = 0;  // row id of the count
    double amt = 0.0;
    QString nm;
    DWORD flgs = 0;
    int cnt = 0;

    // "id=%d, cntID=%d, amt=%f, nm=\"%s\", flgs=0x%x, cnt=%d"
    QString ToLogString() const;
};

// One petty-cash line of a stored count.
struct _PETTY_CASH_COUNT_ITEM_4_PRINT {
    int id = 0;
    int cntID = 0;
    QString nm;
    double amt = 0.0;
    DWORD ctryCd = 0;  // country of the item's currency
    OleDateTime dtAdd;
    QString usrNm;  // who added the item
    int cfrLd = 0;  // TRUE when CFR holds the item's currency format
    _CURRENCY_FOTMAT_RAW CFR;

    // "id=%d, cntID=%d, nm=\"%s\", amt=%f, ctryCd=0x%x, dtAdd=%s, usrNm=\"%s\", cfrLd=%d, CFR={%s}"
    QString ToLogString() const;
};

// One stored count with its lines.
struct _COUNT_ITEMS_4_PRINT {
    DWORD id = 0;
    QString usrNm;
    OleDateTime dtWhen;
    double drwAmt = 0.0;
    DWORD ctryCd = 0;
    QList<_CURRENCY_COUNT_ITEM_4_PRINT> cntCur;
    QList<_PETTY_CASH_COUNT_ITEM_4_PRINT> cntPttyCsh;

    // "id=%u, usrNm=\"%s\", dtWhen=%s, drwAmt=%f, ctryCd=0x%x, cntCur=%d, cntPttyCsh=%d" (sizes of the lists)
    QString ToLogString() const;
};

// One petty-cash item. Its formatter is built from CFR on first use.
struct _PTTY_CASH_ITM {
    DWORD id = 0;
    QString itmNm;
    double amt = 0.0;
    DWORD ctryCd = 0;  // country of the item's currency
    OleDateTime dtAdd;
    DWORD usrId = 0;  // user who added the item
    int cfrLd = 0;    // TRUE when CFR was loaded for ctryCd
    _CURRENCY_FOTMAT_RAW CFR;
    mutable std::uint8_t formatterBuilt = 0;
    mutable CAmountFormatter formatter;
    int lcid = 0;  // locale of the item's currency, meaningful when cfrLd

    // "id=%u, itmNm=\"%s\", amt=%f, ctryCd=0x%x, dtAdd=%s, usrId=%u, cfrLd=%d, CFR={%s}"
    QString ToLogString() const;

    // TRUE when the trimmed name is empty, the amount is exactly 0 and no user is set.
    BOOL IsEmpty() const;
    // Builds the formatter from CFR on first use (a refused format is tried
    // again on the next call) and copies it to out when out is given.
    BOOL GetAmountFormatter(CAmountFormatter* out = nullptr) const;
    LCID GetLocaleId() const { return cfrLd ? LCID(lcid) : 0; }

    int IsFormatLoaded() const { return cfrLd; }
    void SetFormatLoaded(int loaded) { cfrLd = loaded; }
    // Takes the format as the item's own (cfrLd = 1); the formatter is built
    // again from it on next use. The first form looks the locale id of the
    // item's country up; the second takes one already known for it.
    void SetCurrencyFormat(const _CURRENCY_FOTMAT_RAW& format);
    void SetCurrencyFormat(const _CURRENCY_FOTMAT_RAW& format, LCID localeId);
};

// The first item with the id, or null.
_PTTY_CASH_ITM* FindPettyCashItem(QList<_PTTY_CASH_ITM>& items, DWORD id);
const _PTTY_CASH_ITM* FindPettyCashItem(const QList<_PTTY_CASH_ITM>& items, DWORD id);

// A person of the "Counted By" list.
struct _CNTD_BY_USER {
    DWORD id = 0;
    QString usrNm;
    OleDateTime dtAdd;

    // "id=%u, usrNm=\"%s\", dtAdd=%s"
    QString ToLogString() const;
};

// The database-information row.
struct _DB_INIT_INFO {
    QString nm;
    QString id;
    QString ver;
    OleDateTime dtC;  // created
    OleDateTime dtB;  // last backed up

    // "nm=\"%s\", id=\"%s\", ver=\"%s\", dtC=%s, dtB=%s"
    QString ToLogString() const;
};

// The program-data row.
struct _PERSISTENT_DATA {
    int id = 0;
    double drwAmt = 0.0;  // cash-drawer amount last entered
    int lstCntUstId = 0;  // user who counted last

    _PERSISTENT_DATA() { Reset(TRUE); }
    // Clears the ids, and the amount when asked (an import keeps the amount).
    void Reset(BOOL withAmount);
    // "id=%d, drwAmt=%f, lstCntUstId=%d"
    QString ToLogString() const;
};

// A filter of the count history on one amount; cmp -1 is off.
struct _HISTORY_AMOUNT_FILTER {
    int cmp = -1;
    double amt = 0.0;

    // "{cmp=%d, amt=%f}"
    QString ToLogString() const;
};

// What a previous-counts presentation includes (sci) and how (flgs).
struct _HISTORY_SCS {
    int sci = 0;
    DWORD flgs = 0;

    // "{sci=%d, flgs=0x%x}"
    QString ToLogString() const;
};

// A query of the count history and how to present its result.
struct _HISTORY_SEARCH_PARAMS {
    int srchTp = 0;
    OleDateTime dtFrom;
    OleDateTime dtTo;
    int lastN = 0;
    QString cntdBy;
    _HISTORY_AMOUNT_FILTER srchAmt;
    _HISTORY_AMOUNT_FILTER srchTotCntd;
    _HISTORY_AMOUNT_FILTER srchPttyCsh;
    _HISTORY_AMOUNT_FILTER srchDiff;
    int asc = 0;
    _HISTORY_SCS scs;
    int prstAs = 0;
    QString file;
    int open4View = 0;

    // "srchTp=%d, dtFrom=%s, ..., scs={%s}, prstAs=%d, open4View=%d, file=\"%s\""
    QString ToLogString() const;
};

// One record of the version 1.1 history file.
struct _HISTORY_ITEM_DATA {
    static constexpr int kValues = 11;
    static constexpr int kNameChars = 64;  // size of the name field in the file

    std::int32_t vals[kValues] = {};
    OleDateTime dt;
    double drwAmt = 0.0;
    QString usrNm;
};

// One column of the petty-cash list.
struct _COL_ID_WIDTH {
    enum : int { ColItem = 1, ColDate = 2, ColAmt = 4, ColUser = 8 };
    static bool IsKnownId(int id) { return id == ColItem || id == ColDate || id == ColAmt || id == ColUser; }

    int id = 0;      // ColItem, ColDate, ColAmt or ColUser
    int width = -1;  // -1: automatic
    int index = -1;  // index of the column in the list control (not stored)
};

// Screen pixels per inch against 96.
struct _DPI_SCALE {
    double x = 1.0;
    double y = 1.0;
};

// One display monitor for the diagnostics text.
struct MONITOR_DBG_INFO {
    enum : DWORD { MONITORINFOF_PRIMARY = 1 };
    static constexpr int kDeviceChars = 32;  // including the terminating character

    int err = -1;  // 0 when the monitor was read, else the error code (31 when none was given)
    QRect rcMonitor;
    QRect rcWork;
    DWORD dwFlags = 0;
    QString szDevice;
    int bitsPerPixel = -1;
    int dpiX = -1;
    int dpiY = -1;
    bool holdsAppWindow = false;  // the program's main window lies on it

    // Keeps at most kDeviceChars - 1 characters of the name.
    void SetDeviceName(const QString& name);
    bool IsPrimary() const { return (dwFlags & MONITORINFOF_PRIMARY) != 0; }
};

// Entries of the change lists that saving users and petty-cash items builds.
struct _STATUS_AND_ID {
    enum : int { Unchanged = 0, Update = 1, Insert = 2, Delete = 3, ForceWrite = 4 };

    int status = Unchanged;
    DWORD id = 0;
};

struct _PTTY_CSH_STATUS_AND_ID {
    int status = _STATUS_AND_ID::Unchanged;
    DWORD id = 0;
    DWORD ctryCd = 0;
};

// Working records of the previous-counts CSV writer.
struct _CSV_DENOM_CELL {
    DWORD ctryCd = 0;  // country of the count
    QString hdr;
    int cnt = 0;
    std::int64_t amtUnits = 0;  // face value in minor units
    int coin = 0;
    int rare = 0;
};

struct _CSV_PETTY_CASH_CELL {
    QString nm;
    QString dtAdd;
    QString amt;
    QString usrNm;
};

struct _CSV_COUNT_ROW {
    QString dt;
    QString usrNm;
    QString drwAmt;
    QString totCntd;
    QString pttyCshTot;
    QString diff;
    QList<_CSV_DENOM_CELL> denomCells;
    QList<_CSV_PETTY_CASH_CELL> pttyCshCells;

    void Clear();
};

struct _CSV_TEXT_ITEM {
    int val1 = 0;
    QString txt;
    int val2 = 0;
};

// A denomination column of the CSV file: country, face value in minor units
// and kind (bit 0 coin, bit 1 rare).
struct _CSV_COLUMN_KEY {
    enum : std::uint8_t { KindCoin = 1, KindRare = 2 };

    DWORD ctryCd = 0;
    std::int64_t amtUnits = 0;
    std::uint8_t kind = 0;

    void Set(DWORD country, std::int64_t units, std::uint8_t kindCode);
    BOOL Matches(const _CSV_COLUMN_KEY& o) const;
    // The column order: country ascending, coins before banknotes, value
    // ascending, rare before common at the same value.
    bool operator<(const _CSV_COLUMN_KEY& o) const;
};

struct _CURRENCY_FORMAT_RAW_AND_COUNTRY_CODE {
    DWORD ctryCd = 0;
    _CURRENCY_FOTMAT_RAW cfr;
};

// One formatter per country while a file is written.
struct _AMOUNT_FORMATTER_AND_COUNTRY_CODE {
    DWORD ctryCd = 0;
    CAmountFormatter formatter;
};

// An entry of a fixed choice list or of the country menu.
struct _NAME_AND_CODE {
    QString name;
    DWORD code = 0;  // code or flags
};

// One submenu of the country menu.
struct _COUNTRY_MENU_GROUP {
    QString heading;
    QList<_NAME_AND_CODE> items;

    void Clear();
};

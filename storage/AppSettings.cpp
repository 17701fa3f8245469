/*
 * Reads the "Settings" options into the block. Any value that is missing falls back to its
 * _APP_SETTINGS default. Out-of-range values are then corrected in memory only, and only valid
 * petty-cash columns are kept, with the mode-0 defaults when none remain.
 */
#include "storage/AppSettings.h"

#include "foundation/CsvText.h"
#include "foundation/EventLog.h"
#include "storage/SettingsStore.h"

#include <QtEndian>

namespace {
const QString kSettings = QStringLiteral("Settings");
}

void SetDefaultPettyCashColumns(int mode, QList<_COL_ID_WIDTH>& columns)
{
    columns.clear();
    // Any mode other than 1 gives the three-column layout.
    const QList<int> ids = mode == 1 ? QList<int>{1, 2, 8, 4} : QList<int>{1, 2, 4};
    for (int id : ids)
        columns.append(_COL_ID_WIDTH{id, -1, -1});
}

BOOL ReadPettyCashColumns(const SettingsStore& store, const QString& section, const QString& valueName,
                          QList<_COL_ID_WIDTH>& columns)
{
    columns.clear();
    QByteArray raw;
    if (!store.ReadBinary(valueName, raw, section))
        return FALSE;
    // Only whole 8-byte pairs are read: a 20-byte value gives two columns and its last 4 bytes are
    // ignored.
    for (qsizetype off = 0; off + 8 <= raw.size(); off += 8) {
        const auto* p = reinterpret_cast<const uchar*>(raw.constData() + off);
        columns.append(_COL_ID_WIDTH{qFromLittleEndian<qint32>(p), qFromLittleEndian<qint32>(p + 4), -1});
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

void LoadAppSettings(const SettingsStore& store, APP_SETTINGS_BLOCK& block)
{
    CLastErrorSaver keep;
    const _APP_SETTINGS def;
    _APP_SETTINGS& o = block.opts;
    auto num = [&](const char* name, DWORD d) { return store.GetDword(QString::fromLatin1(name), d, kSettings); };

    block.DatabaseFolderPath = store.GetString(QStringLiteral("DatabaseFolderPath"), QString(), kSettings);
    block.HistoryFolderPath = store.GetString(QStringLiteral("HistoryFolderPath"), QString(), kSettings);
    // The DWORD is cast to int, so 0 and values above INT_MAX (negative after the cast) both
    // become 1000.
    block.MaxNumHistoryFileEntries = int(num("MaxNumHistoryFileEntries", 1000));
    if (block.MaxNumHistoryFileEntries < 1)
        block.MaxNumHistoryFileEntries = 1000;
    block.CntryCode = int(num("CntryCode", 0));

    o.CloseAppAfterDoneBtn = num("CloseAppAfterDoneBtn", def.CloseAppAfterDoneBtn);
    o.RememberCntdBy = num("RememberCntdBy", def.RememberCntdBy);
    o.EnterAsTab = num("EnterAsTab", def.EnterAsTab);
    o.SkipRareDenoms = num("SkipRareDenoms", def.SkipRareDenoms);
    o.IncludeRareDenoms = num("IncludeRareDenoms", def.IncludeRareDenoms);
    o.ExpandPettyCashLst = num("ExpandPettyCashLst", def.ExpandPettyCashLst);
    o.CountedByCheck = num("CountedByCheck", def.CountedByCheck);
    o.PrintAutoPopupPrntDlg = num("PrintAutoPopupPrntDlg", def.PrintAutoPopupPrntDlg);
    o.PrevCashCntMoreOptionsDef = num("PrevCashCntMoreOptionsDef", def.PrevCashCntMoreOptionsDef);
    o.DoneAutoPrntCashCnt = num("DoneAutoPrntCashCnt", def.DoneAutoPrntCashCnt);
    o.MaxStoredCashCnts = num("MaxStoredCashCnts", def.MaxStoredCashCnts);
    o.RestoreCshCntOnCncl = num("RestoreCshCntOnCncl", def.RestoreCshCntOnCncl);
    o.LimitCountDigits = num("LimitCountDigits", def.LimitCountDigits);
    o.OpenRptsIn = num("OpenRptsIn", def.OpenRptsIn);
    o.Pbkdf2IterExpDb = num("Pbkdf2IterExpDb", def.Pbkdf2IterExpDb);
    o.CsvAllowMultirowHdr = num("CsvAllowMultirowHdr", def.CsvAllowMultirowHdr);
    o.PrevCashCntCloseWhenDone = num("PrevCashCntCloseWhenDone", def.PrevCashCntCloseWhenDone);
    o.CsvFmtFlgs = num("CsvFmtFlgs", def.CsvFmtFlgs);
    o.CsvCellDelim = store.GetString(QStringLiteral("CsvCellDelim"), def.CsvCellDelim, kSettings);

    // The checks, in this order.
    const QString oldDelim = o.CsvCellDelim;
    // ValidateCsvDelimiter corrects the delimiter in place, so the copy above keeps the old value
    // for the log entry.
    if (!ValidateCsvDelimiter(o.CsvCellDelim, TRUE))
        gEventLog.Log(963, "Corrected CSV delimiter from \"%s\" to \"%s\"", oldDelim, o.CsvCellDelim);
    // A low iteration count is raised to the floor, not reset to the default: 5000 becomes 10000.
    if (o.Pbkdf2IterExpDb < 10000)
        o.Pbkdf2IterExpDb = 10000;
    // Read as a 32-bit DWORD, so the stored value cannot exceed that range although the field is
    // 64-bit.
    o.ExprtEvtLgEntries = std::uint64_t(num("ExprtEvtLgEntries", DWORD(def.ExprtEvtLgEntries)));
    o.ExprtEvtLgType = num("ExprtEvtLgType", def.ExprtEvtLgType);
    if (o.MaxStoredCashCnts < 1 || o.MaxStoredCashCnts > 999999)
        o.MaxStoredCashCnts = def.MaxStoredCashCnts;
    if (o.LimitCountDigits < 1 || o.LimitCountDigits > 9)
        o.LimitCountDigits = def.LimitCountDigits;
    // The fields are unsigned DWORDs, so only the upper bound needs checking here.
    if (o.OpenRptsIn > 2)
        o.OpenRptsIn = def.OpenRptsIn;
    // 0 stays as it is, and 1..99 is raised to the minimum of 100.
    if (o.ExprtEvtLgEntries >= 1 && o.ExprtEvtLgEntries <= 99)
        o.ExprtEvtLgEntries = 100;
    if (o.ExprtEvtLgType >= 2)
        o.ExprtEvtLgType = 0;

    QList<_COL_ID_WIDTH> cols;
    // The result is ignored: on failure cols is empty, and the default columns are filled in
    // below.
    ReadPettyCashColumns(store, kSettings, QStringLiteral("PettyCashCols"), cols);
    block.PettyCashCols.clear();
    for (const _COL_ID_WIDTH& c : cols) {
        const bool idOk = c.id == 1 || c.id == 2 || c.id == 4 || c.id == 8;
        // A width of -1 or 0..9999 is kept; duplicate ids are not removed.
        const bool widthOk = c.width == -1 || (c.width >= 0 && c.width <= 9999);
        if (idOk && widthOk)
            block.PettyCashCols.append(c);
    }
    if (block.PettyCashCols.isEmpty())
        SetDefaultPettyCashColumns(0, block.PettyCashCols);
}

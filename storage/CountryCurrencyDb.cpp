/*
 * Reads one country's currency from the history database, the denominations from t2 and the format
 * from t3, checks what it read, and falls back to the built-in country table. LoadCountryData
 * drives the rest. It resolves the country, then gets the denominations from the database or the
 * built-in table, or else switches to code 1. It then gets the format through
 * GetCountryCurrencyFormat and hands both to the currency object. The readers take Query and
 * NextRow to answer 1 for a row, 0 for no more rows and 2 for an error, and they call
 * FinalizeQuery on every path before returning.
 */
#include "storage/CountryCurrencyDb.h"

#include "foundation/AmountFormatter.h"
#include "foundation/CountryCurrency.h"
#include "foundation/CountryTable.h"
#include "foundation/EventLog.h"
#include "foundation/LastError.h"
#include "storage/HistoryDb.h"
#include "storage/SettingsStore.h"

namespace {

// FormatSql fills in the table, the column and the country code; the code is formatted into the
// text rather than bound.
constexpr char16_t kSelectByCountry[] = u"SELECT * FROM `%s` WHERE `%s`=%d";

int DigitLimitSetting(const SettingsStore& settings)
{
    const DWORD v = settings.GetDword(QStringLiteral("LimitCountDigits"), 3);
    // A stored 0 or anything above 9 falls back to 3, as does a missing value through GetDword's
    // default; 9 stays 9.
    return v >= 1 && v <= 9 ? int(v) : 3;
}

// Where a row of the same kind (coin or banknote) with a larger face value
// begins; the end when there is none.
qsizetype InsertPosition(const QList<_DENOM_ITEM>& list, const _DENOM_ITEM& item)
{
    // coin is either 0 or the coin bit, so the masked compare below matches only rows of the same
    // kind. Example: in [coin 1, note 5, coin 2], a coin of 0.5 goes to index 0 and a note of 10
    // to the end.
    const DWORD coin = item.flgs & _DENOM_ITEM::FlagCoin;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const _DENOM_ITEM& d = list.at(i);
        // Strictly larger: an item equal in value to one already there goes after it, so equal
        // rows keep their read order.
        if ((d.flgs & _DENOM_ITEM::FlagCoin) == coin && d.amt > item.amt)
            return i;
    }
    return list.size();
}

} // namespace

BOOL ReadCountryDenominations(CHistoryDb& db, DWORD code, QList<_DENOM_ITEM>& list)
{
    // Cleared first, so after a FALSE the list holds only rows read in this call.
    list.clear();
    QString error;
    int rc = db.Query(CHistoryDb::FormatSql(kSelectByCountry, u"t2", u"f1", code), &error);
    if (rc == 2) {
        gEventLog.Log(301, "nCountryCode=0x%x, desc=%s", code, error);
        db.FinalizeQuery();
        return FALSE;
    }

    // A bad row does not stop the loop: every row is still read, and the failure is reported once
    // at the end.
    bool failed = false;
    int rowNumber = 0;
    while (rc == 1) {
        _DENOM_ITEM item;
        int flags = 0;
        int country = 0;
        // The && chain stops at the first column that fails, so the later fields keep their
        // defaults in the logged item.
        const bool read = db.GetColumnTextByName(u"f2", item.nm) && db.GetColumnDoubleByName(u"f3", item.amt) &&
                          db.GetColumnIntByName(u"f4", flags) && db.GetColumnIntByName(u"f1", country);
        item.flgs = DWORD(flags);
        item.ctryCd = DWORD(country);
        if (read) {
            list.insert(InsertPosition(list, item), item);
        } else {
            gEventLog.Log(304, "c=%d, DI={%s}", rowNumber, item.ToLogString());
            failed = true;
        }
        ++rowNumber;
        error.clear();
        rc = db.NextRow(&error);
    }
    if (rc == 2) {
        // The rows read so far are only part of the country's list.
        gEventLog.Log(303, "nRR=%d, nCountryCode=0x%x", rc, code);
        failed = true;
    }
    db.FinalizeQuery();

    if (failed)
        return FALSE;
    // No rows at all is also FALSE, with ERROR_NOT_FOUND as the last error.
    if (list.isEmpty()) {
        SetLastError(ERROR_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

BOOL ReadCountryFormat(CHistoryDb& db, DWORD code, _CURRENCY_FOTMAT_RAW& format)
{
    QString error;
    const int rc = db.Query(CHistoryDb::FormatSql(kSelectByCountry, u"t3", u"f1", code), &error);
    if (rc == 2) {
        gEventLog.Log(248, "nCountryCode=0x%x, desc=%s", code, error);
        db.FinalizeQuery();
        return FALSE;
    }
    // rc 0: the country has no stored format.
    if (rc == 0) {
        db.FinalizeQuery();
        SetLastError(ERROR_NOT_FOUND);
        return FALSE;
    }

    // Read into a copy so that format is untouched on every FALSE; lmtCntDig and flgs are never
    // read and keep the caller's values.
    _CURRENCY_FOTMAT_RAW f = format;
    int country = 0;
    const bool read = db.GetColumnIntByName(u"f1", country) && db.GetColumnTextByName(u"f2", f.curSym) &&
                      db.GetColumnIntByName(u"f3", f.posCurFmt) && db.GetColumnIntByName(u"f4", f.negCurFmt) &&
                      db.GetColumnTextByName(u"f5", f.decCurSym) && db.GetColumnTextByName(u"f6", f.curGrpSym) &&
                      db.GetColumnIntByName(u"f7", f.numFracDig) && db.GetColumnDoubleByName(u"f8", f.rndAmt);
    f.ctryCd = DWORD(country);
    // Finalized before the checks, so none of the returns below leaves a query open.
    db.FinalizeQuery();

    if (!read) {
        gEventLog.Log(250, "nCountryCode=0x%x, CFR={%s}", code, f.ToLogString());
        return FALSE;
    }
    // A row whose f1 reads back as 0 is refused.
    if (f.ctryCd == 0) {
        gEventLog.Log(286, "nCountryCode=0x%x, CFR={%s}", code, f.ToLogString());
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    // A pattern out of range would print every amount as an empty text, and
    // a bad digit count or step would break rounding. A decimal symbol that is
    // empty or equal to the currency or grouping symbol shows amounts that
    // read back as other numbers ("(1.00)" read as -100).
    const bool patternsOk = f.posCurFmt >= 0 && f.posCurFmt <= 3 && f.negCurFmt >= 0 && f.negCurFmt <= 15;
    if (!patternsOk || !f.HasDistinctDecimalSymbol() || !CAmountFormatter::IsValidFormat(f)) {
        gEventLog.Log(249, "nCountryCode=0x%x, CFR={%s}", code, f.ToLogString());
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    format = f;
    return TRUE;
}

BOOL GetCountryCurrencyFormat(CHistoryDb& db, DWORD code, _CURRENCY_FOTMAT_RAW& format, int digitLimit)
{
    // The table holds no digit limit; the stored format takes the one of the
    // setting like the built-in format does.
    if (code != 0 && ReadCountryFormat(db, code, format)) {
        format.lmtCntDig = digitLimit;
        return TRUE;
    }
    // The built-in table answers with the code of the country it used, or 0. Code 0 accepts any
    // country; another code must get itself back, so asking for 0x50 and getting 1 fails.
    const DWORD used = GetBuiltInCurrencyData(code, &format, nullptr, digitLimit);
    if (used != 0 && (code == 0 || used == code))
        return TRUE;
    gEventLog.Log(247, "nCountryCode=0x%x, nCntryUsed=0x%x, nCountFieldsLimit=%d", code, used, digitLimit);
    SetLastError(ERROR_NOT_FOUND);
    return FALSE;
}

BOOL LoadCountryData(CHistoryDb& db, SettingsStore& settings, CCountryCurrency& currency, DWORD code)
{
    const int digitLimit = DigitLimitSetting(settings);
    BOOL isUserCountry = FALSE;
    // Code 0 means the user's own country; isUserCountry carries that to SetCountry.
    if (code == 0) {
        code = GetUserCountryCode();
        isUserCountry = TRUE;
    }
    // Also reached when the user's country code itself is 0.
    if (code == 0) {
        gEventLog.Log(240, "bWUCC=%d, lmt=%d", isUserCountry, digitLimit);
        return FALSE;
    }

    BOOL result = TRUE;
    QList<_DENOM_ITEM> list;
    // The built-in table is asked only when the database read fails, and ReadCountryDenominations
    // has cleared the list by then.
    if (!ReadCountryDenominations(db, code, list) && GetBuiltInCurrencyData(code, nullptr, &list, digitLimit) == 0) {
        gEventLog.LogWarningWithCode(241, "nCountryCode=0x%x, cnt=%u, lmt=%d", code, unsigned(list.size()), digitLimit);
        // Everything from here on is about code 1, the format included.
        isUserCountry = FALSE;
        code = 1;
        if (GetBuiltInCurrencyData(code, nullptr, &list, digitLimit) == 0) {
            gEventLog.Log(933, "nCountryCode=0x%x, lmt=%d", code, digitLimit);
            return FALSE;
        }
        // A failed write is only logged; the load goes on with code 1.
        if (!settings.WriteDword(QStringLiteral("CntryCode"), code))
            gEventLog.LogError("Cannot store CntryCode=%u", code);
    }

    _CURRENCY_FOTMAT_RAW format(digitLimit);
    if (!GetCountryCurrencyFormat(db, code, format, digitLimit)) {
        gEventLog.Log(245, "nCountryCode=0x%x, CFR: {%s}, lmt=%d", code, format.ToLogString(), digitLimit);
        // Reset to the defaults for the digit limit before the currency takes it.
        format.Reset(digitLimit);
        result = FALSE;
    }

    // Called even when the format failed, so a FALSE result may come with the currency already
    // changed.
    if (!currency.SetCountry(code, isUserCountry, format, list)) {
        gEventLog.Log(246, "nCountryCode=0x%x, bWUCC=%d, CFR: {%s}, cntDenoms=%d", code, isUserCountry,
                      format.ToLogString(), int(list.size()));
        result = FALSE;
    }
    return result;
}

/*
 * Applies one save of the Denominations page inside a single transaction: first the deletes of t3
 * and t2 rows, then the formats, then the denomination rows. Each helper logs its own event and
 * returns FALSE, and SaveCurrencyDataChanges returns at the first FALSE, so Commit runs only when
 * every step succeeded.
 */
#include "storage/CountryCurrencySave.h"

#include "foundation/EventLog.h"
#include "storage/DbTransaction.h"
#include "storage/HistoryDb.h"
#include "storage/SqlParams.h"

namespace {

// "DELETE FROM `table` WHERE `f1`=? OR `f1`=? ..." with the codes bound.
BOOL DeleteCountries(CHistoryDb& db, const char16_t* table, const QList<DWORD>& codes, int event)
{
    // With nothing to delete it succeeds without a statement, which would otherwise end in a bare
    // WHERE.
    if (codes.isEmpty())
        return TRUE;
    QString sql = CHistoryDb::FormatSql(u"DELETE FROM `%s` WHERE ", table);
    SqlParams params;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        // The first term has no OR: codes {5, 7} give WHERE `f1`=? OR `f1`=? with 5 and 7 bound in
        // that order.
        sql += CHistoryDb::FormatSql(u"%s`%s`=?", i == 0 ? u"" : u" OR ", u"f1");
        params.Int(codes.at(i));
    }
    QString error;
    if (db.Exec(sql, params, nullptr, &error))
        return TRUE;
    gEventLog.Log(event, u"sql=\"%s\", desc=%s", sql, error);
    return FALSE;
}

BOOL SaveFormat(CHistoryDb& db, int index, const _CURRENCY_FOTMAT_RAW& f)
{
    QString error;
    // Only whether the row exists matters, so the query is finalized at once; found 1 means
    // update, 0 insert and 2 an error.
    const int found = db.Query(u"SELECT `f0` FROM `t3` WHERE `f1`=?", SqlParams().Int(f.ctryCd), &error);
    db.FinalizeQuery();
    if (found == 2) {
        gEventLog.Log(731, u"i=%d, ctryCd=0x%x, CFR={%s}, desc=%s", index, f.ctryCd, f.ToLogString(), error);
        return FALSE;
    }
    SqlParams values;
    // Bound in one order for both statements: f2 to f8 and then the code, which is the WHERE value
    // of the UPDATE and the last column of the INSERT.
    values.Text(f.curSym).Int(f.posCurFmt).Int(f.negCurFmt).Text(f.decCurSym).Text(f.curGrpSym).Int(f.numFracDig)
        .Double(f.rndAmt).Int(f.ctryCd);
    const char16_t* sql = found == 1
        ? u"UPDATE `t3` SET `f2`=?, `f3`=?, `f4`=?, `f5`=?, `f6`=?, `f7`=?, `f8`=? WHERE `f1`=?"
        : u"INSERT INTO `t3` (`f2`, `f3`, `f4`, `f5`, `f6`, `f7`, `f8`, `f1`) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
    int changed = 0;
    // A statement that ran but changed no row counts as a failure.
    if (db.ExecCount(sql, values, &changed, nullptr, &error) && changed >= 1)
        return TRUE;
    gEventLog.Log(732, u"i=%d, ctryCd=0x%x, ar=%d, nRR=%d, CFR={%s}, desc=%s", index, f.ctryCd, changed, found,
                  f.ToLogString(), error);
    return FALSE;
}

BOOL SaveDenominations(CHistoryDb& db, const _SAVE_DENOMS_4_CNTRY& country)
{
    for (qsizetype d = 0; d < country.denoms.size(); ++d) {
        // The row's code is the set's ctryCd, not the item's own, and the item's id is not
        // written.
        const _DENOM_ITEM& item = country.denoms.at(d).di;
        QString error;
        int changed = 0;
        const BOOL ran = db.ExecCount(u"INSERT INTO `t2` (`f1`, `f2`, `f3`, `f4`) VALUES (?, ?, ?, ?)",
                                      SqlParams().Int(country.ctryCd).Text(item.nm).Double(item.amt).Int(item.flgs),
                                      &changed, nullptr, &error);
        if (!ran || changed < 1) {
            gEventLog.Log(733, u"d=%d, DI={%s}, desc=%s", int(d), item.ToLogString(), error);
            return FALSE;
        }
    }
    return TRUE;
}

} // namespace

void CurrencyDataChanges::Clear()
{
    defaultDenoms.clear();
    denomSaves.clear();
    defaultFormats.clear();
    formatSaves.clear();
}

bool CurrencyDataChanges::IsEmpty() const
{
    return defaultDenoms.isEmpty() && denomSaves.isEmpty() && defaultFormats.isEmpty() && formatSaves.isEmpty();
}

BOOL SaveCurrencyDataChanges(CHistoryDb& db, const CurrencyDataChanges& changes)
{
    if (changes.IsEmpty())
        return TRUE;
    QString error;
    DbTransaction transaction(db, &error);
    if (!transaction.IsActive()) {
        gEventLog.Log(730, u"desc=%s", error);
        return FALSE;
    }

    // Countries with new denominations lose their old t2 rows first, so a save replaces their list
    // instead of adding to it.
    QList<DWORD> replaced;
    for (const _SAVE_DENOMS_4_CNTRY& country : changes.denomSaves)
        replaced.append(country.ctryCd);
    // All deletes run before any insert, so a country in both a delete set and a save set ends up
    // with the saved data.
    if (!DeleteCountries(db, u"t3", changes.defaultFormats, 727) ||
        !DeleteCountries(db, u"t2", changes.defaultDenoms, 728) || !DeleteCountries(db, u"t2", replaced, 729))
        return FALSE;
    for (qsizetype i = 0; i < changes.formatSaves.size(); ++i) {
        if (!SaveFormat(db, int(i), changes.formatSaves.at(i)))
            return FALSE;
    }
    for (const _SAVE_DENOMS_4_CNTRY& country : changes.denomSaves) {
        if (!SaveDenominations(db, country))
            return FALSE;
    }

    error.clear();
    if (!transaction.Commit(&error)) {
        gEventLog.Log(734, u"desc=%s", error);
        return FALSE;
    }
    return TRUE;
}

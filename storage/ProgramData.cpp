/*
 * Reads, writes and checks the single program-data row of t1, where f1 holds the drawer amount and
 * f2 the last user who counted. A Query result of 1 means a row was found, 0 means none and 2
 * means an error, and each query is finalized before the function returns.
 */
#include "storage/ProgramData.h"

#include "foundation/EventLog.h"
#include "storage/HistoryDb.h"

BOOL ReadProgramDataRow(CHistoryDb& db, _PERSISTENT_DATA& data)
{
    QString desc;
    const int r = db.Query(u"SELECT * FROM `t1`", &desc);
    if (r == 2) {
        gEventLog.Log(339, u"desc=%s", desc);
        return FALSE;
    }
    BOOL ok = TRUE;
    if (r == 1) {
        // The row is read into a copy, so a column that fails to read leaves data whole. For
        // example, if the id reads but the amount does not, data keeps all its old values and
        // event 338 logs them.
        _PERSISTENT_DATA row = data;
        if (db.GetColumnInt(0, row.id, &desc) && db.GetColumnDouble(1, row.drwAmt, &desc) &&
            db.GetColumnInt(2, row.lstCntUstId, &desc)) {
            data = row;
        } else {
            gEventLog.Log(338, u"{%s}", data.ToLogString());
            ok = FALSE;
        }
    }
    db.FinalizeQuery(nullptr);
    return ok;
}

BOOL WriteProgramDataRow(CHistoryDb& db, _PERSISTENT_DATA& data)
{
    // A nonzero id is first looked up in t1; when no row is found the row is gone, and a new one
    // is inserted.
    bool insert = data.id == 0;
    if (!insert) {
        const int r = db.Query(CHistoryDb::FormatSql(u"SELECT `f0` FROM `t1` WHERE `f0`=%d", data.id));
        db.FinalizeQuery(nullptr);
        if (r == 2) {
            gEventLog.Log(508, u"nRR=%d, id=%d", r, data.id);
            return FALSE;
        }
        insert = r == 0;
    }

    // These two values fill f1 and f2 in both statements, while f3 and f4 are always written as 0.
    SqlParams values;
    values.Double(data.drwAmt);
    if (data.lstCntUstId != 0)
        values.Int(data.lstCntUstId);
    else
        values.Null();

    int changed = 0;
    if (insert) {
        int newId = 0;
        const BOOL ran = db.ExecCount(
            CHistoryDb::FormatSql(u"INSERT INTO `t1` (`f1`, `f2`, `f3`, `f4`) VALUES (?, ?, %d, %d)", 0, 0), values,
            &changed, &newId);
        // A statement that ran but changed no row also fails; the log shows -1 when the statement
        // did not run at all.
        if (!ran || changed < 1) {
            gEventLog.Log(509, u"ar=%d, PPD={%s}", ran ? changed : -1, data.ToLogString());
            return FALSE;
        }
        data.id = newId;
        return TRUE;
    }

    const BOOL ran = db.ExecCount(
        CHistoryDb::FormatSql(u"UPDATE `t1` SET `f1`=?, `f2`=?, `f3`=%d, `f4`=%d  WHERE `f0`=%d", 0, 0, data.id),
        values, &changed);
    if (!ran || changed < 1) {
        gEventLog.Log(510, u"ar=%d, id=%d, PPD={%s}", ran ? changed : -1, data.id, data.ToLogString());
        return FALSE;
    }
    return TRUE;
}

BOOL DropMissingProgramDataUser(CHistoryDb& db, _PERSISTENT_DATA& data)
{
    if (data.lstCntUstId == 0)
        return TRUE;
    QString desc;
    const int r = db.Query(u"SELECT `f0` FROM `t4` WHERE `f0`=?", SqlParams().Int(data.lstCntUstId), &desc);
    db.FinalizeQuery(nullptr);
    // r 1 means the user exists; r 0 clears the user and returns TRUE; r 2 keeps the user and
    // returns FALSE.
    if (r == 1)
        return TRUE;
    gEventLog.LogWarningWithCode(411, u"r=%d, lstCntUstId=%d, desc=%s", r, data.lstCntUstId, desc);
    // A lookup that failed proves nothing: the user is kept, or the row
    // written back at close would lose it.
    if (r == 0)
        data.lstCntUstId = 0;
    return r == 0;
}

/*
 * Writes finished counts and their lines into t6, t7 and t8, trims old counts by date, and deletes
 * single counts. SaveCountToHistory runs the trim and the inserts inside one DbTransaction and
 * commits only after every insert has worked. Each failure logs its event, clears the ids the
 * record received and returns without committing. TrimHistory counts the table itself when it is
 * given -1.
 */
#include "storage/CountHistory.h"

#include "foundation/EventLog.h"
#include "storage/DbTransaction.h"
#include "storage/HistoryDb.h"

namespace {

// Row ids that a rolled-back transaction handed out are not the count's.
void ClearIds(_COUNT_ITEMS_4_PRINT& count)
{
    count.id = 0;
    for (_CURRENCY_COUNT_ITEM_4_PRINT& line : count.cntCur) {
        line.id = 0;
        line.cntID = 0;
    }
    for (_PETTY_CASH_COUNT_ITEM_4_PRINT& line : count.cntPttyCsh) {
        line.id = 0;
        line.cntID = 0;
    }
}

// Inserts one row; done only when the statement ran and changed a row.
bool InsertRow(CHistoryDb& db, const QString& sql, const SqlParams& params, int& newId, int& changes, QString& desc)
{
    // A statement that ran without inserting a row still counts as a failed insert.
    return db.ExecCount(sql, params, &changes, &newId, &desc) && changes >= 1;
}

} // namespace

BOOL SaveCountToHistory(CHistoryDb& db, _COUNT_ITEMS_4_PRINT& count, int maxStoredCounts)
{
    if (maxStoredCounts < 1)
        maxStoredCounts = 1;
    const int nLines = int(count.cntCur.size());
    const int nPetty = int(count.cntPttyCsh.size());
    QString desc;

    DbTransaction tx(db, &desc);
    if (!tx.IsActive()) {
        gEventLog.Log(368, u"nCountID=%d, nCntCurrency=%d, desc=%s, CCI={%s}", 0, nLines, desc, count.ToLogString());
        ClearIds(count);
        return FALSE;
    }

    // When the table cannot be counted, the save logs event 364 and goes on without trimming.
    const int total = db.GetTableRowCount(u"t6", &desc);
    if (total == -1) {
        gEventLog.Log(364, u"desc=%s, CCI={%s}", desc, count.ToLogString());
    } else if (total >= maxStoredCounts && !TrimHistory(db, maxStoredCounts - 1, total)) {
        gEventLog.Log(365, u"keep=%d, tot=%d, CCI={%s}", maxStoredCounts, total, count.ToLogString());
        ClearIds(count);
        return FALSE;
    }

    int countId = 0;
    // Each insert starts from its own sentinel (-10, -11 or -12), so a log entry shows which step
    // left the change count unset.
    int changes = -10;
    desc.clear();
    const QString countSql =
        CHistoryDb::FormatSql(u"INSERT INTO `%s` (`%s`, `%s`, `%s`, `%s`) VALUES (?, ?, ?, ?)", u"t6", u"f1", u"f2", u"f3", u"f4");
    const SqlParams countValues = SqlParams()
                                      .Text(count.usrNm)
                                      .Date(DbLocalToUtcTime(count.dtWhen))
                                      .Double(count.drwAmt)
                                      .Int(int(count.ctryCd));
    if (!InsertRow(db, countSql, countValues, countId, changes, desc)) {
        gEventLog.Log(367, u"nCountID=%d, ar=%d, desc=%s, CCI={%s}", countId, changes, desc, count.ToLogString());
        ClearIds(count);
        return FALSE;
    }
    // Set here because the lines need the new id; ClearIds resets it if a later step fails.
    count.id = DWORD(countId);

    bool linesOk = true;
    const QString lineSql = CHistoryDb::FormatSql(u"INSERT INTO `%s` (`%s`, `%s`, `%s`, `%s`, `%s`) VALUES (?, ?, ?, ?, ?)",
                                                  u"t7", u"f1", u"f2", u"f3", u"f4", u"f5");
    for (int i = 0; i < nLines; ++i) {
        _CURRENCY_COUNT_ITEM_4_PRINT& line = count.cntCur[i];
        int itemId = 0;
        changes = -11;
        desc.clear();
        const SqlParams values =
            SqlParams().Int(countId).Double(line.amt).Int(int(line.flgs)).Int(line.cnt).Text(line.nm);
        if (!InsertRow(db, lineSql, values, itemId, changes, desc)) {
            gEventLog.Log(369,
                          u"i=%d, nCountID=%d, nCntCurrency=%d, nItemID=%d, ar=%d, desc=%s, CCI={%s}, sql=\"%s\", CCIP={%s}",
                          i, countId, nLines, itemId, changes, desc, count.ToLogString(), lineSql, line.ToLogString());
            linesOk = false;
            // The first failing line ends the loop, and the petty-cash lines are then not tried.
            break;
        }
        line.cntID = countId;
        line.id = itemId;
    }

    bool pettyOk = true;
    if (linesOk) {
        const QString pettySql =
            CHistoryDb::FormatSql(u"INSERT INTO `%s` (`%s`, `%s`, `%s`, `%s`, `%s`, `%s`) VALUES (?, ?, ?, ?, ?, ?)", u"t8",
                                  u"f1", u"f2", u"f3", u"f4", u"f5", u"f6");
        for (int i = 0; i < nPetty; ++i) {
            _PETTY_CASH_COUNT_ITEM_4_PRINT& line = count.cntPttyCsh[i];
            int itemId = 0;
            changes = -12;
            desc.clear();
            const SqlParams values = SqlParams()
                                         .Int(countId)
                                         .Text(line.nm)
                                         .Double(line.amt)
                                         .Int(int(line.ctryCd))
                                         .Date(DbLocalToUtcTime(line.dtAdd))
                                         .Text(line.usrNm);
            if (!InsertRow(db, pettySql, values, itemId, changes, desc)) {
                gEventLog.Log(374,
                              u"i=%d, nCountID=%d, nCntPtyCash=%d, nItemID=%d, ar=%d, desc=%s, CCI={%s}, sql=\"%s\", CCIP={%s}",
                              i, countId, nPetty, itemId, changes, desc, count.ToLogString(), pettySql, line.ToLogString());
                pettyOk = false;
                break;
            }
            line.cntID = countId;
            line.id = itemId;
        }
    }

    if (!linesOk || !pettyOk) {
        gEventLog.Log(371, u"bCnts=%d, bPCI=%d", int(linesOk), int(pettyOk));
        ClearIds(count);
        return FALSE;
    }

    desc.clear();
    // A failed commit leaves nothing stored, so the ids are cleared as after any other failure.
    if (!tx.Commit(&desc)) {
        gEventLog.Log(370, u"nCountID=%d, nCntCurrency=%d, desc=%s, CCI={%s}", countId, nLines, desc, count.ToLogString());
        ClearIds(count);
        return FALSE;
    }
    return TRUE;
}

BOOL TrimHistory(CHistoryDb& db, int keep, int total)
{
    // keep 0 is allowed and deletes every count.
    if (keep < 0)
        return FALSE;
    QString desc;
    if (total == -1) {
        total = db.GetTableRowCount(u"t6", &desc);
        if (total == -1) {
            gEventLog.Log(412, u"keep=%d, tot=%d, desc=%s", keep, total, desc);
            return FALSE;
        }
    }
    // Having nothing to delete is reported as FALSE; SaveCountToHistory calls this only when total
    // has reached the limit, where keep is below total.
    if (keep >= total)
        return FALSE;

    // The counts after the keep newest, walked down the date index from the
    // newest: the same rows as "not among the keep newest", without building
    // the set of all kept ids first. The row id breaks ties of one second.
    const QString sql = CHistoryDb::FormatSql(
        u"DELETE FROM `%s` WHERE `%s` IN (SELECT `%s` FROM `%s` ORDER BY `%s` DESC, `%s` DESC LIMIT -1 OFFSET ?)", u"t6",
        u"f0", u"f0", u"t6", u"f2", u"f0");
    // LIMIT -1 means no limit in SQLite, so OFFSET alone selects the rest: with keep 999 and 1005
    // counts, the 6 oldest rows are deleted.
    if (!db.Exec(sql, SqlParams().Int(keep), nullptr, &desc)) {
        gEventLog.Log(341, u"nKeep=%d, nTot=%d, desc=%s", keep, total, desc);
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteHistoryCount(CHistoryDb& db, int id)
{
    QString desc;
    const int r = db.Query(CHistoryDb::FormatSql(u"SELECT `%s` FROM `%s` WHERE `%s`=?", u"f0", u"t6", u"f0"),
                           SqlParams().Int(id), &desc);
    // The query is finalized whatever its result; a failure here is only logged and does not stop
    // the delete.
    if (!db.FinalizeQuery(nullptr))
        gEventLog.LogCode(656);
    // An r of 0 is taken as no such count and 1 as found; any other value is treated as a failure.
    if (r == 0)
        return TRUE;
    if (r != 1) {
        gEventLog.Log(657, u"r=%d, id=%d, desc=%s", r, id, desc);
        return FALSE;
    }
    if (!db.Exec(CHistoryDb::FormatSql(u"DELETE FROM `%s` WHERE `%s`=?", u"t6", u"f0"), SqlParams().Int(id), nullptr, &desc)) {
        gEventLog.Log(658, u"id=%d, desc=%s", id, desc);
        return FALSE;
    }
    return TRUE;
}

/*
 * Keeps t5's petty-cash rows in two lists, the current items and a snapshot of what is stored, and
 * writes their differences back. LoadPettyCash purges empty rows, reads each remaining row column
 * by column into both lists and fills in currency formats through ResolvePettyCashFormats; a
 * column that fails to read is remembered by row id in m_unread. SavePettyCash turns one id or the
 * whole difference into a plan of {status, id, country} entries, and ApplyPlan runs that plan
 * through WriteRow, whose snapshot helpers bring the snapshot in line with each write. A plan of
 * two or more entries runs in one DbTransaction, and losing it restores the snapshot, the item ids
 * and the change list.
 */
#include "storage/PettyCashLists.h"

#include "foundation/EventLog.h"
#include "storage/ChangeStatus.h"
#include "storage/ColumnReads.h"
#include "storage/DbTransaction.h"
#include "storage/HistoryDb.h"
#include "storage/SnapshotRows.h"

namespace {

// A user id of 0 is stored as NULL and any other as its row-id value; the insert and the update of
// f5 both go through here.
SqlParams& AddUser(SqlParams& params, DWORD usrId)
{
    return usrId == 0 ? params.Null() : params.Int(RowIdValue(usrId));
}

} // namespace

bool SamePettyCashItem(const _PTTY_CASH_ITM& a, const _PTTY_CASH_ITM& b)
{
    return a.id == b.id && a.usrId == b.usrId && a.amt == b.amt && a.ctryCd == b.ctryCd && a.itmNm == b.itmNm &&
           SameEntryDate(a.dtAdd, b.dtAdd);
}

BOOL ResolvePettyCashFormats(QList<_PTTY_CASH_ITM>& items, CHistoryDb& db, int lmt, BOOL bReset,
                             const CurrencyFormatLookup& lookup)
{
    if (bReset) {
        for (_PTTY_CASH_ITM& item : items)
            item.SetFormatLoaded(0);
    }
    BOOL ok = TRUE;
    for (qsizetype i = 0; i < items.size(); ++i) {
        _PTTY_CASH_ITM& item = items[i];
        const _PTTY_CASH_ITM* known = nullptr;
        // Searches the whole list, items before and after this one, for another item of the same
        // country whose format is loaded. With countries A, B, A, the second A copies the first
        // A's format once the first is loaded, instead of looking it up again.
        for (qsizetype j = 0; j < items.size() && !known; ++j) {
            if (j != i && items.at(j).ctryCd == item.ctryCd && items.at(j).IsFormatLoaded())
                known = &items.at(j);
        }
        if (known) {
            const _CURRENCY_FOTMAT_RAW format = known->CFR;
            item.SetCurrencyFormat(format, known->GetLocaleId());
            continue;
        }
        _CURRENCY_FOTMAT_RAW format(lmt);
        // An empty lookup counts as a failed one: the item gets no format, event 317 is logged and
        // the loop goes on to the next item.
        if (lookup && lookup(db, item.ctryCd, format, lmt)) {
            item.SetCurrencyFormat(format);
        } else {
            gEventLog.Log(317, u"ctryCd=0x%x, lmt=%d", item.ctryCd, lmt);
            ok = FALSE;
        }
    }
    return ok;
}

BOOL PettyCashLists::LoadPettyCash(CHistoryDb& db, int lmt, const CurrencyFormatLookup& lookup)
{
    items.clear();
    m_unread.clear();
    BOOL ok = TRUE;
    // Purges rows whose amount (f2), user (f5) and name (f1) are all zero, empty or NULL. A failed
    // purge is only logged as event 287 and does not make the load fail.
    const QString purge = CHistoryDb::FormatSql(
        u"DELETE FROM `%s` WHERE (`%s`=0 OR `%s` IS Null) AND (`%s`=0 OR `%s` IS Null) AND (`%s`='' OR `%s` IS Null)", u"t5",
        u"f2", u"f2", u"f5", u"f5", u"f1", u"f1");
    if (!db.Exec(purge))
        gEventLog.Log(287, u"lmt=%d", lmt);

    const int rr = db.Query(CHistoryDb::FormatSql(u"SELECT * FROM `%s`", u"t5"));
    if (rr == 2) {
        gEventLog.LogCode(288);
        ok = FALSE;
    }
    int next = rr;
    while (next == 1) {
        // Each column on its own: one that cannot be read costs nothing of
        // the others, and is not written back unless the user changes it.
        _PTTY_CASH_ITM item;
        int id = 0;
        int country = 0;
        int user = 0;
        OleDateTime utc;
        ColumnReads reads;
        reads.Note(0, db.GetColumnInt(0, id, reads.Error()));
        reads.Note(1, db.GetColumnText(1, item.itmNm, reads.Error()));
        reads.Note(2, db.GetColumnDouble(2, item.amt, reads.Error()));
        reads.Note(3, db.GetColumnInt(3, country, reads.Error()));
        reads.Note(4, db.GetColumnDate(4, utc, reads.Error()));
        reads.Note(5, db.GetColumnInt(5, user, reads.Error()));
        // A column that could not be read leaves its local at 0, so the item holds 0 there and
        // m_unread records which column it was.
        item.id = DWORD(id);
        item.ctryCd = DWORD(country);
        item.usrId = DWORD(user);
        item.dtAdd = DbUtcToLocalTime(utc);
        if (reads.Failed()) {
            for (const ColumnReads::Failure& f : reads.Failures())
                gEventLog.Log(289, u"c=%d, col=%d, PCI={%s}, desc=%s", int(items.size()), f.column, item.ToLogString(),
                              f.error);
            // The mask keeps a later update from writing over these columns with the 0 or empty
            // value read here.
            m_unread.insert(item.id, reads.Mask());
            ok = FALSE;
        }
        items.append(item);
        next = db.NextRow();
    }
    // An error from NextRow is logged as 290 only when the query itself did not fail, because that
    // case was already logged as 288.
    if (next == 2 && rr != 2) {
        gEventLog.Log(290, u"nRR=%d", next);
        ok = FALSE;
    }
    db.FinalizeQuery();

    if (!ResolvePettyCashFormats(items, db, lmt, FALSE, lookup)) {
        gEventLog.Log(291, u"lmt=%d", lmt);
        ok = FALSE;
    }
    // The snapshot is taken after the formats are resolved, so both lists carry the same formats
    // and only the user's edits show as differences.
    snapshot = items;
    return ok;
}

int PettyCashLists::StatusOf(DWORD id) const
{
    return ChangeStatus(FindPettyCashItem(items, id), FindPettyCashItem(snapshot, id), SamePettyCashItem);
}

BOOL PettyCashLists::SavePettyCash(CHistoryDb& db, DWORD ctryCd, DWORD id, QList<_PTTY_CSH_STATUS_AND_ID>* changes,
                                   BOOL force)
{
    QList<_PTTY_CSH_STATUS_AND_ID> plan;
    if (id != 0) {
        // StatusToSave applies force, so with force an unchanged item comes back as a write rather
        // than as Unchanged.
        const int status = StatusToSave(StatusOf(id), force);
        if (status == _STATUS_AND_ID::Unchanged)
            return TRUE;
        // An item in the list is stored with its own country, so that the
        // row and the snapshot copy agree.
        if (const _PTTY_CASH_ITM* cur = FindPettyCashItem(items, id))
            ctryCd = cur->ctryCd;
        plan.append(_PTTY_CSH_STATUS_AND_ID{status, id, ctryCd});
    } else {
        if (items.isEmpty() && snapshot.isEmpty())
            return TRUE;
        PlanSnapshotDifference(items, snapshot, SamePettyCashItem, force,
                               [&plan](int status, const _PTTY_CASH_ITM& item) {
                                   plan.append(_PTTY_CSH_STATUS_AND_ID{status, item.id, item.ctryCd});
                               });
    }

    // An empty plan or a single entry needs no transaction: it is written, or fails, on its own.
    if (plan.size() <= 1)
        return ApplyPlan(db, plan, changes);

    // Many writes go in one transaction: one sync of the file instead of
    // one per item. A statement that fails is undone alone and the others
    // still count. Should the transaction itself be lost, nothing of it is
    // stored, and the lists and the change list go back to how they were.
    const QList<_PTTY_CASH_ITM> snapshotBefore = snapshot;
    // Ids are saved by position so that any id a write changed in the items can be set back after
    // a rollback; the writes never add, remove or reorder items.
    QList<DWORD> idsBefore;
    idsBefore.reserve(items.size());
    for (const _PTTY_CASH_ITM& item : items)
        idsBefore << item.id;
    const qsizetype changesBefore = changes ? changes->size() : 0;

    DbTransaction tx(db);
    // When no transaction can start, the plan is still written, each statement committing on its
    // own.
    if (!tx.IsActive())
        return ApplyPlan(db, plan, changes);
    BOOL ok = ApplyPlan(db, plan, changes, true);
    // The commit is tried only while both the guard and the database still report the transaction.
    // A statement that ended it, or a failed commit, leads to the rollback below.
    if (tx.IsActive() && db.InTransaction() && tx.Commit())
        return ok;
    tx.Rollback();
    snapshot = snapshotBefore;
    for (qsizetype i = 0; i < items.size() && i < idsBefore.size(); ++i)
        items[i].id = idsBefore.at(i);
    // Drops only the entries this save appended; entries the caller put in before stay.
    if (changes)
        changes->resize(changesBefore);
    return FALSE;
}

BOOL PettyCashLists::ApplyPlan(CHistoryDb& db, const QList<_PTTY_CSH_STATUS_AND_ID>& plan,
                               QList<_PTTY_CSH_STATUS_AND_ID>* changes, bool inTransaction)
{
    BOOL ok = TRUE;
    for (const _PTTY_CSH_STATUS_AND_ID& entry : plan) {
        // written is the row id the write reached, the new one for an insert or 0 on failure; that
        // id, not the plan's, goes into changes.
        const DWORD written = WriteRow(db, entry.ctryCd, entry.id, entry.status);
        // A failure that ended the transaction ends the run: what follows
        // would be stored on its own while the rest is undone.
        if (inTransaction && !db.InTransaction())
            return FALSE;
        if (!written) {
            ok = FALSE;
            continue;
        }
        if (changes)
            changes->append(_PTTY_CSH_STATUS_AND_ID{entry.status, written, entry.ctryCd});
    }
    return ok;
}

BOOL PettyCashLists::WritePettyCashRow(CHistoryDb& db, DWORD ctryCd, DWORD id, int status)
{
    return WriteRow(db, ctryCd, id, status) != 0;
}

DWORD PettyCashLists::WriteRow(CHistoryDb& db, DWORD ctryCd, DWORD id, int status)
{
    switch (status) {
    case _STATUS_AND_ID::Delete: return DeleteSnapshotRow(db, u"t5", snapshot, m_unread, id);
    case _STATUS_AND_ID::Insert: {
        _PTTY_CASH_ITM* cur = FindPettyCashItem(items, id);
        if (!cur)
            return 0;
        SqlParams values;
        // The values are bound in the column order below: f1 name, f2 amount, f3 country, f4 date
        // in UTC, f5 user. The country is the ctryCd argument, narrowed to a signed 32-bit value.
        values.Text(cur->itmNm).Double(cur->amt).Int(static_cast<std::int32_t>(ctryCd)).Date(DbLocalToUtcTime(cur->dtAdd));
        AddUser(values, cur->usrId);
        const QString sql = CHistoryDb::FormatSql(u"INSERT INTO `%s` (`%s`, `%s`, `%s`, `%s`, `%s`) VALUES (?, ?, ?, ?, ?)",
                                                  u"t5", u"f1", u"f2", u"f3", u"f4", u"f5");
        return InsertSnapshotRow(db, sql, values, *cur, snapshot);
    }
    case _STATUS_AND_ID::Update:
    case _STATUS_AND_ID::ForceWrite: {
        const _PTTY_CASH_ITM* cur = FindPettyCashItem(items, id);
        _PTTY_CASH_ITM* old = FindPettyCashItem(snapshot, id);
        if (!cur || !old)
            return 0;
        // The update starts from the item's unread mask (0 when the id has none). Each Takes call
        // weighs that mask against whether the field changed, and values are added only for the
        // columns taken. f3 is never offered, so an update keeps the stored country.
        ColumnUpdate update(m_unread.value(id));
        if (update.Takes(1, cur->itmNm != old->itmNm))
            update.Values().Text(cur->itmNm);
        if (update.Takes(2, cur->amt != old->amt))
            update.Values().Double(cur->amt);
        if (update.Takes(4, !SameEntryDate(cur->dtAdd, old->dtAdd)))
            update.Values().Date(DbLocalToUtcTime(cur->dtAdd));
        if (update.Takes(5, cur->usrId != old->usrId))
            AddUser(update.Values(), cur->usrId);
        return UpdateSnapshotRow(db, u"t5", id, update, *cur, *old, m_unread);
    }
    default:
        return 0;
    }
}

_PTTY_CASH_ITM* PettyCashLists::FindPettyCashById(DWORD id) { return FindPettyCashItem(items, id); }

int PettyCashLists::FindPettyCashIndexById(DWORD id) const
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).id == id)
            return int(i);
    }
    return -1;
}

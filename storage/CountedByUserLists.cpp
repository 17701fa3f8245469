/*
 * Keeps the counted-by users of table t4 as a working list next to a snapshot of the rows as last
 * loaded. LoadUsers fills both lists and records, for each id, which columns could not be read.
 * SaveUsers compares the two lists to decide which rows to insert, update or delete, either for
 * one id or for all of them. WriteUserRow carries out each decision, passing the snapshot and the
 * unread-column masks to the row helpers.
 */
#include "storage/CountedByUserLists.h"

#include "foundation/EventLog.h"
#include "storage/ChangeStatus.h"
#include "storage/ColumnReads.h"
#include "storage/HistoryDb.h"
#include "storage/SnapshotRows.h"

// This is the equality used for change detection; dates are compared through SameEntryDate rather
// than as exact values.
bool SameUser(const _CNTD_BY_USER& a, const _CNTD_BY_USER& b)
{
    return a.id == b.id && a.usrNm == b.usrNm && SameEntryDate(a.dtAdd, b.dtAdd);
}

// Returns the first match, so with duplicate names the earlier entry wins. The exact search
// compares code units, and the other compares without case in the user's locale. It returns -1
// when nothing matches.
int FindUserIndexByName(const QList<_CNTD_BY_USER>& users, QStringView name, BOOL exact)
{
    for (qsizetype i = 0; i < users.size(); ++i) {
        const QString& n = users.at(i).usrNm;
        if (exact ? QStringView(n) == name : CompareNoCaseUserLocale(n, name) == 0)
            return int(i);
    }
    return -1;
}

BOOL CountedByUserLists::LoadUsers(CHistoryDb& db)
{
    users.clear();
    m_unread.clear();
    const int rr = db.Query(CHistoryDb::FormatSql(u"SELECT * FROM `%s`", u"t4"));
    // A result of 2 means the query failed and 1 means a row is ready, the same codes NextRow
    // returns below.
    if (rr == 2) {
        // With nothing loaded the snapshot must not claim rows either, or the
        // next save would delete every stored user.
        snapshot.clear();
        gEventLog.LogCode(283);
        return FALSE;
    }
    BOOL ok = TRUE;
    int next = rr;
    while (next == 1) {
        // Each column on its own: one that cannot be read costs nothing of
        // the others, and is not written back unless the user changes it.
        _CNTD_BY_USER u;
        int id = 0;
        OleDateTime utc;
        ColumnReads reads;
        reads.Note(0, db.GetColumnInt(0, id, reads.Error()));
        reads.Note(1, db.GetColumnText(1, u.usrNm, reads.Error()));
        reads.Note(2, db.GetColumnDate(2, utc, reads.Error()));
        u.id = DWORD(id);
        // The stored date is UTC; the list holds local time.
        u.dtAdd = DbUtcToLocalTime(utc);
        if (reads.Failed()) {
            for (const ColumnReads::Failure& f : reads.Failures())
                gEventLog.Log(284, u"c=%d, col=%d, {%s}, desc=%s", int(users.size()), f.column, u.ToLogString(), f.error);
            // The mask of columns that failed for this id is what later keeps those columns out of
            // an update and is handed to the delete helper.
            m_unread.insert(u.id, reads.Mask());
            ok = FALSE;
        }
        // A row with unreadable columns is still listed, so that it keeps its place and is not
        // planned for deletion.
        users.append(u);
        next = db.NextRow();
    }
    // Rows read before the step failed stay loaded.
    if (next == 2) {
        gEventLog.Log(285, u"nRR=%d", next);
        ok = FALSE;
    }
    db.FinalizeQuery();
    // The snapshot is taken only after the loop, so right after a load StatusOf reports no change
    // for any loaded user, even one that was read only in part.
    snapshot = users;
    return ok;
}

int CountedByUserLists::StatusOf(DWORD id) const
{
    return ChangeStatus(FindById(users, id), FindById(snapshot, id), SameUser);
}

BOOL CountedByUserLists::SaveUsers(CHistoryDb& db, DWORD id, QList<_STATUS_AND_ID>* changes, BOOL force)
{
    // A nonzero id saves just that user. StatusToSave applies force to the computed status, and an
    // Unchanged result writes nothing and counts as success.
    if (id != 0) {
        const int status = StatusToSave(StatusOf(id), force);
        if (status == _STATUS_AND_ID::Unchanged)
            return TRUE;
        const DWORD written = WriteUserRow(db, id, status);
        if (written && changes)
            changes->append(_STATUS_AND_ID{status, written});
        return written != 0;
    }

    if (users.isEmpty() && snapshot.isEmpty())
        return TRUE;
    // The whole difference is planned before any row is written, so the comparison sees users and
    // snapshot as they stood when SaveUsers was called.
    QList<_STATUS_AND_ID> plan;
    PlanSnapshotDifference(users, snapshot, SameUser, force,
                           [&plan](int status, const _CNTD_BY_USER& u) { plan.append(_STATUS_AND_ID{status, u.id}); });

    BOOL ok = TRUE;
    for (const _STATUS_AND_ID& entry : plan) {
        const DWORD written = WriteUserRow(db, entry.id, entry.status);
        // A failed row does not stop the others; only the result reports it.
        if (!written) {
            ok = FALSE;
            continue;
        }
        if (changes)
            changes->append(_STATUS_AND_ID{entry.status, written});
    }
    return ok;
}

DWORD CountedByUserLists::WriteUserRow(CHistoryDb& db, DWORD id, int status)
{
    switch (status) {
    case _STATUS_AND_ID::Delete: return DeleteSnapshotRow(db, u"t4", snapshot, m_unread, id);
    case _STATUS_AND_ID::Insert: {
        _CNTD_BY_USER* cur = FindById(users, id);
        // An insert needs the current entry; without one it returns 0, which callers treat as
        // failure.
        if (!cur)
            return 0;
        // Only the name and the UTC date are inserted, since the id column is left out of the
        // column list.
        const SqlParams values = SqlParams().Text(cur->usrNm).Date(DbLocalToUtcTime(cur->dtAdd));
        return InsertSnapshotRow(db, CHistoryDb::FormatSql(u"INSERT INTO `%s` (`%s`, `%s`) VALUES (?, ?)", u"t4", u"f1", u"f2"),
                                 values, *cur, snapshot);
    }
    case _STATUS_AND_ID::Update:
    case _STATUS_AND_ID::ForceWrite: {
        _CNTD_BY_USER* cur = FindById(users, id);
        _CNTD_BY_USER* old = FindById(snapshot, id);
        if (!cur || !old)
            return 0;
        // For an id with no failed reads, QHash::value gives a default mask.
        ColumnUpdate update(m_unread.value(id));
        if (update.Takes(1, cur->usrNm != old->usrNm))
            update.Values().Text(cur->usrNm);
        if (update.Takes(2, !SameEntryDate(cur->dtAdd, old->dtAdd)))
            update.Values().Date(DbLocalToUtcTime(cur->dtAdd));
        return UpdateSnapshotRow(db, u"t4", id, update, *cur, *old, m_unread);
    }
    default:
        return 0;
    }
}

_CNTD_BY_USER* CountedByUserLists::FindUserById(DWORD id) { return FindById(users, id); }

_CNTD_BY_USER* CountedByUserLists::FindUserByName(QStringView name, BOOL exact)
{
    // The pointer points into users and stays usable only until that list is next changed.
    const int i = ::FindUserIndexByName(users, name, exact);
    return i < 0 ? nullptr : &users[i];
}

int CountedByUserLists::FindUserIndexByName(QStringView name, BOOL exact) const
{
    return ::FindUserIndexByName(users, name, exact);
}

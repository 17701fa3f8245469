#pragma once
// The row writes of a list kept beside a snapshot of what the database holds
// (the "Counted By" users, the petty-cash items). Each brings the snapshot in
// line with the row once its statement ran and leaves it as it was when the
// statement failed, so that the next save tries again. Each returns the row
// id written (the new one after an insert), or 0 on failure.
#include "foundation/WinTypes.h"
#include "storage/ChangeStatus.h"
#include "storage/ColumnReads.h"
#include "storage/SqlParams.h"

#include <QHash>
#include <QList>
#include <QStringView>

#include <cstdint>

class CHistoryDb;

// Row ids go into SQL as the 32-bit signed numbers they always were.
inline std::int64_t RowIdValue(DWORD id) { return static_cast<std::int32_t>(id); }

// Runs an INSERT; the new row id, or 0 when no row was inserted.
DWORD InsertRow(CHistoryDb& db, QStringView sql, const SqlParams& values);
// "DELETE FROM `table` WHERE `f0`=?" for the row id; TRUE when it ran.
BOOL DeleteRowById(CHistoryDb& db, QStringView table, DWORD id);

// Inserts cur; then cur takes the new row id and the snapshot a copy of it.
template <typename T>
DWORD InsertSnapshotRow(CHistoryDb& db, QStringView sql, const SqlParams& values, T& cur, QList<T>& snapshot)
{
    const DWORD newId = InsertRow(db, sql, values);
    if (newId == 0)
        return 0;
    cur.id = newId;
    snapshot.append(cur);
    return newId;
}

// Runs the update of row id; then the snapshot entry old takes the current
// one and the written columns leave unread.
template <typename T>
DWORD UpdateSnapshotRow(CHistoryDb& db, QStringView table, DWORD id, ColumnUpdate& update, const T& cur, T& old,
                        QHash<DWORD, std::uint32_t>& unread)
{
    if (!update.Run(db, table, RowIdValue(id)))
        return 0;
    old = cur;
    update.Forget(unread, id);
    return id;
}

// Deletes the row of the snapshot entry with the id; then the entry and
// what unread holds for it go. 0 also when the snapshot has no such entry.
template <typename T>
DWORD DeleteSnapshotRow(CHistoryDb& db, QStringView table, QList<T>& snapshot, QHash<DWORD, std::uint32_t>& unread,
                        DWORD id)
{
    if (!FindById(snapshot, id) || !DeleteRowById(db, table, id))
        return 0;
    snapshot.removeIf([id](const T& entry) { return entry.id == id; });
    unread.remove(id);
    return id;
}

/*
 * Runs the INSERT and the DELETE by row id that the snapshot templates in SnapshotRows.h build
 * upon.
 */
#include "storage/SnapshotRows.h"

#include "storage/HistoryDb.h"

DWORD InsertRow(CHistoryDb& db, QStringView sql, const SqlParams& values)
{
    int newId = 0;
    int changes = 0;
    // A statement that changed no row, or gave no new id, counts as a failure, so 0 always means
    // that nothing was inserted.
    if (!db.ExecCount(sql, values, &changes, &newId) || changes < 1 || newId == 0)
        return 0;
    return DWORD(newId);
}

BOOL DeleteRowById(CHistoryDb& db, QStringView table, DWORD id)
{
    return db.Exec(CHistoryDb::FormatSql(u"DELETE FROM `%s` WHERE `%s`=?", table, u"f0"), SqlParams().Int(RowIdValue(id)));
}

#pragma once
// The "Counted By" users (t4) as the main window keeps them: the list the
// user edits and a snapshot of what the database holds. Saving writes the
// differences between the two and brings the snapshot in line with every
// write that succeeded; a write that failed leaves its snapshot entry as it
// was, so the next save tries it again.
#include "foundation/Records.h"
#include "foundation/WinTypes.h"

#include <QHash>
#include <QList>
#include <QStringView>

class CHistoryDb;

class CountedByUserLists {
public:
    QList<_CNTD_BY_USER> users;     // current
    QList<_CNTD_BY_USER> snapshot;  // as stored

    // Replaces both lists by the rows of t4 (dates in local time). FALSE when
    // the table cannot be read or a column fails (event 284 names it; the
    // other columns of the row are read); the lists then hold what was read.
    BOOL LoadUsers(CHistoryDb& db);

    // id 0: every difference, inserts and updates in list order, then the
    // deletes; the result is TRUE only when all were written (a failure does
    // not stop the others). Another id: that user alone. force: an unchanged
    // user is written as an update. Every write made is appended to changes
    // (when given) as {status, row id}; the row id of an insert is the new one.
    BOOL SaveUsers(CHistoryDb& db, DWORD id, QList<_STATUS_AND_ID>* changes, BOOL force);

    // One statement for the user with the id: status 1 update, 2 insert,
    // 3 delete (4 is written as an update). An update leaves a column that
    // could not be read at loading as stored unless the user changed it. Returns the user's row id (the
    // new one after an insert), 0 on failure or when the user is missing
    // from the list that the status needs.
    DWORD WriteUserRow(CHistoryDb& db, DWORD id, int status);

    // 0 unchanged, 1 changed, 2 only current, 3 only in the snapshot (also
    // 0 when the id is in neither).
    int StatusOf(DWORD id) const;

    _CNTD_BY_USER* FindUserById(DWORD id);
    // exact: the same characters; else equal ignoring case.
    _CNTD_BY_USER* FindUserByName(QStringView name, BOOL exact);
    int FindUserIndexByName(QStringView name, BOOL exact) const;

private:
    // By row id: the columns (bit n for fn) that could not be read at
    // loading. An update leaves them as stored unless the user changed there.
    QHash<DWORD, std::uint32_t> m_unread;
};

// Same id, same name (case-sensitive) and dates both not valid or both
// valid and equal.
bool SameUser(const _CNTD_BY_USER& a, const _CNTD_BY_USER& b);

// Index of the first user with the name, or -1. exact: same length and the
// same code units; else the program's case-insensitive name comparison.
int FindUserIndexByName(const QList<_CNTD_BY_USER>& users, QStringView name, BOOL exact);

#pragma once
// How an entry of an edited list compares with the snapshot of what the
// database holds: the status of the change list that saving it needs, and
// the writes a save of the whole list makes. The entries carry their row id
// in a DWORD field id.
#include "foundation/OleDateTime.h"
#include "foundation/Records.h"
#include "foundation/WinTypes.h"

#include <QList>

// cur / old: the entry in the current list and in the snapshot (null when absent).
template <typename T, typename Same>
int ChangeStatus(const T* cur, const T* old, Same same)
{
    if (cur && old)
        return same(*cur, *old) ? _STATUS_AND_ID::Unchanged : _STATUS_AND_ID::Update;
    if (cur)
        return _STATUS_AND_ID::Insert;
    if (old)
        return _STATUS_AND_ID::Delete;
    return _STATUS_AND_ID::Unchanged;
}

// The status a save writes: an unchanged entry is written as an update when
// forced, and not at all (Unchanged) otherwise.
inline int StatusToSave(int status, bool force)
{
    return status == _STATUS_AND_ID::Unchanged && force ? int(_STATUS_AND_ID::Update) : status;
}

// Dates of two entries compare equal when both are not valid, or both are
// valid and equal.
inline bool SameEntryDate(const OleDateTime& a, const OleDateTime& b)
{
    if (!a.IsValid() || !b.IsValid())
        return !a.IsValid() && !b.IsValid();
    return a == b;
}

// The first entry with the id, or null.
template <typename T>
T* FindById(QList<T>& list, DWORD id)
{
    for (T& entry : list) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

template <typename T>
const T* FindById(const QList<T>& list, DWORD id)
{
    for (const T& entry : list) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

// The writes that bring the stored rows in line with the current list: its
// inserts and updates in list order (force: every unchanged entry as an
// update), then a delete for each snapshot entry no longer in it.
// add(status, entry) is called for each, with the current entry, or the
// snapshot entry of a delete.
template <typename T, typename Same, typename Add>
void PlanSnapshotDifference(const QList<T>& current, const QList<T>& snapshot, Same same, bool force, Add add)
{
    for (const T& entry : current) {
        const int status = StatusToSave(ChangeStatus(&entry, FindById(snapshot, entry.id), same), force);
        if (status != _STATUS_AND_ID::Unchanged)
            add(status, entry);
    }
    for (const T& old : snapshot) {
        if (!FindById(current, old.id))
            add(_STATUS_AND_ID::Delete, old);
    }
}

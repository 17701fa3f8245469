#pragma once
// How an entry of an edited list compares with the snapshot of what the
// database holds: the status of the change list that saving it needs.
#include "foundation/Records.h"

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

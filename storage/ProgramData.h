#pragma once
// The program-data row (table t1): the cash drawer amount and the last user
// who counted, kept across runs. The table holds one row; its id lives in
// the record once the row was read or written.
#include "foundation/Records.h"
#include "foundation/WinTypes.h"

class CHistoryDb;

// Reads the first row into data. No row: TRUE with data unchanged.
BOOL ReadProgramDataRow(CHistoryDb& db, _PERSISTENT_DATA& data);

// Updates the record's row, or inserts one when the record has none (id 0)
// or its row is gone; after an insert data.id is the new row's id, so the
// next write updates that row. A last user of 0 is stored as NULL.
BOOL WriteProgramDataRow(CHistoryDb& db, _PERSISTENT_DATA& data);

// Clears the last user when t4 has no such user (after an import or reset
// the record may name one of another file); a row could not be written with
// it. FALSE when the user could not be looked up; the user is then kept.
BOOL DropMissingProgramDataUser(CHistoryDb& db, _PERSISTENT_DATA& data);

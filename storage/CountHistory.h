#pragma once
// The count history: finished counts in t6, their denomination lines in t7
// and their petty-cash lines in t8 (both deleted with their count through
// the cascading foreign keys). The history is kept at most a configured
// number of counts long by dropping the oldest counts, by date.
#include "foundation/Records.h"
#include "foundation/WinTypes.h"

class CHistoryDb;

// Stores the count with all its lines and trims the history so that it
// holds at most maxStoredCounts counts afterwards (the newest
// maxStoredCounts - 1 old ones and this one). Trim and inserts are one
// transaction: on TRUE the record's id and every line's id and cntID hold
// their new row ids; on FALSE nothing of the count is stored, nothing was
// trimmed, and the ids of the record and its lines are 0 (row ids handed out
// inside a rolled-back transaction are handed out again later).
// maxStoredCounts: the MaxStoredCashCnts setting (1..999999); a value below 1
// counts as 1.
BOOL SaveCountToHistory(CHistoryDb& db, _COUNT_ITEMS_4_PRINT& count, int maxStoredCounts);

// Deletes every count but the keep newest (by date; of counts in the same
// second the later stored ones are kept). total: the number of counts, or -1
// to count them here. FALSE when keep is negative or not below total, and
// when the table cannot be counted or the delete fails.
BOOL TrimHistory(CHistoryDb& db, int keep, int total);

// Deletes one count with its lines; TRUE also when there is no such count.
BOOL DeleteHistoryCount(CHistoryDb& db, int id);

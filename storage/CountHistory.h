#pragma once
// The count history: finished counts in t6, their denomination lines in t7
// and their petty-cash lines in t8 (both deleted with their count through
// the cascading foreign keys). The history is kept at most a configured
// number of counts long by dropping the oldest counts, by date.
#include "foundation/Records.h"
#include "foundation/WinTypes.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <cstdint>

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

// Searching the history.
//
// Comparison codes of the amount filters: 0 "=", 1 "<>", 2 "<", 3 "<=",
// 4 ">", 5 ">="; -1 turns a filter off.

// The SQL operator of a comparison code; empty for any other code.
QString GetSqlCompareOperator(int cmp);

// The words of a comparison code as the search dialog shows them ("equal to"
// ...), with the first letter in upper case when capitalize; empty for any
// other code.
QString GetCompareOperatorText(int cmp, BOOL capitalize);

// What a search covers, as a line of text: "Last 10 counts", "All counts"
// (last N with N 0), or "[from - to]" with the dates of a date range in the
// locale's short date form.
QString FormatSearchRangeText(const _HISTORY_SEARCH_PARAMS& srch, const QLocale& locale = QLocale::system());

// An amount as whole hundredths, rounded half away from zero (-1.234 gives
// -123, -0.005 gives -1); values beyond the 64-bit range give its limits, NaN 0.
std::int64_t AmountToHundredths(double amount);

// TRUE when the value passes the filter, both compared as hundredths. A
// filter that is off passes everything; an unknown comparison passes nothing.
BOOL AmountPassesFilter(const _HISTORY_AMOUNT_FILTER& filter, double value);

// The sums a presentation shows for a stored count.
struct COUNT_TOTALS {
    double totCntd = 0.0;   // sum of pieces times face value, in line order
    double pttyCsh = 0.0;   // sum of the petty-cash amounts; 0 when mixed
    bool mixed = false;     // a petty-cash line is in another country's currency
    double diff = 0.0;      // drawer amount - total counted - petty cash
};
COUNT_TOTALS ComputeCountTotals(const _COUNT_ITEMS_4_PRINT& count);

// The stored counts that match the search, newest first (by date, then by
// the order they were stored), each with its denomination lines and its
// petty-cash lines; a petty-cash line's CFR holds the format of its currency
// (cfrLd 1) when that could be had. The drawer amount and the person are
// searched in SQL; the total counted, the petty cash and the difference
// afterwards, and a count with petty cash in more than one currency never
// passes the petty-cash filter. limitCountDigits: the digit limit given to
// the petty-cash formats (the LimitCountDigits setting).
//
// out is emptied first. FALSE when srchTp is neither 0 (date range) nor 1
// (last N, 0 for all) (event 305, out untouched), when the count query fails
// (event 306, out empty), or when a row or a line could not be read or a line
// query failed (events 307-314): out then holds every count that could be
// read, a count whose lines could not be read without them.
BOOL QueryCountHistory(CHistoryDb& db, const _HISTORY_SEARCH_PARAMS& srch, QList<_COUNT_ITEMS_4_PRINT>& out,
                       int limitCountDigits);

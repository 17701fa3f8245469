#pragma once
// A country's currency from the history database: its denominations (table
// t2) and its format (table t3), with the built-in country table as the
// fallback, and loading a country into the application's current currency.
#include "foundation/CurrencyFormat.h"
#include "foundation/Records.h"
#include "foundation/WinTypes.h"

#include <QList>

class CCountryCurrency;
class CHistoryDb;
class SettingsStore;

// The stored denominations of a country. Coins and banknotes each come out in
// ascending face value; between the two kinds the order of the rows holds.
// TRUE only when at least one row was read and nothing failed: a row that
// cannot be read (event 304) or a step error part-way through (event 303)
// gives FALSE, so that the caller falls back to the built-in list rather than
// show an incomplete one.
BOOL ReadCountryDenominations(CHistoryDb& db, DWORD code, QList<_DENOM_ITEM>& list);

// The stored format of a country. lmtCntDig and flgs are not stored and keep
// the values format had. FALSE, with format unchanged, when there is no row,
// a column cannot be read (event 250), the row's code is 0 (event 286), or
// the stored values are not usable: pattern numbers out of range, fraction
// digits outside 0..9, a rounding step the formatter refuses, or a decimal
// symbol that is empty or equal to the currency or grouping symbol (event
// 249). The row itself is left as it is.
BOOL ReadCountryFormat(CHistoryDb& db, DWORD code, _CURRENCY_FOTMAT_RAW& format);

// The stored format of a country (not for code 0), else the built-in one.
// Either way the digit limit is digitLimit. FALSE (event 247) when the
// built-in table answers for another country than the one asked.
BOOL GetCountryCurrencyFormat(CHistoryDb& db, DWORD code, _CURRENCY_FOTMAT_RAW& format, int digitLimit);

// Makes a country the current currency: code 0 is the user's own country.
// Denominations from the database, else from the built-in table; a country
// the table does not know either becomes code 1 (event 241), and "CntryCode"
// is rewritten as 1. The format follows the same order. The digit limit is
// the "LimitCountDigits" setting (3 when missing or outside 1..9). FALSE when
// a step failed; the currency may still have changed (see the events 245, 246).
BOOL LoadCountryData(CHistoryDb& db, SettingsStore& settings, CCountryCurrency& currency, DWORD code);

#pragma once
// Writing the currency data of the countries that the Denominations settings
// page edited: a country's denominations (table t2) and its format (table
// t3) are replaced, or removed so that the country reads the built-in data
// again.
#include "foundation/CurrencyFormat.h"
#include "foundation/Records.h"
#include "foundation/WinTypes.h"

#include <QList>

class CHistoryDb;

// One country's denominations to write.
struct _SAVE_DENOMS_4_CNTRY {
    DWORD ctryCd = 0;
    QList<_DENOM_ITEM_WITH_ID> denoms;
};

// The changes of one save, in four sets.
struct CurrencyDataChanges {
    QList<DWORD> defaultDenoms;                // countries whose t2 rows are removed
    QList<_SAVE_DENOMS_4_CNTRY> denomSaves;    // countries whose t2 rows are replaced
    QList<DWORD> defaultFormats;               // countries whose t3 row is removed
    QList<_CURRENCY_FOTMAT_RAW> formatSaves;   // formats written to t3, each under its ctryCd

    void Clear();
    bool IsEmpty() const;
};

// Writes every change in one transaction: all of them, or on any failure
// none (FALSE, the failure logged with its event; both tables are as they
// were). Each stored denomination row takes the code of its country's set.
// A format's lmtCntDig and flgs are not stored. Names, symbols and amounts
// are bound as values, so amounts keep all their digits.
BOOL SaveCurrencyDataChanges(CHistoryDb& db, const CurrencyDataChanges& changes);

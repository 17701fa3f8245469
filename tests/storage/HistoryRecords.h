#pragma once
// Stored counts built in memory for the tests of the history search and its
// presentations.
#include "foundation/CountryTable.h"
#include "foundation/Records.h"

#include <QList>
#include <QString>

namespace HistoryRecords {

inline _CURRENCY_COUNT_ITEM_4_PRINT Line(double amt, const QString& nm, DWORD flgs, int cnt)
{
    _CURRENCY_COUNT_ITEM_4_PRINT l;
    l.amt = amt;
    l.nm = nm;
    l.flgs = flgs;
    l.cnt = cnt;
    return l;
}

// A petty-cash line with the built-in format of its country, as the search
// gives it.
inline _PETTY_CASH_COUNT_ITEM_4_PRINT Petty(const QString& nm, double amt, DWORD ctryCd, const OleDateTime& dtAdd,
                                           const QString& usrNm)
{
    _PETTY_CASH_COUNT_ITEM_4_PRINT p;
    p.nm = nm;
    p.amt = amt;
    p.ctryCd = ctryCd;
    p.dtAdd = dtAdd;
    p.usrNm = usrNm;
    p.cfrLd = GetBuiltInCurrencyData(ctryCd, &p.CFR, nullptr, 3) == ctryCd ? 1 : 0;
    return p;
}

inline _COUNT_ITEMS_4_PRINT Count(const QString& usrNm, const OleDateTime& when, double drwAmt, DWORD ctryCd,
                                  const QList<_CURRENCY_COUNT_ITEM_4_PRINT>& lines,
                                  const QList<_PETTY_CASH_COUNT_ITEM_4_PRINT>& petty = {})
{
    _COUNT_ITEMS_4_PRINT c;
    c.usrNm = usrNm;
    c.dtWhen = when;
    c.drwAmt = drwAmt;
    c.ctryCd = ctryCd;
    c.cntCur = lines;
    c.cntPttyCsh = petty;
    return c;
}

} // namespace HistoryRecords

#pragma once
// The currency format of one country.
#include "foundation/WinTypes.h"

#include <QString>

struct _CURRENCY_FOTMAT_RAW {
    DWORD ctryCd = 1;              // telephone-style country code
    QString curSym = QStringLiteral("$");
    int posCurFmt = 0;             // positive pattern 0..3
    int negCurFmt = 0;             // negative pattern 0..15
    QString decCurSym = QStringLiteral(".");
    QString curGrpSym = QStringLiteral(",");  // may be empty
    int numFracDig = 2;            // 0..9
    double rndAmt = 0.01;          // rounding step in major units; 0 disables step rounding
    int lmtCntDig = 3;             // digit limit of the count fields, 1..9
    DWORD flgs = 0;

    _CURRENCY_FOTMAT_RAW() = default;
    explicit _CURRENCY_FOTMAT_RAW(int digitLimit) { lmtCntDig = digitLimit; }

    // Every field back to its default, with the given digit limit.
    void Reset(int digitLimit);

    // TRUE when the decimal symbol is not empty and differs from the currency
    // and grouping symbols (case-sensitive), so that a formatted amount reads
    // back as the same number.
    bool HasDistinctDecimalSymbol() const
    {
        return !decCurSym.isEmpty() && decCurSym != curSym && decCurSym != curGrpSym;
    }

    // "ctryCd=0x%x, curSym=\"%s\", ..." for the event log; keeps the last error.
    QString ToLogString() const;

    bool operator==(const _CURRENCY_FOTMAT_RAW&) const = default;
};

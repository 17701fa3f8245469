#pragma once
// The plain records the layers exchange. Each copies field by field; the log
// texts leave the thread's last error as they found it.
#include "foundation/CurrencyFormat.h"
#include "foundation/OleDateTime.h"
#include "foundation/WinTypes.h"

#include <QList>
#include <QString>

// One denomination. flgs: bit 0 coin (clear: banknote), bit 1 rare,
// bit 2 shown in the right-hand column of the count sheet.
struct _DENOM_ITEM {
    enum : DWORD { FlagCoin = 1, FlagRare = 2, FlagRightColumn = 4 };

    DWORD ctryCd = 0;
    QString nm;
    double amt = 0.0;
    DWORD flgs = 0;

    // "ctryCd=0x%x, nm=\"%s\", amt=%f, flgs=0x%x"
    QString ToLogString() const;

    // TRUE when (flgs & mask) == (flags & mask), the name (when given) equals
    // nm ignoring case, and both values are the same number of minor units.
    BOOL Matches(double amount, double multiplier, const QString* name, DWORD flags, DWORD mask) const;
};

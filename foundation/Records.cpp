#include "foundation/Records.h"

#include "foundation/Format.h"
#include "foundation/LastError.h"
#include "foundation/TextCompare.h"

#include <cmath>

QString _DENOM_ITEM::ToLogString() const
{
    CLastErrorSaver saved;
    return FormatString(u"ctryCd=0x%x, nm=\"%s\", amt=%f, flgs=0x%x", ctryCd, nm, amt, flgs);
}

BOOL _DENOM_ITEM::Matches(double amount, double multiplier, const QString* name, DWORD flags, DWORD mask) const
{
    if ((flgs & mask) != (flags & mask))
        return FALSE;
    if (name && !EqualsNoCase(nm, *name))
        return FALSE;
    // Face values are positive; the same rounding is applied to both sides.
    return std::trunc(amt * multiplier + 0.5) == std::trunc(amount * multiplier + 0.5);
}

/*
 * Resets a currency format by assigning a fresh default value with the given digit limit, and
 * renders every field as one log line while the saver keeps the caller's last error.
 */
#include "foundation/CurrencyFormat.h"

#include "foundation/Format.h"
#include "foundation/LastError.h"

void _CURRENCY_FOTMAT_RAW::Reset(int digitLimit)
{
    *this = _CURRENCY_FOTMAT_RAW(digitLimit);
}

QString _CURRENCY_FOTMAT_RAW::ToLogString() const
{
    CLastErrorSaver saved;
    return FormatString(u"ctryCd=0x%x, curSym=\"%s\", posCurFmt=%d, negCurFmt=%d, decCurSym=\"%s\", "
                        u"curGrpSym=\"%s\", numFracDig=%d, rndAmt=%f, lmtCntDig=%d, flgs=0x%x",
                        ctryCd, curSym, posCurFmt, negCurFmt, decCurSym, curGrpSym, numFracDig, rndAmt, lmtCntDig,
                        flgs);
}

/*
 * Implements the shared records' behaviour: log texts, denomination matching, the petty-cash
 * item's cached formatter, lookups by id and the ordering of CSV denomination columns. Each
 * ToLogString holds a CLastErrorSaver for its whole body, so the formatting inside may change the
 * last error unseen by the caller. A petty-cash item's format and its cached formatter move
 * together: SetCurrencyFormat stores the format and drops the cache, and GetAmountFormatter
 * rebuilds the cache from the stored format on its next call.
 */
#include "foundation/Records.h"

#include "foundation/CountryTable.h"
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
    // The mask selects which flag bits must agree: mask FlagCoin with flags FlagCoin accepts only
    // coins, and mask 0 accepts any kind.
    if ((flgs & mask) != (flags & mask))
        return FALSE;
    if (name && !EqualsNoCase(nm, *name))
        return FALSE;
    // Face values are positive; the same rounding is applied to both sides.
    return std::trunc(amt * multiplier + 0.5) == std::trunc(amount * multiplier + 0.5);
}

QString _CURRENCY_COUNT_ITEM_4_PRINT::ToLogString() const
{
    CLastErrorSaver saved;
    return FormatString(u"id=%d, cntID=%d, amt=%f, nm=\"%s\", flgs=0x%x, cnt=%d", id, cntID, amt, nm, flgs, cnt);
}

QString _PETTY_CASH_COUNT_ITEM_4_PRINT::ToLogString() const
{
    CLastErrorSaver saved;
    return FormatString(u"id=%d, cntID=%d, nm=\"%s\", amt=%f, ctryCd=0x%x, dtAdd=%s, usrNm=\"%s\", cfrLd=%d, CFR={%s}", id,
                        cntID, nm, amt, ctryCd, dtAdd.FormatC(), usrNm, cfrLd, CFR.ToLogString());
}

QString _COUNT_ITEMS_4_PRINT::ToLogString() const
{
    CLastErrorSaver saved;
    return FormatString(u"id=%u, usrNm=\"%s\", dtWhen=%s, drwAmt=%f, ctryCd=0x%x, cntCur=%d, cntPttyCsh=%d", id, usrNm,
                        dtWhen.FormatC(), drwAmt, ctryCd, int(cntCur.size()), int(cntPttyCsh.size()));
}

QString _PTTY_CASH_ITM::ToLogString() const
{
    CLastErrorSaver saved;
    return FormatString(u"id=%u, itmNm=\"%s\", amt=%f, ctryCd=0x%x, dtAdd=%s, usrId=%u, cfrLd=%d, CFR={%s}", id, itmNm,
                        amt, ctryCd, dtAdd.FormatC(), usrId, cfrLd, CFR.ToLogString());
}

BOOL _PTTY_CASH_ITM::IsEmpty() const
{
    return itmNm.trimmed().isEmpty() && amt == 0.0 && usrId == 0;
}

BOOL _PTTY_CASH_ITM::GetAmountFormatter(CAmountFormatter* out) const
{
    // formatterBuilt and formatter are mutable, which lets this const method fill the cache; the
    // flag is raised only after SetFormat accepts CFR.
    if (!formatterBuilt) {
        if (!formatter.SetFormat(CFR))
            return FALSE;
        formatterBuilt = 1;
    }
    if (out)
        *out = formatter;
    return TRUE;
}

void _PTTY_CASH_ITM::SetCurrencyFormat(const _CURRENCY_FOTMAT_RAW& format)
{
    // The locale id is looked up from the item's current ctryCd, so ctryCd must already hold the
    // item's country for the right locale.
    SetCurrencyFormat(format, GetCountryLocale(ctryCd, nullptr, nullptr, nullptr));
}

void _PTTY_CASH_ITM::SetCurrencyFormat(const _CURRENCY_FOTMAT_RAW& format, LCID localeId)
{
    CFR = format;
    cfrLd = 1;
    // Clearing the flag makes the next GetAmountFormatter build from the new CFR instead of
    // returning the formatter of the old one.
    formatterBuilt = 0;
    lcid = int(localeId);
}

_PTTY_CASH_ITM* FindPettyCashItem(QList<_PTTY_CASH_ITM>& items, DWORD id)
{
    // A linear search; the returned pointer points into items and holds only while the list is
    // left unchanged.
    for (_PTTY_CASH_ITM& item : items) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

const _PTTY_CASH_ITM* FindPettyCashItem(const QList<_PTTY_CASH_ITM>& items, DWORD id)
{
    for (const _PTTY_CASH_ITM& item : items) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

QString _CNTD_BY_USER::ToLogString() const
{
    CLastErrorSaver saved;
    return FormatString(u"id=%u, usrNm=\"%s\", dtAdd=%s", id, usrNm, dtAdd.FormatC());
}

QString _DB_INIT_INFO::ToLogString() const
{
    CLastErrorSaver saved;
    return FormatString(u"nm=\"%s\", id=\"%s\", ver=\"%s\", dtC=%s, dtB=%s", nm, id, ver, dtC.FormatC(), dtB.FormatC());
}

void _PERSISTENT_DATA::Reset(BOOL withAmount)
{
    id = 0;
    lstCntUstId = 0;
    if (withAmount)
        drwAmt = 0.0;
}

QString _PERSISTENT_DATA::ToLogString() const
{
    CLastErrorSaver saved;
    return FormatString(u"id=%d, drwAmt=%f, lstCntUstId=%d", id, drwAmt, lstCntUstId);
}

QString _HISTORY_AMOUNT_FILTER::ToLogString() const
{
    CLastErrorSaver saved;
    return FormatString(u"{cmp=%d, amt=%f}", cmp, amt);
}

QString _HISTORY_SCS::ToLogString() const
{
    CLastErrorSaver saved;
    return FormatString(u"{sci=%d, flgs=0x%x}", sci, flgs);
}

QString _HISTORY_SEARCH_PARAMS::ToLogString() const
{
    CLastErrorSaver saved;
    return FormatString(u"srchTp=%d, dtFrom=%s, dtTo=%s, lastN=%d, cntdBy=\"%s\", srchAmt=%s, srchTotCntd=%s, "
                        u"srchPttyCsh=%s, srchDiff=%s, asc=%d, scs={%s}, prstAs=%d, open4View=%d, file=\"%s\"",
                        srchTp, dtFrom.FormatC(), dtTo.FormatC(), lastN, cntdBy, srchAmt.ToLogString(),
                        srchTotCntd.ToLogString(), srchPttyCsh.ToLogString(), srchDiff.ToLogString(), asc,
                        scs.ToLogString(), prstAs, open4View, file);
}

void MONITOR_DBG_INFO::SetDeviceName(const QString& name)
{
    // A 40-character name keeps its first 31, leaving room for the terminating character counted
    // in kDeviceChars.
    szDevice = name.left(kDeviceChars - 1);
}

void _CSV_COUNT_ROW::Clear()
{
    dt.clear();
    usrNm.clear();
    drwAmt.clear();
    totCntd.clear();
    pttyCshTot.clear();
    diff.clear();
    denomCells.clear();
    pttyCshCells.clear();
}

void _CSV_COLUMN_KEY::Set(DWORD country, std::int64_t units, std::uint8_t kindCode)
{
    ctryCd = country;
    amtUnits = units;
    // Only the coin and rare bits are kept, so a code of 7 is stored as 3 and keys made from
    // fuller flag sets still compare equal.
    kind = kindCode & (KindCoin | KindRare);
}

BOOL _CSV_COLUMN_KEY::Matches(const _CSV_COLUMN_KEY& o) const
{
    return ctryCd == o.ctryCd && amtUnits == o.amtUnits && kind == o.kind;
}

bool _CSV_COLUMN_KEY::operator<(const _CSV_COLUMN_KEY& o) const
{
    if (ctryCd != o.ctryCd)
        return ctryCd < o.ctryCd;
    const bool coin = kind & KindCoin, otherCoin = o.kind & KindCoin;
    // Returning coin puts the coin first, and kind is compared before value, so a 50-unit coin
    // sorts before a 10-unit banknote of the same country.
    if (coin != otherCoin)
        return coin;
    if (amtUnits != o.amtUnits)
        return amtUnits < o.amtUnits;
    const bool rare = kind & KindRare, otherRare = o.kind & KindRare;
    // Two keys equal in all three fields give false both ways, as a strict ordering requires.
    return rare && !otherRare;
}

void _COUNTRY_MENU_GROUP::Clear()
{
    heading.clear();
    items.clear();
}

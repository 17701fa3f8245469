/*
 * Shared helpers for both presentations of previous counts. HistoryFormatters hands out one amount
 * formatter per country and caches the foreign ones by country code. The free functions turn
 * option-set flag bits into formatting flags, labels and the order of presentation.
 */
#include "storage/HistoryReport.h"

#include "foundation/CountryCurrency.h"
#include "storage/CountryCurrencyDb.h"
#include "storage/HistoryDb.h"

const CAmountFormatter& HistoryFormatters::ForCountry(DWORD ctryCd)
{
    const CCountryCurrency& cur = m_ctx.currency;
    // Code 0 and the current currency's codes use the current formatter directly and never touch
    // the cache.
    if (ctryCd == 0 || ctryCd == cur.GetCountryCode() || ctryCd == cur.GetCurrentCode())
        return cur.GetFormatter();
    auto it = m_formatters.find(ctryCd);
    if (it == m_formatters.end()) {
        std::shared_ptr<const CAmountFormatter> f;
        _CURRENCY_FOTMAT_RAW format;
        if (GetCountryCurrencyFormat(m_ctx.db, ctryCd, format, int(m_ctx.settings.LimitCountDigits)) &&
            CAmountFormatter::IsValidFormat(format))
            f = std::make_shared<const CAmountFormatter>(format);
        it = m_formatters.insert(ctryCd, f);
    }
    return *it ? **it : cur.GetFormatter();
}

DWORD HistoryAmountFlags(const _HISTORY_SCS& scs)
{
    return CAmountFormatter::FA_OMIT_ZERO_FRACTION | ((scs.flgs & 0x100) ? DWORD(CAmountFormatter::FA_NO_SYMBOL) : 0);
}

QString HistoryDenominationLabel(const _HISTORY_SCS& scs, const CAmountFormatter& f,
                                 const _CURRENCY_COUNT_ITEM_4_PRINT& line, DWORD flags)
{
    // Only the low-4-bit value 1 forces face values; a denomination without a name shows its face
    // value whatever the setting.
    const bool faceValues = (scs.flgs & 0xF) == 1;
    return !faceValues && !line.nm.isEmpty() ? line.nm : f.FormatAmount(line.amt, flags);
}

bool HistoryShowsCoinWords(const _HISTORY_SCS& scs) { return scs.flgs & 0x80; }

QString HistoryFormatters::DateText(const OleDateTime& date)
{
    return date.IsValid() ? m_dates.Format(date, 0) : QStringLiteral("-");
}

QString HistoryPettyCashAmount(const CCountryCurrency& currency, const _PETTY_CASH_COUNT_ITEM_4_PRINT& line, DWORD flags)
{
    // cfrLd 0 means the line's own currency format was not loaded, so the current currency's
    // formatter is used.
    if (!line.cfrLd)
        return currency.GetFormatter().FormatAmount(line.amt, flags);
    return currency.FormatAmountForCountry(line.amt, line.CFR, flags);
}

QList<qsizetype> HistoryPresentationOrder(qsizetype size, int asc)
{
    QList<qsizetype> order;
    order.reserve(size);
    for (qsizetype i = 0; i < size; ++i)
        order.append(asc ? size - 1 - i : i);
    return order;
}

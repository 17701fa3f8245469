/*
 * Implements the current-currency object. SetCountry installs a format, rebuilds the denomination
 * rows and picks the country's locales, and then ComputeBounds derives the sheet's largest totals
 * from the new formatter and rows. Lookups and formatting read the formatter and rows set there,
 * while a format that names another country gets a formatter of its own for that one call. The
 * report functions read only their arguments and the system-info callback.
 */
#include "foundation/CountryCurrency.h"

#include "foundation/CountryNames.h"
#include "foundation/CountryTable.h"
#include "foundation/Format.h"
#include "foundation/LastError.h"
#include "foundation/LocaleIds.h"

#include <QObject>

#include <algorithm>
#include <cmath>

namespace {

// Samples of the pattern numbers in the currency report.
constexpr const char16_t* kPositiveSamples[] = {u"$amt", u"$ amt", u"amt$", u"amt $"};
// Indexed by pattern number: a negative pattern of 1 is shown in the report as entry 1, "-$amt".
constexpr const char16_t* kNegativeSamples[] = {u"($amt)", u"-$amt",   u"$-amt",  u"$amt-",   u"(amt$)",  u"-amt$",
                                                u"amt-$",  u"amt$-",   u"-amt $", u"-$ amt",  u"amt $-",  u"$ amt-",
                                                u"$ -amt", u"amt- $",  u"($ amt)", u"(amt $)"};

template <size_t N>
QString PatternSample(const char16_t* const (&samples)[N], int pattern)
{
    // A pattern outside the table, such as 20 or -1, is printed as its number.
    if (pattern >= 0 && size_t(pattern) < N)
        return QString::fromUtf16(samples[pattern]);
    return FormatString(u"%d", pattern);
}

QString DenominationKind(DWORD flags)
{
    // Builds column, kind and rarity in that order, for example "R, bknt, rare" for a rare
    // right-column banknote; any bits left over are appended as a number in parentheses.
    QString kind = (flags & _DENOM_ITEM::FlagRightColumn) ? QStringLiteral("R") : QStringLiteral("L");
    kind += (flags & _DENOM_ITEM::FlagCoin) ? QStringLiteral(", coin") : QStringLiteral(", bknt");
    if (flags & _DENOM_ITEM::FlagRare)
        kind += QStringLiteral(", rare");
    const DWORD other = flags & ~DWORD(_DENOM_ITEM::FlagCoin | _DENOM_ITEM::FlagRare | _DENOM_ITEM::FlagRightColumn);
    if (other)
        kind += FormatString(u", (%d)", other);
    return kind;
}

} // namespace

CCountryCurrency::CCountryCurrency()
{
    // GetUserCountryCode gives 1 when the user's locale names no country it knows.
    m_userCountryCode = ::GetUserCountryCode() & 0xFFFF;
    if (m_userCountryCode == 0)
        m_userCountryCode = 1;
    // The masked country code selects the locale id, while the CRT locale below is created from
    // the user's own locale name instead.
    m_userLcid = GetCountryLocale(m_userCountryCode, nullptr, nullptr, nullptr);
    const QString userName = GetLocaleCrtName(LOCALE_USER_DEFAULT, TRUE);
    if (!userName.isEmpty()) {
        CLastErrorSaver saved;
        m_userCrtLocale.Create(userName);
    }
}

CCountryCurrency::~CCountryCurrency() = default;

BOOL CCountryCurrency::SetCountry(DWORD code, BOOL isUserCountry, const _CURRENCY_FOTMAT_RAW& format,
                                  const QList<_DENOM_ITEM>& list)
{
    // A refused format returns before anything is touched, so the old rows, widgets and country
    // all remain.
    if (!m_formatter.SetFormat(format))
        return FALSE;
    m_format = format;

    DestroyDenominationRows(TRUE);
    m_rows.reserve(list.size());
    for (const _DENOM_ITEM& item : list)
        m_rows.append(_DENOM_GUI_ITEM(item));
    // Must come after both the formatter update and the row rebuild, because the bounds read the
    // new maximum count and the new face values.
    ComputeBounds();

    m_currentCode = code;
    m_isUserCountry = isUserCountry;
    // The old locale is freed first, so a country whose locale cannot be created is left with an
    // invalid locale rather than the previous country's.
    m_countryCrtLocale.Free();
    m_countryLcid = GetCountryLocale(code, nullptr, &m_countryCrtLocale, nullptr);
    return m_countryCrtLocale.IsValid() ? TRUE : FALSE;
}

void CCountryCurrency::ComputeBounds()
{
    const double maxCount = m_formatter.GetMaxCount();
    double total = 0.0;
    for (const _DENOM_GUI_ITEM& row : m_rows)
        total += row.amt * maxCount;
    m_maxTotal = total;

    // A face value read from the database may be absurdly large; the power
    // of ten stops growing at infinity instead of looping for ever.
    const double rounded = std::round(total);
    double power = 1.0;
    // Example: a total of exactly 1000 stops the loop at 1000, not 10000, giving 999.99 at step
    // 0.01; with no rows the total is 0, the loop never runs, and the sample is 1 less the step.
    while (power < rounded && std::isfinite(power))
        power *= 10.0;
    m_maxTotalSample = power - m_format.rndAmt;
}

BOOL CCountryCurrency::DestroyDenominationRows(BOOL remove)
{
    for (_DENOM_GUI_ITEM& row : m_rows) {
        // A widget its parent has already deleted reads as null here and is only cleared.
        for (QPointer<QObject>& wnd : row.wnd) {
            if (QObject* object = wnd.data())
                delete object;
            wnd.clear();
        }
    }
    if (remove)
        m_rows.clear();
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL CCountryCurrency::FindDenomination(double amount, const QString* name, DWORD flags, qsizetype* index) const
{
    const double multiplier = m_formatter.GetMultiplier();
    // Scans in row order, so when two rows match, the earlier one wins.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).Matches(amount, multiplier, name, flags, _DENOM_ITEM::FlagCoin | _DENOM_ITEM::FlagRare)) {
            if (index)
                *index = i;
            return TRUE;
        }
    }
    return FALSE;
}

QString CCountryCurrency::GetDenominationName(double amount, DWORD flags) const
{
    qsizetype i = -1;
    if (!FindDenomination(amount, nullptr, flags, &i))
        return QString();
    return m_rows.at(i).nm;
}

QString CCountryCurrency::FormatAmountForCountry(double amount, const _CURRENCY_FOTMAT_RAW& format, DWORD flags) const
{
    // Any other country gets a formatter built from its record for this one call.
    if (format.ctryCd == m_currentCode)
        return m_formatter.FormatAmount(amount, flags);
    return CAmountFormatter(format).FormatAmount(amount, flags);
}

QString CCountryCurrency::FormatPettyCashAmount(const _PTTY_CASH_ITM& item, DWORD flags) const
{
    return FormatAmountForCountry(item.amt, item.CFR, flags);
}

QString CCountryCurrency::GetCountryName(DWORD code)
{
    return GetCountryDisplayName(code);
}

QString CCountryCurrency::FormatCurrencyDataReport(BOOL withSystemInfo, DWORD code, const _CURRENCY_FOTMAT_RAW& format,
                                                   const QList<_DENOM_ITEM_WITH_ID>& list) const
{
    QString out;
    if (withSystemInfo)
        out += FormatString(u"%s\n\n", m_systemInfo ? m_systemInfo() : QString());

    // When the record's own code differs from the code asked for, it follows in parentheses: code
    // 0 with a record for 49 prints "0(49)".
    QString codeText = FormatString(u"%d", code);
    if (format.ctryCd != code)
        codeText += FormatString(u"(%d)", format.ctryCd);
    out += FormatString(u"ctry=%s code=%s sym=%s dec=%s grp=%s frac=%d pos=%s neg=%s rnd=%f lmt=%d\n",
                        GetCountryName(code), codeText, format.curSym, format.decCurSym, format.curGrpSym,
                        format.numFracDig, PatternSample(kPositiveSamples, format.posCurFmt),
                        PatternSample(kNegativeSamples, format.negCurFmt), format.rndAmt, format.lmtCntDig);

    out += FormatString(u"Denoms (%d):\n", int(list.size()));
    // Two passes over the list, left-column entries first and then right-column ones, each in list
    // order.
    for (const bool rightColumn : {false, true}) {
        for (const _DENOM_ITEM_WITH_ID& d : list) {
            if (((d.di.flgs & _DENOM_ITEM::FlagRightColumn) != 0) == rightColumn)
                out += FormatString(u"%f \"%s\" %s\n", d.di.amt, d.di.nm, DenominationKind(d.di.flgs));
        }
    }
    return out;
}

void ReverseDenominations(QList<_DENOM_ITEM>& list)
{
    std::reverse(list.begin(), list.end());
}

double ParseAmount(const CCountryCurrency& currency, const QString& text, BOOL* ok, BOOL round)
{
    double value = 0.0;
    // value starts at 0; on a failed parse the caller gets whatever the formatter left in it, and
    // *ok tells the two cases apart.
    const BOOL parsed = currency.GetFormatter().ParseAmount(text, value, round);
    if (ok)
        *ok = parsed;
    return value;
}

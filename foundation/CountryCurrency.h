#pragma once
// The application's current currency: the country whose coins and banknotes
// the count sheet shows and whose format every amount on screen uses. One
// lives in the application object for the whole run.
//
// The object holds no widgets of its own. The count sheet creates the four
// widgets of each denomination row and stores them in the row; the rows keep
// them through QPointer, so a widget that its parent already deleted reads as
// null here and is never deleted twice.
#include "foundation/AmountFormatter.h"
#include "foundation/CrtLocale.h"
#include "foundation/CurrencyFormat.h"
#include "foundation/Records.h"
#include "foundation/WinTypes.h"

#include <QList>
#include <QString>

#include <functional>

class CCountryCurrency {
public:
    // Gives the one-line description of the computer that heads the currency
    // report; the application sets it (the foundation knows no windows).
    using SystemInfoProvider = std::function<QString()>;

    CCountryCurrency();
    ~CCountryCurrency();
    CCountryCurrency(const CCountryCurrency&) = delete;
    CCountryCurrency& operator=(const CCountryCurrency&) = delete;

    // Makes a country current: takes the format (a format the formatter
    // refuses gives FALSE and changes nothing), destroys the old rows' widgets
    // and builds one row per denomination without widgets, in list order.
    // The country is current afterwards even when its C runtime locale could
    // not be created; that alone makes the result FALSE.
    BOOL SetCountry(DWORD code, BOOL isUserCountry, const _CURRENCY_FOTMAT_RAW& format, const QList<_DENOM_ITEM>& list);

    // Deletes every widget still held by a row, at once (the count sheet
    // builds the new rows with the same object names right after, so the old
    // widgets must be gone by then), and clears the handles; empties the rows
    // when asked. Must not run inside an event handler of one of the row
    // widgets themselves. Deleting cannot fail: the result is TRUE and the
    // last error 0.
    BOOL DestroyDenominationRows(BOOL remove);

    void GetCurrencyFormat(_CURRENCY_FOTMAT_RAW& out) const { out = m_format; }
    const _CURRENCY_FOTMAT_RAW& GetCurrencyFormat() const { return m_format; }
    // 0 while the current currency stands for the user's own country, else the code.
    DWORD GetCountryCode() const { return m_isUserCountry ? 0 : m_currentCode; }
    // The code of the current currency even when it is the user's own (0 before any).
    DWORD GetCurrentCode() const { return m_currentCode; }
    BOOL IsUserCountry() const { return m_isUserCountry; }

    // The first row that matches the value at the currency's precision, the
    // coin and rare bits of flags and, when given, the name ignoring case.
    // index (when given) receives the row's position.
    BOOL FindDenomination(double amount, const QString* name, DWORD flags, qsizetype* index = nullptr) const;
    // The name of the row FindDenomination finds without a name; "" when none.
    QString GetDenominationName(double amount, DWORD flags) const;

    // An amount in a country's format. A format of the current country is
    // formatted with the current format, whatever the given record holds.
    QString FormatAmountForCountry(double amount, const _CURRENCY_FOTMAT_RAW& format, DWORD flags) const;
    // The item's amount in the item's own currency format.
    QString FormatPettyCashAmount(const _PTTY_CASH_ITM& item, DWORD flags) const;

    // The display name of a country code as the country menu shows it; "" for
    // a code without one (0 included).
    static QString GetCountryName(DWORD code);

    // The diagnostic text of a country's currency: optionally the system
    // line, then one line with the format and one line per denomination
    // (left-hand column first). Numbers are written in the C locale.
    QString FormatCurrencyDataReport(BOOL withSystemInfo, DWORD code, const _CURRENCY_FOTMAT_RAW& format,
                                     const QList<_DENOM_ITEM_WITH_ID>& list) const;
    void SetSystemInfoProvider(SystemInfoProvider provider) { m_systemInfo = std::move(provider); }

    const CAmountFormatter& GetFormatter() const { return m_formatter; }
    // The count sheet stores the row widgets here.
    QList<_DENOM_GUI_ITEM>& Rows() { return m_rows; }
    const QList<_DENOM_GUI_ITEM>& Rows() const { return m_rows; }

    // The largest total the sheet can reach: the sum of every face value times
    // the largest piece count.
    double GetMaxTotal() const { return m_maxTotal; }
    // The smallest power of ten not below the rounded largest total, less the
    // rounding step (9999.99 for 1234.5 at step 0.01): the widest amount the
    // drawer-amount field must take.
    double GetMaxTotalSample() const { return m_maxTotalSample; }

    LCID GetCountryLcid() const { return m_countryLcid; }
    LCID GetUserLcid() const { return m_userLcid; }
    // The telephone-style code of the user's country, without the variant
    // numbers of code 1 (Jamaica reads as 1).
    DWORD GetUserCountryCode() const { return m_userCountryCode; }
    const CCrtLocale& GetCountryCrtLocale() const { return m_countryCrtLocale; }
    const CCrtLocale& GetUserCrtLocale() const { return m_userCrtLocale; }

    _PERSISTENT_DATA& PersistentData() { return m_persistentData; }
    const _PERSISTENT_DATA& PersistentData() const { return m_persistentData; }

private:
    void ComputeBounds();

    CAmountFormatter m_formatter;
    QList<_DENOM_GUI_ITEM> m_rows;
    double m_maxTotal = 0.0;
    double m_maxTotalSample = 0.0;
    DWORD m_currentCode = 0;
    CCrtLocale m_countryCrtLocale;
    CCrtLocale m_userCrtLocale;
    LCID m_countryLcid = 0;
    LCID m_userLcid = 0;
    DWORD m_userCountryCode = 1;
    _PERSISTENT_DATA m_persistentData;
    _CURRENCY_FOTMAT_RAW m_format;
    BOOL m_isUserCountry = FALSE;
    SystemInfoProvider m_systemInfo;
};

// Reverses a denomination list in place.
void ReverseDenominations(QList<_DENOM_ITEM>& list);

// Reads an amount typed in the current currency's format, unrounded unless
// asked; *ok (when given) tells whether the whole text was read.
double ParseAmount(const CCountryCurrency& currency, const QString& text, BOOL* ok, BOOL round);

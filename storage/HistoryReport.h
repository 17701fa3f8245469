#pragma once
// What the two presentations of previous counts (the CSV file and the
// printable page) share: the program state they read and the texts of a
// stored count.
#include "foundation/AmountFormatter.h"
#include "foundation/LocaleDateTimeFormatter.h"
#include "foundation/Records.h"
#include "foundation/WinTypes.h"
#include "storage/AppSettings.h"
#include "storage/HistoryDb.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>

#include <memory>

class CCountryCurrency;

// The program state a presentation reads; every member must outlive it.
struct HistoryReportContext {
    // Formats of the countries other than the current one.
    CHistoryDb& db;
    // The current currency: its formatter serves the counts in it, and every
    // count whose own format cannot be had.
    const CCountryCurrency& currency;
    // CsvFmtFlgs, CsvCellDelim, CsvAllowMultirowHdr, LimitCountDigits,
    // OpenRptsIn and PrintAutoPopupPrntDlg.
    const _APP_SETTINGS& settings;
    // Dates, and the list separator when the CSV settings ask for it.
    QLocale locale = QLocale::system();
};

// The formatters of one presentation: each count's currency, every foreign
// format read once, and the dates in the context's locale.
class HistoryFormatters {
public:
    explicit HistoryFormatters(const HistoryReportContext& ctx) : m_ctx(ctx), m_dates(ctx.locale) {}

    // The current formatter for a count in the current currency or with code
    // 0; else the country's own, or the current one when it cannot be had.
    const CAmountFormatter& ForCountry(DWORD ctryCd);

    // A date in the locale's short date and time, "-" when it is not valid.
    QString DateText(const OleDateTime& date);

private:
    const HistoryReportContext& m_ctx;
    QHash<DWORD, std::shared_ptr<const CAmountFormatter>> m_formatters;
    LocaleDateTimeFormatter m_dates;
};

// The formatting flags of the amounts: no zero fraction, and no currency
// symbol when the option set asks (flgs bit 0x100).
DWORD HistoryAmountFlags(const _HISTORY_SCS& scs);

// A denomination's label: its name when the option set shows names (flgs low
// 4 bits other than 1) and it has one, else its face value.
QString HistoryDenominationLabel(const _HISTORY_SCS& scs, const CAmountFormatter& f,
                                 const _CURRENCY_COUNT_ITEM_4_PRINT& line, DWORD flags);

// Whether the option set tells coins from banknotes (flgs bit 0x80).
bool HistoryShowsCoinWords(const _HISTORY_SCS& scs);

// A petty-cash line's amount in its own currency, or in the current one when
// its format could not be had (cfrLd 0).
QString HistoryPettyCashAmount(const CCountryCurrency& currency, const _PETTY_CASH_COUNT_ITEM_4_PRINT& line, DWORD flags);

// The indices of the counts in the order they are presented: oldest first
// (from the end of the list) when asc, else as listed.
QList<qsizetype> HistoryPresentationOrder(qsizetype size, int asc);

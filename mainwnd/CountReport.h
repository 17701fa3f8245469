#pragma once
// The count report: one count as a printable HTML page (its denomination
// lines, its petty-cash items in the user's columns, the totals and the
// difference), written to the private temporary folder for the report
// opening. Every text that comes from the user or the data is HTML-safe.
#include "foundation/OleDateTime.h"
#include "foundation/Records.h"
#include "foundation/WinTypes.h"

#include <QString>

class CCountryCurrency;
struct APP_SETTINGS_BLOCK;

// The program state the page reads; both must outlive the call.
struct CountReportContext {
    // The current currency: its formatter for the denominations and the
    // totals, the names of unnamed lines, and the country that petty cash
    // must be in to count.
    const CCountryCurrency& currency;
    // PrintAutoPopupPrntDlg and the petty-cash columns PettyCashCols.
    const APP_SETTINGS_BLOCK& settings;
};

// The file name without ".htm": the file each report opened outside the
// program replaces, and the start of each report window's own file.
inline constexpr char16_t kCountReportBaseName[] = u"Vontaro_Cash_Count_Report_View";

// The page for the count as it opens with OpenRptsIn mode (0 browser, 1
// associated program, 2 report window: the print button and whether the
// page prints itself when loaded). printedAt: the moment of printing, shown
// in the title and the head of the page.
QString BuildCountReportHtml(const CountReportContext& ctx, int mode, const _COUNT_ITEMS_4_PRINT& count,
                             const OleDateTime& printedAt);

// Builds the page with now as the moment of printing and saves it as UTF-8
// with a byte-order mark in the private temporary folder: for modes 0 and 1
// as kCountReportBaseName + ".htm", replaced whole; for the report window as a new
// file of its own, created exclusively. TRUE with the path in *outPath (when
// given); FALSE (event 514, the last error of the failure) with no file left.
BOOL WriteCountReportHtml(const CountReportContext& ctx, int mode, const _COUNT_ITEMS_4_PRINT& count, QString* outPath);

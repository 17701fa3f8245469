#pragma once
// Previous counts as a printable HTML page: a title, the search criteria,
// one block per count (its totals, its denominations, its petty-cash items)
// and a footer. Every text that comes from the data is made HTML-safe.
#include "foundation/OleDateTime.h"
#include "foundation/Records.h"
#include "foundation/WinTypes.h"
#include "storage/HistoryReport.h"

#include <QList>
#include <QString>

// The page for counts in the order the query gave them (newest first).
// printButtonHtml: the print-button block of the report window for the
// OpenRptsIn setting, placed in the page as it is. now: the time the page
// shows as made.
QString BuildHistoryHtml(const HistoryReportContext& ctx, const QList<_COUNT_ITEMS_4_PRINT>& counts,
                         const _HISTORY_SEARCH_PARAMS& srch, const QString& printButtonHtml, const OleDateTime& now);

// Builds the page (now from the program's clock) and saves it as UTF-8 with
// a byte-order mark in the private temporary folder: with OpenRptsIn 2 (the
// report window, which may keep several views open) as a new file of its
// own, else as "Vontaro_Cash_Count_History_View.htm", replaced whole. TRUE
// with the path in *path (when given); FALSE (event 515, the last error of
// the failure) with the file deleted.
BOOL WriteHistoryHtml(const HistoryReportContext& ctx, const QList<_COUNT_ITEMS_4_PRINT>& counts,
                      const _HISTORY_SEARCH_PARAMS& srch, const QString& printButtonHtml, QString* path);

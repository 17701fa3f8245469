#pragma once
// Previous counts as a CSV file for a spreadsheet: one line per count (one
// more per further petty-cash item), the count's values, one column of piece
// counts per denomination met in the counts, and the petty-cash items.
#include "foundation/Records.h"
#include "foundation/WinTypes.h"
#include "storage/HistoryReport.h"

#include <QList>
#include <QString>

// The encoding argument of SaveTextToFile for the CsvFmtFlgs setting, whose
// low byte numbers the encodings 0 ANSI, 1 UTF-8, anything else UTF-16LE.
int CsvFileEncoding(DWORD csvFmtFlgs);

// The text of the file for counts in the order the query gave them (newest
// first); srch gives the order of presentation (asc) and the columns (scs).
QString BuildHistoryCsv(const HistoryReportContext& ctx, const QList<_COUNT_ITEMS_4_PRINT>& counts,
                        const _HISTORY_SEARCH_PARAMS& srch);

// Builds the text and saves it to srch.file with a byte-order mark in the
// encoding of CsvFmtFlgs. The file is replaced only when the new one is
// complete: on FALSE (event 956, last error of the save) the file at the
// path is as it was.
BOOL WriteHistoryCsv(const HistoryReportContext& ctx, const QList<_COUNT_ITEMS_4_PRINT>& counts,
                     const _HISTORY_SEARCH_PARAMS& srch);

// A message about a report file: the localized string at stringIndex (1220
// when saving failed, 1221 when opening failed) with #FILE# the path,
// #ERRCODE# the error as "0x%X" and #ERRMSG# its text.
QString FormatReportFileError(int stringIndex, const QString& path, DWORD error);

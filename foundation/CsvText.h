#pragma once
// CSV cells and their delimiter.
#include "foundation/WinTypes.h"

#include <QLocale>
#include <QString>
#include <QStringView>

// One CSV cell for text. The cell is quoted when the text holds the delimiter,
// a quotation mark (which is doubled), a line break or any other control
// character; a CR LF or LF CR pair becomes a single LF. textLength and
// delimiterLength take the first characters of their views, -1 the whole
// view. A null text gives an empty cell. The delimiter should have passed
// ValidateCsvDelimiter; an empty one never matches.
QString CsvQuoteText(QStringView text, qsizetype textLength, QStringView delimiter, qsizetype delimiterLength);
QString CsvQuoteField(QStringView text, QStringView delimiter);

// TRUE when the delimiter has 1 to 3 characters and none of them is a
// quotation mark, CR or LF. With correct, a bad delimiter is repaired in
// place (empty -> tab, cut to 3 characters, '"' -> '\'', CR and LF -> blank)
// and the result stays FALSE, so that the caller knows the stored value was bad.
BOOL ValidateCsvDelimiter(QString& delimiter, BOOL correct);

// The locale's list separator: ";" where the decimal separator is a comma,
// else ",".
QString GetLocaleListSeparator(const QLocale& locale);

#pragma once
// The dates of petty-cash items as the program shows them: in the user's
// short date form, or month and day when the user's locale gives none.
#include "foundation/OleDateTime.h"

#include <QLocale>
#include <QString>

// The locale whose date form the petty-cash list uses: the user's.
QLocale UserDateLocale();
// Its short date pattern (month and day when it has none); locale: that
// locale when the caller has it already.
QString UserDatePattern(const QLocale& locale = UserDateLocale());
// The date in that locale and pattern; empty when the date is not valid.
QString FormatPettyCashDate(const OleDateTime& date, const QLocale& locale, const QString& pattern);

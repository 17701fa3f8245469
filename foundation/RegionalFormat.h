#pragma once
// The currency format of the user's regional settings. glibc's LC_MONETARY
// data of the locale are read first; a field glibc does not give (a locale it
// lacks, the C locale, an empty value) comes from QLocale of the same language
// and territory when Qt knows that locale.
#include "foundation/CurrencyFormat.h"
#include "foundation/WinTypes.h"

#include <QString>

#include <optional>

// The monetary conventions of one locale; a field is absent when neither
// source gives it. The pattern numbers are those of _CURRENCY_FOTMAT_RAW
// (positive 0..3, negative 0..15); a number outside those ranges means the
// locale's values could not be mapped.
struct MonetaryConventions {
    std::optional<QString> symbol;
    std::optional<QString> decimal;
    std::optional<QString> group;
    std::optional<int> fracDigits;
    std::optional<int> posPattern;
    std::optional<int> negPattern;
    // What the numbers were read from, for the log.
    QString fracDigitsText;
    QString posPatternText;
    QString negPatternText;
};

// Reads the conventions of a POSIX locale name ("de_DE.UTF-8"); the codeset
// of the name is ignored, texts are always read as UTF-8. The symbol comes in
// its normal width (NormalWidthSymbol).
MonetaryConventions ReadMonetaryConventions(const QString& localeName);

// The positive pattern for POSIX's cs_precedes and sep_by_space; -1 when a
// value lies outside POSIX's range.
int PositivePatternFromPosix(int csPrecedes, int sepBySpace);
// The negative pattern for cs_precedes, sep_by_space and sign_posn; forms that
// have no pattern of their own take the nearest one. -1 for values outside POSIX's range.
int NegativePatternFromPosix(int csPrecedes, int sepBySpace, int signPosn);

// Builds the user's format from conventions: ctryCd stays 1, lmtCntDig is the
// digit limit given, rndAmt is one minor unit. A missing field takes its
// default and logs its event; a number out of range takes its default, logs
// its event and makes the result FALSE, and then out is left as it was. A
// group separator equal to the decimal separator would make amounts ambiguous
// to read back, so it becomes the no-break space.
BOOL BuildRegionalFormat(const MonetaryConventions& conventions, int digitLimit, _CURRENCY_FOTMAT_RAW& out);

// The symbol with each full-width form (U+FF01..U+FF5E, U+FFE0..U+FFE6)
// replaced by the normal-width character it stands for: "￥" gives "¥".
QString NormalWidthSymbol(QString symbol);

// The currency symbol Qt gives for a locale's language and territory ("de_DE"
// gives "€", "ja_JP" "¥" in its normal width); "" when Qt does not know that
// locale.
QString LocaleCurrencySymbol(const QString& localeName);

// ReadMonetaryConventions and BuildRegionalFormat for a locale name.
BOOL ReadUserRegionalFormat(const QString& localeName, int digitLimit, _CURRENCY_FOTMAT_RAW& out);

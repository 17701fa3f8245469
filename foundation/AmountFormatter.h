#pragma once
// Formatting, parsing, rounding and comparing amounts of one currency.
//
// Amounts are doubles in the currency's major unit (dollars, not cents).
// Wherever an exact value is needed the amount goes through minor units: the
// amount times 10^numFracDig as a signed 64-bit integer, rounded half away
// from zero. Conversions of values beyond the 64-bit range saturate.
#include "foundation/CurrencyFormat.h"
#include "foundation/WinTypes.h"

#include <QString>

#include <cstdint>

class CAmountFormatter {
public:
    // Flags of FormatAmount.
    enum : DWORD {
        FA_NO_SYMBOL = 1,           // no currency symbol, and no blank beside it
        FA_ALWAYS_POSITIVE = 2,     // the positive pattern whatever the sign
        FA_OMIT_ZERO_FRACTION = 4,  // "1" rather than "1.00"
        FA_ROUND_TO_DIGITS = 8,     // plain half-up rounding to numFracDig instead of the rounding step
        FA_WINDOW_TEXT = 16,        // the symbol as a window shows it (WindowSymbol)
    };

    // The US-dollar default format: multiplier 100, largest count 999.
    CAmountFormatter();
    // The given format; a refused one leaves the default formatter.
    explicit CAmountFormatter(const _CURRENCY_FOTMAT_RAW& format);

    // Takes the format. Refuses (FALSE, nothing changed) fraction digits
    // outside 0..9 (last error ERROR_SOME_NOT_MAPPED) and a rounding step that
    // is not finite, negative, or beyond 64-bit minor units
    // (ERROR_INVALID_PARAMETER).
    BOOL SetFormat(const _CURRENCY_FOTMAT_RAW& format);
    // The check SetFormat makes; sets the last error as SetFormat does when it fails.
    static BOOL IsValidFormat(const _CURRENCY_FOTMAT_RAW& format);

    QString FormatAmount(double amount, DWORD flags = 0) const;

    // The currency symbol as a window text holds it. A symbol that holds a
    // letter written right to left (Arabic script, Hebrew) is set apart in a
    // first-strong isolate (U+2068 ... U+2069): it reads in its own direction,
    // while the text around it, "0.05 <symbol> x" or "= 0 <symbol>", keeps the
    // window's left-to-right order and the symbol its place before or after
    // the number. Any other symbol is returned as it is. Only for what a window
    // shows: stored data, files and reports take the symbol as it is.
    static QString WindowSymbol(const QString& symbol);

    // |x| rounded to the rounding step (plain rounding to the fraction digits
    // when the step is 0 or less than one minor unit). Never negative.
    double RoundMagnitude(double x) const;
    // RoundMagnitude with the sign of x; a zero result is +0.
    double RoundAmount(double x) const;
    std::int64_t ToMinorUnits(double x) const;
    // TRUE when both amounts are the same number of minor units.
    BOOL AmountsEqual(double a, double b) const;

    // Reads an amount typed in this format: symbol, group separators, blanks
    // and the isolate marks of WindowSymbol are ignored, the sign is taken
    // from the negative pattern.
    // value receives the amount read (or the leading part that could be read);
    // FALSE when text remains unread, and FALSE with value 0 for an amount
    // that is not finite or does not fit in 64-bit minor units. An empty text
    // is 0 and TRUE. The number is read in the C locale.
    BOOL ParseAmount(const QString& text, double& value, BOOL round) const;

    const _CURRENCY_FOTMAT_RAW& GetFormat() const { return m_format; }
    // 10^numFracDig.
    double GetMultiplier() const { return m_multiplier; }
    // Largest piece count of a count field: 10^lmtCntDig - 1 (lmtCntDig 3 when outside 1..9).
    double GetMaxCount() const { return m_maxCount; }
    // TRUE when the group separator occurs in the currency symbol (or is empty).
    BOOL SymbolHasGroupSeparator() const { return m_symbolHasGroupSeparator; }

private:
    // |x| in minor units, rounded to the step.
    std::int64_t StepRoundedMinorUnits(double x) const;
    bool FitsMinorUnits(double x) const;

    _CURRENCY_FOTMAT_RAW m_format;
    double m_multiplier = 100.0;
    double m_maxCount = 0.0;
    BOOL m_symbolHasGroupSeparator = FALSE;
    // The rounding step in whole minor units (0: none) and the remainder at
    // which a value rounds up to the next step.
    std::int64_t m_stepUnits = 1;
    double m_halfStep = 0.5;
};

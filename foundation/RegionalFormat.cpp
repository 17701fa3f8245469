/*
 * Builds a currency format for a locale name in two stages: the glibc stage opens the named locale
 * with newlocale and reads its LC_MONETARY items through nl_langinfo_l, and the Qt stage then
 * fills only the fields glibc left absent. Qt patterns come from formatting sample amounts with
 * QLocale and reducing each text to a layout string, which is matched against fixed tables. The
 * position of a layout in those tables, and the entries of the POSIX mapping tables, are the
 * numbers BuildRegionalFormat accepts. BuildRegionalFormat then applies defaults and range checks
 * and writes the result into _CURRENCY_FOTMAT_RAW.
 */
#include "foundation/RegionalFormat.h"

#include "foundation/CrtLocale.h"
#include "foundation/EventLog.h"
#include "foundation/Format.h"
#include "foundation/LocaleIds.h"
#include "foundation/UserLocale.h"

#include <QLocale>

#include <climits>
#include <langinfo.h>

namespace {

// U+00A0. Unlike a plain space, a line break never splits a number at this character.
constexpr char16_t kNoBreakSpace = 0x00A0;

// glibc's numeric monetary values are single chars; CHAR_MAX (and -1, which
// the C locale stores) mean "not given".
std::optional<int> LangInfoNumber(locale_t loc, nl_item item)
{
    const char* s = nl_langinfo_l(item, loc);
    if (!s)
        return std::nullopt;
    // The cast to signed char makes the C locale's byte 0xFF read as -1 whether plain char is
    // signed or unsigned. A byte of 2 gives 2, and 0xFF gives nullopt.
    const int v = static_cast<signed char>(*s);
    if (v < 0 || v == CHAR_MAX)
        return std::nullopt;
    return v;
}

std::optional<QString> LangInfoText(locale_t loc, nl_item item)
{
    const char* s = nl_langinfo_l(item, loc);
    // An empty value counts as absent, so the Qt stage may still supply that field.
    if (!s || !*s)
        return std::nullopt;
    return QString::fromUtf8(s);
}

// QLocale of exactly the locale's language and territory; none when Qt does
// not know it (QLocale silently answers with another locale then).
std::optional<QLocale> QtLocaleFor(const PosixLocaleName& p)
{
    // The C locale gets no Qt fallback, and FillFromGlibc also skips it, so every field of "C"
    // stays absent and BuildRegionalFormat uses its defaults.
    if (p.IsC())
        return std::nullopt;
    const QLocale q(p.LanguageTerritory());
    // Comparing the codes catches QLocale's fallback: an unknown language comes back as a
    // different language and is rejected. The territory is checked only when the name has one, so
    // "de" accepts whatever territory Qt chooses.
    if (q.language() == QLocale::C || QLocale::languageToCode(q.language()) != p.language)
        return std::nullopt;
    if (!p.territory.isEmpty() && QLocale::territoryToCode(q.territory()) != p.territory)
        return std::nullopt;
    return q;
}

bool IsBidiMark(QChar c)
{
    // U+200E left-to-right mark, U+200F right-to-left mark and U+061C Arabic letter mark.
    // AmountLayout skips these instead of rejecting the text.
    return c == QChar(0x200E) || c == QChar(0x200F) || c == QChar(0x061C);
}

// Reduces a formatted amount to its layout: S symbol, N number, B blank, '-'
// sign, parentheses. Empty when the text holds anything else.
QString AmountLayout(const QString& text, const QString& symbol, const QLocale& q)
{
    const QString dec = q.decimalPoint();
    const QString grp = q.groupSeparator();
    const QString minus = q.negativeSign();
    QString out;
    bool inNumber = false;
    qsizetype i = 0;
    // Example with decimal ',' and a space as group separator: for "1 234,50 €" the digits give N;
    // the inner space and ',' are skipped because a digit follows each; the last space is B; "€"
    // is S. The result is "NBS".
    while (i < text.size()) {
        const QStringView rest = QStringView(text).mid(i);
        // The symbol is tested before digits and signs, so a symbol of several characters, or one
        // that contains '-', becomes a single S.
        if (!symbol.isEmpty() && rest.startsWith(symbol)) {
            out += QLatin1Char('S');
            i += symbol.size();
            inNumber = false;
            continue;
        }
        const QChar c = text.at(i);
        if (c.isDigit()) {
            if (!inNumber)
                out += QLatin1Char('N');
            inNumber = true;
            ++i;
            continue;
        }
        if (inNumber) {
            const QStringView sep = rest.startsWith(dec) ? QStringView(dec) : rest.startsWith(grp) ? QStringView(grp) : QStringView();
            // A separator counts as part of the number only when a digit follows it. A blank after
            // the last digit therefore becomes B and is not swallowed.
            if (!sep.isEmpty() && i + sep.size() < text.size() && text.at(i + sep.size()).isDigit()) {
                i += sep.size();
                continue;
            }
        }
        inNumber = false;
        if (!minus.isEmpty() && rest.startsWith(minus)) {
            out += QLatin1Char('-');
            i += minus.size();
            continue;
        }
        if (c.isSpace()) {
            // A run of whitespace collapses into one B.
            if (!out.endsWith(QLatin1Char('B')))
                out += QLatin1Char('B');
        } else if (c == QLatin1Char('-') || c == QChar(0x2212)) {
            out += QLatin1Char('-');
        } else if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
            out += c;
        } else if (!IsBidiMark(c)) {
            // Any other character empties the layout. An empty layout matches no pattern, so that
            // pattern stays absent.
            return QString();
        }
        ++i;
    }
    return out;
}

// Returns the position of the first equal entry, or -1. The position is the pattern number, so the
// list order must stay in step with the numbering used by NegativePatternFromPosix's tables. For
// example, "NBS" gives 3.
int PatternOfLayout(const QString& layout, std::initializer_list<const char*> layouts)
{
    int n = 0;
    for (const char* l : layouts) {
        if (layout == QLatin1String(l))
            return n;
        ++n;
    }
    return -1;
}

int PositivePatternOfLayout(const QString& layout)
{
    return PatternOfLayout(layout, {"SN", "SBN", "NS", "NBS"});
}

int NegativePatternOfLayout(const QString& layout)
{
    // "-NBS" sits at position 8, the same number kSymbolLast gives for sign_posn 1 and
    // sep_by_space 1 ("-1 $").
    return PatternOfLayout(layout, {"(SN)", "-SN", "S-N", "SN-", "(NS)", "-NS", "N-S", "NS-", "-NBS", "-SBN", "NBS-",
                                    "SBN-", "SB-N", "N-BS", "(SBN)", "(NBS)"});
}

// The currency's fraction digits as Qt formats one unit of it.
std::optional<int> QtFracDigits(const QLocale& q)
{
    // One unit makes every digit after the decimal point a fraction digit. "1,00 €" gives 2, and a
    // text with no decimal point after its first digit gives 0.
    const QString one = q.toCurrencyString(1.0);
    const QString dec = q.decimalPoint();
    qsizetype firstDigit = -1;
    for (qsizetype i = 0; i < one.size(); ++i) {
        if (one.at(i).isDigit()) {
            firstDigit = i;
            break;
        }
    }
    if (firstDigit < 0)
        return std::nullopt;
    // The search starts at the first digit, so a decimal character inside a leading symbol is not
    // counted.
    const qsizetype at = one.indexOf(dec, firstDigit);
    if (at < 0)
        return 0;
    int n = 0;
    for (qsizetype i = at + dec.size(); i < one.size() && one.at(i).isDigit(); ++i)
        ++n;
    return n;
}

void FillFromGlibc(const PosixLocaleName& p, MonetaryConventions& m)
{
    if (p.IsC())
        return;
    CCrtLocale crt;
    {
        CLastErrorSaver saved;
        // When the system lacks the locale, every field stays absent and the Qt stage fills them.
        if (!crt.Create(p.Utf8Name()))
            return;
    }
    const locale_t loc = crt.Handle();
    m.symbol = LangInfoText(loc, CURRENCY_SYMBOL);
    m.decimal = LangInfoText(loc, MON_DECIMAL_POINT);
    m.group = LangInfoText(loc, MON_THOUSANDS_SEP);
    // The text keeps the raw number for the event log if BuildRegionalFormat rejects it.
    if (const auto digits = LangInfoNumber(loc, FRAC_DIGITS)) {
        m.fracDigits = *digits;
        m.fracDigitsText = QString::number(*digits);
    }
    const auto pcs = LangInfoNumber(loc, P_CS_PRECEDES);
    const auto psep = LangInfoNumber(loc, P_SEP_BY_SPACE);
    // A pattern is set only when both items are present. Out-of-range values give -1, which
    // BuildRegionalFormat logs and rejects. For example, p_cs_precedes=1 and p_sep_by_space=0 give
    // 0 ("SN").
    if (pcs && psep) {
        m.posPattern = PositivePatternFromPosix(*pcs, *psep);
        m.posPatternText = FormatString(u"p_cs_precedes=%d p_sep_by_space=%d", *pcs, *psep);
    }
    const auto ncs = LangInfoNumber(loc, N_CS_PRECEDES);
    const auto nsep = LangInfoNumber(loc, N_SEP_BY_SPACE);
    const auto nsign = LangInfoNumber(loc, N_SIGN_POSN);
    if (ncs && nsep && nsign) {
        m.negPattern = NegativePatternFromPosix(*ncs, *nsep, *nsign);
        m.negPatternText = FormatString(u"n_cs_precedes=%d n_sep_by_space=%d n_sign_posn=%d", *ncs, *nsep, *nsign);
    }
}

// Runs after FillFromGlibc, and only touches fields that are still absent, so glibc values take
// precedence.
void FillFromQt(const PosixLocaleName& p, MonetaryConventions& m)
{
    const std::optional<QLocale> q = QtLocaleFor(p);
    if (!q)
        return;
    const QString symbol = q->currencySymbol(QLocale::CurrencySymbol);
    if (!m.symbol && !symbol.isEmpty())
        m.symbol = symbol;
    if (!m.decimal && !q->decimalPoint().isEmpty())
        m.decimal = q->decimalPoint();
    if (!m.group && !q->groupSeparator().isEmpty())
        m.group = q->groupSeparator();
    if (!m.fracDigits) {
        m.fracDigits = QtFracDigits(*q);
        // For the log, the Qt stage records the formatted one-unit text rather than a number.
        if (m.fracDigits)
            m.fracDigitsText = q->toCurrencyString(1.0);
    }
    // Without a symbol, AmountLayout could never emit S, so no pattern could match and derivation
    // is skipped.
    if (symbol.isEmpty())
        return;
    if (!m.posPattern) {
        // 1234.5 exercises the group separator, the decimal point and the symbol's position in one
        // sample.
        const QString sample = q->toCurrencyString(1234.5);
        const int n = PositivePatternOfLayout(AmountLayout(sample, symbol, *q));
        if (n >= 0) {
            m.posPattern = n;
            m.posPatternText = sample;
        }
    }
    if (!m.negPattern) {
        const QString sample = q->toCurrencyString(-1234.5);
        const int n = NegativePatternOfLayout(AmountLayout(sample, symbol, *q));
        if (n >= 0) {
            m.negPattern = n;
            m.negPatternText = sample;
        }
    }
}

} // namespace

int PositivePatternFromPosix(int csPrecedes, int sepBySpace)
{
    if (csPrecedes < 0 || csPrecedes > 1 || sepBySpace < 0 || sepBySpace > 2)
        return -1;
    // Positive patterns have no sign, so sep_by_space 1 and 2 both select the blank form. For
    // example, (0, 2) gives 3 ("NBS").
    const bool blank = sepBySpace != 0;
    if (csPrecedes)
        return blank ? 1 : 0;
    return blank ? 3 : 2;
}

int NegativePatternFromPosix(int csPrecedes, int sepBySpace, int signPosn)
{
    if (csPrecedes < 0 || csPrecedes > 1 || sepBySpace < 0 || sepBySpace > 2 || signPosn < 0 || signPosn > 4)
        return -1;
    // Rows: sign_posn 0..4; columns: sep_by_space 0..2. With sep_by_space 2 a
    // blank between sign and symbol has no pattern; the blank is dropped then.
    static constexpr int kSymbolFirst[5][3] = {
        {0, 14, 14},   // ($1)   ($ 1)
        {1, 9, 1},     // -$1    -$ 1
        {3, 11, 3},    // $1-    $ 1-
        {1, 9, 1},     // -$1    -$ 1
        {2, 12, 12},   // $-1    $ -1
    };
    static constexpr int kSymbolLast[5][3] = {
        {4, 15, 15},   // (1$)   (1 $)
        {5, 8, 5},     // -1$    -1 $
        {7, 10, 7},    // 1$-    1 $-
        {6, 13, 13},   // 1-$    1- $
        {7, 10, 7},    // 1$-    1 $-
    };
    // Trace: csPrecedes 0, sepBySpace 1, signPosn 1 gives kSymbolLast[1][1] = 8, which is "-NBS"
    // in NegativePatternOfLayout's list.
    return csPrecedes ? kSymbolFirst[signPosn][sepBySpace] : kSymbolLast[signPosn][sepBySpace];
}

MonetaryConventions ReadMonetaryConventions(const QString& localeName)
{
    const PosixLocaleName p = PosixLocaleName::Parse(localeName);
    MonetaryConventions m;
    // The order matters: glibc first, so Qt only fills gaps. Normalisation comes last, so a symbol
    // supplied by Qt is also brought to normal width.
    FillFromGlibc(p, m);
    FillFromQt(p, m);
    if (m.symbol)
        m.symbol = NormalWidthSymbol(*m.symbol);
    return m;
}

BOOL BuildRegionalFormat(const MonetaryConventions& c, int digitLimit, _CURRENCY_FOTMAT_RAW& out)
{
    // The LCID serves only as context in the log entries.
    const LCID lcid = LOCALE_USER_DEFAULT;
    BOOL ok = TRUE;
    _CURRENCY_FOTMAT_RAW f(digitLimit);

    if (c.symbol) {
        f.curSym = *c.symbol;
    } else {
        f.curSym = QStringLiteral("$");
        gEventLog.Log(292, "lcid=0x%X", lcid);
    }
    if (c.decimal) {
        f.decCurSym = *c.decimal;
    } else {
        f.decCurSym = QStringLiteral(".");
        gEventLog.Log(293, "lcid=0x%X", lcid);
    }
    if (c.group)
        f.curGrpSym = *c.group;
    // When the locale gives no group separator, f's initial separator is compared instead. Equal
    // separators would make amounts ambiguous, as the header explains.
    if (f.curGrpSym == f.decCurSym)
        f.curGrpSym = QString(QChar(kNoBreakSpace));

    // Absent and out-of-range fraction digits both fall back to 2, but only an out-of-range value
    // makes the result FALSE. The same rule holds for both patterns below.
    if (!c.fracDigits) {
        f.numFracDig = 2;
        gEventLog.Log(295, "lcid=0x%X", lcid);
    } else if (*c.fracDigits < 0 || *c.fracDigits > 9) {
        f.numFracDig = 2;
        gEventLog.Log(294, "lcid=0x%X, v=%d, buff=\"%s\"", lcid, *c.fracDigits, c.fracDigitsText);
        ok = FALSE;
    } else {
        f.numFracDig = *c.fracDigits;
    }

    if (!c.posPattern) {
        f.posCurFmt = 0;
        gEventLog.Log(297, "lcid=0x%X", lcid);
    } else if (*c.posPattern < 0 || *c.posPattern > 3) {
        f.posCurFmt = 0;
        gEventLog.Log(296, "lcid=0x%X, v=%d, buff=\"%s\"", lcid, *c.posPattern, c.posPatternText);
        ok = FALSE;
    } else {
        f.posCurFmt = *c.posPattern;
    }

    if (!c.negPattern) {
        f.negCurFmt = 0;
        gEventLog.Log(299, "lcid=0x%X", lcid);
    } else if (*c.negPattern < 0 || *c.negPattern > 15) {
        f.negCurFmt = 0;
        gEventLog.Log(298, "lcid=0x%X, v=%d, buff=\"%s\"", lcid, *c.negPattern, c.negPatternText);
        ok = FALSE;
    } else {
        f.negCurFmt = *c.negPattern;
    }

    double multiplier = 1.0;
    // This computes 10^numFracDig by repeated multiplication. With 2 digits, rndAmt is 1/100 =
    // 0.01; with 0 digits it is 1.0.
    for (int i = 0; i < f.numFracDig; ++i)
        multiplier *= 10.0;
    f.rndAmt = 1.0 / multiplier;

    if (ok)
        out = f;
    return ok;
}

// Locales of East Asian languages give some symbols in the full-width forms
// of their typography (ja_JP: "￥"). Only CJK fonts have those; where none is
// installed the sign is drawn as a missing-glyph box, while every Latin font
// has the normal-width sign, which the symbol means all the same.
QString NormalWidthSymbol(QString symbol)
{
    // U+FFE0..U+FFE6: cent, pound, not, macron, broken bar, yen, won.
    static constexpr char16_t kFullWidthSigns[] = {0x00A2, 0x00A3, 0x00AC, 0x00AF, 0x00A6, 0x00A5, 0x20A9};
    // Example: U+FF04 maps to 0xFF04 - 0xFF01 + 0x21 = U+0024 '$'. U+FFE5 takes index 5 of the
    // table, U+00A5 '¥'. Characters outside both ranges are kept as they are.
    for (QChar& c : symbol) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFF01 + 0x0021));
        else if (u >= 0xFFE0 && u <= 0xFFE6)
            c = QChar(kFullWidthSigns[u - 0xFFE0]);
    }
    return symbol;
}

QString LocaleCurrencySymbol(const QString& localeName)
{
    // Uses the Qt stage alone, without glibc, and the same exact-match rule as FillFromQt.
    const std::optional<QLocale> q = QtLocaleFor(PosixLocaleName::Parse(localeName));
    return q ? NormalWidthSymbol(q->currencySymbol(QLocale::CurrencySymbol)) : QString();
}

BOOL ReadUserRegionalFormat(const QString& localeName, int digitLimit, _CURRENCY_FOTMAT_RAW& out)
{
    return BuildRegionalFormat(ReadMonetaryConventions(localeName), digitLimit, out);
}

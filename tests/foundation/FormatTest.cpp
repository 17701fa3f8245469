/*
 * Checks FormatString, a printf-style formatter that builds a QString from a char16_t format and
 * arguments of mixed types. A table fixes the output for each case: %d, %x and %ld work on 32
 * bits, %I64 and %lld on 64 bits, and width, precision and * are honoured. Strings come from
 * QString, UTF-8 char*, UTF-16 text and QByteArray, and missing or mistyped arguments are marked.
 * A second test switches LC_NUMERIC to a comma-decimal locale to show that floats still use a
 * point.
 */
#include "foundation/Format.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

// name labels a failing row, and expected is UTF-8 that is converted only at comparison.
struct FormatCase {
    const char* name;
    QString got;
    const char* expected;
};

TEST(FormatString, ConversionsAsWritten)
{
    // Worked rows: -1 with %x prints 0xffffffff because it is taken as 32 bits, and 1<<32 with %ld
    // prints 0 because only the low 32 bits remain. Missing or wrongly typed arguments become <?>,
    // unknown conversions are copied as written, and %p gives 16 uppercase hex digits.
    const FormatCase cases[] = {
        {"plain", FormatString(u"abc"), "abc"},
        {"percent", FormatString(u"100%%"), "100%"},
        {"int", FormatString(u"[%d] x=%d", 343, -5), "[343] x=-5"},
        {"hex", FormatString(u"0x%x 0x%X", 255u, 0xC0020001u), "0xff 0xC0020001"},
        {"negative as 32-bit hex", FormatString(u"0x%x", -1), "0xffffffff"},
        {"unsigned as signed", FormatString(u"%d", 0xFFFFFFFFu), "-1"},
        {"I64d", FormatString(u"%I64d", qint64(-9223372036854775807LL - 1)), "-9223372036854775808"},
        {"I64u", FormatString(u"%I64u", quint64(18446744073709551615ULL)), "18446744073709551615"},
        {"lld", FormatString(u"%lld", 1LL << 40), "1099511627776"},
        {"ld is 32-bit", FormatString(u"%ld", 1LL << 32), "0"},
        {"padded", FormatString(u"%04d-%02d", 7, 3), "0007-03"},
        {"star width", FormatString(u"%s%s%0*u", "1", ".", 3, 7u), "1.007"},
        {"float", FormatString(u"%f", 1.5), "1.500000"},
        {"precision", FormatString(u"%.2f|%e", 2.0 / 3.0, 12345.678), "0.67|1.234568e+04"},
        {"int as float", FormatString(u"%f", 2), "2.000000"},
        {"strings", FormatString(u"\"%s\"|%S|%ls|%hs", QStringLiteral("Квитанция"), "utf8 ж", u"wide", QByteArray("b")),
         "\"Квитанция\"|utf8 ж|wide|b"},
        {"string width", FormatString(u"[%5s][%-3s][%.2s]", "ab", "x", "long"), "[   ab][x  ][lo]"},
        {"null text", FormatString(u"%s", static_cast<const char*>(nullptr)), "(null)"},
        {"char", FormatString(u"%c%c", u'Ж', 'a'), "Жa"},
        {"missing arg", FormatString(u"%d and %s", 1), "1 and <?>"},
        {"wrong type", FormatString(u"%d|%s", "text", 5), "<?>|<?>"},
        {"extra args ignored", FormatString(u"%d", 1, 2, 3), "1"},
        {"trailing percent", FormatString(u"50%"), "50%"},
        {"unknown conversion kept", FormatString(u"%k %n", 1), "%k %n"},
        {"pointer", FormatString(u"%p", reinterpret_cast<const void*>(0xABC)), "0000000000000ABC"},
    };
    // Expected texts are decoded from UTF-8 because some rows hold Cyrillic.
    for (const auto& c : cases)
        EXPECT_EQ(c.got, QString::fromUtf8(c.expected)) << c.name;
}

TEST(FormatString, NumbersStayInTheCLocaleWhateverTheProcessLocale)
{
    // A nullptr locale queries without changing anything. The result is copied because the next
    // setlocale call may overwrite the returned buffer.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    // Two comma-decimal locales are tried, and the test is skipped only if neither is installed.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"))
        GTEST_SKIP() << "no comma-decimal locale installed";
    EXPECT_EQ(FormatString(u"%f", 1.5), QStringLiteral("1.500000"));
    EXPECT_EQ(FormatString(u"%.3f", -0.25), QStringLiteral("-0.250"));
    // Restores the saved locale so later tests see the original numeric settings; a failed EXPECT
    // does not return early, so this line still runs.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

} // namespace

/*
 * Tests the text helpers table by table, each case pairing an input with the exact expected
 * output. The cases pin down how version strings compare as numbers, which characters count as
 * line breaks or spaces, how the first letter is capitalized, how a string is blanked in place,
 * and how text is made fit for file names, HTML and URLs. The petty-cash titles depend on the
 * built-in string tables and are skipped when those are empty.
 */
#include "foundation/LocalizedStrings.h"
#include "foundation/TextUtils.h"

#include <gtest/gtest.h>

namespace {

TEST(VersionStrings, CompareAsNumbers)
{
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int expected;
    };
    // Parts are split at dots or commas and empty parts are skipped. Missing trailing parts count
    // as zero, and spaces around a number are ignored. Anything after a part's digits is dropped,
    // so "1.2beta" equals "1.2" and "1.x" equals "1.0". "99999999999" compares equal to
    // 4294967295, the largest 32-bit value, which still ranks above 4294967294.
    const Case cases[] = {
        {u"1.10", u"1.9", 1},
        {u"1.9", u"1.10", -1},
        {u"1..2", u"1.2", 0},
        {u"1.2", u"1.2.0", 0},
        {u"1.2.0.1", u"1.2", 1},
        {u"1,3,17", u"1.3.17", 0},
        {u"1.3.17", u"1.3.18", -1},
        {u"2", u"10", -1},
        {u"", u"0.0", 0},
        {u" 2 . 1 ", u"2.1", 0},
        {u"1.2beta", u"1.2", 0},
        {u"1.x", u"1.0", 0},
        {u"99999999999", u"4294967295", 0},
        {u"4294967295", u"4294967294", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareVersionStrings(c.a, c.b), c.expected) << QString::fromUtf16(c.a).toStdString() << " vs "
                                                               << QString::fromUtf16(c.b).toStdString();
    // Empty parts from leading, doubled and trailing separators are dropped.
    EXPECT_EQ(SplitVersionNumbers(u",1..2,,30."), (QList<std::uint32_t>{1, 2, 30}));
}

TEST(WhiteSpace, ClassesOfCharacters)
{
    struct Case {
        char32_t ch;
        bool lineBreak;
        bool space;
    };
    // Only LF, U+2028 and U+2029 are line breaks, and CR is in neither class. Spaces include tab,
    // vertical tab, form feed, U+0085 and the no-break and typographic spaces. U+200B, U+180E,
    // U+205F and U+FEFF are not spaces. White space is exactly the union of the two classes.
    const Case cases[] = {
        {0x000A, true, false}, {0x2028, true, false}, {0x2029, true, false}, {0x000D, false, false},
        {0x0009, false, true}, {0x000B, false, true}, {0x000C, false, true}, {0x0020, false, true},
        {0x0085, false, true}, {0x00A0, false, true}, {0x1680, false, true}, {0x2000, false, true},
        {0x200A, false, true}, {0x202F, false, true}, {0x3000, false, true}, {0x200B, false, false},
        {0x001F, false, false}, {0x180E, false, false}, {0x205F, false, false}, {U'a', false, false},
        {0xFEFF, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsUnicodeLineBreak(c.ch), c.lineBreak) << std::hex << unsigned(c.ch);
        EXPECT_EQ(IsUnicodeSpace(c.ch), c.space) << std::hex << unsigned(c.ch);
        EXPECT_EQ(IsUnicodeWhiteSpace(c.ch), c.lineBreak || c.space) << std::hex << unsigned(c.ch);
    }
}

TEST(CapitalizeFirstLetter, FirstNonWhiteCharacterOnly)
{
    struct Case {
        const char16_t* text;
        const char16_t* expected;
    };
    // Leading white space, including no-break space and U+2028, is kept and the next character is
    // upper-cased. A digit or CR in that position is left unchanged. A letter outside the basic
    // plane is upper-cased as a whole surrogate pair.
    const Case cases[] = {
        {u"amount", u"Amount"},
        {u"  amount due", u"  Amount due"},
        {u"\u00A0\u2028\tёлка", u"\u00A0\u2028\tЁлка"},
        {u"\rx", u"\rx"},  // CR is not white space: it is the first letter and has no upper case
        {u" \u3000 ", u" \u3000 "},
        {u"", u""},
        {u"1st", u"1st"},
        {u"\U00010428x", u"\U00010400x"},  // a letter outside the basic plane
    };
    for (const Case& c : cases)
        EXPECT_EQ(CapitalizeFirstLetter(QString::fromUtf16(c.text)), QString::fromUtf16(c.expected));
}

TEST(WipeString, BlanksTheBufferInPlace)
{
    // Each character is overwritten with a space inside the same buffer. The data pointer stays
    // the same and the length stays 8, even though two of the characters are non-ASCII.
    QString secret = QString::fromUtf8("pässwörd");
    const QChar* buffer = secret.constData();
    WipeString(secret);
    EXPECT_EQ(secret.constData(), buffer);
    EXPECT_EQ(secret, QString(8, u' '));

    // A copy shares the characters; wiping one string cannot reach the other.
    QString original = QStringLiteral("secret");
    // detach gives original a buffer of its own, which copy then shares. The checks show that the
    // wipe changes original but leaves copy's text unchanged.
    original.detach();
    const QString copy = original;
    WipeString(original);
    EXPECT_EQ(original, QStringLiteral("      "));
    EXPECT_EQ(copy, QStringLiteral("secret"));

    QString empty;
    WipeString(empty);
    EXPECT_TRUE(empty.isEmpty());
}

TEST(MakeSafeFileName, SubstitutesReservedCharacters)
{
    struct Case {
        const char16_t* text;
        BOOL allowNonAscii;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"a:b*c|d", FALSE, u"a.b.c-d"},
        {u"\"Q\" 1/2\\3<4>5?", FALSE, u"'Q' 1_2_3_4_5_"},
        {u"Отчёт 1.csv", FALSE, u"_____ 1.csv"},
        {u"Отчёт 1.csv", TRUE, u"Отчёт 1.csv"},
        {u"\u007F\u0080", FALSE, u"\u007F_"},
        {u"tab\there", FALSE, u"tab\there"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeSafeFileName(c.text, c.allowNonAscii), QString::fromUtf16(c.expected));
}

TEST(DecodeObfuscatedString, XorsUpToTheTerminatingZero)
{
    constexpr std::uint16_t key = 0x5A3C;
    // Each stored unit is XORed with the key. Decoding stops at the first zero, so the 'x' after
    // it never appears and the old "old" text is replaced. A null pointer leaves the output empty.
    const char16_t stored[] = {char16_t(u'h' ^ key), char16_t(u'Ж' ^ key), 0, char16_t(u'x' ^ key), 0};
    QString out = QStringLiteral("old");
    DecodeObfuscatedString(stored, key, out);
    EXPECT_EQ(out, QStringLiteral("hЖ"));

    DecodeObfuscatedString(nullptr, key, out);
    EXPECT_TRUE(out.isEmpty());
}

TEST(PettyCashColumnTitle, EnglishTitles)
{
    // String 69 is used as a probe: when it is empty, the string tables are not available and the
    // test is skipped rather than failed.
    if (gStrings.GetString(69).isEmpty())
        GTEST_SKIP() << "string tables are not built in";
    EXPECT_EQ(GetPettyCashColumnTitle(1, FALSE), QStringLiteral("Item"));
    EXPECT_EQ(GetPettyCashColumnTitle(2, TRUE), QStringLiteral("Date"));
    EXPECT_EQ(GetPettyCashColumnTitle(4, FALSE), QStringLiteral("Amt"));
    EXPECT_EQ(GetPettyCashColumnTitle(4, TRUE), QStringLiteral("Amount"));
    EXPECT_EQ(GetPettyCashColumnTitle(8, FALSE), QStringLiteral("User"));
}

TEST(PettyCashColumnTitle, UnknownColumnsHaveNoTitle)
{
    // Unknown ids give an empty title, as do 0, 3, 16 and the negative id.
    for (const int id : {0, 3, 16, -1})
        EXPECT_TRUE(GetPettyCashColumnTitle(id, TRUE).isEmpty()) << id;
}

} // namespace

namespace {

TEST(HtmlAndUrlText, EscapesAndEncodes)
{
    // Text that is already escaped is escaped again, and a null string gives an empty one.
    EXPECT_EQ(MakeHtmlSafe(QStringLiteral("<b>Ann & \"Co\"</b>")),
              QStringLiteral("&lt;b&gt;Ann &amp; &quot;Co&quot;&lt;/b&gt;"));
    EXPECT_EQ(MakeHtmlSafe(QStringLiteral("&amp;")), QStringLiteral("&amp;amp;"));
    EXPECT_EQ(MakeHtmlSafe(QString()), QString(""));

    struct Case {
        QString text;
        QString expected;
    };
    // Letters, digits and the characters . _ - ! * ( ) are kept and a space becomes '+'. Every
    // other byte of the UTF-8 form is written as lower-case %xx. A lone surrogate gives an empty
    // result.
    const Case cases[] = {
        {QStringLiteral("1.3.17"), QStringLiteral("1.3.17")},
        {QStringLiteral("Vontaro - Pelkora"), QStringLiteral("Vontaro+-+Pelkora")},
        {QStringLiteral("\u00e9"), QStringLiteral("%c3%a9")},
        {QStringLiteral("a_b!*()"), QStringLiteral("a_b!*()")},
        {QStringLiteral("x=1&y;\n"), QStringLiteral("x%3d1%26y%3b%0a")},
        {QString(), QString()},
        {QString(QChar(0xD800)), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UrlEncode(c.text), c.expected) << c.text.toStdString();
}

} // namespace

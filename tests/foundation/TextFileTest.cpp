/*
 * Tests how text becomes file bytes and how it is saved. EncodeTextFile writes UTF-8, UTF-16LE or
 * the ANSI code page of the current interface language. SaveTextToFile writes those bytes and
 * reports through the last-error value. DecodeAnsi and EncodeAnsi are compared byte by byte with
 * iconv. A failed save must leave the previous file intact and no extra file in the folder.
 */
#include "foundation/CodePages.h"
#include "foundation/LastError.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/TextFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <iconv.h>
#include <sys/resource.h>

namespace {

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// "Aé€Ж": Latin, Latin-1, a Windows-1252 extra and a Cyrillic letter.
const QString kSample = QString::fromUtf8("A\u00e9\u20ac\u0416");

// The mark flag matters only for the Unicode encodings. Any encoding value outside the known ones
// is written as UTF-16LE with its mark. An empty text still gets the UTF-8 mark, and a character
// outside the basic plane becomes a surrogate pair.
TEST(TextFile, BytesOfEachEncoding)
{
    struct Case {
        const char* name;
        BOOL bom;
        int encoding;
        const char* hex;
    };
    const Case cases[] = {
        {"UTF-8 with mark", TRUE, TextEncodingUtf8, "efbbbf41c3a9e282acd096"},
        {"UTF-8", FALSE, TextEncodingUtf8, "41c3a9e282acd096"},
        {"UTF-16LE with mark", TRUE, TextEncodingUtf16Le, "fffe4100e900ac201604"},
        {"UTF-16LE", FALSE, TextEncodingUtf16Le, "4100e900ac201604"},
        {"other value is UTF-16LE", TRUE, 7, "fffe4100e900ac201604"},
        {"ANSI never has a mark", TRUE, TextEncodingAnsi, "41e9803f"},
        {"ANSI", FALSE, TextEncodingAnsi, "41e9803f"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodeTextFile(kSample, c.bom, c.encoding).toHex(), QByteArray(c.hex)) << c.name;
    EXPECT_EQ(EncodeTextFile(u"", TRUE, TextEncodingUtf8), Hex("efbbbf"));
    EXPECT_EQ(EncodeTextFile(u"\U0001F4B0", FALSE, TextEncodingUtf16Le), Hex("3dd8b0dc"));
}

TEST(TextFile, AnsiFollowsTheInterfaceLanguage)
{
    // The code page and the encoded bytes are captured while the first language is loaded. The
    // second LoadLanguage call restores the Western interface before any expectation runs, so a
    // failing check cannot leave the Cyrillic page active for later tests.
    gStrings.LoadLanguage(1049);
    const int russian = GetAnsiCodePage();
    const QByteArray bytes = EncodeTextFile(QString::fromUtf8("Ёж €"), FALSE, TextEncodingAnsi);
    gStrings.LoadLanguage(1033);
    EXPECT_EQ(russian, kCodePageCyrillic);
    EXPECT_EQ(bytes, Hex("a8e62088"));
    EXPECT_EQ(GetAnsiCodePage(), kCodePageWestern);
}

TEST(TextFile, SaveReplacesTheWholeFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("report.csv"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100, 'x'));
    }
    // Each pass overwrites the 100-byte file. Comparing the whole contents shows that nothing of
    // the longer old file remains. The stale ERROR_ACCESS_DENIED must be replaced by ERROR_SUCCESS
    // when the save succeeds.
    for (const int encoding : {int(TextEncodingAnsi), int(TextEncodingUtf8), int(TextEncodingUtf16Le)}) {
        SetLastError(ERROR_ACCESS_DENIED);
        ASSERT_TRUE(SaveTextToFile(path, kSample, TRUE, encoding));
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
        EXPECT_EQ(ReadAll(path), EncodeTextFile(kSample, TRUE, encoding)) << encoding;
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("report.csv")});
}

TEST(TextFile, FailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("history.csv"));
    const QByteArray oldBytes("old content that must survive");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(oldBytes);
    }

    // A file-size limit makes every write beyond 64 bytes fail, whoever runs the test.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored so the oversized write returns an error instead of ending the process.
    // The limit and the handler are restored before any expectation, so a failed check cannot
    // leave them in place. The 500 characters take more than the 64 allowed bytes.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    SetLastError(ERROR_SUCCESS);
    const BOOL ok = SaveTextToFile(path, QString(500, u'n'), TRUE, TextEncodingUtf8);
    const DWORD error = GetLastError();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_NE(error, ERROR_SUCCESS);
    EXPECT_EQ(ReadAll(path), oldBytes);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("history.csv")});
}

TEST(TextFile, MissingFolderFails)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetLastError(ERROR_SUCCESS);
    // The save does not create missing folders. It fails and sets a last-error value other than
    // success.
    EXPECT_FALSE(SaveTextToFile(dir.filePath(QStringLiteral("no/such/folder/a.txt")), u"x", TRUE, TextEncodingUtf8));
    EXPECT_NE(GetLastError(), ERROR_SUCCESS);
}

// The C library's converter is the reference for every byte both define.
void ExpectCodePageMatchesIconv(int codePage, const char* iconvName)
{
    // Each byte is converted alone after the converter's state is reset. A byte is compared only
    // when iconv succeeds and uses exactly 2 of the 8 output bytes, leaving 6. Bytes that iconv
    // rejects, or maps to more than one unit, are skipped. At least 250 of the 256 bytes must be
    // compared.
    iconv_t cd = iconv_open("UTF-16LE", iconvName);
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << iconvName;
    int compared = 0;
    for (int b = 0x00; b <= 0xFF; ++b) {
        char in = char(b);
        char out[8] = {};
        char* inPtr = &in;
        char* outPtr = out;
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || outLeft != 6)
            continue;  // a byte the reference leaves undefined
        // Joins the two output bytes into one little-endian UTF-16 unit.
        const char16_t expected = char16_t(uchar(out[0]) | uchar(out[1]) << 8);
        const QByteArray byte(1, char(b));
        EXPECT_EQ(DecodeAnsi(byte, codePage), QString(QChar(expected))) << codePage << " byte " << b;
        EXPECT_EQ(EncodeAnsi(QString(QChar(expected)), codePage), byte) << codePage << " byte " << b;
        ++compared;
    }
    iconv_close(cd);
    EXPECT_GE(compared, 250);
}

TEST(CodePages, MatchTheReferenceConverter)
{
    ExpectCodePageMatchesIconv(kCodePageCyrillic, "CP1251");
    ExpectCodePageMatchesIconv(kCodePageWestern, "CP1252");
}

TEST(CodePages, UnmappableCharactersBecomeOneQuestionMark)
{
    // Each character the page cannot hold becomes a single '?'. This includes a character outside
    // the basic plane (two UTF-16 units, one '?') and a lone surrogate. Mappable neighbours such
    // as € in the Western page and 'a' keep their bytes.
    EXPECT_EQ(EncodeAnsi(QString::fromUtf8("Ё№€"), kCodePageWestern), QByteArray("??\x80"));
    EXPECT_EQ(EncodeAnsi(QString::fromUtf8("é\U0001F4B0"), kCodePageCyrillic), QByteArray("??"));
    const QChar loneSurrogate[] = {QChar(0xD800), QChar(u'a')};
    EXPECT_EQ(EncodeAnsi(QStringView(loneSurrogate, 2), kCodePageWestern), QByteArray("?a"));
    // Unassigned bytes stand for the C1 control of the same value, both ways.
    for (const int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        const QByteArray byte(1, char(b));
        EXPECT_EQ(EncodeAnsi(DecodeAnsi(byte, kCodePageWestern), kCodePageWestern), byte);
    }
}

} // namespace

/*
 * Checks the SHA1 class against known digests and against Crypto++'s SHA1 as a reference. Hex
 * formats the five result words as 40 uppercase hex digits. ReferenceHex produces the same form
 * from Crypto++, so the two strings compare directly. The tests cover byte input fed whole or in
 * pieces and wide-string input that keeps eight bits per unit. They also cover refusing input
 * after Result until Reset, and Sha1HexOfFile with an empty, a large, a missing and a cancelled
 * file.
 */
#include "storage/Sha1.h"

#include "foundation/Format.h"
#include "foundation/LastError.h"

#include <gtest/gtest.h>

#include <cryptopp/sha.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <vector>

namespace {

QString Hex(SHA1& sha)
{
    std::uint32_t d[5] = {};
    // A failed Result gives a placeholder that matches no digest, so the comparison fails visibly.
    if (!sha.Result(d))
        return QStringLiteral("<no digest>");
    return FormatString(u"%08X%08X%08X%08X%08X", d[0], d[1], d[2], d[3], d[4]);
}

QString HexOfBytes(const QByteArray& bytes)
{
    SHA1 sha;
    sha.Input(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
    return Hex(sha);
}

QString ReferenceHex(const QByteArray& bytes)
{
    CryptoPP::byte d[CryptoPP::SHA1::DIGESTSIZE];
    CryptoPP::SHA1().CalculateDigest(d, reinterpret_cast<const CryptoPP::byte*>(bytes.constData()), std::size_t(bytes.size()));
    // The reference digest is uppercased to match Hex's %08X output.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(d), sizeof d).toHex().toUpper());
}

QByteArray RandomBytes(qsizetype n)
{
    QByteArray b(n, '\0');
    for (auto& c : b)
        c = char(QRandomGenerator::global()->bounded(256));
    return b;
}

TEST(Sha1, StandardDigestsOfBytesAndNarrowText)
{
    struct Case {
        QByteArray input;
        const char* digest;
    } cases[] = {
        {"", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
        {"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
        {QByteArray(1000000, 'a'), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HexOfBytes(c.input), QLatin1String(c.digest));
        SHA1 wide;
        // Latin-1 text has every unit below 256, so the wide input must give the same digest as
        // the bytes.
        wide.InputString(QString::fromLatin1(c.input));
        EXPECT_EQ(Hex(wide), QLatin1String(c.digest));
    }
}

TEST(Sha1, MatchesTheLibraryAroundBlockBoundaries)
{
    // SHA-1 works in 64-byte blocks. 55 bytes is the most that fits in one block with the padding
    // byte and the 8-byte length, so 56 already needs a second block.
    for (qsizetype n : {1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000}) {
        const QByteArray data = RandomBytes(n);
        EXPECT_EQ(HexOfBytes(data), ReferenceHex(data)) << n;
        // Fed in pieces, the digest is the same.
        SHA1 pieces;
        // Seven-byte pieces do not divide 64, so pieces straddle block boundaries. The last piece
        // takes whatever is left.
        for (qsizetype i = 0; i < n; i += 7)
            pieces.Input(reinterpret_cast<const std::uint8_t*>(data.constData() + i), std::size_t(qMin<qsizetype>(7, n - i)));
        EXPECT_EQ(Hex(pieces), ReferenceHex(data)) << n;
    }
}

TEST(Sha1, WideUnitsCountEightBitsAndSpillTheirHighByte)
{
    // The first slot of a word loses its high byte: U+0141 hashes like "A".
    SHA1 first;
    first.InputString(u"\u0141");
    EXPECT_EQ(Hex(first), ReferenceHex("A"));

    // In the second slot the high byte 0x01 is ORed into the first byte: 0x42 | 0x01 -> 'C'.
    SHA1 second;
    second.InputString(u"B\u0142");
    EXPECT_EQ(Hex(second), ReferenceHex("CB"));

    // So text with such a character is neither the digest of its UTF-8 nor of its UTF-16 bytes.
    const QString text = QStringLiteral(u"Łódź");
    SHA1 wide;
    wide.InputString(text);
    const QString digest = Hex(wide);
    EXPECT_NE(digest, ReferenceHex(text.toUtf8()));
    EXPECT_NE(digest, ReferenceHex(QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)));

    // Input stops at a NUL.
    SHA1 nul;
    nul.InputString(QStringView(u"ab\0cd", 5));
    EXPECT_EQ(Hex(nul), ReferenceHex("ab"));
}

TEST(Sha1, InputAfterResultIsRefused)
{
    SHA1 sha;
    sha.Input(reinterpret_cast<const std::uint8_t*>("abc"), 3);
    const QString once = Hex(sha);
    // A second Result returns the same digest.
    EXPECT_EQ(Hex(sha), once);
    sha.Input(reinterpret_cast<const std::uint8_t*>("d"), 1);
    std::uint32_t d[5];
    SetLastError(0);
    // Input after Result is ignored. The next Result fails and sets the error code named on the
    // class.
    EXPECT_FALSE(sha.Result(d));
    EXPECT_EQ(GetLastError(), SHA1::kErrorInputAfterResult);
    // Reset lets the object hash again from the start.
    sha.Reset();
    sha.Input(reinterpret_cast<const std::uint8_t*>("abc"), 3);
    EXPECT_EQ(Hex(sha), once);
}

TEST(Sha1, HexOfFile)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.bin"));
    const QString big = dir.filePath(QStringLiteral("big.bin"));
    const QByteArray data = RandomBytes(3 * 65536 + 17);
    {
        QFile e(empty);
        ASSERT_TRUE(e.open(QIODevice::WriteOnly));
        QFile b(big);
        ASSERT_TRUE(b.open(QIODevice::WriteOnly));
        ASSERT_EQ(b.write(data), data.size());
    }
    QString text;
    // Success returns 0. The empty file gives the digest of empty input.
    EXPECT_EQ(Sha1HexOfFile(empty, CancelSignal(), text), 0);
    EXPECT_EQ(text, QStringLiteral("DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"));
    EXPECT_EQ(Sha1HexOfFile(big, CancelSignal(), text), 0);
    EXPECT_EQ(text, ReferenceHex(data));

    text = QStringLiteral("unchanged");
    // A missing file returns 1 with ERROR_FILE_NOT_FOUND, and the text is left as it was.
    EXPECT_EQ(Sha1HexOfFile(dir.filePath(QStringLiteral("missing")), CancelSignal(), text), 1);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(text, QStringLiteral("unchanged"));

    std::atomic<int> stop{1};
    // The cancel flag is already set before the call, which returns 1 with ERROR_REQUEST_ABORTED.
    EXPECT_EQ(Sha1HexOfFile(big, CancelSignal(&stop), text), 1);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_REQUEST_ABORTED));
}

} // namespace

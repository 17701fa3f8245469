/*
 * Checks CCryptoHelper and the byte helpers beside it against Crypto++ and fixed expectations. Key
 * derivation is compared with the library's own PBKDF2-HMAC-SHA256 run over the password's
 * UTF-16LE bytes, including a missing salt, zero iterations and cancellation. AES-GCM is checked
 * for a round trip at each key length, for refusing altered text, tag or IV, and for the codes and
 * error text it gives on bad arguments. The last test pins the little-endian increment, right
 * rotation and XOR helpers and the inputs they refuse.
 */
#include "storage/CryptoHelper.h"

#include "foundation/LastError.h"

#include <gtest/gtest.h>

#include <cryptopp/pwdbased.h>
#include <cryptopp/sha.h>

#include <QByteArray>

#include <cstring>
#include <vector>

namespace {

// Each UTF-16 code unit is written low byte first, the form the derivation must hash; U+0416
// becomes 0x16 0x04, and a character outside the BMP comes out as its two surrogate units.
QByteArray Utf16Le(const QString& s)
{
    QByteArray b;
    for (QChar c : s) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

// The expected 32-byte key, computed by Crypto++ alone with a purpose byte of 0, so it does not
// depend on the code under test.
QByteArray ReferencePbkdf2(const QByteArray& secret, const QByteArray& salt, unsigned iterations)
{
    QByteArray out(32, '\0');
    CryptoPP::PKCS5_PBKDF2_HMAC<CryptoPP::SHA256> kdf;
    kdf.DeriveKey(reinterpret_cast<CryptoPP::byte*>(out.data()), 32, 0,
                  reinterpret_cast<const CryptoPP::byte*>(secret.constData()), std::size_t(secret.size()),
                  reinterpret_cast<const CryptoPP::byte*>(salt.constData()), std::size_t(salt.size()), iterations);
    return out;
}

// Key byte i is i*7+1 (byte 3 is 22) and IV byte i is 0xA0+i, filled to full size whatever keyLen
// says, so cases differ only in the two lengths. The tag starts zeroed; decryption receives only
// this struct beside the text, so encryption must leave its tag here.
AesGcmKey MakeKey(DWORD keyLen, DWORD tagLen = 16)
{
    AesGcmKey k{};
    for (int i = 0; i < 32; ++i)
        k.key[i] = std::uint8_t(i * 7 + 1);
    for (int i = 0; i < 16; ++i)
        k.iv[i] = std::uint8_t(0xA0 + i);
    k.keyLen = keyLen;
    k.tagLen = tagLen;
    return k;
}

class CryptoHelper : public ::testing::Test {
protected:
    CCryptoHelper m_c;
};

TEST_F(CryptoHelper, IsValidAndMakesRandomBytes)
{
    QString text;
    EXPECT_TRUE(m_c.IsValid(text));
    std::uint8_t a[32] = {};
    std::uint8_t b[32] = {};
    QString error;
    ASSERT_TRUE(m_c.GenerateRandom(a, sizeof a, &error));
    ASSERT_TRUE(m_c.GenerateRandom(b, sizeof b, &error));
    // Two independent 32-byte draws match with probability 2^-256, so equal buffers mean the
    // generator repeated itself.
    EXPECT_NE(std::memcmp(a, b, sizeof a), 0);
}

TEST_F(CryptoHelper, Pbkdf2MatchesTheLibrary)
{
    const QByteArray salt32(32, '\x5A');
    // Each case pairs the arguments given to DeriveKeyPbkdf2 with what Crypto++ must be fed to
    // give the same key: no salt acts as a single zero byte, 0 iterations as 1, and the non-ASCII
    // password shows the text is hashed as UTF-16LE.
    struct Case {
        QString password;
        const QByteArray* salt;  // null: no salt given
        DWORD iterations;
        QByteArray refSalt;
        unsigned refIterations;
    } cases[] = {
        {QString(), nullptr, 1, QByteArray(1, '\0'), 1},
        {QStringLiteral("secret"), &salt32, 1000, salt32, 1000},
        {QStringLiteral(u"pässwörd Ж"), &salt32, 2, salt32, 2},
        {QStringLiteral("zero"), &salt32, 0, salt32, 1},
    };
    for (const Case& c : cases) {
        std::uint8_t key[32] = {};
        QString error;
        const int rc = m_c.DeriveKeyPbkdf2(c.password, c.salt ? c.salt->constData() : nullptr,
                                           c.salt ? std::size_t(c.salt->size()) : 0, c.iterations, key, CancelSignal(),
                                           &error);
        ASSERT_EQ(rc, 0) << error.toStdString();
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(key), 32),
                  ReferencePbkdf2(Utf16Le(c.password), c.refSalt, c.refIterations))
            << c.password.toStdString() << " " << c.iterations;
    }
}

TEST_F(CryptoHelper, Pbkdf2Cancel)
{
    const QByteArray salt(32, '\x01');
    std::uint8_t key[32];
    QString error;

    // The flag is first read after the second iteration: one iteration always completes.
    std::atomic<int> flag{1};
    // With one iteration the flag is never read, so even a set flag gives success and the full
    // correct key.
    EXPECT_EQ(m_c.DeriveKeyPbkdf2(u"pw", salt.constData(), 32, 1, key, CancelSignal(&flag), &error), 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(key), 32), ReferencePbkdf2(Utf16Le(QStringLiteral("pw")), salt, 1));

    // Prefilled so that the all-zero check below proves the cancelled call overwrote the buffer.
    std::memset(key, 0x77, sizeof key);
    error.clear();
    // Cancellation returns -2 and writes no error text, unlike a failure.
    EXPECT_EQ(m_c.DeriveKeyPbkdf2(u"pw", salt.constData(), 32, 100000, key, CancelSignal(&flag), &error), -2);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(key), 32), QByteArray(32, '\0'));

    // The event form of CancelSignal, set before the call, cancels the same way as the atomic
    // flag.
    auto event = std::make_shared<CancelEvent>();
    event->Set();
    EXPECT_EQ(m_c.DeriveKeyPbkdf2(u"pw", salt.constData(), 32, 100000, key, CancelSignal(event), &error), -2);
}

TEST_F(CryptoHelper, AesGcmRoundTripAndTampering)
{
    std::vector<std::uint8_t> plain(4080);
    for (std::size_t i = 0; i < plain.size(); ++i)
        plain[i] = std::uint8_t(i * 31);
    // AES-128, -192 and -256, each with a 16-byte tag.
    for (DWORD keyLen : {16u, 24u, 32u}) {
        AesGcmKey key = MakeKey(keyLen);
        std::vector<std::uint8_t> cipher(plain.size());
        std::vector<std::uint8_t> back(plain.size());
        QString error;
        ASSERT_TRUE(m_c.EncryptAesGcm(plain.data(), cipher.data(), plain.size(), key, &error)) << error.toStdString();
        EXPECT_NE(cipher, plain);
        // DecryptAesGcm returns 0 on success, 1 when authentication fails and 2 for bad arguments,
        // as these tests show.
        EXPECT_EQ(m_c.DecryptAesGcm(cipher.data(), back.data(), cipher.size(), key, &error), 0);
        EXPECT_EQ(back, plain);

        auto tampered = cipher;
        tampered[100] ^= 0x01;
        EXPECT_EQ(m_c.DecryptAesGcm(tampered.data(), back.data(), back.size(), key, &error), 1);
        EXPECT_EQ(back, std::vector<std::uint8_t>(back.size(), 0)) << "unauthenticated text must not be left behind";

        // Altering the stored tag, or the IV, with unchanged text must fail authentication as
        // well.
        AesGcmKey badTag = key;
        badTag.tag[15] ^= 0x80;
        EXPECT_EQ(m_c.DecryptAesGcm(cipher.data(), back.data(), back.size(), badTag, &error), 1);

        AesGcmKey otherIv = key;
        otherIv.iv[0] ^= 1;
        EXPECT_EQ(m_c.DecryptAesGcm(cipher.data(), back.data(), back.size(), otherIv, &error), 1);
    }
}

TEST_F(CryptoHelper, BadParameters)
{
    std::uint8_t in[16] = {1, 2, 3};
    std::uint8_t out[16] = {};
    // Each case breaks one rule: a null buffer, the same buffer for input and output, a key length
    // of 0, 33 or 20, or a tag length of 0 or 17.
    struct Case {
        const void* in;
        void* out;
        AesGcmKey key;
    } cases[] = {
        {nullptr, out, MakeKey(32)},
        {in, nullptr, MakeKey(32)},
        {in, in, MakeKey(32)},
        {in, out, MakeKey(0)},
        {in, out, MakeKey(33)},
        {in, out, MakeKey(20)},  // a length AES does not have
        {in, out, MakeKey(32, 0)},
        {in, out, MakeKey(32, 17)},
    };
    for (Case& c : cases) {
        QString error;
        EXPECT_FALSE(m_c.EncryptAesGcm(c.in, c.out, sizeof in, c.key, &error));
        EXPECT_EQ(error, QStringLiteral("Bad parameter"));
        error.clear();
        EXPECT_EQ(m_c.DecryptAesGcm(c.in, c.out, sizeof in, c.key, &error), 2);
        EXPECT_EQ(error, QStringLiteral("Bad parameter"));
        // Read after the decryption call, so that call itself must set ERROR_INVALID_PARAMETER.
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
}

TEST(CryptoBytes, RatchetSteps)
{
    // Byte 0 is least significant: the carry runs upward, {FF,FF,00} becomes {00,00,01}, and
    // all-FF wraps to zeros while still returning true.
    struct Inc {
        std::vector<std::uint8_t> in, out;
    } incs[] = {
        {{0x00}, {0x01}},
        {{0xFF, 0xFF, 0x00}, {0x00, 0x00, 0x01}},
        {{0xFF, 0xFF, 0xFF}, {0x00, 0x00, 0x00}},
        {{0xFE, 0x10}, {0xFF, 0x10}},
    };
    for (auto& c : incs) {
        EXPECT_TRUE(IncrementBytesLE(c.in.data(), c.in.size()));
        EXPECT_EQ(c.in, c.out);
    }

    std::vector<std::uint8_t> r = {0x01, 0x02, 0x03};
    // The last byte moves to the front; a single byte rotates onto itself.
    EXPECT_TRUE(RotateBytesRight(r.data(), r.size()));
    EXPECT_EQ(r, (std::vector<std::uint8_t>{0x03, 0x01, 0x02}));
    std::uint8_t single = 9;
    EXPECT_TRUE(RotateBytesRight(&single, 1));
    EXPECT_EQ(single, 9);

    std::vector<std::uint8_t> buf = {0xF0, 0x0F, 0xAA, 0x55};
    const std::uint8_t data[2] = {0xFF, 0xFF};
    // Only the first two bytes are combined with data; the rest of buf stays as it was.
    EXPECT_TRUE(XorBytes(buf.data(), buf.size(), data, 2));
    EXPECT_EQ(buf, (std::vector<std::uint8_t>{0x0F, 0xF0, 0xAA, 0x55}));

    // Null pointers, zero lengths and a buffer shorter than the data are refused with false.
    EXPECT_FALSE(IncrementBytesLE(nullptr, 1));
    EXPECT_FALSE(IncrementBytesLE(buf.data(), 0));
    EXPECT_FALSE(RotateBytesRight(nullptr, 3));
    EXPECT_FALSE(RotateBytesRight(buf.data(), 0));
    EXPECT_FALSE(XorBytes(buf.data(), 1, data, 2));
    EXPECT_FALSE(XorBytes(nullptr, 4, data, 2));
    EXPECT_FALSE(XorBytes(buf.data(), 4, nullptr, 2));
    EXPECT_FALSE(XorBytes(buf.data(), 4, data, 0));
}

} // namespace

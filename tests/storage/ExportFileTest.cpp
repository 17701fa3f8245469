// The export file checked against a second implementation of its layout
// written here with Crypto++ alone, and against a golden file made by it.
#include "storage/ExportFile.h"

#include "common/TestEnv.h"
#include "foundation/LastError.h"

#include <gtest/gtest.h>

#include <cryptopp/aes.h>
#include <cryptopp/gcm.h>
#include <cryptopp/pwdbased.h>
#include <cryptopp/sha.h>

#include <QBuffer>
#include <QFile>

#include <atomic>
#include <cstring>
#include <vector>

namespace {

// 10000 is the smallest count the header accepts, as IterationCount shows with 9999 being
// rejected.
constexpr DWORD kIterations = 10000;
// The non-ASCII characters exercise the UTF-16LE encoding fed to the key derivation.
const QString kPassword = QStringLiteral(u"pässwörd");

// Supplies a salt of 0..31 and a fixed IV so the reference, the product and the golden file start
// from the same header.
struct Fixed {
    std::uint8_t salt[32];
    std::uint8_t iv[16];
    Fixed()
    {
        for (int i = 0; i < 32; ++i)
            salt[i] = std::uint8_t(i);
        // The counter carries over several bytes within the first records.
        for (int i = 0; i < 16; ++i)
            iv[i] = i < 2 ? 0xFE : std::uint8_t(0xA0 + i);
    }
};

// The reference: the layout as documented, step by step.
struct Reference {
    // After Encrypt, key and iv hold the ratchet state that follows the last record, for
    // comparison with the product's key.
    std::uint8_t key[32];
    std::uint8_t iv[16];
    std::vector<QByteArray> tags;

    // Writes a 56-byte header: the magic in little-endian order at 0, the iteration count at 4,
    // the salt at 8 and the IV at 40. It then seals each 4080-byte chunk with AES-256-GCM under
    // the current key and IV, with no additional data, and writes the 16-byte tag before the
    // ciphertext, so a full record is 4096 bytes. It ratchets after each record.
    QByteArray Encrypt(const QString& password, const Fixed& f, DWORD iterations, const QByteArray& plain)
    {
        QByteArray out(56, '\0');
        const DWORD magic = 0x71A901D4u;
        for (int i = 0; i < 4; ++i) {
            out[i] = char((magic >> (8 * i)) & 0xFF);
            out[4 + i] = char((iterations >> (8 * i)) & 0xFF);
        }
        std::memcpy(out.data() + 8, f.salt, 32);
        std::memcpy(out.data() + 40, f.iv, 16);

        DeriveK1(password, f, iterations);
        std::memcpy(iv, f.iv, 16);
        // For example, 3 * 4080 + 100 bytes give four records, the last with 100 bytes of
        // ciphertext.
        for (qsizetype at = 0; at < plain.size(); at += 4080) {
            const QByteArray chunk = plain.mid(at, 4080);
            QByteArray cipher(chunk.size(), '\0');
            std::uint8_t tag[16];
            CryptoPP::GCM<CryptoPP::AES>::Encryption enc;
            enc.SetKeyWithIV(key, 32, iv, 16);
            enc.EncryptAndAuthenticate(reinterpret_cast<std::uint8_t*>(cipher.data()), tag, 16, iv, 16, nullptr, 0,
                                       reinterpret_cast<const std::uint8_t*>(chunk.constData()), size_t(chunk.size()));
            out += QByteArray(reinterpret_cast<const char*>(tag), 16) + cipher;
            tags.emplace_back(reinterpret_cast<const char*>(tag), 16);
            Ratchet(tag);
        }
        return out;
    }

    // Runs PBKDF2-HMAC-SHA256 over the password's UTF-16LE bytes, with no terminator, using the
    // 32-byte salt and the given count to produce a 32-byte key.
    void DeriveK1(const QString& password, const Fixed& f, DWORD iterations)
    {
        QByteArray utf16le;
        for (const QChar c : password) {
            utf16le += char(c.unicode() & 0xFF);
            utf16le += char(c.unicode() >> 8);
        }
        CryptoPP::PKCS5_PBKDF2_HMAC<CryptoPP::SHA256> kdf;
        kdf.DeriveKey(key, 32, 0, reinterpret_cast<const std::uint8_t*>(utf16le.constData()), size_t(utf16le.size()),
                      f.salt, 32, iterations);
    }

    void Ratchet(const std::uint8_t tag[16])
    {
        // Increments the IV as a little-endian counter from byte 0, stopping at the first byte
        // that does not wrap. With the fixed IV, FE FE becomes FF FE, then 00 FF, carrying into
        // byte 1 at the second record.
        for (int i = 0; i < 16; ++i) {
            if (++iv[i] != 0)
                break;
        }
        std::uint8_t rotated[32];
        // Rotates the key right by one byte and XORs the record's tag into its first 16 bytes, so
        // each key depends on every earlier tag.
        rotated[0] = key[31];
        std::memcpy(rotated + 1, key, 31);
        for (int i = 0; i < 16; ++i)
            rotated[i] ^= tag[i];
        std::memcpy(key, rotated, 32);
    }
};

QByteArray Plain(qsizetype size)
{
    // A deterministic pattern, so the reference, the product and the golden file all encrypt the
    // same bytes.
    QByteArray b(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        b[i] = char((i * 131 + i / 7) & 0xFF);
    return b;
}

class ExportFileTest : public ::testing::Test {
protected:
    // The product's writer: header, K1, records.
    QByteArray ProductEncrypt(const QString& password, DWORD iterations, const QByteArray& plain, AesGcmKey* keyAfter = nullptr)
    {
        ExportFileHeader h;
        h.iterations = iterations;
        std::memcpy(h.salt, m_fixed.salt, 32);
        std::memcpy(h.iv, m_fixed.iv, 16);
        std::uint8_t bytes[ExportFile::kHeaderSize];
        h.Encode(bytes);

        AesGcmKey key{};
        EXPECT_EQ(DeriveExportKey(m_crypto, password, h, key, CancelSignal(), nullptr), 0);
        QBuffer in;
        in.setData(plain);
        in.open(QIODevice::ReadOnly);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
        ExportBuffers buffers;
        EXPECT_TRUE(buffers.AllocateIn() && buffers.AllocateOut());
        ExportRecordOutcome outcome;
        // The key is read back after the run because EncryptExportRecords advances it record by
        // record, as the comparison with the reference's final ratchet state shows.
        EXPECT_TRUE(EncryptExportRecords(in, plain.size(), out, m_crypto, key, buffers, CancelSignal(), outcome));
        if (keyAfter)
            *keyAfter = key;
        return out.data();
    }

    // The product's reader; the outcome's step, and the plaintext in *plain.
    ExportRecordOutcome::Step ProductDecrypt(const QString& password, const QByteArray& file, QByteArray* plain)
    {
        // Decodes the header from the first kHeaderSize bytes and feeds the rest to the decryptor.
        // It keeps whatever plaintext was written before a failure, and keeps the record the
        // outcome names in m_lastRecord.
        EXPECT_GE(file.size(), ExportFile::kHeaderSize);
        const ExportFileHeader h = ExportFileHeader::Decode(reinterpret_cast<const std::uint8_t*>(file.constData()));
        EXPECT_TRUE(h.IsAcceptable());
        AesGcmKey key{};
        EXPECT_EQ(DeriveExportKey(m_crypto, password, h, key, CancelSignal(), nullptr), 0);
        QBuffer in;
        in.setData(file.mid(ExportFile::kHeaderSize));
        in.open(QIODevice::ReadOnly);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        ExportBuffers buffers;
        EXPECT_TRUE(buffers.AllocateIn() && buffers.AllocateOut());
        ExportRecordOutcome outcome;
        DecryptExportRecords(in, in.size(), out, m_crypto, key, buffers, CancelSignal(), outcome);
        *plain = out.data();
        m_lastRecord = outcome.record;
        return outcome.step;
    }

    static QString GoldenPath() { return TestEnv::SourceDir() + QStringLiteral("/storage/fixtures/golden.plkracsv"); }

    CCryptoHelper m_crypto;
    Fixed m_fixed;
    // The record number from the last ProductDecrypt, counted from 1 as the damaged-record test
    // shows.
    int m_lastRecord = 0;
};

TEST_F(ExportFileTest, MatchesTheReferenceInBothDirections)
{
    // Three full records and a short one.
    const QByteArray plain = Plain(3 * 4080 + 100);
    Reference ref;
    const QByteArray expected = ref.Encrypt(kPassword, m_fixed, kIterations, plain);

    // K1 alone.
    ExportFileHeader h;
    h.iterations = kIterations;
    std::memcpy(h.salt, m_fixed.salt, 32);
    std::memcpy(h.iv, m_fixed.iv, 16);
    AesGcmKey k1{};
    ASSERT_EQ(DeriveExportKey(m_crypto, kPassword, h, k1, CancelSignal(), nullptr), 0);
    Reference first;
    first.DeriveK1(kPassword, m_fixed, kIterations);
    // The product's first key must equal the reference's, and its IV must be the header's IV.
    EXPECT_EQ(0, std::memcmp(k1.key, first.key, 32));
    EXPECT_EQ(0, std::memcmp(k1.iv, m_fixed.iv, 16));
    EXPECT_EQ(k1.keyLen, 32u);
    EXPECT_EQ(k1.tagLen, 16u);

    AesGcmKey after{};
    const QByteArray written = ProductEncrypt(kPassword, kIterations, plain, &after);
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_EQ(written.left(56), expected.left(56));
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(written.mid(56 + r * 4096, 16), ref.tags[size_t(r)]) << "tag of record " << r + 1;
    EXPECT_EQ(written, expected);
    // The ratchet ends where the reference's does.
    EXPECT_EQ(0, std::memcmp(after.key, ref.key, 32));
    EXPECT_EQ(0, std::memcmp(after.iv, ref.iv, 16));

    QByteArray read;
    EXPECT_EQ(ProductDecrypt(kPassword, expected, &read), ExportRecordOutcome::Done);
    EXPECT_EQ(read, plain);
}

TEST_F(ExportFileTest, GoldenFile)
{
    const QByteArray plain = Plain(4081);
    Reference ref;
    const QByteArray expected = ref.Encrypt(kPassword, m_fixed, kIterations, plain);
    // Setting the variable rewrites the golden file from the reference; it is then read back and
    // checked like any other run.
    if (qEnvironmentVariableIsSet("PELKORA_WRITE_GOLDEN")) {
        QFile f(GoldenPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(expected);
    }
    QFile f(GoldenPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "missing golden file; PELKORA_WRITE_GOLDEN=1 makes it";
    const QByteArray golden = f.readAll();
    EXPECT_EQ(expected, golden);
    // The product must also match the golden file, so a change in either the writer or the
    // reference is caught.
    EXPECT_EQ(ProductEncrypt(kPassword, kIterations, plain), golden);
    QByteArray read;
    EXPECT_EQ(ProductDecrypt(kPassword, golden, &read), ExportRecordOutcome::Done);
    EXPECT_EQ(read, plain);
}

TEST_F(ExportFileTest, RecordSizes)
{
    struct Case {
        qsizetype plain;
        qsizetype file;
    };
    // One byte gives 56 + 16 + 1. 4080 bytes exactly fill a record with no empty record after it.
    // 4081 spills one byte into a second record of 17 bytes. 8160 bytes make two full records.
    for (const Case c : {Case{1, 56 + 17}, Case{4080, 56 + 4096}, Case{4081, 56 + 4096 + 17}, Case{8160, 56 + 2 * 4096}})
        EXPECT_EQ(ProductEncrypt(QString(), kIterations, Plain(c.plain)).size(), c.file) << c.plain;
}

TEST_F(ExportFileTest, IterationCount)
{
    struct Case {
        QString password;
        DWORD setting;
        DWORD expected;
    };
    // An empty password raises the count to 100000 whatever the setting. With a password, settings
    // below 10000 rise to 10000 and higher settings are kept.
    const Case cases[] = {
        {QString(), 500, 100000},       {QStringLiteral("pw"), 500, 10000},
        {QStringLiteral("pw"), 9999, 10000}, {QStringLiteral("pw"), 250000, 250000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportIterationCount(c.password, c.setting), c.expected) << c.setting;

    ExportFileHeader h;
    h.iterations = 9999;
    EXPECT_FALSE(h.IsAcceptable());
    h.iterations = 10000;
    EXPECT_TRUE(h.IsAcceptable());
    // One wrong bit in the magic is enough for the header to be refused.
    h.magic = 0x71A901D5u;
    EXPECT_FALSE(h.IsAcceptable());
}

TEST_F(ExportFileTest, DamagedRecordsAndWrongPasswords)
{
    const QByteArray file = ProductEncrypt(kPassword, kIterations, Plain(3 * 4080 + 5));
    QByteArray read;
    // A wrong password fails authentication at the first record, so no plaintext is written.
    EXPECT_EQ(ProductDecrypt(QStringLiteral("passwörd"), file, &read), ExportRecordOutcome::NotAuthentic);
    EXPECT_EQ(m_lastRecord, 1);
    EXPECT_TRUE(read.isEmpty());

    QByteArray third = file;
    // The flipped byte lies 100 bytes into the third record, within its ciphertext. The first two
    // records decrypt and the third is rejected.
    third[56 + 2 * 4096 + 100] = char(third[56 + 2 * 4096 + 100] ^ 0x01);
    EXPECT_EQ(ProductDecrypt(kPassword, third, &read), ExportRecordOutcome::NotAuthentic);
    EXPECT_EQ(m_lastRecord, 3);
    EXPECT_EQ(read.size(), 2 * 4080);  // nothing of the bad record

    // A tail shorter than a tag is not a record.
    EXPECT_EQ(ProductDecrypt(kPassword, file.left(56 + 4096 + 10), &read), ExportRecordOutcome::ShortRecord);
}

// A device that asks the loop to stop once it has been read from.
class StoppingBuffer : public QBuffer {
public:
    explicit StoppingBuffer(std::atomic<int>& flag) : m_flag(flag) {}

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // Every read raises the flag that the cancel signal watches, so the stop comes as soon as
        // the first record is read.
        m_flag = 1;
        return QBuffer::readData(data, maxSize);
    }

private:
    std::atomic<int>& m_flag;
};

TEST_F(ExportFileTest, StopsBetweenRecords)
{
    std::atomic<int> flag{0};
    StoppingBuffer in(flag);
    in.setData(Plain(3 * 4080));
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // A zeroed key with only its lengths set is enough, because nothing written is checked.
    AesGcmKey key{};
    key.keyLen = 32;
    key.tagLen = 16;
    ExportBuffers buffers;
    ASSERT_TRUE(buffers.AllocateIn() && buffers.AllocateOut());
    ExportRecordOutcome outcome;
    // The run returns false, names record 1 as where it stopped, writes nothing, and sets
    // ERROR_CANCELLED.
    EXPECT_FALSE(EncryptExportRecords(in, in.size(), out, m_crypto, key, buffers, CancelSignal(&flag), outcome));
    EXPECT_EQ(outcome.step, ExportRecordOutcome::Stopped);
    EXPECT_EQ(outcome.record, 1);
    EXPECT_EQ(out.size(), 0);  // the record read when the stop came is not written
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CANCELLED));
}

} // namespace

/*
 * Tests for CValueScrambler, which turns typed values into keyed hex BLOB literals and reads them
 * back out of SQLite result columns. The fixture opens an in-memory database, derives the key from
 * the built-in phrase and gives the scrambler that key buffer. Each test encodes a value, passes
 * the literal through a SELECT with Row, and hands column 0 to one of the GetScrambled readers.
 * Checks cover round trips, fixed literals from earlier runs, the byte layout after the key is
 * removed, tamper detection, key derivation, refused input, the size limit, type conversion
 * between readers, and log lines found by searching the raw event log file.
 */
#include "storage/ValueScrambler.h"

#include "foundation/EventLog.h"
#include "foundation/EventStore.h"
#include "storage/SettingsStore.h"

#include <gtest/gtest.h>

#include <cryptopp/sha.h>

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The built-in phrase as a QString. SetUp derives the key from it, and tests use it to compare
// phrases and to make sure it never shows up in the log.
const QString kDefaultPhrase = QString::fromUtf16(CValueScrambler::kDefaultKeyPhrase);

// Reads values back the way the database does: the literal goes through
// SQLite and comes out of a BLOB column.
class ValueScrambler : public ::testing::Test {
protected:
    // An ASSERT failure here stops the test before its body runs. m_key has to be filled by
    // MakeKey before SetKeyView. Both are fixture members, so the key buffer lives as long as the
    // scrambler.
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open(":memory:", &m_db), SQLITE_OK);
        ASSERT_TRUE(CValueScrambler::MakeKey(kDefaultPhrase, m_key));
        m_s.SetKeyView(m_key);
    }
    // The statement is finalized before the connection is closed. sqlite3_finalize does nothing
    // when no statement was ever prepared.
    void TearDown() override
    {
        sqlite3_finalize(m_stmt);
        sqlite3_close(m_db);
    }

    // Only one statement is alive at a time, because each call finalizes the previous one. A
    // returned pointer is therefore valid only until the next Row call or TearDown. Failures are
    // non-fatal EXPECTs, so a bad literal shows up in the reader's own result as well.
    sqlite3_stmt* Row(const QString& sqlValue)
    {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        const QByteArray sql = QStringLiteral("SELECT %1").arg(sqlValue).toUtf8();
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql.constData(), -1, &m_stmt, nullptr), SQLITE_OK) << sql.left(80).constData();
        EXPECT_EQ(sqlite3_step(m_stmt), SQLITE_ROW);
        return m_stmt;
    }

    // Removes the leading "x'" and the closing quote to leave the hex digits. For example,
    // "x'ab12'" has size 7, and mid(2, 4) gives "ab12".
    QString Frame(const QString& literal) { return literal.mid(2, literal.size() - 3); }

    // Searches the raw event log file, so the check holds whatever its record layout.
    static bool LogContains(const QString& text)
    {
        // If the log file cannot be opened, the answer is false. The text is searched both as
        // UTF-8 and as raw UTF-16 bytes, so a match is found whichever encoding the store writes.
        QFile f(gEventLog.Store()->Path());
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QByteArray all = f.readAll();
        return all.contains(text.toUtf8()) ||
               all.contains(QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
    }

    // Stays all zero until SetUp fills it through MakeKey.
    std::uint8_t m_key[CValueScrambler::kKeySize] = {};
    CValueScrambler m_s;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

// Several cases are included on purpose: a surrogate pair, 600 UTF-8 bytes that need the length
// word, a frame over 64 KiB, and leading byte-order marks that must be kept as text rather than
// dropped.
TEST_F(ValueScrambler, TextRoundTrip)
{
    const QString texts[] = {
        QString(),
        QStringLiteral("A"),
        QStringLiteral(u"Żółć € 𝄞 O'Brien"),
        QString(300, QChar(u'ж')),      // length word above 0
        QString(70000, QChar(u'x')),     // frame above 64 KiB
        QChar(0xFEFF) + QStringLiteral("leading mark"),
        QChar(0xFFFE) + QStringLiteral("leading swapped mark"),
    };
    for (const QString& t : texts) {
        const QString literal = m_s.EncodeString(t);
        // Every literal must be an SQL blob literal of the form x'…', since Row splices it
        // straight into a SELECT.
        ASSERT_TRUE(literal.startsWith(QLatin1String("x'")) && literal.endsWith(QLatin1Char('\''))) << t.size();
        // Starts as "junk" so the test proves the reader overwrites the output, including with an
        // empty string.
        QString back = QStringLiteral("junk");
        QString error;
        EXPECT_TRUE(m_s.GetScrambledText(Row(literal), 0, back, &error)) << error.toStdString();
        EXPECT_EQ(back, t) << t.size();
    }
    // The frame is 6 bytes plus the UTF-8 payload, two hex digits a byte.
    EXPECT_EQ(Frame(m_s.EncodeString(QString())).size(), 12);
    // "A" is one UTF-8 byte, so the frame is 1 + 6 = 7 bytes, which is 14 hex digits.
    EXPECT_EQ(Frame(m_s.EncodeString(QStringLiteral("A"))).size(), 14);
    // "ж" takes two UTF-8 bytes, so the frame is 8 bytes, which is 16 hex digits.
    EXPECT_EQ(Frame(m_s.EncodeString(QStringLiteral(u"ж"))).size(), 16);
    QString one;
    // The second argument limits how many characters are stored. With 1, "abc" reads back as "a".
    EXPECT_TRUE(m_s.GetScrambledText(Row(m_s.EncodeString(QStringLiteral("abc"), 1)), 0, one, nullptr));
    EXPECT_EQ(one, QStringLiteral("a"));
}

TEST_F(ValueScrambler, NumberAndDateRoundTrip)
{
    for (std::int64_t v : {std::int64_t(0), std::int64_t(-1), std::numeric_limits<std::int64_t>::min(),
                           std::numeric_limits<std::int64_t>::max()}) {
        // Starts at 7 so that reading 0 back really comes from the frame.
        std::int64_t back = 7;
        EXPECT_TRUE(m_s.GetScrambledInt64(Row(m_s.EncodeInt64(v)), 0, back, nullptr));
        EXPECT_EQ(back, v);
    }
    std::int32_t i = 0;
    EXPECT_TRUE(m_s.GetScrambledInt(Row(m_s.EncodeInt(-1)), 0, i, nullptr));
    EXPECT_EQ(i, -1);
    EXPECT_TRUE(m_s.GetScrambledInt(Row(m_s.EncodeInt(std::numeric_limits<std::int32_t>::min())), 0, i, nullptr));
    EXPECT_EQ(i, std::numeric_limits<std::int32_t>::min());

    // The values are compared exactly, so every bit must survive, including those of a subnormal
    // value and of infinity.
    for (double v : {0.0, -1.5, 0.1, 1e300, -4.9e-324, std::numeric_limits<double>::infinity()}) {
        double back = 7;
        EXPECT_TRUE(m_s.GetScrambledDouble(Row(m_s.EncodeDouble(v)), 0, back, nullptr));
        EXPECT_EQ(back, v);
    }

    const OleDateTime when(2024, 2, 29, 13, 45, 10);
    OleDateTime back;
    EXPECT_TRUE(m_s.GetScrambledDate(Row(m_s.EncodeDate(&when)), 0, back, nullptr));
    EXPECT_TRUE(back.IsValid());
    EXPECT_EQ(back.Value(), when.Value());

    // No date, an invalid date and a null date all store an empty date, read back as invalid with success.
    const OleDateTime invalid = OleDateTime::Invalid();
    // A null pointer, an invalid date and a null date all encode to a 12-digit frame with an empty
    // payload. The reader reports success and sets the output to invalid; the output was first set
    // to a valid date so the change can be seen.
    const OleDateTime null = OleDateTime::Null();
    for (const OleDateTime* d : {static_cast<const OleDateTime*>(nullptr), &invalid, &null}) {
        const QString literal = m_s.EncodeDate(d);
        EXPECT_EQ(Frame(literal).size(), 12);
        back = when;
        EXPECT_TRUE(m_s.GetScrambledDate(Row(literal), 0, back, nullptr));
        EXPECT_EQ(back.GetStatus(), OleDateTime::invalid);
    }
}

// Frames stored by earlier runs must read the same forever: these literals
// were written under the built-in phrase and stand for every database in use.
TEST_F(ValueScrambler, StoredFramesStillRead)
{
    const OleDateTime when(2024, 2, 29, 13, 45, 10);
    std::int64_t i64 = 0;
    QString text = QStringLiteral("junk");
    double d = 0;
    OleDateTime date;
    // These literals are fixed. Any change to the frame format or to how the key is derived makes
    // these reads fail.
    EXPECT_TRUE(m_s.GetScrambledInt64(Row(QStringLiteral("x'e3ccce83c774a0ffd9a22c815016'")), 0, i64, nullptr));
    EXPECT_EQ(i64, -1234567890123LL);
    EXPECT_TRUE(m_s.GetScrambledText(Row(QStringLiteral("x'fa423ec300498583e2da0e1db00d2ba65cf8e19e658c4c'")), 0, text, nullptr));
    EXPECT_EQ(text, QStringLiteral(u"Żółć € 𝄞"));
    EXPECT_TRUE(m_s.GetScrambledDouble(Row(QStringLiteral("x'e34bfb78c3fa004bb59dd1f85016'")), 0, d, nullptr));
    EXPECT_EQ(d, -1234.5625);
    EXPECT_TRUE(m_s.GetScrambledDate(Row(QStringLiteral("x'e3f1d7778bacb225c01d72f55016'")), 0, date, nullptr));
    EXPECT_EQ(date.Value(), when.Value());
    // The shortest frame: 6 bytes with no payload, which reads as empty text.
    EXPECT_TRUE(m_s.GetScrambledText(Row(QStringLiteral("x'ebf2df4ca14d'")), 0, text, nullptr));
    EXPECT_TRUE(text.isEmpty());
}

// The frame laid out by hand: length byte and word, type bits, payload and
// check word, after the key is taken off.
TEST_F(ValueScrambler, FrameLayout)
{
    const OleDateTime when(2024, 2, 29, 13, 45, 10);
    // Puts a 64-bit value into 8 bytes, lowest byte first.
    auto le64 = [](std::uint64_t v) {
        QByteArray b(8, '\0');
        for (int i = 0; i < 8; ++i)
            b[i] = char(v >> (8 * i));
        return b;
    };
    // Copies the bit pattern of a double into an integer without converting the number.
    auto bits = [](double v) {
        std::uint64_t u;
        std::memcpy(&u, &v, sizeof u);
        return u;
    };
    const QString nonAscii = QStringLiteral(u"Żółć € 𝄞");  // 17 UTF-8 bytes: an odd checked length
    const QString long300(300, QChar(u'ж'));               // 600 bytes: the length word is above 0
    // The type codes the test expects in the low two bits of byte 1 are 0 for text, 1 for double,
    // 2 for int64 and 3 for date.
    struct Case {
        const char* name;
        QString literal;
        int type;
        QByteArray payload;
    } cases[] = {
        {"int64", m_s.EncodeInt64(-1234567890123LL), 2, le64(std::uint64_t(-1234567890123LL))},
        {"text", m_s.EncodeString(nonAscii), 0, nonAscii.toUtf8()},
        {"long text", m_s.EncodeString(long300), 0, long300.toUtf8()},
        {"double", m_s.EncodeDouble(-1234.5625), 1, le64(bits(-1234.5625))},
        {"date", m_s.EncodeDate(&when), 3, le64(bits(when.Value()))},
        {"empty text", m_s.EncodeString(QString()), 0, QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Turns the hex back into bytes and XORs each byte with the key byte at the same position,
        // repeating the key every kKeySize bytes.
        QByteArray f = QByteArray::fromHex(Frame(c.literal).toLatin1());
        for (qsizetype i = 0; i < f.size(); ++i)
            f[i] = char(f[i] ^ m_key[i % CValueScrambler::kKeySize]);
        const auto byte = [&f](qsizetype i) { return std::uint32_t(std::uint8_t(f[i])); };
        // The frame length is the payload plus 6. For the 17-byte nonAscii text, n is 23.
        const std::uint32_t n = std::uint32_t(c.payload.size()) + 6;
        ASSERT_EQ(f.size(), qsizetype(n));
        // Byte 0 holds the low byte of n XORed with a fixed value.
        EXPECT_EQ(byte(0), (n & 0xFF) ^ 0x3B);
        EXPECT_EQ(byte(1) & 3, std::uint32_t(c.type));
        EXPECT_EQ(f.mid(2, n - 6), c.payload);
        // The last two bytes hold n >> 8 XORed with a fixed value. For the 600-byte text, n is 606
        // and n >> 8 is 2.
        EXPECT_EQ(byte(n - 2) | (byte(n - 1) << 8), (n >> 8) ^ 0xB762);
        // The check word XORs little-endian 16-bit words over the first n - 4 bytes, and an odd
        // last byte counts alone. For n = 23 this covers 19 bytes, so byte 18 is the last word on
        // its own.
        std::uint32_t check = 0x2819;
        for (std::uint32_t i = 0; i < n - 4; i += 2)
            check ^= byte(i) | (i + 1 < n - 4 ? byte(i + 1) << 8 : 0);
        EXPECT_EQ(byte(n - 4) | (byte(n - 3) << 8), check);
    }
}

TEST_F(ValueScrambler, AnyChangedHexDigitIsMalformed)
{
    for (const QString& literal : {m_s.EncodeString(QStringLiteral("A")), m_s.EncodeString(QStringLiteral("AB")),
                                   m_s.EncodeDouble(2.5), m_s.EncodeString(QString(300, QChar(u'q')))}) {
        // Every hex digit is tried for the short literals. The 300-character one is sampled every
        // 37 positions to keep the run short.
        for (qsizetype pos = 2; pos < literal.size() - 1; pos += literal.size() > 100 ? 37 : 1) {
            QString damaged = literal;
            // Replacing the digit with '0', or with '8' when it already is '0', guarantees the
            // digit really changes.
            damaged[pos] = damaged[pos] == QLatin1Char('0') ? QLatin1Char('8') : QLatin1Char('0');
            QString text;
            QString error;
            EXPECT_FALSE(m_s.GetScrambledText(Row(damaged), 0, text, &error)) << pos;
            EXPECT_EQ(error, QStringLiteral("Malformed data")) << pos;
            EXPECT_TRUE(text.isEmpty());
        }
    }
    // A frame cut short is refused too.
    const QString literal = m_s.EncodeString(QStringLiteral("Hello"));
    QString error;
    QString text;
    // Removing three characters drops the closing quote and the last byte's two hex digits; the
    // quote is then put back to keep a valid literal.
    EXPECT_FALSE(m_s.GetScrambledText(Row(literal.left(literal.size() - 3) + QLatin1Char('\'')), 0, text, &error));
    EXPECT_EQ(error, QStringLiteral("Malformed data"));
    // Two bytes are fewer than the 6 bytes that even an empty frame has.
    EXPECT_FALSE(m_s.GetScrambledText(Row(QStringLiteral("x'0102'")), 0, text, &error));
    EXPECT_EQ(error, QStringLiteral("Malformed data"));
    // The refusals above must leave log entries tagged with these codes.
    EXPECT_TRUE(LogContains(QStringLiteral("[442] ")));
    EXPECT_TRUE(LogContains(QStringLiteral("[440] ")));
}

// The key is worked out independently: SHA-1 of the Latin-1 phrase, with each 4-byte word of the
// 20-byte digest reversed.
TEST_F(ValueScrambler, KeyIsTheDigestOfThePhraseWordByWord)
{
    // Standard SHA-1 of the phrase (ASCII) with each 32-bit word byte-reversed.
    const QByteArray phrase = kDefaultPhrase.toLatin1();
    CryptoPP::byte d[20];
    CryptoPP::SHA1().CalculateDigest(d, reinterpret_cast<const CryptoPP::byte*>(phrase.constData()), std::size_t(phrase.size()));
    std::uint8_t key[20];
    for (int w = 0; w < 5; ++w)
        for (int b = 0; b < 4; ++b)
            key[4 * w + b] = d[4 * w + 3 - b];
    // A scrambler built from this hand-made key can read what m_s wrote only if both keys are
    // equal.
    const CValueScrambler explicitKey(key);
    QString back;
    EXPECT_TRUE(explicitKey.GetScrambledText(Row(m_s.EncodeString(QStringLiteral("Pelkora"))), 0, back, nullptr));
    EXPECT_EQ(back, QStringLiteral("Pelkora"));

    // Without the setting the built-in phrase is used.
    std::uint8_t userKey[CValueScrambler::kKeySize];
    // A SettingsStore without the phrase value gives the same key as the built-in phrase, so a
    // frame from m_s reads back.
    ASSERT_TRUE(CValueScrambler::MakeKey(SettingsStore(), userKey));
    EXPECT_TRUE(CValueScrambler(userKey).GetScrambledText(Row(m_s.EncodeString(QStringLiteral("x"))), 0, back, nullptr));
    EXPECT_EQ(back, QStringLiteral("x"));

    // An empty key span leaves the scrambler without a key.
    EXPECT_FALSE(CValueScrambler(std::span<const std::uint8_t>()).HasKey());
}

TEST_F(ValueScrambler, ConfiguredPhraseChangesTheKeyAndIsNeverLogged)
{
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("s.ini")));
    const QString secret = QStringLiteral("my-own-secret-phrase-0042");
    // The phrase is stored under the value name that MakeKey reads.
    ASSERT_TRUE(settings.WriteString(QString::fromUtf16(CValueScrambler::kKeyPhraseValueName), secret));
    std::uint8_t otherKey[CValueScrambler::kKeySize];
    ASSERT_TRUE(CValueScrambler::MakeKey(settings, otherKey));
    const CValueScrambler other(otherKey);

    QString back;
    QString error;
    EXPECT_TRUE(other.GetScrambledText(Row(other.EncodeString(QStringLiteral("v"))), 0, back, nullptr));
    EXPECT_EQ(back, QStringLiteral("v"));
    // A frame written under the default key is reported to the other key as malformed data, not
    // returned as wrong text.
    EXPECT_FALSE(other.GetScrambledText(Row(m_s.EncodeString(QStringLiteral("v"))), 0, back, &error));
    EXPECT_EQ(error, QStringLiteral("Malformed data"));
    // A failed read must log neither the configured phrase nor the built-in one.
    EXPECT_FALSE(LogContains(secret));
    EXPECT_FALSE(LogContains(kDefaultPhrase));

    // An empty value counts as missing.
    ASSERT_TRUE(settings.WriteString(QString::fromUtf16(CValueScrambler::kKeyPhraseValueName), QString()));
    EXPECT_EQ(CValueScrambler::ReadKeyPhrase(settings), kDefaultPhrase);
}

TEST_F(ValueScrambler, RefusedInput)
{
    // One 8-byte double serves as the data for every case. Only the declared size and type change.
    const double d = 1.0;
    struct Case {
        const void* data;
        int size;
        int type;
        const char* error;
    } cases[] = {
        {&d, 8, 4, "Wrong data type: 4"},
        {&d, 4, ScrambledDouble, "Wrong data size for the type"},
        {&d, 4, ScrambledInteger, "Wrong data size for the type"},
        {&d, 4, ScrambledDate, "Wrong data size for the type"},
        {nullptr, 8, ScrambledDouble, "Wrong data size for the type"},
        {u"abc", 3, ScrambledText, "Failed to determine string length for UTF-8 conversion. Code: 87"},
    };
    for (const Case& c : cases) {
        // The "keep" text checks that a refused call leaves the output literal untouched.
        QString sql = QStringLiteral("keep");
        QString error;
        // The cases cover an unknown type 4, a size of 4 for the 8-byte types, null data, and text
        // given as an odd 3 bytes; the last case gets the error with code 87.
        EXPECT_FALSE(m_s.ScrambleValue(c.data, c.size, c.type, sql, &error)) << c.error;
        EXPECT_EQ(error, QLatin1String(c.error));
        EXPECT_EQ(sql, QStringLiteral("keep"));
    }

    // A default-constructed scrambler has no key, so encoding and decoding are both refused.
    CValueScrambler noKey;
    QString sql;
    QString error;
    EXPECT_FALSE(noKey.ScrambleValue(&d, 8, ScrambledDouble, sql, &error));
    EXPECT_EQ(error, QStringLiteral("No key"));
    // The Encode helpers return an empty string when they fail, not a literal.
    EXPECT_TRUE(noKey.EncodeInt(1).isEmpty());
    int type = 0;
    int size = 1;
    EXPECT_EQ(noKey.UnscrambleValue("abcdefgh", 8, type, size, &error), nullptr);
    EXPECT_EQ(error, QStringLiteral("No key"));
    // When decoding fails, the type is set to ScrambledMalformed and the size to 0.
    EXPECT_EQ(type, int(ScrambledMalformed));
    EXPECT_EQ(size, 0);
    // A scrambler that has a key still refuses null data, with its own error text.
    EXPECT_EQ(m_s.UnscrambleValue(nullptr, 8, type, size, &error), nullptr);
    EXPECT_EQ(error, QStringLiteral("No data to review"));
}

TEST_F(ValueScrambler, LargestFrame)
{
    // The largest text that still fits, counted in characters, from the frame limit and the fixed
    // overhead.
    const int maxPayload = int(CValueScrambler::kMaxFrameSize) - CValueScrambler::kFrameOverhead;
    QString text(maxPayload, QLatin1Char('z'));
    QByteArray frame;
    QString error;
    // The input is given as raw UTF-16 bytes, two per character, not as UTF-8.
    ASSERT_TRUE(m_s.ScrambleToFrame(text.utf16(), int(text.size() * 2), ScrambledText, frame, &error));
    EXPECT_EQ(frame.size(), qsizetype(CValueScrambler::kMaxFrameSize));
    int type = -1;
    int size = 0;
    auto payload = m_s.UnscrambleValue(frame.constData(), int(frame.size()), type, size, &error);
    ASSERT_NE(payload, nullptr) << error.toStdString();
    EXPECT_EQ(type, int(ScrambledText));
    // The size reported is two bytes more than the UTF-16 text, (maxPayload + 1) * 2.
    EXPECT_EQ(size, (maxPayload + 1) * 2);

    // One more character pushes the frame past kMaxFrameSize, and the error gives the size that
    // was too large.
    text += QLatin1Char('z');
    EXPECT_FALSE(m_s.ScrambleToFrame(text.utf16(), int(text.size() * 2), ScrambledText, frame, &error));
    EXPECT_EQ(error, QStringLiteral("Data is too long: 16777216"));
}

TEST_F(ValueScrambler, ReadersConvertBetweenTypes)
{
    QString text;
    std::int64_t i64 = 0;
    double d = 0;
    OleDateTime date;
    QString error;

    // An int64 becomes decimal text, a double gets six decimals, and a date uses month/day/year
    // with a 12-hour clock.
    EXPECT_TRUE(m_s.GetScrambledText(Row(m_s.EncodeInt64(-42)), 0, text, nullptr));
    EXPECT_EQ(text, QStringLiteral("-42"));
    EXPECT_TRUE(m_s.GetScrambledText(Row(m_s.EncodeDouble(2.75)), 0, text, nullptr));
    EXPECT_EQ(text, QStringLiteral("2.750000"));
    const OleDateTime midnight(2023, 1, 5, 0, 0, 0);
    EXPECT_TRUE(m_s.GetScrambledText(Row(m_s.EncodeDate(&midnight)), 0, text, nullptr));
    EXPECT_EQ(text, QStringLiteral("1/5/2023 12:00:00 AM"));

    // A double goes to an integer by truncating toward zero, so -2.75 gives -2.
    EXPECT_TRUE(m_s.GetScrambledInt64(Row(m_s.EncodeDouble(-2.75)), 0, i64, nullptr));
    EXPECT_EQ(i64, -2);
    // Leading spaces are skipped and trailing junk is ignored. A number that overflows is clamped
    // to the int64 maximum, and a date gives its whole serial value.
    EXPECT_TRUE(m_s.GetScrambledInt64(Row(m_s.EncodeString(QStringLiteral(" -17xyz"))), 0, i64, nullptr));
    EXPECT_EQ(i64, -17);
    EXPECT_TRUE(m_s.GetScrambledInt64(Row(m_s.EncodeString(QStringLiteral("99999999999999999999"))), 0, i64, nullptr));
    EXPECT_EQ(i64, std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(m_s.GetScrambledInt64(Row(m_s.EncodeDate(&midnight)), 0, i64, nullptr));
    EXPECT_EQ(i64, std::int64_t(midnight.Value()));

    // Text is read up to the first character that is not part of the number, so "3.5e2 apples"
    // gives 350.
    EXPECT_TRUE(m_s.GetScrambledDouble(Row(m_s.EncodeString(QStringLiteral("3.5e2 apples"))), 0, d, nullptr));
    EXPECT_EQ(d, 350.0);
    EXPECT_TRUE(m_s.GetScrambledDouble(Row(m_s.EncodeInt64(-8)), 0, d, nullptr));
    EXPECT_EQ(d, -8.0);

    // A double is taken as a date serial unchanged. ISO-style text is parsed into a date.
    EXPECT_TRUE(m_s.GetScrambledDate(Row(m_s.EncodeDouble(45000.5)), 0, date, nullptr));
    EXPECT_EQ(date.Value(), 45000.5);
    EXPECT_TRUE(m_s.GetScrambledDate(Row(m_s.EncodeString(QStringLiteral("2021-03-04T05:06:07"))), 0, date, nullptr));
    EXPECT_EQ(date.Value(), OleDateTime(2021, 3, 4, 5, 6, 7).Value());

    // Values that do not fit the reader's type are refused, never truncated at random.
    struct Refusal {
        QString literal;
        int reader;  // 0 int64, 1 int32, 2 text, 3 date, 4 double
        const char* error;
    } refusals[] = {
        {m_s.EncodeDouble(1e19), 0, "Value does not fit in a 64-bit integer"},
        {m_s.EncodeDouble(-1e19), 0, "Value does not fit in a 64-bit integer"},
        {m_s.EncodeDouble(std::nan("")), 0, "Value does not fit in a 64-bit integer"},
        {m_s.EncodeInt64(5000000000LL), 1, "Value is larger than a 32-bit integer can hold"},
        {m_s.EncodeDate(nullptr), 2, "Empty date"},
        {m_s.EncodeDate(nullptr), 4, "Empty date"},
        {m_s.EncodeString(QStringLiteral("not a date")), 3, "Value is not a date"},
    };
    for (const Refusal& r : refusals) {
        std::int32_t i32 = 0;
        // Starts as TRUE so any false result comes from the reader.
        BOOL ok = TRUE;
        switch (r.reader) {
        case 0: ok = m_s.GetScrambledInt64(Row(r.literal), 0, i64, &error); break;
        case 1: ok = m_s.GetScrambledInt(Row(r.literal), 0, i32, &error); break;
        case 2: ok = m_s.GetScrambledText(Row(r.literal), 0, text, &error); break;
        case 3: ok = m_s.GetScrambledDate(Row(r.literal), 0, date, &error); break;
        default: ok = m_s.GetScrambledDouble(Row(r.literal), 0, d, &error); break;
        }
        EXPECT_FALSE(ok) << r.error;
        EXPECT_EQ(error, QLatin1String(r.error));
    }
    // The int32 overflow refusal logs both the column index and the value that did not fit.
    EXPECT_TRUE(LogContains(QStringLiteral("[363] colIdx=0, v=5000000000")));
}

TEST_F(ValueScrambler, NullColumnAndMissingStatement)
{
    QString text = QStringLiteral("x");
    QString error;
    // A NULL column fails with an error that starts with the step-failure text and clears the
    // output text.
    EXPECT_FALSE(m_s.GetScrambledText(Row(QStringLiteral("NULL")), 0, text, &error));
    EXPECT_TRUE(error.startsWith(QLatin1String("DB step failed: sql("))) << error.toStdString();
    EXPECT_TRUE(text.isEmpty());
    OleDateTime date(2020, 1, 1, 0, 0, 0);
    // Without a statement, the date reader fails with "No open query", resets the date to invalid,
    // and logs the column index it was asked for.
    EXPECT_FALSE(m_s.GetScrambledDate(nullptr, 3, date, &error));
    EXPECT_EQ(error, QStringLiteral("No open query"));
    EXPECT_FALSE(date.IsValid());
    EXPECT_TRUE(LogContains(QStringLiteral("[482] colIdx=3")));
}

} // namespace

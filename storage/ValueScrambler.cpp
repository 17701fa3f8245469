/*
 * Stores typed values (text, 64-bit integer, double, date) as scrambled blobs. The key is the
 * SHA-1 of a key phrase from the user settings. An encoder builds a frame: the masked low length
 * byte, a type byte with random upper bits, the payload, a check word and the masked upper length
 * bits. It XORs the frame with the key and renders it as an SQL hex literal. A reader takes a
 * column blob, undoes the XOR, verifies the check word and the length, and copies the payload out.
 * The Get readers then convert the value to the type asked for. Both directions need a key, and
 * failures log event codes and fill an optional error text.
 */
#include "storage/ValueScrambler.h"

#include "foundation/DateTextParser.h"
#include "foundation/EventLog.h"
#include "foundation/Format.h"
#include "foundation/LastError.h"
#include "foundation/LocaleDateTimeFormatter.h"
#include "foundation/LocaleIds.h"
#include "storage/Sha1.h"
#include "storage/SettingsStore.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <sqlite3.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <new>

namespace {

void SetErrorText(QString* error, const QString& text)
{
    // A null error pointer means that the caller wants no text.
    if (error)
        *error = text;
}

// XOR of the little-endian words below the check field. When the covered
// length is odd, the last word takes the (zero) first byte of the check field.
std::uint16_t FrameCheckWord(const std::uint8_t* frame, std::size_t frameSize)
{
    // frameSize must be at least 4, which the callers ensure. With covered bytes b0 b1 b2, the
    // check is the seed ^ (b0 | b1 << 8) ^ b2.
    const std::size_t covered = frameSize - 4;
    std::uint16_t check = CValueScrambler::kCheckSeed;
    for (std::size_t i = 0; i < covered; i += 2) {
        const std::uint16_t high = i + 1 < covered ? frame[i + 1] : 0;
        check ^= std::uint16_t(frame[i] | (high << 8));
    }
    return check;
}

void XorWithKey(std::uint8_t* bytes, std::size_t size, std::span<const std::uint8_t> key)
{
    // The key repeats: byte i uses key[i % size], so the key must not be empty, which HasKey
    // guards.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] ^= key[i % key.size()];
}

void PutLE64(std::uint8_t* out, std::uint64_t v)
{
    // A fixed little-endian order makes frames decode the same on any host.
    for (int i = 0; i < 8; ++i)
        out[i] = std::uint8_t(v >> (8 * i));
}

std::uint64_t GetLE64(const std::uint8_t* in)
{
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= std::uint64_t(in[i]) << (8 * i);
    return v;
}

double BitsToDouble(std::uint64_t bits)
{
    double d;
    // memcpy reinterprets the bits without breaking the aliasing rules.
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

std::uint64_t DoubleToBits(double d)
{
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

// Number parsing of stored texts is always in the C locale, whatever the process's.
locale_t CLocale()
{
    // The locale is created once. If newlocale fails it is null, and the parsers fall back to the
    // process locale.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return loc;
}

// Leading blanks, a sign and digits; saturates on overflow; 0 without digits.
std::int64_t TextToInt64(const QString& text)
{
    // toLatin1 turns characters outside Latin-1 into '?', which ends the number there. For
    // example, " -42abc" gives -42.
    const QByteArray latin = text.toLatin1();
    if (CLocale())
        return strtoll_l(latin.constData(), nullptr, 10, CLocale());
    return std::strtoll(latin.constData(), nullptr, 10);
}

// The longest leading number; 0 when there is none.
double TextToDouble(const QString& text)
{
    const QByteArray latin = text.toLatin1();
    if (CLocale())
        return strtod_l(latin.constData(), nullptr, CLocale());
    return std::strtod(latin.constData(), nullptr);
}

// A date or date and time in the user's locale, or ISO 8601.
bool ParseUserDate(const QString& text, OleDateTime& date)
{
    const QString t = text.trimmed();
    const QLocale locale = QLocale::system();
    // The program writes dates with the year in full, and times with seconds.
    const QString fullDate = GetShortDatePattern(locale);
    QDateTime dt;
    // The pattern with seconds is tried first, then the locale's short time.
    for (const QString& time : {GetTimePatternWithoutZone(locale), locale.timeFormat(QLocale::ShortFormat)}) {
        if (!dt.isValid())
            dt = locale.toDateTime(t, fullDate + QLatin1Char(' ') + time);
    }
    // A date without a time becomes midnight.
    if (!dt.isValid()) {
        const QDate d = locale.toDate(t, fullDate);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    // The locale's own short and long formats come next.
    if (!dt.isValid())
        dt = locale.toDateTime(t, QLocale::ShortFormat);
    if (!dt.isValid())
        dt = locale.toDateTime(t, QLocale::LongFormat);
    if (!dt.isValid()) {
        QDate d = locale.toDate(t, QLocale::ShortFormat);
        if (!d.isValid())
            d = locale.toDate(t, QLocale::LongFormat);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    // ISO 8601 is tried last.
    if (!dt.isValid())
        dt = QDateTime::fromString(t, Qt::ISODate);
    if (!dt.isValid())
        return false;
    // The fields are copied as read, with no time-zone conversion, and milliseconds are dropped.
    const OleDateTime parsed(dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(),
                             dt.time().minute(), dt.time().second());
    if (!parsed.IsValid())
        return false;
    date = parsed;
    return true;
}

// The same description the database wrapper gives of a connection's state.
QString DescribeDbError(sqlite3* db)
{
    // The saver keeps the caller's last error: it is reported in the text and restored after the
    // SQLite calls.
    CLastErrorSaver keep;
    if (!db)
        return QStringLiteral("<pDb=Null>");
    const void* msg = sqlite3_errmsg16(db);
    return FormatString(u"sql(%d:%d:%d) %s", sqlite3_errcode(db), sqlite3_extended_errcode(db), keep.Saved(),
                        msg ? QString::fromUtf16(static_cast<const char16_t*>(msg)) : QString());
}

// Event codes of the column readers: first code of each reader's block.
constexpr int kTextReaderCodes = 458;
// Each reader has a block of 8 codes. For example, a bad frame in the 64-bit reader logs 466 + 2 =
// 468.
constexpr int kInt64ReaderCodes = 466;
constexpr int kDoubleReaderCodes = 474;
constexpr int kDateReaderCodes = 482;
// Offsets in a block.
constexpr int kNoQuery = 0;
constexpr int kNullColumn = 1;
constexpr int kBadFrame = 2;
constexpr int kBadPayload = 3;
constexpr int kNoConversion = 4;

} // namespace

QString CValueScrambler::ReadKeyPhrase(const SettingsStore& settings)
{
    // A missing, wrongly typed or empty setting all give the default phrase, so the key depends
    // only on that setting.
    const QString phrase =
        settings.GetString(QString::fromUtf16(kKeyPhraseValueName), QString::fromUtf16(kDefaultKeyPhrase));
    return phrase.isEmpty() ? QString::fromUtf16(kDefaultKeyPhrase) : phrase;
}

BOOL CValueScrambler::MakeKey(const SettingsStore& settings, std::uint8_t key[kKeySize])
{
    return MakeKey(ReadKeyPhrase(settings), key);
}

BOOL CValueScrambler::MakeKey(QStringView phrase, std::uint8_t key[kKeySize])
{
    SHA1 sha;
    // The phrase units pass through InputUnits, so units above 0xFF follow the slot rule of
    // Sha1.h.
    sha.InputUnits(reinterpret_cast<const char16_t*>(phrase.utf16()), std::size_t(phrase.size()));
    std::uint32_t digest[5];
    if (!sha.Result(digest)) {
        gEventLog.LogCode(377);
        return FALSE;
    }
    // Each digest word is laid out little-endian. For example, 0x11223344 gives key bytes 44 33 22
    // 11. Twenty bytes are written.
    for (int w = 0; w < 5; ++w)
        for (int b = 0; b < 4; ++b)
            key[4 * w + b] = std::uint8_t(digest[w] >> (8 * b));
    return TRUE;
}

BOOL CValueScrambler::ScrambleToFrame(const void* data, int size, int type, QByteArray& frame, QString* error) const
{
    if (!HasKey()) {
        gEventLog.Log(427, "pD=0x%p, cbLn=%d, tp=%d", data, size, type);
        SetErrorText(error, QStringLiteral("No key"));
        return FALSE;
    }
    try {
        QByteArray payload;
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        switch (type) {
        case ScrambledText:
            // size is the UTF-16 byte count and must be even. For example, "ab" has size 4 and
            // becomes 2 UTF-8 bytes.
            if (size < 0 || size % 2 != 0 || (size > 0 && !data)) {
                gEventLog.Log(428, "pD=0x%p, cbLn=%d, tp=%d", data, size, type);
                SetErrorText(error, FormatString(u"Failed to determine string length for UTF-8 conversion. Code: %d",
                                                 DWORD(ERROR_INVALID_PARAMETER)));
                return FALSE;
            }
            if (size > 0)
                payload = QStringView(static_cast<const char16_t*>(data), size / 2).toUtf8();
            break;
        case ScrambledDouble:
        case ScrambledInteger:
            if (size != 8 || !data) {
                gEventLog.Log(type == ScrambledDouble ? 429 : 430, "pD=0x%p, cbLn=%d, tp=%d", data, size, type);
                SetErrorText(error, QStringLiteral("Wrong data size for the type"));
                return FALSE;
            }
            payload = QByteArray(reinterpret_cast<const char*>(bytes), 8);
            break;
        case ScrambledDate:
            // Size 0 is an empty date, which is stored without payload.
            if (size != 0 && (size != 8 || !data)) {
                gEventLog.Log(431, "pD=0x%p, cbLn=%d, tp=%d", data, size, type);
                SetErrorText(error, QStringLiteral("Wrong data size for the type"));
                return FALSE;
            }
            if (size == 8)
                payload = QByteArray(reinterpret_cast<const char*>(bytes), 8);
            break;
        default:
            gEventLog.Log(432, "pD=0x%p, cbLn=%d, tp=%d", data, size, type);
            SetErrorText(error, FormatString(u"Wrong data type: %d", type));
            return FALSE;
        }

        // The sum is computed in 64 bits, so a huge payload cannot wrap around before the limit
        // check.
        const std::uint64_t frameSize = std::uint64_t(payload.size()) + kFrameOverhead;
        if (frameSize > kMaxFrameSize) {
            gEventLog.Log(434, "pD=0x%p, cbLn=%d, tp=%d", data, size, type);
            SetErrorText(error, FormatString(u"Data is too long: %u", frameSize));
            return FALSE;
        }
        const std::uint32_t n = std::uint32_t(frameSize);
        // The frame is zero-filled, so the check field is still zero when the check word is
        // computed.
        frame = QByteArray(qsizetype(n), '\0');
        auto* f = reinterpret_cast<std::uint8_t*>(frame.data());
        // The length is split. The low byte goes here and the next 16 bits go into the last two
        // bytes, each XORed with its mask. For example, n = 0x0123 gives f[0] = 0x23 ^
        // kLengthMaskLow and a length word of 0x0001 ^ kLengthMaskHigh.
        f[0] = std::uint8_t((n & 0xFF) ^ kLengthMaskLow);
        // The type takes the low two bits, which the reader recovers with & 3. The six random bits
        // make two scrambles of one value differ in this byte and in the check word.
        f[1] = std::uint8_t(type | (QRandomGenerator::global()->generate() & 0xFC));
        if (!payload.isEmpty())
            std::memcpy(f + 2, payload.constData(), std::size_t(payload.size()));
        const std::uint16_t check = FrameCheckWord(f, n);
        f[n - 4] = std::uint8_t(check);
        f[n - 3] = std::uint8_t(check >> 8);
        const std::uint16_t lengthWord = std::uint16_t((n >> 8) ^ kLengthMaskHigh);
        f[n - 2] = std::uint8_t(lengthWord);
        f[n - 1] = std::uint8_t(lengthWord >> 8);
        // The whole frame, including its header and trailer, is XORed with the key.
        XorWithKey(f, n, m_key);
        return TRUE;
    } catch (const std::bad_alloc&) {
        gEventLog.Log(435, "pD=0x%p, cbLn=%d, tp=%d", data, size, type);
        SetErrorText(error, QStringLiteral("Failed to reserve memory"));
        return FALSE;
    }
}

BOOL CValueScrambler::ScrambleValue(const void* data, int size, int type, QString& sql, QString* error) const
{
    QByteArray frame;
    if (!ScrambleToFrame(data, size, type, frame, error))
        return FALSE;
    try {
        const QByteArray hex = frame.toHex();
        // The literal is appended rather than replacing sql, so callers can build statement text
        // around it. The 3 extra characters are x' and the closing quote.
        sql.reserve(sql.size() + hex.size() + 3);
        sql += QLatin1String("x'");
        sql += QLatin1String(hex);
        sql += QLatin1Char('\'');
        return TRUE;
    } catch (const std::bad_alloc&) {
        gEventLog.Log(435, "pD=0x%p, cbLn=%d, tp=%d", data, size, type);
        SetErrorText(error, QStringLiteral("Failed to reserve memory"));
        return FALSE;
    }
}

std::unique_ptr<std::uint8_t[]> CValueScrambler::UnscrambleValue(const void* bytes, int size, int& type,
                                                                 int& payloadSize, QString* error) const
{
    // These are preset, so every failure leaves type malformed and the size 0.
    type = ScrambledMalformed;
    payloadSize = 0;
    if (!HasKey()) {
        gEventLog.Log(438, "pD=0x%p, cbLn=%d, k=0x%p, lnK=%d", bytes, size, static_cast<const void*>(m_key.data()),
                      m_key.size());
        SetErrorText(error, QStringLiteral("No key"));
        return nullptr;
    }
    if (!bytes || size <= 0) {
        gEventLog.Log(439, "pD=0x%p, cbLn=%d", bytes, size);
        SetErrorText(error, QStringLiteral("No data to review"));
        return nullptr;
    }
    // Anything shorter than the fixed overhead cannot hold both header and trailer.
    if (size < kFrameOverhead) {
        gEventLog.Log(440, "pD=0x%p, cbLn=%d", bytes, size);
        SetErrorText(error, QStringLiteral("Malformed data"));
        return nullptr;
    }
    const std::size_t n = std::size_t(size);
    std::unique_ptr<std::uint8_t[]> f(new (std::nothrow) std::uint8_t[n]);
    if (!f) {
        gEventLog.Log(441, "pD=0x%p, cbLn=%d", bytes, size);
        SetErrorText(error, QStringLiteral("Out of memory"));
        return nullptr;
    }
    // The work is done on a copy, so the caller's bytes stay untouched.
    std::memcpy(f.get(), bytes, n);
    XorWithKey(f.get(), n, m_key);

    const std::uint16_t stored = std::uint16_t(f[n - 4] | (f[n - 3] << 8));
    // The check field is zeroed to match the frame as it was when the check was computed.
    f[n - 4] = 0;
    f[n - 3] = 0;
    const std::uint16_t computed = FrameCheckWord(f.get(), n);
    if (stored != computed) {
        gEventLog.Log(442, "pD=0x%p, cbLn=%d, c1=0x%x, c2=0x%x", bytes, size, stored, computed);
        SetErrorText(error, QStringLiteral("Malformed data"));
        return nullptr;
    }
    const std::uint32_t lengthWord = std::uint32_t(f[n - 2] | (f[n - 1] << 8));
    const std::uint32_t length =
        (std::uint32_t(f[0]) | (lengthWord << 8)) ^ ((std::uint32_t(kLengthMaskHigh) << 8) | kLengthMaskLow);
    // The recorded length must equal the blob size, so a truncated or extended blob is rejected.
    if (length != n) {
        gEventLog.Log(443, "pD=0x%p, cbLn=%d, ln=%u", bytes, size, length);
        SetErrorText(error, QStringLiteral("Malformed data"));
        return nullptr;
    }

    // The six random bits of the type byte are ignored.
    const int storedType = f[1] & 3;
    const std::uint8_t* payload = f.get() + 2;
    const std::size_t payloadBytes = n - kFrameOverhead;
    std::unique_ptr<std::uint8_t[]> out;
    int outSize = 0;
    int failCode = 0;
    switch (storedType) {
    case ScrambledText: {
        QString text;
        if (payloadBytes > 0) {
            // No byte-order-mark detection: a text may begin with U+FEFF.
            QStringDecoder decoder(QStringDecoder::Utf8,
                                   QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
            text = decoder.decode(QByteArrayView(payload, qsizetype(payloadBytes)));
            // Invalid UTF-8 is a malformed frame (453) rather than being replaced.
            if (decoder.hasError()) {
                failCode = 453;
                break;
            }
        }
        // The output is UTF-16 plus a NUL terminator. For example, "ab" gives 6 bytes, and an
        // empty text gives 2.
        outSize = int((text.size() + 1) * 2);
        out.reset(new (std::nothrow) std::uint8_t[std::size_t(outSize)]);
        if (!out) {
            failCode = 454;
            break;
        }
        std::memcpy(out.get(), text.utf16(), std::size_t(text.size()) * 2);
        out[std::size_t(outSize) - 2] = 0;
        out[std::size_t(outSize) - 1] = 0;
        break;
    }
    case ScrambledDouble:
    case ScrambledInteger:
    case ScrambledDate:
        // An empty date leaves out null and passes.
        if (storedType == ScrambledDate && payloadBytes == 0)
            break;
        if (payloadBytes != 8) {
            // Each type has its own code: 445 for a double, 446 for an integer and 448 for a date.
            failCode = storedType == ScrambledDouble ? 445 : storedType == ScrambledInteger ? 446 : 448;
            break;
        }
        out.reset(new (std::nothrow) std::uint8_t[8]);
        if (!out) {
            failCode = 441;
            break;
        }
        std::memcpy(out.get(), payload, 8);
        outSize = 8;
        break;
    }
    if (failCode) {
        gEventLog.Log(failCode, "pD=0x%p, cbLn=%d, tp=%d", bytes, size, storedType);
        // 456 follows every payload failure, after its specific code.
        gEventLog.Log(456, "pD=0x%p, cbLn=%d, tp=%d", bytes, size, storedType);
        SetErrorText(error, QStringLiteral("Malformed data"));
        return nullptr;
    }
    type = storedType;
    payloadSize = outSize;
    // A value without payload (an empty date) still returns a buffer, so that
    // null means failure only.
    if (!out)
        out.reset(new (std::nothrow) std::uint8_t[1]{0});
    return out;
}

QString CValueScrambler::EncodeString(QStringView text, int length) const
{
    // A negative or too-large length takes the whole text; for example, "abcdef" with length 3
    // stores "abc".
    const QStringView part = length < 0 || length > text.size() ? text : text.first(length);
    QString sql;
    // The size is in bytes, two per UTF-16 unit.
    if (!ScrambleValue(part.utf16(), int(part.size() * 2), ScrambledText, sql, nullptr))
        return QString();
    return sql;
}

// The value is widened to 64 bits, so it gives the same Integer frame as EncodeInt64 would.
QString CValueScrambler::EncodeInt(std::int32_t value) const { return EncodeInt64(value); }

QString CValueScrambler::EncodeInt64(std::int64_t value) const
{
    std::uint8_t bytes[8];
    // The two's-complement bits are used, so -1 becomes eight 0xFF bytes.
    PutLE64(bytes, std::uint64_t(value));
    QString sql;
    return ScrambleValue(bytes, 8, ScrambledInteger, sql, nullptr) ? sql : QString();
}

QString CValueScrambler::EncodeDouble(double value) const
{
    std::uint8_t bytes[8];
    PutLE64(bytes, DoubleToBits(value));
    QString sql;
    return ScrambleValue(bytes, 8, ScrambledDouble, sql, nullptr) ? sql : QString();
}

QString CValueScrambler::EncodeDate(const OleDateTime* date) const
{
    QString sql;
    // A null or invalid date is stored as an empty date, with no payload.
    if (!date || !date->IsValid())
        return ScrambleValue(nullptr, 0, ScrambledDate, sql, nullptr) ? sql : QString();
    std::uint8_t bytes[8];
    PutLE64(bytes, DoubleToBits(date->Value()));
    return ScrambleValue(bytes, 8, ScrambledDate, sql, nullptr) ? sql : QString();
}

struct CValueScrambler::StoredValue {
    int type = ScrambledMalformed;
    int size = 0;
    std::unique_ptr<std::uint8_t[]> payload;

    std::int64_t AsInt64() const { return std::int64_t(GetLE64(payload.get())); }
    double AsDouble() const { return BitsToDouble(GetLE64(payload.get())); }
    QString AsText() const
    {
        // size / 2 - 1 drops the NUL terminator, so size 2 gives an empty text.
        return QStringView(reinterpret_cast<const char16_t*>(payload.get()), size / 2 - 1).toString();
    }
    bool HasNumber() const { return size == 8; }
    bool HasText() const { return size >= 2 && size % 2 == 0; }
};

BOOL CValueScrambler::ReadColumn(sqlite3_stmt* stmt, int colIdx, int firstCode, StoredValue& out, QString* error) const
{
    if (!stmt) {
        gEventLog.Log(firstCode + kNoQuery, "colIdx=%d", colIdx);
        SetErrorText(error, QStringLiteral("No open query"));
        return FALSE;
    }
    // sqlite3_column_blob gives a null pointer for a NULL column and also for a zero-length blob,
    // and both are refused.
    const void* blob = sqlite3_column_blob(stmt, colIdx);
    const int bytes = sqlite3_column_bytes(stmt, colIdx);
    if (!blob) {
        const QString desc = DescribeDbError(sqlite3_db_handle(stmt));
        // For example, the text reader logs 458 + 1 = 459 here.
        gEventLog.Log(firstCode + kNullColumn, "colIdx=%d, %s", colIdx, desc);
        SetErrorText(error, FormatString(u"DB step failed: %s", desc));
        return FALSE;
    }
    out.payload = UnscrambleValue(blob, bytes, out.type, out.size, error);
    if (!out.payload) {
        gEventLog.Log(firstCode + kBadFrame, "colIdx=%d", colIdx);
        return FALSE;
    }
    // The payload sizes are checked again per type before any reader uses them.
    const bool sizeOk = out.type == ScrambledText ? out.HasText()
                        : out.type == ScrambledDate ? out.size == 0 || out.size == 8
                                                    : out.HasNumber();
    if (!sizeOk) {
        gEventLog.Log(firstCode + kBadPayload, "colIdx=%d, tp=%d, sz=%d", colIdx, out.type, out.size);
        SetErrorText(error, QStringLiteral("Malformed data"));
        return FALSE;
    }
    return TRUE;
}

BOOL CValueScrambler::GetScrambledText(sqlite3_stmt* stmt, int colIdx, QString& value, QString* error) const
{
    value.clear();
    StoredValue v;
    if (!ReadColumn(stmt, colIdx, kTextReaderCodes, v, error))
        return FALSE;
    switch (v.type) {
    case ScrambledText: value = v.AsText(); return TRUE;
    // "%f" keeps six decimals, so 2.5 reads as "2.500000".
    case ScrambledDouble: value = FormatString(u"%f", v.AsDouble()); return TRUE;
    case ScrambledInteger: value = FormatString(u"%I64d", v.AsInt64()); return TRUE;
    default:
        if (v.size == 0) {
            gEventLog.Log(kTextReaderCodes + kNoConversion, "colIdx=%d, tp=%d", colIdx, v.type);
            SetErrorText(error, QStringLiteral("Empty date"));
            return FALSE;
        }
        // A non-empty date is formatted in the user's locale.
        value = FormatDateTimeWithLocale(OleDateTime(v.AsDouble()), 0, LOCALE_USER_DEFAULT);
        return TRUE;
    }
}

BOOL CValueScrambler::GetScrambledInt64(sqlite3_stmt* stmt, int colIdx, std::int64_t& value, QString* error) const
{
    value = 0;
    StoredValue v;
    if (!ReadColumn(stmt, colIdx, kInt64ReaderCodes, v, error))
        return FALSE;
    switch (v.type) {
    // The text is parsed in the C locale: " 42x" gives 42, and "x" gives 0.
    case ScrambledText: value = TextToInt64(v.AsText()); return TRUE;
    case ScrambledInteger: value = v.AsInt64(); return TRUE;
    default: {
        if (v.size == 0) {
            gEventLog.Log(kInt64ReaderCodes + kNoConversion, "colIdx=%d, tp=%d", colIdx, v.type);
            SetErrorText(error, QStringLiteral("Empty date"));
            return FALSE;
        }
        // Truncation toward zero is defined only for values inside the range.
        const double d = std::trunc(v.AsDouble());
        // The range is -2^63 inclusive to 2^63 exclusive. NaN fails because both comparisons are
        // false. 3.9 gives 3, -3.9 gives -3, and 1e19 is refused.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) {
            gEventLog.Log(kInt64ReaderCodes + kNoConversion, "colIdx=%d, tp=%d, v=%f", colIdx, v.type, d);
            SetErrorText(error, QStringLiteral("Value does not fit in a 64-bit integer"));
            return FALSE;
        }
        value = std::int64_t(d);
        return TRUE;
    }
    }
}

BOOL CValueScrambler::GetScrambledInt(sqlite3_stmt* stmt, int colIdx, std::int32_t& value, QString* error) const
{
    value = 0;
    std::int64_t v = 0;
    if (!GetScrambledInt64(stmt, colIdx, v, error))
        return FALSE;
    // For example, 3000000000 fits in 64 bits but is refused here.
    if (v < INT32_MIN || v > INT32_MAX) {
        gEventLog.Log(363, "colIdx=%d, v=%I64d", colIdx, v);
        SetErrorText(error, QStringLiteral("Value is larger than a 32-bit integer can hold"));
        return FALSE;
    }
    value = std::int32_t(v);
    return TRUE;
}

BOOL CValueScrambler::GetScrambledDouble(sqlite3_stmt* stmt, int colIdx, double& value, QString* error) const
{
    value = 0.0;
    StoredValue v;
    if (!ReadColumn(stmt, colIdx, kDoubleReaderCodes, v, error))
        return FALSE;
    switch (v.type) {
    case ScrambledText: value = TextToDouble(v.AsText()); return TRUE;
    // Integers above 2^53 may be rounded to the nearest double.
    case ScrambledInteger: value = double(v.AsInt64()); return TRUE;
    default:
        if (v.size == 0) {
            gEventLog.Log(kDoubleReaderCodes + kNoConversion, "colIdx=%d, tp=%d", colIdx, v.type);
            SetErrorText(error, QStringLiteral("Empty date"));
            return FALSE;
        }
        // This covers a double and a non-empty date, whose serial value is returned.
        value = v.AsDouble();
        return TRUE;
    }
}

BOOL CValueScrambler::GetScrambledDate(sqlite3_stmt* stmt, int colIdx, OleDateTime& value, QString* error) const
{
    value = OleDateTime::Invalid();
    StoredValue v;
    if (!ReadColumn(stmt, colIdx, kDateReaderCodes, v, error))
        return FALSE;
    OleDateTime date;
    bool ok = true;
    switch (v.type) {
    case ScrambledText:
        // The text is parsed in the user's locale, with ISO 8601 as the last attempt.
        ok = ParseUserDate(v.AsText(), date);
        break;
    case ScrambledInteger:
        date = OleDateTime(double(v.AsInt64()));
        ok = date.IsValid();
        break;
    case ScrambledDouble:
        date = OleDateTime(v.AsDouble());
        ok = date.IsValid();
        break;
    default:
        // An empty date keeps the default-constructed date and still returns TRUE.
        if (v.size == 8)
            date = OleDateTime(v.AsDouble());
        break;
    }
    if (!ok) {
        gEventLog.Log(kDateReaderCodes + kNoConversion, "colIdx=%d, tp=%d", colIdx, v.type);
        SetErrorText(error, QStringLiteral("Value is not a date"));
        return FALSE;
    }
    value = date;
    return TRUE;
}

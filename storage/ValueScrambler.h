#pragma once
// Keyed scrambling of single SQL values.
//
// A value is stored as a checksummed frame XORed with a key:
//
//   byte 0        (N & 0xFF) ^ 0x3B                 N = payload size + 6
//   byte 1        type in bits 0-1, random bits 2-7
//   payload       text: UTF-8; double, integer: 8 bytes little-endian;
//                 date: the day number as a double, or nothing for no date
//   check word    0x2819 XOR every little-endian word before it
//   length word   (N >> 8) ^ 0xB762, little-endian
//
// then every byte i is XORed with key byte i mod key length. The SQL form is
// the blob literal x'<lower-case hex>'. This hides values from casual
// reading and detects damage; it is not encryption.
//
// The key is the SHA-1 digest (this program's SHA1, fed 16-bit units) of a
// passphrase taken from the setting kKeyPhraseValueName, the built-in phrase
// when the setting is absent. Changing the phrase makes every database
// written with the old one unreadable. The phrase and the key are never logged.
//
// A scrambler does not own its key: it works on the bytes it is given (the
// database keeps them), which must outlive it. Make one where it is needed.
#include "foundation/OleDateTime.h"
#include "foundation/WinTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <span>

struct sqlite3_stmt;
class SettingsStore;

enum ScrambledType : int {
    ScrambledText = 0,
    ScrambledDouble = 1,
    ScrambledInteger = 2,
    ScrambledDate = 3,
    // The out type of a frame that could not be read.
    ScrambledMalformed = 255,
};

class CValueScrambler {
public:
    static constexpr char16_t kKeyPhraseValueName[] = u"DbInfoKeyPhrase";
    static constexpr char16_t kDefaultKeyPhrase[] = u"58203917460258391746025839";

    static constexpr std::uint16_t kCheckSeed = 0x2819;
    // The length is masked with one constant on both sides: the low byte of N
    // with kLengthMaskLow in byte 0, N >> 8 with kLengthMaskHigh in the last word.
    static constexpr std::uint8_t kLengthMaskLow = 0x3B;
    static constexpr std::uint16_t kLengthMaskHigh = 0xB762;
    static constexpr int kFrameOverhead = 6;
    static constexpr std::uint32_t kMaxFrameSize = 0xFFFFFF;

    static constexpr std::size_t kKeySize = 20;

    // The phrase of the settings; the built-in one when the value is missing or empty.
    static QString ReadKeyPhrase(const SettingsStore& settings);
    // The 20 bytes of the digest words H0..H4 of the phrase, each word least
    // significant byte first. FALSE and event 377 when no digest was made.
    static BOOL MakeKey(QStringView phrase, std::uint8_t key[kKeySize]);
    // MakeKey of the phrase in the user's settings.
    static BOOL MakeKey(const SettingsStore& settings, std::uint8_t key[kKeySize]);

    // No key: every operation fails with "No key".
    CValueScrambler() = default;
    explicit CValueScrambler(std::span<const std::uint8_t> key) : m_key(key) {}
    void SetKeyView(std::span<const std::uint8_t> key) { m_key = key; }
    bool HasKey() const { return !m_key.empty() && m_key.data(); }

    // Builds the frame of data (size bytes; text: UTF-16 units, size = 2 x units)
    // and appends its blob literal to sql. FALSE with an error text otherwise.
    BOOL ScrambleValue(const void* data, int size, int type, QString& sql, QString* error) const;
    // The same, giving the stored bytes (for a bound BLOB parameter).
    BOOL ScrambleToFrame(const void* data, int size, int type, QByteArray& frame, QString* error) const;

    // Checks and unpacks stored bytes. Text comes back as UTF-16 units with a
    // terminating NUL (payloadSize counts it), numbers as 8 bytes, a date as 8
    // bytes or none. Null with type ScrambledMalformed and size 0 on failure:
    // a damaged frame is refused whole.
    std::unique_ptr<std::uint8_t[]> UnscrambleValue(const void* bytes, int size, int& type, int& payloadSize,
                                                    QString* error) const;

    // Blob literals; an empty string on failure.
    QString EncodeString(QStringView text, int length = -1) const;
    QString EncodeInt(std::int32_t value) const;
    QString EncodeInt64(std::int64_t value) const;
    QString EncodeDouble(double value) const;
    // A valid date gives its day number; a null pointer or a date that is not valid gives no date.
    QString EncodeDate(const OleDateTime* date) const;

    // Readers of a scrambled column of the statement's current row, converted
    // to the reader's type whatever type was stored. FALSE with the out value
    // emptied when there is no statement, the column is NULL, the frame is
    // damaged or the value cannot be converted.
    BOOL GetScrambledText(sqlite3_stmt* stmt, int colIdx, QString& value, QString* error) const;
    BOOL GetScrambledInt64(sqlite3_stmt* stmt, int colIdx, std::int64_t& value, QString* error) const;
    BOOL GetScrambledInt(sqlite3_stmt* stmt, int colIdx, std::int32_t& value, QString* error) const;
    BOOL GetScrambledDouble(sqlite3_stmt* stmt, int colIdx, double& value, QString* error) const;
    // A stored empty date reads as an invalid date with success.
    BOOL GetScrambledDate(sqlite3_stmt* stmt, int colIdx, OleDateTime& value, QString* error) const;

private:
    struct StoredValue;
    BOOL ReadColumn(sqlite3_stmt* stmt, int colIdx, int firstCode, StoredValue& out, QString* error) const;

    std::span<const std::uint8_t> m_key;
};

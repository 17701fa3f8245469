#pragma once
// The crypto service of the database export: a random source, AES-GCM and a
// cancellable PBKDF2-HMAC-SHA256, plus the byte steps of the export file's
// key and IV ratchet.
//
// One object is shared by the program. Its operations may be called from a
// worker thread while the UI thread waits; they are serialised inside.
#include "foundation/CancelSignal.h"
#include "foundation/WinTypes.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

// The key record of one AES-GCM operation; plain data, copied by value.
// Whoever fills it wipes it with Wipe() when done.
struct AesGcmKey {
    std::uint8_t key[32];
    DWORD keyLen;  // bytes of key in use
    std::uint8_t iv[16];
    DWORD tagLen;  // bytes of the tag
    std::uint8_t tag[16];

    // 1..32 key bytes and 1..16 tag bytes.
    bool IsValid() const noexcept { return keyLen >= 1 && keyLen <= 32 && tagLen >= 1 && tagLen <= 16; }
    void Wipe() noexcept;
};
static_assert(sizeof(AesGcmKey) == 72, "the key record is 72 bytes");

class CCryptoHelper {
public:
    static constexpr std::size_t kDerivedKeySize = 32;
    static constexpr std::size_t kIvSize = 16;

    CCryptoHelper();
    ~CCryptoHelper();
    CCryptoHelper(const CCryptoHelper&) = delete;
    CCryptoHelper& operator=(const CCryptoHelper&) = delete;

    // TRUE when every primitive was made. Otherwise text gets the construction
    // error followed by " gpRNG=0x%p, gpSha256=0x%p, gpEncAesGcm=0x%p, gpDecAesGcm=0x%p".
    BOOL IsValid(QString& text) const;

    BOOL GenerateRandom(void* buffer, std::size_t length, QString* error);

    // PBKDF2-HMAC-SHA256 of the password's UTF-16LE units (no terminator; a
    // null password is empty) into 32 bytes of key. A null salt is one zero
    // byte; 0 iterations count as 1. The cancel signal is polled after every
    // iteration from the second on.
    // 0 derived; -2 cancelled (no error text); -1 failed.
    int DeriveKeyPbkdf2(QStringView password, const void* salt, std::size_t saltLength, DWORD iterations,
                        std::uint8_t keyOut[kDerivedKeySize], const CancelSignal& cancel, QString* error);

    // AES-GCM with the record's key and 16-byte IV, no associated data; the
    // tag (tagLen bytes) goes into the record. Keys of 16, 24 or 32 bytes only.
    BOOL EncryptAesGcm(const void* plain, void* cipher, std::size_t length, AesGcmKey& key, QString* error);
    // 0 authentic; 1 the tag does not match (the output is wiped); 2 bad
    // parameter, no decryptor or a library failure.
    int DecryptAesGcm(const void* cipher, void* plain, std::size_t length, const AesGcmKey& key, QString* error);

private:
    struct Primitives;
    std::unique_ptr<Primitives> m_p;
    QString m_error;
    mutable std::mutex m_mutex;
};

// Adds 1 to a little-endian number. FALSE for a null buffer or length 0.
BOOL IncrementBytesLE(std::uint8_t* buffer, std::size_t length);
// buffer[i] ^= data[i] for every byte of data. FALSE for null pointers, zero
// lengths or a buffer shorter than the data.
BOOL XorBytes(std::uint8_t* buffer, std::size_t bufferLength, const std::uint8_t* data, std::size_t dataLength);
// Moves the last byte to the front. FALSE for a null buffer or length 0.
BOOL RotateBytesRight(std::uint8_t* buffer, std::size_t length);

/*
 * Implements the crypto service on Crypto++. The constructor builds the random pool, the hash and
 * the two GCM objects into a private Primitives record, and it keeps any exception as text instead
 * of throwing; IsValid reports it. GenerateRandom and the two GCM calls check their parameters,
 * then take the mutex. They turn every exception into an error text with ERROR_CRYPTO_FAILURE and
 * end with ERROR_SUCCESS on success. The GCM objects are keyed from the caller's record on each
 * call and keyed with zeros after it. DeriveKeyPbkdf2 uses only local objects and takes no lock.
 */
#include "storage/CryptoHelper.h"

#include "foundation/Format.h"
#include "foundation/LastError.h"

#include <cryptopp/aes.h>
#include <cryptopp/gcm.h>
#include <cryptopp/hmac.h>
#include <cryptopp/misc.h>
#include <cryptopp/osrng.h>
#include <cryptopp/secblock.h>
#include <cryptopp/sha.h>

#include <algorithm>
#include <cstring>
#include <exception>

// Defined only here, so the header declares the member without Crypto++ types.
struct CCryptoHelper::Primitives {
    std::unique_ptr<CryptoPP::AutoSeededRandomPool> gpRNG;
    std::unique_ptr<CryptoPP::SHA256> gpSha256;
    std::unique_ptr<CryptoPP::GCM<CryptoPP::AES>::Encryption> gpEncAesGcm;
    std::unique_ptr<CryptoPP::GCM<CryptoPP::AES>::Decryption> gpDecAesGcm;
};

namespace {

const QString kBadParameter = QStringLiteral("Bad parameter");
const QString kGeneralException = QStringLiteral("General exception");

// A null error pointer means no text is wanted.
void SetErrorText(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// AES accepts only these key sizes; AesGcmKey::IsValid alone would let 1..32 through.
bool IsAesKeyLength(DWORD n) { return n == 16 || n == 24 || n == 32; }

// The cipher objects keep the expanded key of their last use; keying them
// with zeros afterwards leaves no key schedule behind.
template <typename Cipher>
void ForgetKey(Cipher& cipher)
{
    // The same 32 zero bytes serve as the key and as the 16-byte IV.
    static const std::uint8_t zeros[32] = {};
    try {
        // Exceptions are dropped: this runs after the result is decided, so a failure here does
        // not change it.
        cipher.SetKeyWithIV(zeros, sizeof zeros, zeros, CCryptoHelper::kIvSize);
    } catch (...) {
    }
}

bool ParametersValid(const void* in, const void* out, const AesGcmKey& key)
{
    // in != out rules out encrypting or decrypting in place.
    return in && out && in != out && key.IsValid() && IsAesKeyLength(key.keyLen);
}

} // namespace

// Wipes the whole 72-byte record, lengths included, so a wiped key has keyLen 0 and fails IsValid.
void AesGcmKey::Wipe() noexcept { CryptoPP::SecureWipeBuffer(reinterpret_cast<std::uint8_t*>(this), sizeof *this); }

CCryptoHelper::CCryptoHelper() : m_p(std::make_unique<Primitives>())
{
    // A throw leaves the member being made and all after it null; the text goes to m_error for
    // IsValid.
    try {
        // Non-blocking seeding with a 32-byte seed.
        m_p->gpRNG = std::make_unique<CryptoPP::AutoSeededRandomPool>(false, 32);
        m_p->gpSha256 = std::make_unique<CryptoPP::SHA256>();
        m_p->gpEncAesGcm = std::make_unique<CryptoPP::GCM<CryptoPP::AES>::Encryption>();
        m_p->gpDecAesGcm = std::make_unique<CryptoPP::GCM<CryptoPP::AES>::Decryption>();
    } catch (const std::exception& e) {
        m_error = QString::fromUtf8(e.what());
    } catch (...) {
        m_error = kGeneralException;
    }
}

CCryptoHelper::~CCryptoHelper() = default;

BOOL CCryptoHelper::IsValid(QString& text) const
{
    if (m_error.isEmpty() && m_p->gpRNG && m_p->gpSha256 && m_p->gpEncAesGcm && m_p->gpDecAesGcm)
        return TRUE;
    // The pointer values show which primitives were made.
    text = m_error + FormatString(u" gpRNG=0x%p, gpSha256=0x%p, gpEncAesGcm=0x%p, gpDecAesGcm=0x%p",
                                  static_cast<const void*>(m_p->gpRNG.get()), static_cast<const void*>(m_p->gpSha256.get()),
                                  static_cast<const void*>(m_p->gpEncAesGcm.get()),
                                  static_cast<const void*>(m_p->gpDecAesGcm.get()));
    return FALSE;
}

BOOL CCryptoHelper::GenerateRandom(void* buffer, std::size_t length, QString* error)
{
    // Checked before taking the lock.
    if (!buffer) {
        SetErrorText(error, kBadParameter);
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The pool is shared, so callers on different threads are served one at a time.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_p->gpRNG) {
        SetErrorText(error, QStringLiteral("gpRNG=null"));
        SetLastError(ERROR_CRYPTO_FAILURE);
        return FALSE;
    }
    try {
        m_p->gpRNG->GenerateBlock(static_cast<CryptoPP::byte*>(buffer), length);
    } catch (const std::exception& e) {
        SetErrorText(error, QString::fromUtf8(e.what()));
        SetLastError(ERROR_CRYPTO_FAILURE);
        return FALSE;
    } catch (...) {
        SetErrorText(error, kGeneralException);
        SetLastError(ERROR_CRYPTO_FAILURE);
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

int CCryptoHelper::DeriveKeyPbkdf2(QStringView password, const void* salt, std::size_t saltLength, DWORD iterations,
                                   std::uint8_t keyOut[kDerivedKeySize], const CancelSignal& cancel, QString* error)
{
    // A null output is the one parameter refused; a null salt and 0 iterations are replaced below.
    if (!keyOut) {
        SetErrorText(error, kBadParameter);
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    static const std::uint8_t kNullSalt[1] = {0};
    if (!salt) {
        salt = kNullSalt;
        saltLength = 1;
    }
    if (iterations == 0)
        iterations = 1;

    try {
        // The password as UTF-16LE bytes: "A" (0x0041) gives 41 00; an empty password gives an
        // empty HMAC key.
        CryptoPP::SecByteBlock secret(std::size_t(password.size()) * 2);
        for (qsizetype i = 0; i < password.size(); ++i) {
            const char16_t u = password[i].unicode();
            secret[std::size_t(2 * i)] = std::uint8_t(u & 0xFF);
            secret[std::size_t(2 * i + 1)] = std::uint8_t(u >> 8);
        }
        // Keyed once; Final() leaves it ready for the next message with the same key.
        CryptoPP::HMAC<CryptoPP::SHA256> hmac(secret.data(), secret.size());
        CryptoPP::SecByteBlock u(CryptoPP::SHA256::DIGESTSIZE);
        CryptoPP::SecByteBlock t(CryptoPP::SHA256::DIGESTSIZE);

        // Iterations done for the current block, or -1 once a cancel was seen; the outer loop
        // stops on -1.
        long long done = 0;
        std::size_t produced = 0;
        // kDerivedKeySize equals the SHA-256 digest size, 32 bytes, so block 1 alone fills the
        // key.
        for (std::uint32_t block = 1; produced < kDerivedKeySize && done >= 0; ++block) {
            // The block number in big-endian order, 00 00 00 01 for the first block.
            const std::uint8_t index[4] = {std::uint8_t(block >> 24), std::uint8_t(block >> 16), std::uint8_t(block >> 8),
                                           std::uint8_t(block)};
            hmac.Update(static_cast<const std::uint8_t*>(salt), saltLength);
            hmac.Update(index, sizeof index);
            // U1 = HMAC(salt || block number); T starts as U1.
            hmac.Final(u.data());
            std::memcpy(t.data(), u.data(), u.size());
            done = 1;
            // 64-bit counter: a 32-bit one would wrap back below an iteration count of 0xFFFFFFFF.
            for (std::uint64_t j = 2; j <= iterations; ++j) {
                // Each next U is the HMAC of the previous one, XORed into T.
                hmac.Update(u.data(), u.size());
                hmac.Final(u.data());
                CryptoPP::xorbuf(t.data(), u.data(), t.size());
                done = (long long)j;
                // Polled after each iteration from the second on; with 1 iteration a cancel is
                // never seen.
                if (cancel.IsSet()) {
                    done = -1;
                    break;
                }
            }
            // At most the bytes still missing: 32 for the first block.
            const std::size_t take = std::min(t.size(), kDerivedKeySize - produced);
            std::memcpy(keyOut + produced, t.data(), take);
            produced += take;
        }

        // done is -1 only after a cancel; if the signal was cleared since, the count check below
        // fails instead and returns -1.
        if (done == -1 && cancel.IsSet()) {
            CryptoPP::SecureWipeBuffer(keyOut, kDerivedKeySize);
            SetLastError(ERROR_CANCELLED);
            return -2;
        }
        // Every iteration must have run: 1000 iterations need done = 1000.
        if (done != (long long)iterations) {
            CryptoPP::SecureWipeBuffer(keyOut, kDerivedKeySize);
            SetErrorText(error, FormatString(u"Wrong itr, v1=%u, v2=%u", DWORD(done), iterations));
            SetLastError(ERROR_CRYPTO_FAILURE);
            return -1;
        }
    } catch (const std::exception& e) {
        // The key is wiped on every failure path, so no partial key is left in keyOut.
        CryptoPP::SecureWipeBuffer(keyOut, kDerivedKeySize);
        SetErrorText(error, QString::fromUtf8(e.what()));
        SetLastError(ERROR_CRYPTO_FAILURE);
        return -1;
    } catch (...) {
        CryptoPP::SecureWipeBuffer(keyOut, kDerivedKeySize);
        SetErrorText(error, kGeneralException);
        SetLastError(ERROR_CRYPTO_FAILURE);
        return -1;
    }
    SetLastError(ERROR_SUCCESS);
    return 0;
}

BOOL CCryptoHelper::EncryptAesGcm(const void* plain, void* cipher, std::size_t length, AesGcmKey& key, QString* error)
{
    if (!ParametersValid(plain, cipher, key)) {
        SetErrorText(error, kBadParameter);
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    auto* enc = m_p->gpEncAesGcm.get();
    if (!enc) {
        SetErrorText(error, QStringLiteral("gpEncAesGcm=null"));
        SetLastError(ERROR_CRYPTO_FAILURE);
        return FALSE;
    }
    QString failure;
    try {
        // Keyed afresh on each call from the caller's record.
        enc->SetKeyWithIV(key.key, key.keyLen, key.iv, kIvSize);
        // No associated data; tagLen bytes of tag are written into key.tag.
        enc->EncryptAndAuthenticate(static_cast<CryptoPP::byte*>(cipher), key.tag, key.tagLen, key.iv, kIvSize, nullptr,
                                    0, static_cast<const CryptoPP::byte*>(plain), length);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = kGeneralException;
    }
    // Runs on success and failure alike, still under the lock, before the result is reported.
    ForgetKey(*enc);
    if (!failure.isEmpty()) {
        SetErrorText(error, failure);
        SetLastError(ERROR_CRYPTO_FAILURE);
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

int CCryptoHelper::DecryptAesGcm(const void* cipher, void* plain, std::size_t length, const AesGcmKey& key,
                                 QString* error)
{
    if (!ParametersValid(cipher, plain, key)) {
        SetErrorText(error, kBadParameter);
        SetLastError(ERROR_INVALID_PARAMETER);
        return 2;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    auto* dec = m_p->gpDecAesGcm.get();
    if (!dec) {
        SetErrorText(error, QStringLiteral("gpDecAesGcm=null"));
        SetLastError(ERROR_CRYPTO_FAILURE);
        return 2;
    }
    QString failure;
    bool authentic = false;
    try {
        dec->SetKeyWithIV(key.key, key.keyLen, key.iv, kIvSize);
        // False for a tag that does not match; exceptions are caught separately below.
        authentic = dec->DecryptAndVerify(static_cast<CryptoPP::byte*>(plain), key.tag, key.tagLen, key.iv, kIvSize,
                                          nullptr, 0, static_cast<const CryptoPP::byte*>(cipher), length);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = kGeneralException;
    }
    ForgetKey(*dec);
    if (!failure.isEmpty()) {
        // An exception may leave part of the output written, so it is wiped as well.
        CryptoPP::SecureWipeBuffer(static_cast<std::uint8_t*>(plain), length);
        SetErrorText(error, failure);
        SetLastError(ERROR_CRYPTO_FAILURE);
        return 2;
    }
    if (!authentic) {
        // Text that failed authentication must not be used.
        CryptoPP::SecureWipeBuffer(static_cast<std::uint8_t*>(plain), length);
        SetErrorText(error, QStringLiteral("Authentication failed"));
        SetLastError(ERROR_CRYPTO_FAILURE);
        return 1;
    }
    SetLastError(ERROR_SUCCESS);
    return 0;
}

BOOL IncrementBytesLE(std::uint8_t* buffer, std::size_t length)
{
    if (!buffer || length == 0)
        return FALSE;
    // The carry runs on while a byte wraps to 0: {FF, FF, 01} becomes {00, 00, 02}; all FF bytes
    // wrap to all zeros and still give TRUE.
    for (std::size_t i = 0; i < length; ++i) {
        if (++buffer[i] != 0)
            break;
    }
    return TRUE;
}

BOOL XorBytes(std::uint8_t* buffer, std::size_t bufferLength, const std::uint8_t* data, std::size_t dataLength)
{
    if (!buffer || !data || bufferLength == 0 || dataLength == 0 || bufferLength < dataLength)
        return FALSE;
    // Bytes of buffer past dataLength stay as they were.
    for (std::size_t i = 0; i < dataLength; ++i)
        buffer[i] ^= data[i];
    return TRUE;
}

BOOL RotateBytesRight(std::uint8_t* buffer, std::size_t length)
{
    if (!buffer || length == 0)
        return FALSE;
    // {1, 2, 3} becomes {3, 1, 2}; memmove because the ranges overlap. A single byte stays as it
    // is.
    const std::uint8_t last = buffer[length - 1];
    std::memmove(buffer + 1, buffer, length - 1);
    buffer[0] = last;
    return TRUE;
}

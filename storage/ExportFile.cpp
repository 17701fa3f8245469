/*
 * Encodes and decodes the export file's header, derives the first record's key from a password,
 * steps the IV and key from record to record, and streams records between two devices. A caller
 * derives the key record with DeriveExportKey, allocates both ExportBuffers, then hands that key
 * record to EncryptExportRecords or DecryptExportRecords, which read, transform and write one
 * record at a time and step the key record after each. On every failure the loops set the
 * outcome's step (and sizes where they apply) and the last error, then return FALSE.
 */
#include "storage/ExportFile.h"

#include "foundation/LastError.h"

#include <QIODevice>
#include <QtEndian>

#include <cryptopp/misc.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

using namespace ExportFile;

// Reads exactly n bytes unless the device ends or fails first; the count read.
qint64 ReadFully(QIODevice& in, std::uint8_t* buffer, qint64 n)
{
    // A device may deliver fewer bytes than asked, so reading repeats until n bytes have arrived
    // or a read returns 0 or less; the caller sees the shortfall in the count.
    qint64 done = 0;
    while (done < n) {
        const qint64 got = in.read(reinterpret_cast<char*>(buffer) + done, n - done);
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

// Writes n bytes of buffer; FALSE with the outcome set when not all went out.
bool WriteRecordOut(QIODevice& out, const std::uint8_t* buffer, qint64 n, ExportRecordOutcome& outcome)
{
    qint64 done = 0;
    while (done < n) {
        const qint64 put = out.write(reinterpret_cast<const char*>(buffer) + done, n - done);
        if (put <= 0)
            break;
        done += put;
    }
    if (done == n)
        return true;
    // size1 is what the record needed and size2 what the device took, e.g. 4096 and 4000.
    outcome.step = ExportRecordOutcome::WriteFailed;
    outcome.size1 = DWORD(n);
    outcome.size2 = DWORD(done);
    SetLastError(ERROR_WRITE_FAULT);
    return false;
}

BOOL Finished(ExportRecordOutcome& outcome)
{
    outcome.remaining = 0;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

bool Stop(const CancelSignal& cancel, ExportRecordOutcome& outcome)
{
    if (!cancel.IsSet())
        return false;
    outcome.step = ExportRecordOutcome::Stopped;
    SetLastError(ERROR_CANCELLED);
    return true;
}

// The IV and key of the next record; FALSE with the outcome set.
BOOL StepRecord(AesGcmKey& key, ExportRecordOutcome& outcome)
{
    // The IV moves first, so if the key step then fails the IV is already one ahead.
    if (!StepExportIv(key)) {
        outcome.step = ExportRecordOutcome::IvFailed;
        SetLastError(ERROR_CRYPTO_FAILURE);
        return FALSE;
    }
    if (!StepExportKey(key)) {
        outcome.step = ExportRecordOutcome::KeyFailed;
        SetLastError(ERROR_CRYPTO_FAILURE);
        return FALSE;
    }
    return TRUE;
}

} // namespace

void ExportFileHeader::Encode(std::uint8_t out[kHeaderSize]) const
{
    qToLittleEndian<quint32>(magic, out);
    qToLittleEndian<quint32>(iterations, out + 4);
    std::memcpy(out + 8, salt, kSaltSize);
    std::memcpy(out + 40, iv, kIvSize);
}

ExportFileHeader ExportFileHeader::Decode(const std::uint8_t in[kHeaderSize])
{
    ExportFileHeader h;
    h.magic = qFromLittleEndian<quint32>(in);
    h.iterations = qFromLittleEndian<quint32>(in + 4);
    std::memcpy(h.salt, in + 8, kSaltSize);
    std::memcpy(h.iv, in + 40, kIvSize);
    return h;
}

DWORD ExportIterationCount(QStringView password, DWORD setting)
{
    // For example, an empty password gives 100000 whatever the setting; with a password, a setting
    // of 5000 gives 10000 and 200000 stays 200000.
    if (password.isEmpty())
        return kNoPasswordIterations;
    return std::max(setting, kMinIterations);
}

int DeriveExportKey(CCryptoHelper& crypto, QStringView password, const ExportFileHeader& header, AesGcmKey& key,
                    const CancelSignal& cancel, QString* error)
{
    // Wiping first means a failed or cancelled derivation leaves no bytes of an earlier key, and
    // whatever the call wrote is wiped again on failure.
    key.Wipe();
    const int r = crypto.DeriveKeyPbkdf2(password, header.salt, kSaltSize, header.iterations, key.key, cancel, error);
    if (r != 0) {
        key.Wipe();
        return r;
    }
    // keyLen is set only after success, and StepExportKey refuses a key record without it.
    key.keyLen = kKeySize;
    std::memcpy(key.iv, header.iv, kIvSize);
    key.tagLen = kTagSize;
    return 0;
}

BOOL StepExportIv(AesGcmKey& key) { return IncrementBytesLE(key.iv, kIvSize); }

BOOL StepExportKey(AesGcmKey& key)
{
    // Key bytes k0..k31 become k31,k0..k30, and then bytes 0 to 15 are XORed with the tag. key.tag
    // must therefore hold the tag of the record just done.
    return key.keyLen == kKeySize && RotateBytesRight(key.key, kKeySize) &&
           XorBytes(key.key, kKeySize, key.tag, kTagSize);
}

bool ExportBuffers::AllocateIn()
{
    // A second call keeps the existing buffer; nothrow new turns a failed allocation into FALSE
    // instead of an exception.
    if (!m_in)
        m_in.reset(new (std::nothrow) std::uint8_t[kRecordSize]);
    return m_in != nullptr;
}

bool ExportBuffers::AllocateOut()
{
    if (!m_out)
        m_out.reset(new (std::nothrow) std::uint8_t[kRecordSize]);
    return m_out != nullptr;
}

void ExportBuffers::Free() noexcept
{
    for (std::unique_ptr<std::uint8_t[]>* b : {&m_in, &m_out}) {
        if (*b)
            CryptoPP::SecureWipeBuffer(b->get(), std::size_t(kRecordSize));
        b->reset();
    }
}

BOOL EncryptExportRecords(QIODevice& plain, qint64 size, QIODevice& out, CCryptoHelper& crypto, AesGcmKey& key,
                          ExportBuffers& buffers, const CancelSignal& cancel, ExportRecordOutcome& outcome,
                          const ExportProgress& progress)
{
    // Both buffers must already be allocated, since In() and Out() are used unchecked. Resetting
    // the outcome keeps values from an earlier run out of this one.
    outcome = ExportRecordOutcome();
    std::uint8_t* in = buffers.In();
    std::uint8_t* sealed = buffers.Out();
    for (qint64 remaining = size; remaining > 0;) {
        // The record is counted before any check, so a stop names the record being worked on, with
        // the remaining count from before that record.
        ++outcome.record;
        outcome.remaining = remaining;
        if (Stop(cancel, outcome))
            return FALSE;
        // For size 10000 the pieces are 4080, 4080 and 1840, and the records 4096, 4096 and 1856
        // bytes. Size 0 writes nothing and returns TRUE.
        const qint64 n = std::min<qint64>(remaining, kMaxCipherSize);
        const qint64 got = ReadFully(plain, in, n);
        if (got != n) {
            outcome.step = ExportRecordOutcome::ReadFailed;
            outcome.size1 = DWORD(n);
            outcome.size2 = DWORD(got);
            SetLastError(got < 0 ? ERROR_READ_FAULT : ERROR_HANDLE_EOF);
            return FALSE;
        }
        if (Stop(cancel, outcome))
            return FALSE;
        // The ciphertext goes behind a 16-byte gap, which then receives the tag the encryption
        // left in key.tag.
        if (!crypto.EncryptAesGcm(in, sealed + kTagSize, std::size_t(n), key, &outcome.desc)) {
            outcome.step = ExportRecordOutcome::CryptoFailed;
            outcome.size1 = DWORD(n);
            SetLastError(ERROR_CRYPTO_FAILURE);
            return FALSE;
        }
        std::memcpy(sealed, key.tag, kTagSize);
        // Stepping before the write uses this record's tag; if the write fails, the key record has
        // already moved on.
        if (!StepRecord(key, outcome))
            return FALSE;
        if (Stop(cancel, outcome))
            return FALSE;
        if (!WriteRecordOut(out, sealed, n + kTagSize, outcome))
            return FALSE;
        remaining -= n;
        if (progress)
            progress(size - remaining, size);
    }
    return Finished(outcome);
}

BOOL DecryptExportRecords(QIODevice& in, qint64 size, QIODevice& out, CCryptoHelper& crypto, AesGcmKey& key,
                          ExportBuffers& buffers, const CancelSignal& cancel, ExportRecordOutcome& outcome,
                          const ExportProgress& progress)
{
    outcome = ExportRecordOutcome();
    std::uint8_t* record = buffers.In();
    std::uint8_t* plain = buffers.Out();
    for (qint64 remaining = size; remaining > 0;) {
        ++outcome.record;
        outcome.remaining = remaining;
        if (Stop(cancel, outcome))
            return FALSE;
        // A remainder too short for a tag, e.g. 4096 + 10 bytes, fails on record 2.
        if (remaining < kTagSize) {
            outcome.step = ExportRecordOutcome::ShortRecord;
            SetLastError(ERROR_BAD_FORMAT);
            return FALSE;
        }
        // 10048 record bytes split as 4096, 4096 and 1856 and yield 4080, 4080 and 1840 bytes of
        // plaintext.
        const qint64 n = std::min<qint64>(remaining, kRecordSize);
        const qint64 got = ReadFully(in, record, n);
        if (got != n) {
            outcome.step = ExportRecordOutcome::ReadFailed;
            outcome.size1 = DWORD(n);
            outcome.size2 = DWORD(std::max<qint64>(got, 0));
            SetLastError(got < 0 ? ERROR_READ_FAULT : ERROR_HANDLE_EOF);
            return FALSE;
        }
        if (Stop(cancel, outcome))
            return FALSE;
        const std::size_t cipherSize = std::size_t(n - kTagSize);
        // The stored tag goes into key.tag, so it is checked here and also used by the key step
        // below, exactly as on the encrypting side.
        std::memcpy(key.tag, record, kTagSize);
        const int r = crypto.DecryptAesGcm(record + kTagSize, plain, cipherSize, key, &outcome.desc);
        // Nothing of a record that fails authentication is written, nor anything after it.
        if (r == 1) {
            outcome.step = ExportRecordOutcome::NotAuthentic;
            SetLastError(kErrorNotAuthentic);
            return FALSE;
        }
        if (r != 0) {
            outcome.step = ExportRecordOutcome::CryptoFailed;
            outcome.size1 = DWORD(cipherSize);
            SetLastError(ERROR_CRYPTO_FAILURE);
            return FALSE;
        }
        if (!StepRecord(key, outcome))
            return FALSE;
        if (Stop(cancel, outcome))
            return FALSE;
        if (!WriteRecordOut(out, plain, qint64(cipherSize), outcome))
            return FALSE;
        remaining -= n;
        if (progress)
            progress(size - remaining, size);
    }
    return Finished(outcome);
}

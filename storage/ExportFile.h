#pragma once
// The database export file: a 56-byte header, then AES-256-GCM records whose
// key and IV change after every record. All integers are little-endian.
//
//   offset  0  u32 magic 0x71A901D4
//           4  u32 PBKDF2 iteration count
//           8  32-byte salt
//          40  16-byte IV of the first record
//          56  records up to the end of the file, each a 16-byte tag and
//              1 to 4080 bytes of ciphertext; every record but the last
//              carries 4080 bytes
//
// The plaintext of the records, joined, is a zip archive whose one entry
// "PLKRA_Database.bin" is the database file.
//
// Key of record 1: PBKDF2-HMAC-SHA256 of the password's UTF-16LE units (no
// terminator; no password is the empty one) with the salt and the iteration
// count, 32 bytes. After each record the IV counts up by one as a 16-byte
// little-endian number, and the key moves one byte to the right (its last
// byte to the front) and then has its first 16 bytes XORed with the tag of
// the record just done.
//
// The records are streamed through two 4096-byte buffers; neither file is
// ever held in memory whole.
#include "foundation/CancelSignal.h"
#include "foundation/WinTypes.h"
#include "storage/CryptoHelper.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <memory>

class QIODevice;

namespace ExportFile {
inline constexpr DWORD kMagic = 0x71A901D4u;
inline constexpr int kHeaderSize = 56;
inline constexpr int kSaltSize = 32;
inline constexpr int kIvSize = 16;
inline constexpr int kTagSize = 16;
inline constexpr int kKeySize = 32;
inline constexpr int kRecordSize = 4096;
inline constexpr int kMaxCipherSize = kRecordSize - kTagSize;
// The fewest iterations a file may ask for, and the count used without a password.
inline constexpr DWORD kMinIterations = 10000;
inline constexpr DWORD kNoPasswordIterations = 100000;
// The last error of a record or a key that does not authenticate.
inline constexpr DWORD kErrorNotAuthentic = 12;
// The archive's one entry.
inline constexpr char16_t kArchiveEntryName[] = u"PLKRA_Database.bin";
} // namespace ExportFile

struct ExportFileHeader {
    DWORD magic = ExportFile::kMagic;
    DWORD iterations = 0;
    std::uint8_t salt[ExportFile::kSaltSize] = {};
    std::uint8_t iv[ExportFile::kIvSize] = {};

    void Encode(std::uint8_t out[ExportFile::kHeaderSize]) const;
    static ExportFileHeader Decode(const std::uint8_t in[ExportFile::kHeaderSize]);
    // The magic is the export file's and the count is not below the minimum.
    bool IsAcceptable() const { return magic == ExportFile::kMagic && iterations >= ExportFile::kMinIterations; }
};

// The iteration count a new file gets: kNoPasswordIterations without a
// password (an empty one counts as none), else the setting, raised to
// kMinIterations when smaller.
DWORD ExportIterationCount(QStringView password, DWORD setting);

// The key record of record 1: K1 from the password, the header's salt and
// count, the header's IV, keyLen 32 and tagLen 16. 0 derived; -2 cancelled;
// -1 failed (error text set). The key record is wiped unless 0.
int DeriveExportKey(CCryptoHelper& crypto, QStringView password, const ExportFileHeader& header, AesGcmKey& key,
                    const CancelSignal& cancel, QString* error);

// The steps from one record's IV and key to the next record's; the key step
// uses the tag of the record just done. FALSE for a key record without IV
// or key bytes.
BOOL StepExportIv(AesGcmKey& key);
BOOL StepExportKey(AesGcmKey& key);

// The two 4096-byte work buffers. They are wiped before they are freed.
class ExportBuffers {
public:
    ExportBuffers() = default;
    ~ExportBuffers() { Free(); }
    ExportBuffers(const ExportBuffers&) = delete;
    ExportBuffers& operator=(const ExportBuffers&) = delete;

    // FALSE when the buffer could not be had.
    bool AllocateIn();
    bool AllocateOut();
    std::uint8_t* In() const { return m_in.get(); }
    std::uint8_t* Out() const { return m_out.get(); }
    // Overwrites both with zeros and frees them.
    void Free() noexcept;

private:
    std::unique_ptr<std::uint8_t[]> m_in;
    std::unique_ptr<std::uint8_t[]> m_out;
};

// Where a record loop stopped, for the caller's event text.
struct ExportRecordOutcome {
    enum Step {
        Done,
        Stopped,        // the cancel signal was set
        ReadFailed,     // size1 asked, size2 read
        CryptoFailed,   // encryption, or decryption other than authentication
        IvFailed,
        KeyFailed,
        WriteFailed,    // size1 to write, size2 written
        ShortRecord,    // fewer than a tag's bytes were left (remaining)
        NotAuthentic,   // the record's tag does not match
    };
    Step step = Done;
    DWORD size1 = 0;
    DWORD size2 = 0;
    qint64 remaining = 0;
    int record = 0;     // 1-based number of the record the loop stopped at
    QString desc;       // the crypto service's text
};

// Told the bytes of input done and their total after each record.
using ExportProgress = std::function<void(qint64 done, qint64 total)>;

// Encrypts size bytes read from plain as records onto out, starting with the
// key record of record 1. The cancel signal is tested before each read,
// after the encryption and before each write. The key record ends as the
// next record's would be. TRUE when every byte was written.
BOOL EncryptExportRecords(QIODevice& plain, qint64 size, QIODevice& out, CCryptoHelper& crypto, AesGcmKey& key,
                          ExportBuffers& buffers, const CancelSignal& cancel, ExportRecordOutcome& outcome,
                          const ExportProgress& progress = {});

// Decrypts size bytes of records read from in onto out, with the same tests
// of the cancel signal. A record that does not authenticate stops the loop
// with NotAuthentic and its number; nothing of it is written.
BOOL DecryptExportRecords(QIODevice& in, qint64 size, QIODevice& out, CCryptoHelper& crypto, AesGcmKey& key,
                          ExportBuffers& buffers, const CancelSignal& cancel, ExportRecordOutcome& outcome,
                          const ExportProgress& progress = {});

/*
 * Computes SHA-1 digests with a 16-bit slot per input element, as Sha1.h describes. Input,
 * InputUnits and InputString each pass every element through InputSlot, which fills the 64-slot
 * block and counts message length. Each full block goes to ProcessBlock, which folds it into the
 * five state words. Result pads the message once, freezes the state and hands out the words.
 * Refused input (length overflow, or input after Result) is latched in m_corrupted and reported
 * only by Result. HashFile streams a file's bytes through Input, and Sha1HexOfFile turns the
 * digest into hex text.
 */
#include "storage/Sha1.h"

#include "foundation/Format.h"
#include "foundation/LastError.h"

#include <QFile>

#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// bits must lie in 1..31, since a shift by 32 is undefined; the callers use only 1, 5 and 30.
constexpr std::uint32_t RotateLeft(std::uint32_t v, int bits) { return (v << bits) | (v >> (32 - bits)); }

constexpr std::size_t kFileChunk = 65536;

// Closes the descriptor on every way out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0) {
            // close() must not overwrite the error that the failing path has just set, so the
            // saver restores it.
            CLastErrorSaver keep;
            ::close(m_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

void SHA1::Reset()
{
    // H0..H4 start from the SHA-1 initial values, and the block, counters and flags are cleared,
    // so a reused object hashes like a new one.
    m_h[0] = 0x67452301u;
    m_h[1] = 0xEFCDAB89u;
    m_h[2] = 0x98BADCFEu;
    m_h[3] = 0x10325476u;
    m_h[4] = 0xC3D2E1F0u;
    m_lengthLow = 0;
    m_lengthHigh = 0;
    m_blockIndex = 0;
    for (auto& s : m_block)
        s = 0;
    m_computed = false;
    m_corrupted = false;
    m_errorCode = 0;
}

bool SHA1::AcceptsInput()
{
    // The error latches. After a Result, one more Input makes every later Result fail with 327,
    // even though the digest had already been computed.
    if (m_computed || m_corrupted) {
        m_corrupted = true;
        m_errorCode = kErrorInputAfterResult;
        return false;
    }
    return true;
}

void SHA1::InputSlot(std::uint16_t value)
{
    m_block[m_blockIndex++] = value;
    // Each element counts 8 bits. The low word wraps after 2^29 elements and carries into the high
    // word; a wrap of both latches error 13, which ends the input loops.
    m_lengthLow += 8;
    if (m_lengthLow == 0) {
        ++m_lengthHigh;
        if (m_lengthHigh == 0) {
            m_corrupted = true;
            m_errorCode = kErrorLengthOverflow;
        }
    }
    // A full block is compressed at once, so m_blockIndex stays below 64 between calls.
    if (m_blockIndex == 64)
        ProcessBlock();
}

void SHA1::Input(const std::uint8_t* bytes, std::size_t count)
{
    if (!bytes || count == 0 || !AcceptsInput())
        return;
    for (std::size_t i = 0; i < count && !m_corrupted; ++i)
        InputSlot(bytes[i]);
}

void SHA1::InputUnits(const char16_t* units, std::size_t count)
{
    if (!units || count == 0 || !AcceptsInput())
        return;
    for (std::size_t i = 0; i < count && !m_corrupted; ++i)
        InputSlot(units[i]);
}

void SHA1::InputString(QStringView text)
{
    qsizetype n = 0;
    // The text is cut at its first NUL, so "ab\0c" hashes the same as "ab".
    while (n < text.size() && text[n] != QChar(0))
        ++n;
    InputUnits(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(n));
}

void SHA1::ProcessBlock()
{
    static constexpr std::uint32_t K[4] = {0x5A827999u, 0x6ED9EBA1u, 0x8F1BBCDCu, 0xCA62C1D6u};
    std::uint32_t w[80];
    for (int t = 0; t < 16; ++t) {
        // Slots are zero-extended 16-bit values; the shifts are not masked.
        w[t] = (std::uint32_t(m_block[4 * t]) << 24) | (std::uint32_t(m_block[4 * t + 1]) << 16) |
               (std::uint32_t(m_block[4 * t + 2]) << 8) | std::uint32_t(m_block[4 * t + 3]);
    }
    // This expands the 16 block words to the 80-word schedule.
    for (int t = 16; t < 80; ++t)
        w[t] = RotateLeft(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

    std::uint32_t a = m_h[0], b = m_h[1], c = m_h[2], d = m_h[3], e = m_h[4];
    // There are four stages of 20 rounds, each with its own function and constant.
    for (int t = 0; t < 80; ++t) {
        std::uint32_t f;
        std::uint32_t k;
        if (t < 20) {
            f = (b & c) | (~b & d);
            k = K[0];
        } else if (t < 40) {
            f = b ^ c ^ d;
            k = K[1];
        } else if (t < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = K[2];
        } else {
            f = b ^ c ^ d;
            k = K[3];
        }
        const std::uint32_t temp = RotateLeft(a, 5) + f + e + w[t] + k;
        e = d;
        d = c;
        c = RotateLeft(b, 30);
        b = a;
        a = temp;
    }
    m_h[0] += a;
    m_h[1] += b;
    m_h[2] += c;
    m_h[3] += d;
    m_h[4] += e;
    m_blockIndex = 0;
}

void SHA1::PadMessage()
{
    // With 55 slots filled, 0x80 goes to slot 55 and the index reaches 56, so the length fits in
    // this block. With 56 filled, the index reaches 57, so the block is zero-filled and
    // compressed, and the length goes into a fresh block.
    m_block[m_blockIndex++] = 0x80;
    if (m_blockIndex > 56) {
        while (m_blockIndex < 64)
            m_block[m_blockIndex++] = 0;
        ProcessBlock();
    }
    while (m_blockIndex < 56)
        m_block[m_blockIndex++] = 0;
    // The bit count is stored big-endian, high word first. For example, 3 bytes give m_lengthLow
    // 24, so slots 60..63 hold 0, 0, 0, 0x18.
    for (int i = 0; i < 4; ++i)
        m_block[56 + i] = std::uint16_t((m_lengthHigh >> (24 - 8 * i)) & 0xFF);
    for (int i = 0; i < 4; ++i)
        m_block[60 + i] = std::uint16_t((m_lengthLow >> (24 - 8 * i)) & 0xFF);
    ProcessBlock();
}

BOOL SHA1::Result(std::uint32_t digest[5])
{
    if (m_corrupted) {
        SetLastError(m_errorCode);
        return FALSE;
    }
    // Padding runs only once, and repeated calls return the same words.
    if (!m_computed) {
        PadMessage();
        for (auto& s : m_block)
            s = 0;
        m_computed = true;
    }
    for (int i = 0; i < 5; ++i)
        digest[i] = m_h[i];
    return TRUE;
}

BOOL SHA1::HashFile(const QString& path, const CancelSignal& stop)
{
    // O_CLOEXEC keeps the descriptor out of any child process.
    FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        SetLastErrorFromErrno(errno);
        return FALSE;
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) {
        SetLastErrorFromErrno(errno);
        return FALSE;
    }
    // open() can succeed on a directory, so directories are refused here.
    if (S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[kFileChunk]);
    if (!buffer) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    // Only the size reported by fstat is read. Bytes appended while hashing are not included.
    std::uint64_t remaining = std::uint64_t(st.st_size);
    while (remaining > 0) {
        if (stop.IsSet()) {
            SetLastError(ERROR_REQUEST_ABORTED);
            return FALSE;
        }
        const std::size_t want = remaining < kFileChunk ? std::size_t(remaining) : kFileChunk;
        std::size_t got = 0;
        // read() may return fewer bytes than asked, so the loop fills the whole chunk and retries
        // on EINTR.
        while (got < want) {
            const ssize_t n = ::read(fd.Get(), buffer.get() + got, want - got);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                SetLastErrorFromErrno(errno);
                return FALSE;
            }
            if (n == 0) {
                // The file shrank while it was read.
                SetLastError(ERROR_HANDLE_EOF);
                return FALSE;
            }
            got += std::size_t(n);
        }
        // Input reports nothing itself; a refused input shows up only when Result is called.
        Input(buffer.get(), got);
        remaining -= got;
    }
    // The last error is cleared, so a caller sees success.
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

int Sha1HexOfFile(const QString& path, const CancelSignal& stop, QString& text)
{
    SHA1 sha;
    if (!sha.HashFile(path, stop))
        return 1;
    std::uint32_t d[5];
    // The object is fresh, so this fails only on a length overflow.
    if (!sha.Result(d))
        return -1;
    text = FormatString(u"%08X%08X%08X%08X%08X", d[0], d[1], d[2], d[3], d[4]);
    return 0;
}

/*
 * Creates and unpacks zip archives with minizip, sending all archive I/O through a plain file
 * descriptor by way of a callback table that records errno from failed calls. ZipFiles writes the
 * whole archive into a temporary file beside the target and renames it into place only after every
 * item was added and the central directory was written. ExtractFile walks the entries in order,
 * filters them by an optional selection, checks each name and hands each file entry to
 * ExtractCurrent, which checks free space and writes through its own temporary file. Each job
 * returns 0 on success, 1 when IsAborted stopped it and 2 on failure, and sets m_zipResult or
 * m_unzipResult to a ZR code and the last error to a Windows error code.
 */
#include "storage/ZipJob.h"

#include "foundation/FileDelete.h"
#include "foundation/Format.h"
#include "foundation/LastError.h"
#include "foundation/TextCompare.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <cerrno>
#include <ctime>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Guards g_freeSpaceSource, which SetFreeSpaceSource may replace from another thread while an
// extraction queries free space.
std::mutex g_freeSpaceMutex;
// When non-empty, this replaces the statvfs query in FreeSpaceOf.
ZipJobTesting::FreeSpaceSource g_freeSpaceSource;

// Bytes an unprivileged writer may still use in the folder; -1 when unknown.
std::int64_t FreeSpaceOf(const QString& folder)
{
    {
        // The source is called while the lock is held, so a source must not call
        // SetFreeSpaceSource.
        std::lock_guard<std::mutex> lock(g_freeSpaceMutex);
        if (g_freeSpaceSource)
            return g_freeSpaceSource(folder);
    }
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return -1;
    // f_bavail counts blocks open to unprivileged users in units of f_frsize, e.g. 1000 blocks of
    // 4096 bytes give 4,096,000.
    return std::int64_t(fs.f_bavail) * std::int64_t(fs.f_frsize);
}

// Buffer size used both for reading source files and for reading decompressed entry data.
constexpr std::size_t kChunk = 65536;
// General purpose flag bit 11: names are UTF-8. It is set on every added entry and tested on every
// read entry.
constexpr uLong kUtf8NamesFlag = 0x800;

// A file descriptor that minizip reads and writes through, keeping the errno
// of the first failure so that it can be reported as the last error.
struct FdStream {
    int fd = -1;
    int err = 0;
};

// The stream itself becomes the handle minizip passes to every other callback; a negative fd makes
// the open fail with nullptr.
voidpf ZCALLBACK StreamOpen(voidpf opaque, const void*, int)
{
    auto* s = static_cast<FdStream*>(opaque);
    return s->fd >= 0 ? s : nullptr;
}

// Loops until size bytes are read, end of file or an error other than EINTR; a short count is how
// minizip sees either case.
uLong ZCALLBACK StreamRead(voidpf, voidpf stream, void* buf, uLong size)
{
    auto* s = static_cast<FdStream*>(stream);
    uLong done = 0;
    while (done < size) {
        const ssize_t n = ::read(s->fd, static_cast<char*>(buf) + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Stored so that callers can turn it into the last error through StreamError or
            // stream.err.
            s->err = errno;
            break;
        }
        if (n == 0)
            break;
        done += uLong(n);
    }
    return done;
}

// Retries on EINTR and on partial writes; any other error ends the loop with a short count and
// records errno.
uLong ZCALLBACK StreamWrite(voidpf, voidpf stream, const void* buf, uLong size)
{
    auto* s = static_cast<FdStream*>(stream);
    uLong done = 0;
    while (done < size) {
        const ssize_t n = ::write(s->fd, static_cast<const char*>(buf) + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            s->err = errno;
            break;
        }
        done += uLong(n);
    }
    return done;
}

ZPOS64_T ZCALLBACK StreamTell(voidpf, voidpf stream)
{
    auto* s = static_cast<FdStream*>(stream);
    const off_t pos = ::lseek(s->fd, 0, SEEK_CUR);
    if (pos < 0) {
        s->err = errno;
        // Failure is reported to minizip as all bits set.
        return ZPOS64_T(-1);
    }
    return ZPOS64_T(pos);
}

long ZCALLBACK StreamSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* s = static_cast<FdStream*>(stream);
    // Any origin other than the minizip CUR and END constants is taken as SEEK_SET.
    const int whence = origin == ZLIB_FILEFUNC_SEEK_CUR ? SEEK_CUR : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END : SEEK_SET;
    if (::lseek(s->fd, off_t(offset), whence) < 0) {
        s->err = errno;
        return -1;
    }
    return 0;
}

// The descriptor belongs to its owner, who closes it.
int ZCALLBACK StreamClose(voidpf, voidpf) { return 0; }

// A nonzero value tells minizip the stream is in error.
int ZCALLBACK StreamError(voidpf, voidpf stream) { return static_cast<FdStream*>(stream)->err; }

// The table keeps the address of s in opaque, so s must outlive the zip or unzip handle opened
// with it.
zlib_filefunc64_def StreamFunctions(FdStream& s)
{
    zlib_filefunc64_def f{};
    f.zopen64_file = StreamOpen;
    f.zread_file = StreamRead;
    f.zwrite_file = StreamWrite;
    f.ztell64_file = StreamTell;
    f.zseek64_file = StreamSeek;
    f.zclose_file = StreamClose;
    f.zerror_file = StreamError;
    f.opaque = &s;
    return f;
}

// Owns one descriptor and closes it on destruction; Close sets it to -1, so a second Close returns
// 0 without calling close.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }
    void Reset(int fd)
    {
        Close();
        m_fd = fd;
    }
    int Close()
    {
        int rc = 0;
        if (m_fd >= 0) {
            rc = ::close(m_fd);
            m_fd = -1;
        }
        return rc;
    }

private:
    int m_fd = -1;
};

// A new file beside the final one that becomes it only on Commit; it is
// deleted when it goes out of scope uncommitted.
class TempFileBeside {
public:
    ~TempFileBeside() { Discard(); }

    // FALSE with errno set. mode: the new file's permission bits (less the umask).
    bool Create(const QString& finalPath, mode_t mode = 0666)
    {
        const QFileInfo info(finalPath);
        const QString base = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.');
        for (int attempt = 0; attempt < 64; ++attempt) {
            const QString candidate =
                base + QString::number(QRandomGenerator::global()->generate64(), 16) + QStringLiteral(".tmp");
            const int fd = ::open(QFile::encodeName(candidate).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd >= 0) {
                m_fd.Reset(fd);
                m_path = candidate;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        // All 64 random names already existed.
        errno = EEXIST;
        return false;
    }

    int Fd() const { return m_fd.Get(); }

    // Flushes, closes and renames over finalPath. FALSE with errno set.
    bool Commit(const QString& finalPath)
    {
        // fsync before close puts the data on disk before the rename makes it visible; the close
        // result is checked as well because write errors can surface there.
        if (::fsync(m_fd.Get()) != 0 || m_fd.Close() != 0)
            return false;
        // On failure the path is kept, so Discard or the destructor still deletes the temporary
        // file.
        if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(finalPath).constData()) != 0)
            return false;
        // With the path cleared, the later Discard from the destructor leaves the renamed file
        // alone.
        m_path.clear();
        return true;
    }

    void Discard()
    {
        CLastErrorSaver keep;
        m_fd.Close();
        if (!m_path.isEmpty())
            DeleteFileForce(m_path);
        m_path.clear();
    }

private:
    Descriptor m_fd;
    QString m_path;
};

// Zero means the stream recorded no errno, so the caller's fallback code is used.
DWORD WinErrorOf(int err, DWORD fallback) { return err ? ErrnoToWinError(err) : fallback; }

// Names ending in one of these extensions, compared without regard to case, are added with method
// 0 (stored) instead of deflate.
bool HasStoredExtension(const QString& name)
{
    static const char* const kStored[] = {".Z", ".zip", ".zoo", ".arc", ".lzh", ".arj", ".gz", ".tgz"};
    for (const char* ext : kStored) {
        if (name.endsWith(QLatin1String(ext), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

tm_zip ZipTime(time_t t)
{
    tm local{};
    localtime_r(&t, &local);
    tm_zip z{};
    // Zip timestamps begin in 1980, so any earlier time becomes 1 January 1980 00:00:00 (tm_mon 0,
    // tm_mday 1).
    if (local.tm_year + 1900 < 1980) {
        z.tm_year = 1980;
        z.tm_mday = 1;
        return z;
    }
    z.tm_sec = uInt(local.tm_sec);
    z.tm_min = uInt(local.tm_min);
    z.tm_hour = uInt(local.tm_hour);
    z.tm_mday = uInt(local.tm_mday);
    z.tm_mon = uInt(local.tm_mon);
    // tm_zip takes the full year, whereas tm counts from 1900.
    z.tm_year = uInt(local.tm_year + 1900);
    return z;
}

struct SafeName {
    QString relative;
    bool directory = false;
};

// A name inside the target folder: '\' counts as a separator like '/';
// absolute names, drive prefixes and ".." components are refused.
bool MakeSafeName(const QString& name, SafeName& out)
{
    // Examples: "a\\..\\b" and "/etc/x" and "C:x" are refused; "./x//y/" becomes "x/y" with
    // directory true; "." or "/" alone leaves nothing and is refused.
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.isEmpty() || n.startsWith(QLatin1Char('/')))
        return false;
    if (n.size() >= 2 && n[1] == QLatin1Char(':') && n[0].isLetter())
        return false;
    QStringList kept;
    for (const QString& part : n.split(QLatin1Char('/'))) {
        if (part == QLatin1String(".."))
            return false;
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        kept.append(part);
    }
    if (kept.isEmpty())
        return false;
    out.relative = kept.join(QLatin1Char('/'));
    // Only a trailing separator in the name marks a folder entry.
    out.directory = n.endsWith(QLatin1Char('/'));
    return true;
}

// Closes the entry that is open for reading on every way out.
class CurrentEntry {
public:
    explicit CurrentEntry(unzFile uf) : m_uf(uf) {}
    ~CurrentEntry()
    {
        if (m_open)
            unzCloseCurrentFile(m_uf);
    }
    CurrentEntry(const CurrentEntry&) = delete;
    CurrentEntry& operator=(const CurrentEntry&) = delete;
    int Open()
    {
        const int rc = unzOpenCurrentFile(m_uf);
        // The flag is set only on success, so the destructor never closes an entry that failed to
        // open.
        m_open = rc == UNZ_OK;
        return rc;
    }
    int Close()
    {
        m_open = false;
        // The flag is cleared first so the destructor does not close again; the return value
        // carries the CRC check made on close.
        return unzCloseCurrentFile(m_uf);
    }

private:
    unzFile m_uf;
    bool m_open = false;
};

} // namespace

struct CZipJob::Stream : FdStream {};

// Adds one source file under entryName: 0 when added, 1 when aborted, 2 on failure with winError
// set. Directories and unreadable files are refused before the entry is opened.
int CZipJob::AddFile(void* zip, Stream& stream, const QString& sourcePath, const QString& entryName, DWORD& winError)
{
    auto* zf = static_cast<zipFile>(zip);
    Descriptor src(::open(QFile::encodeName(sourcePath).constData(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (src.Get() < 0 || ::fstat(src.Get(), &st) != 0) {
        m_zipResult = ZR_NOFILE;
        winError = ErrnoToWinError(errno);
        return 2;
    }
    if (S_ISDIR(st.st_mode)) {
        m_zipResult = ZR_NOFILE;
        winError = ERROR_ACCESS_DENIED;
        return 2;
    }
    // nothrow turns an allocation failure into ZR_NOALLOC instead of an exception.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kChunk]);
    if (!buffer) {
        m_zipResult = ZR_NOALLOC;
        winError = ERROR_NOT_ENOUGH_MEMORY;
        return 2;
    }

    zip_fileinfo info{};
    info.tmz_date = ZipTime(st.st_mtime);
    const bool store = HasStoredExtension(entryName);
    const QByteArray name = entryName.toUtf8();
    // The size at fstat time chooses zip64, e.g. a 5 GiB file gives 1 and a 100 MB file gives 0.
    const int zip64 = std::uint64_t(st.st_size) >= 0xFFFFFFFFull ? 1 : 0;
    // Raw deflate (negative window bits) at the default level, or method and level 0 for stored
    // extensions; the UTF-8 flag goes into the entry's flag bits.
    int rc = zipOpenNewFileInZip4_64(zf, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                     store ? 0 : Z_DEFLATED, store ? 0 : Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS,
                                     DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, kUtf8NamesFlag, zip64);
    if (rc != ZIP_OK) {
        m_zipResult = rc == ZIP_PARAMERROR ? ZR_ARGS : ZR_WRITE;
        winError = WinErrorOf(stream.err, ERROR_WRITE_FAULT);
        return 2;
    }
    for (;;) {
        // On abort the entry is closed so the archive stays consistent, and m_zipResult keeps its
        // earlier value.
        if (IsAborted()) {
            zipCloseFileInZip(zf);
            winError = ERROR_REQUEST_ABORTED;
            return 1;
        }
        const ssize_t n = ::read(src.Get(), buffer.get(), kChunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            zipCloseFileInZip(zf);
            m_zipResult = ZR_READ;
            winError = ErrnoToWinError(err);
            return 2;
        }
        if (n == 0)
            break;
        rc = zipWriteInFileInZip(zf, buffer.get(), unsigned(n));
        if (rc != ZIP_OK) {
            zipCloseFileInZip(zf);
            // ZIP_ERRNO means the stream failed; any other code is counted as a compression
            // failure.
            m_zipResult = rc == ZIP_ERRNO ? ZR_WRITE : ZR_FLATE;
            winError = WinErrorOf(stream.err, ERROR_WRITE_FAULT);
            return 2;
        }
    }
    if (zipCloseFileInZip(zf) != ZIP_OK) {
        m_zipResult = ZR_WRITE;
        winError = WinErrorOf(stream.err, ERROR_WRITE_FAULT);
        return 2;
    }
    m_zipResult = ZR_OK;
    return 0;
}

int CZipJob::ZipFiles(const QList<ZipItem>& items, const QString& archivePath, QStringView password)
{
    // Any non-empty password fails with ERROR_NOT_SUPPORTED; an empty archive path fails with
    // ERROR_INVALID_PARAMETER.
    if (archivePath.isEmpty() || !password.isEmpty()) {
        m_zipResult = ZR_ARGS;
        SetLastError(archivePath.isEmpty() ? ERROR_INVALID_PARAMETER : ERROR_NOT_SUPPORTED);
        return 2;
    }
    TempFileBeside temp;
    if (!temp.Create(archivePath)) {
        m_zipResult = ZR_NOFILE;
        SetLastErrorFromErrno(errno);
        return 2;
    }
    Stream stream;
    stream.fd = temp.Fd();
    zlib_filefunc64_def functions = StreamFunctions(stream);
    // The file name is never used: StreamOpen ignores it and returns the stream already bound to
    // the temporary file.
    zipFile zf = zipOpen2_64("", APPEND_STATUS_CREATE, nullptr, &functions);
    if (!zf) {
        m_zipResult = ZR_NOFILE;
        SetLastError(WinErrorOf(stream.err, ERROR_GEN_FAILURE));
        return 2;
    }
    m_zipResult = ZR_OK;

    int result = 0;
    DWORD winError = ERROR_SUCCESS;
    for (const ZipItem& item : items) {
        if (IsAborted()) {
            result = 1;
            winError = ERROR_REQUEST_ABORTED;
            break;
        }
        // An empty target uses the source's last path component, e.g. "/home/u/report.txt" is
        // stored as "report.txt".
        const QString entry = item.target.isEmpty() ? QFileInfo(item.source).fileName() : item.target;
        result = AddFile(zf, stream, item.source, entry, winError);
        if (result != 0)
            break;
    }

    // Closing writes the central directory: when the work succeeded, a failure
    // here is a failure of the archive; otherwise the first failure stands.
    const DWORD workResult = m_zipResult;
    const int closed = zipClose(zf, nullptr);
    m_zipResult = workResult;
    if (result == 0 && closed != ZIP_OK) {
        result = 2;
        m_zipResult = ZR_WRITE;
        winError = WinErrorOf(stream.err, ERROR_WRITE_FAULT);
    }
    // The old file at archivePath is replaced only by a fully closed archive; on any failure or
    // abort it is left as it was.
    if (result == 0 && !temp.Commit(archivePath)) {
        result = 2;
        m_zipResult = ZR_WRITE;
        winError = ErrnoToWinError(errno);
    }
    // Deletes the partial archive now rather than at scope exit.
    if (result != 0)
        temp.Discard();
    // Set on every path after the temporary file exists, ERROR_SUCCESS when all went well.
    SetLastError(winError);
    return result;
}

// Writes the current entry to targetPath: 0 when written, 1 when aborted, 2 on failure.
// declaredSize is the size the entry's header declares and bounds both the space check and the
// bytes accepted.
int CZipJob::ExtractCurrent(void* unzip, Stream& stream, const QString& targetPath, std::uint64_t declaredSize,
                            DWORD& winError)
{
    auto* uf = static_cast<unzFile>(unzip);
    CurrentEntry entry(uf);
    if (entry.Open() != UNZ_OK) {
        m_unzipResult = ZR_CORRUPT;
        winError = WinErrorOf(stream.err, ERROR_BAD_FORMAT);
        return 2;
    }
    const QString folder = QFileInfo(targetPath).absolutePath();
    // Creates every missing parent folder of the target.
    if (!QDir().mkpath(folder)) {
        m_unzipResult = ZR_NOFILE;
        winError = ERROR_PATH_NOT_FOUND;
        return 2;
    }
    // -1 (unknown) skips the check. Otherwise kExtractReserve is kept free: if free space exceeds
    // it by 10,000 bytes, entries up to 10,000 bytes pass; if free space is at or below it, only
    // empty entries pass.
    const std::int64_t freeSpace = FreeSpaceOf(folder);
    if (freeSpace >= 0) {
        const std::uint64_t usable =
            std::uint64_t(freeSpace) > kExtractReserve ? std::uint64_t(freeSpace) - kExtractReserve : 0;
        if (declaredSize > usable) {
            m_unzipResult = ZR_WRITE;
            winError = ERROR_DISK_FULL;
            return 2;
        }
    }
    TempFileBeside temp;
    // What comes out of an archive is the user's own data: readable by the user alone.
    if (!temp.Create(targetPath, 0600)) {
        m_unzipResult = ZR_NOFILE;
        winError = ErrnoToWinError(errno);
        return 2;
    }
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kChunk]);
    if (!buffer) {
        m_unzipResult = ZR_NOALLOC;
        winError = ERROR_NOT_ENOUGH_MEMORY;
        return 2;
    }
    std::uint64_t written = 0;
    for (;;) {
        // Returns without touching m_unzipResult; the destructors close the entry and delete the
        // temporary file.
        if (IsAborted()) {
            winError = ERROR_REQUEST_ABORTED;
            return 1;
        }
        const int n = unzReadCurrentFile(uf, buffer.get(), unsigned(kChunk));
        if (n < 0) {
            m_unzipResult = n == UNZ_ERRNO ? ZR_READ : ZR_CORRUPT;
            winError = n == UNZ_ERRNO ? WinErrorOf(stream.err, ERROR_READ_FAULT) : ERROR_INVALID_DATA;
            return 2;
        }
        if (n == 0)
            break;
        // The reader stops at the declared size itself; this keeps the
        // promise even where it would not.
        if (std::uint64_t(n) > declaredSize - written) {
            m_unzipResult = ZR_CORRUPT;
            winError = ERROR_INVALID_DATA;
            return 2;
        }
        written += std::uint64_t(n);
        std::size_t done = 0;
        while (done < std::size_t(n)) {
            // Loops over partial writes and EINTR; any other error fails the entry.
            const ssize_t w = ::write(temp.Fd(), buffer.get() + done, std::size_t(n) - done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0) {
                m_unzipResult = ZR_WRITE;
                winError = ErrnoToWinError(errno);
                return 2;
            }
            done += std::size_t(w);
        }
    }
    const int closed = entry.Close();
    if (closed != UNZ_OK) {
        m_unzipResult = ZR_CORRUPT;
        // A CRC mismatch found on close becomes ERROR_CRC; any other close error becomes
        // ERROR_INVALID_DATA.
        winError = closed == UNZ_CRCERROR ? ERROR_CRC : ERROR_INVALID_DATA;
        return 2;
    }
    // Replaces any existing file at targetPath, only after the data and its CRC have been checked.
    if (!temp.Commit(targetPath)) {
        m_unzipResult = ZR_WRITE;
        winError = ErrnoToWinError(errno);
        return 2;
    }
    m_unzipResult = ZR_OK;
    return 0;
}

// Extracts the archive's entries, or only the selected ones, under targetFolder; extracted
// receives the count of folders and files done, even on failure.
int CZipJob::ExtractFile(const QString& archivePath, QStringView password, const QString& targetFolder,
                         const QList<ZipItem>* selection, int* extracted)
{
    if (extracted)
        *extracted = 0;
    if (archivePath.isEmpty() || !password.isEmpty()) {
        m_unzipResult = ZR_ARGS;
        SetLastError(archivePath.isEmpty() ? ERROR_INVALID_PARAMETER : ERROR_NOT_SUPPORTED);
        return 2;
    }
    Descriptor archive(::open(QFile::encodeName(archivePath).constData(), O_RDONLY | O_CLOEXEC));
    if (archive.Get() < 0) {
        m_unzipResult = ZR_NOFILE;
        SetLastErrorFromErrno(errno);
        return 2;
    }
    Stream stream;
    stream.fd = archive.Get();
    zlib_filefunc64_def functions = StreamFunctions(stream);
    // As in ZipFiles, the empty name is ignored by StreamOpen.
    unzFile uf = unzOpen2_64("", &functions);
    if (!uf) {
        m_unzipResult = ZR_CORRUPT;
        SetLastError(WinErrorOf(stream.err, ERROR_BAD_FORMAT));
        return 2;
    }
    m_unzipResult = ZR_OK;

    QString folder = targetFolder;
    // An empty folder is left empty, so entry paths stay relative to the working directory.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');

    int result = 0;
    int count = 0;
    DWORD winError = ERROR_SUCCESS;
    unz_global_info64 global{};
    // A failure here leaves result at 2, so the loop is skipped and the archive is still closed
    // below.
    if (unzGetGlobalInfo64(uf, &global) != UNZ_OK) {
        m_unzipResult = ZR_CORRUPT;
        winError = WinErrorOf(stream.err, ERROR_BAD_FORMAT);
        result = 2;
    }
    // Entry names are at most 65535 bytes.
    std::vector<char> rawName(65536);
    for (ZPOS64_T i = 0; result == 0 && i < global.number_entry; ++i) {
        if (IsAborted()) {
            result = 1;
            winError = ERROR_REQUEST_ABORTED;
            break;
        }
        // The first pass moves to the first entry and later passes move to the next, so entries
        // skipped by the selection are still passed over.
        const int moved = i == 0 ? unzGoToFirstFile(uf) : unzGoToNextFile(uf);
        unz_file_info64 info{};
        if (moved != UNZ_OK ||
            unzGetCurrentFileInfo64(uf, &info, rawName.data(), uLong(rawName.size()), nullptr, 0, nullptr, 0) != UNZ_OK) {
            m_unzipResult = ZR_CORRUPT;
            winError = WinErrorOf(stream.err, ERROR_BAD_FORMAT);
            result = 2;
            break;
        }
        // Clamped because the buffer holds at most its own size of name bytes.
        const QByteArray nameBytes(rawName.data(), qsizetype(qMin<uLong>(info.size_filename, uLong(rawName.size()))));
        const QString name =
            (info.flag & kUtf8NamesFlag) ? QString::fromUtf8(nameBytes) : QString::fromLatin1(nameBytes);

        QString target = name;
        if (selection) {
            const ZipItem* chosen = nullptr;
            for (const ZipItem& s : *selection) {
                // The first selection item whose source equals the name, ignoring case, is used;
                // entries no item names are skipped and not counted.
                if (s.source.size() == name.size() && EqualsNoCase(s.source, name)) {
                    chosen = &s;
                    break;
                }
            }
            if (!chosen)
                continue;
            if (!chosen->target.isEmpty())
                target = chosen->target;
        }
        SafeName safe;
        // One unsafe name stops the whole extraction; entries already written stay on disk.
        if (!MakeSafeName(target, safe)) {
            m_unzipResult = ZR_ARGS;
            winError = ERROR_INVALID_NAME;
            result = 2;
            break;
        }
        const QString path = folder + safe.relative;
        // Folder entries are created and counted but have no data to read.
        if (safe.directory) {
            if (!QDir().mkpath(path)) {
                m_unzipResult = ZR_NOFILE;
                winError = ERROR_PATH_NOT_FOUND;
                result = 2;
                break;
            }
            ++count;
            continue;
        }
        // A failure leaves result nonzero, which ends the loop through its condition.
        result = ExtractCurrent(uf, stream, path, std::uint64_t(info.uncompressed_size), winError);
        if (result == 0)
            ++count;
    }

    const DWORD workResult = m_unzipResult;
    unzClose(uf);
    m_unzipResult = workResult;
    // Counts folders as well as files.
    if (extracted)
        *extracted = count;
    SetLastError(winError);
    return result;
}

// Turns a ZR code into text, with unknown codes shown in hex, and limits it to 255 characters.
QString FormatZipResult(DWORD code)
{
    CLastErrorSaver keep;
    QString text;
    switch (code) {
    case ZR_OK: text = QStringLiteral("Success"); break;
    case ZR_NOFILE: text = QStringLiteral("Cannot create or open the file"); break;
    case ZR_NOALLOC: text = QStringLiteral("Out of memory"); break;
    case ZR_WRITE: text = QStringLiteral("Error writing to the file"); break;
    case ZR_CORRUPT: text = QStringLiteral("The archive is damaged or is not a zip archive"); break;
    case ZR_READ: text = QStringLiteral("Error reading the file"); break;
    case ZR_ARGS: text = QStringLiteral("Bad argument or unsafe name"); break;
    case ZR_FLATE: text = QStringLiteral("Compression failed"); break;
    default: text = FormatString(u"Unknown zip result 0x%x", code); break;
    }
    return text.left(255);
}

void ZipJobTesting::SetFreeSpaceSource(FreeSpaceSource source)
{
    std::lock_guard<std::mutex> lock(g_freeSpaceMutex);
    // An empty source restores the statvfs query in FreeSpaceOf.
    g_freeSpaceSource = std::move(source);
}

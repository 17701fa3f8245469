/*
 * Copies a regular file over a target by writing a uniquely named temporary in the target's
 * folder, flushing it and renaming it into place, so target holds either its old bytes or the
 * complete copy. A test hook can fail the copy with a chosen errno before anything is opened. The
 * Fd holder closes descriptors on every return path, and once the temporary exists, a failure
 * unlinks it before reporting the saved errno.
 */
#include "foundation/FileCopy.h"

#include "foundation/FileMove.h"
#include "foundation/LastError.h"
#include "foundation/PrivateTempFolder.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Guards g_hook: SetFailureHook and every copy's HookErrno read or replace it under this lock.
std::mutex g_hookMutex;
FileCopyTesting::FailureHook g_hook;

// Returns the hook's errno for this copy, or 0 when no hook is set; the hook runs with the lock
// held, so calling SetFailureHook from inside it would deadlock.
int HookErrno(const QString& source, const QString& target)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    return g_hook ? g_hook(source, target) : 0;
}

// Closes a descriptor at the end of a scope.
class Fd {
public:
    explicit Fd(int fd) noexcept : m_fd(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const noexcept { return m_fd; }
    // The result of close(2); 0 when there was nothing to close.
    int Close() noexcept
    {
        // m_fd becomes -1 before the close, so the destructor's later Close returns 0 and the
        // number is never closed twice.
        const int fd = m_fd;
        m_fd = -1;
        return fd >= 0 ? ::close(fd) : 0;
    }

private:
    int m_fd;
};

bool WriteAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        // write may take only part of the buffer, so the loop advances by n until size reaches 0,
        // retrying on EINTR; for example, 65536 bytes may go as 40000 then 25536.
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Copies every byte of in to out; errno tells the failure.
bool CopyBytes(int in, int out)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (!WriteAll(out, buffer, n))
            return false;
    }
}

} // namespace

void FileCopyTesting::SetFailureHook(FailureHook hook)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_hook = std::move(hook);
}

BOOL CopyFileReplacing(const QString& source, const QString& target, int mode)
{
    if (source.isEmpty() || target.isEmpty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (const int simulated = HookErrno(source, target)) {
        SetLastErrorFromErrno(simulated);
        return FALSE;
    }

    Fd in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (in.Get() < 0 || ::fstat(in.Get(), &st) != 0) {
        SetLastErrorFromErrno(errno);
        return FALSE;
    }
    // A directory, device or pipe is refused rather than read.
    if (!S_ISREG(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }

    const QFileInfo targetInfo(target);
    const QString folder = targetInfo.absolutePath();
    QString temporary;
    // The temporary sits in target's own folder, named "." plus the target name plus a unique part
    // plus ".tmp", so the final rename never crosses file systems; a negative descriptor returns
    // FALSE without setting the last error here.
    Fd out(PrivateTempFolder::CreateUniqueFile(folder, QString(QLatin1Char('.') + targetInfo.fileName() + QLatin1Char('.')),
                                               u".tmp", temporary));
    if (out.Get() < 0)
        return FALSE;

    const QByteArray nativeTemporary = QFile::encodeName(temporary);
    // The steps run in order and stop at the first failure: the bytes, then the permission bits
    // (mode, or source's when mode is negative, masked to 07777), then fsync, so the data is on
    // disk before the rename publishes it.
    bool ok = CopyBytes(in.Get(), out.Get()) && ::fchmod(out.Get(), (mode < 0 ? st.st_mode : mode_t(mode)) & 07777) == 0 &&
              ::fsync(out.Get()) == 0;
    // close is attempted even after an earlier failure, and a failing close also fails the copy.
    ok = out.Close() == 0 && ok;
    ok = ok && ::rename(nativeTemporary.constData(), QFile::encodeName(target).constData()) == 0;
    if (!ok) {
        // errno is saved first because unlink may overwrite it.
        const int err = errno;
        ::unlink(nativeTemporary.constData());
        SetLastErrorFromErrno(err);
        return FALSE;
    }
    // Flushes the folder so the renamed entry survives a power cut.
    SyncFolder(folder);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

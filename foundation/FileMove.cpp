/*
 * Renames files within one file system. With replace it uses rename; otherwise RenameNoReplace
 * refuses an existing target. It then flushes the target's folder so the new name is durable. A
 * mutex-guarded test hook can fail a move with a chosen errno before anything changes.
 */
#include "foundation/FileMove.h"

#include "foundation/LastError.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::mutex g_hookMutex;
FileMoveTesting::FailureHook g_hook;

int HookErrno(const QString& source, const QString& target)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    return g_hook ? g_hook(source, target) : 0;
}

// rename(2) that refuses an existing target. File systems without the
// no-replace flag get a hard link and an unlink, which refuse it too.
int RenameNoReplace(const char* source, const char* target)
{
    if (::renameat2(AT_FDCWD, source, AT_FDCWD, target, RENAME_NOREPLACE) == 0)
        return 0;
    // Only EINVAL (file system without the flag) and ENOSYS (kernel without the call) fall back;
    // EEXIST and every other error are returned unchanged.
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // link fails with EEXIST when target exists, so the fallback keeps the no-replace rule.
    if (::link(source, target) != 0)
        return -1;
    if (::unlink(source) != 0) {
        const int err = errno;
        ::unlink(target);
        errno = err;
        return -1;
    }
    return 0;
}

} // namespace

void FileMoveTesting::SetFailureHook(FailureHook hook)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_hook = std::move(hook);
}

void SyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

BOOL MoveFileOnDevice(const QString& source, const QString& target, BOOL replace)
{
    if (source.isEmpty() || target.isEmpty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (const int simulated = HookErrno(source, target)) {
        SetLastErrorFromErrno(simulated);
        return FALSE;
    }
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    const int rc = replace ? ::rename(from.constData(), to.constData()) : RenameNoReplace(from.constData(), to.constData());
    if (rc != 0) {
        SetLastErrorFromErrno(errno);
        return FALSE;
    }
    // Only the target's folder is flushed, because that is where the new entry was written.
    SyncFolder(QFileInfo(target).absolutePath());
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

/*
 * Deletes a file through a swappable unlink function. If a regular file lacks the owner-write bit,
 * the bit is added first and the old mode is restored if the unlink fails. A file or folder that
 * is already gone counts as success.
 */
#include "foundation/FileDelete.h"

#include "foundation/LastError.h"

#include <QFile>

#include <atomic>
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Atomic so tests can swap the function while other threads delete; it always holds a callable,
// since SetUnlinkFunction turns nullptr into ::unlink.
std::atomic<FileDeleteTesting::UnlinkFunction> g_unlink{&::unlink};
}

FileDeleteTesting::UnlinkFunction FileDeleteTesting::SetUnlinkFunction(UnlinkFunction fn)
{
    return g_unlink.exchange(fn ? fn : &::unlink);
}

BOOL DeleteFileForce(const QString& path)
{
    if (path.isEmpty()) {
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    const QByteArray native = QFile::encodeName(path);

    // Only a regular file itself is touched: chmod would follow a symbolic link.
    struct stat st {};
    bool madeWritable = false;
    mode_t oldMode = 0;
    if (::lstat(native.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // oldMode keeps every permission bit, so 0444 is tried as 0644 and gets 0444 back on
        // failure.
        if (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) {
            oldMode = st.st_mode & 07777;
            madeWritable = ::chmod(native.constData(), oldMode | S_IWUSR) == 0;
        }
    }

    if (g_unlink.load()(native.constData()) == 0) {
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    const int err = errno;
    // The old mode is restored only when this call changed it.
    if (madeWritable)
        ::chmod(native.constData(), oldMode);
    switch (err) {
    case ENOENT:
        SetLastError(ERROR_FILE_NOT_FOUND);
        return TRUE;
    case ENOTDIR:
        SetLastError(ERROR_PATH_NOT_FOUND);
        return TRUE;
    case EISDIR:
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    default:
        SetLastErrorFromErrno(err);
        return FALSE;
    }
}

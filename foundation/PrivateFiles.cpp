/*
 * Creates owner-only folders and files and narrows the permissions of existing ones through POSIX
 * calls on the path's native encoding. Each function reports through the thread's last error:
 * ERROR_SUCCESS on success, ERROR_PATH_NOT_FOUND for an empty path, otherwise the failing call's
 * errno passed to SetLastErrorFromErrno.
 */
#include "foundation/PrivateFiles.h"

#include "foundation/LastError.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

BOOL MakePrivateFolder(const QString& path)
{
    if (path.isEmpty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // Walks down from the root so that each folder this makes gets 0700,
    // parents included (a fresh ~/.local/share among them).
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    // For /home/u/.local/share/app the loop makes or checks /home, /home/u, /home/u/.local and so
    // on in that order; a part that already exists passes only when stat, which follows links,
    // finds a directory, and otherwise fails as ENOTDIR.
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    for (const QString& part : parts) {
        current += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(current);
        if (::mkdir(native.constData(), 0700) == 0)
            continue;
        const int err = errno;
        struct stat st {};
        if (err != EEXIST || ::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            SetLastErrorFromErrno(err == EEXIST ? ENOTDIR : err);
            return FALSE;
        }
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL CreatePrivateFile(const QString& path)
{
    if (path.isEmpty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    const QByteArray native = QFile::encodeName(path);
    // O_CREAT with O_EXCL and O_NOFOLLOW fails with EEXIST on anything already at the path, a link
    // included, instead of opening it.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        ::close(fd);
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    const int err = errno;
    struct stat st {};
    if (err == EEXIST && ::stat(native.constData(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    // An existing directory at the path is reported as EISDIR.
    SetLastErrorFromErrno(err == EEXIST ? EISDIR : err);
    return FALSE;
}

BOOL RestrictToOwner(const QString& path)
{
    if (path.isEmpty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // The mode is changed through the opened file, so a link put in its
    // place in the meantime is never followed.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        // O_NOFOLLOW gives ELOOP for a link, which is left alone and counts as success.
        if (err == ELOOP) {
            SetLastError(ERROR_SUCCESS);
            return TRUE;
        }
        SetLastErrorFromErrno(err);
        return FALSE;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    // Only a file the effective user owns with some group or other bit set is changed; the mask
    // 07700 keeps the owner bits and the setuid, setgid and sticky bits, so 0644 becomes 0600.
    if (ok && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
        ok = ::fchmod(fd, st.st_mode & 07700) == 0;
    const int err = errno;
    ::close(fd);
    if (!ok) {
        SetLastErrorFromErrno(err);
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

/*
 * Finds, makes and checks the per-user temporary folder and creates files and folders under random
 * names. Location only computes the name; Path makes the folder with mkdir and then checks it with
 * lstat. CreateFile chains Path and CreateUniqueFile and closes the new descriptor, while
 * CreateUniqueFile and CreateUniqueFolder both go through MakeUnique and differ only in the
 * creating call they hand it.
 */
#include "foundation/PrivateTempFolder.h"

#include "foundation/LastError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each attempt draws a fresh 128-bit name, so running out of attempts takes sixteen name
// collisions in a row.
constexpr int kCreateAttempts = 16;

QString RandomHex()
{
    // Four 32-bit words, each padded to 8 hex digits, give the 32 digits; a word of 0x1a becomes
    // 0000001a.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString out;
    for (const quint32 w : words)
        out += QStringLiteral("%1").arg(w, 8, 16, QLatin1Char('0'));
    return out;
}

// Tries unpredictable names in folder (prefix, 32 hex digits, suffix) until
// make creates one; make gets the native name and leaves errno set when it
// fails. The new path, or empty with the last error set.
template <typename Make>
QString MakeUnique(const QString& folder, QStringView prefix, QStringView suffix, Make make)
{
    if (folder.isEmpty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return QString();
    }
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        const QString candidate = base + prefix.toString() + RandomHex() + suffix.toString();
        if (make(QFile::encodeName(candidate))) {
            SetLastError(ERROR_SUCCESS);
            return candidate;
        }
        // Only a name already taken is retried; any other failure, such as a missing folder, ends
        // the loop at once with that errno.
        if (errno != EEXIST) {
            SetLastErrorFromErrno(errno);
            return QString();
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return QString();
}

} // namespace

QString PrivateTempFolder::Location()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The runtime folder is used only when it is set, absolute and an existing directory;
    // otherwise a user with uid 1000 gets /tmp/pelkora-1000.
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return QDir::cleanPath(runtime) + QStringLiteral("/pelkora");
    return QStringLiteral("/tmp/pelkora-%1").arg(static_cast<qulonglong>(::geteuid()));
}

QString PrivateTempFolder::Path()
{
    const QString folder = Location();
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        SetLastErrorFromErrno(errno);
        return QString();
    }
    // lstat, so that a link planted under the folder's name is refused
    // rather than followed.
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) {
        SetLastErrorFromErrno(errno);
        return QString();
    }
    // A folder of another user, a link or any other non-directory is refused rather than changed.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return QString();
    }
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0) {
        SetLastErrorFromErrno(errno);
        return QString();
    }
    SetLastError(ERROR_SUCCESS);
    return folder;
}

int PrivateTempFolder::CreateUniqueFile(const QString& folder, QStringView prefix, QStringView suffix, QString& path)
{
    int fd = -1;
    // The lambda stores each attempt's descriptor in fd, so after a success fd belongs to the
    // returned path.
    path = MakeUnique(folder, prefix, suffix, [&fd](const QByteArray& name) {
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        return fd >= 0;
    });
    return path.isEmpty() ? -1 : fd;
}

QString PrivateTempFolder::CreateFile(QStringView prefix, QStringView suffix)
{
    const QString folder = Path();
    if (folder.isEmpty())
        return QString();
    QString path;
    const int fd = CreateUniqueFile(folder, prefix, suffix, path);
    if (fd < 0)
        return QString();
    ::close(fd);
    return path;
}

QString PrivateTempFolder::CreateUniqueFolder(const QString& parent, QStringView prefix)
{
    return MakeUnique(parent, prefix, {}, [](const QByteArray& name) { return ::mkdir(name.constData(), 0700) == 0; });
}

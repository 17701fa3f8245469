#include "storage/DbLocation.h"

#include "foundation/LastError.h"
#include "foundation/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool IsTrimmed(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

bool IsSeparator(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

// "folder/name", or name alone when the folder is empty.
QString JoinFolder(const QString& folder, QStringView name)
{
    return folder.isEmpty() ? name.toString() : folder + QLatin1Char('/') + name.toString();
}

// The setting's folder when it is an existing directory, else the program's data folder.
QString FolderOrProgramData(const QString& setting)
{
    const QString folder = NormalizePath(setting, FALSE);
    return DirectoryExists(folder) ? folder : GetSpecialFolderPath(CSIDL_APPDATA);
}

std::uint32_t Le32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

double LeDouble(const unsigned char* p)
{
    const std::uint64_t bits = std::uint64_t(Le32(p)) | (std::uint64_t(Le32(p + 4)) << 32);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Reads up to size bytes, fewer only at the end of the file; -1 on error.
ssize_t ReadFull(int fd, char* buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buffer + done, size - done);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        done += size_t(n);
    }
    return ssize_t(done);
}

} // namespace

QString NormalizePath(const QString& path, BOOL addSlash)
{
    qsizetype begin = 0;
    qsizetype end = path.size();
    while (begin < end && IsTrimmed(path[begin]))
        ++begin;
    while (end > begin && IsTrimmed(path[end - 1]))
        --end;
    QString out = path.mid(begin, end - begin);
    if (out.isEmpty())
        return QString();
    if (addSlash) {
        if (!IsSeparator(out.back()))
            out += QLatin1Char('/');
    } else if (IsSeparator(out.back())) {
        out.chop(1);
    }
    return out;
}

BOOL DirectoryExists(const QString& path)
{
    const QString normal = NormalizePath(path, FALSE);
    return !normal.isEmpty() && QFileInfo(normal).isDir();
}

BOOL FileExists(const QString& path)
{
    const QString normal = NormalizePath(path, FALSE);
    if (normal.isEmpty())
        return FALSE;
    const QFileInfo info(normal);
    return info.exists() && !info.isDir();
}

QString GetSpecialFolderPath(int csidl)
{
    QString folder;
    switch (csidl) {
    case CSIDL_APPDATA: {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (data.isEmpty())
            return QString();
        folder = JoinFolder(data, kProgramDataFolderName);
        // A folder that cannot be made still names where the files belong:
        // opening them there then fails with the reason. The folder holds the
        // cash history: only the user may enter it, also when an earlier
        // version made it open to others.
        if (MakePrivateFolder(folder))
            RestrictToOwner(folder);
        break;
    }
    case CSIDL_DESKTOPDIRECTORY:
        // The folder the user's desktop names (xdg-user-dirs, else ~/Desktop)
        // is often missing on a new account or a machine without a desktop:
        // files proposed there could not be written.
        folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        if (!DirectoryExists(folder))
            folder = QDir::homePath();
        break;
    case CSIDL_PERSONAL:
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        break;
    case CSIDL_SYSTEM:
        folder = QStringLiteral("/usr/bin");
        break;
    default:
        break;
    }
    return NormalizePath(folder, FALSE);
}

QString GetHistoryDbPath(const QString& databaseFolderSetting)
{
    return JoinFolder(FolderOrProgramData(databaseFolderSetting), kHistoryDbFileName);
}

QString GetV11HistoryPath(const QString& historyFolderSetting)
{
    return JoinFolder(FolderOrProgramData(historyFolderSetting), kV11HistoryFileName);
}

_HISTORY_ITEM_DATA DecodeV11Record(const char* record)
{
    const auto* p = reinterpret_cast<const unsigned char*>(record);
    _HISTORY_ITEM_DATA item;
    for (int i = 0; i < _HISTORY_ITEM_DATA::kValues; ++i)
        item.vals[i] = static_cast<std::int32_t>(Le32(p + 4 * i));
    item.dt = OleDateTime(LeDouble(p + 48));
    item.drwAmt = LeDouble(p + 56);
    // The name is 64 UTF-16LE units, NUL-padded; a name that fills the field has no NUL.
    QString name;
    for (int i = 0; i < _HISTORY_ITEM_DATA::kNameChars; ++i) {
        const char16_t unit = char16_t(p[64 + 2 * i] | (p[64 + 2 * i + 1] << 8));
        if (unit == 0)
            break;
        name += QChar(unit);
    }
    item.usrNm = name;
    return item;
}

BOOL LoadV11History(const QString& path, QList<_HISTORY_ITEM_DATA>& items)
{
    items.clear();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        SetLastErrorFromErrno(err);
        return err == ENOENT ? TRUE : FALSE;
    }
    BOOL ok = TRUE;
    try {
        char record[kV11RecordSize];
        for (;;) {
            const ssize_t n = ReadFull(fd, record, sizeof record);
            if (n < 0) {
                SetLastErrorFromErrno(errno);
                ok = FALSE;
                break;
            }
            if (n < kV11RecordSize)
                break;
            items.append(DecodeV11Record(record));
        }
    } catch (const std::bad_alloc&) {
        items.clear();
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        ok = FALSE;
    }
    ::close(fd);
    if (ok)
        SetLastError(ERROR_SUCCESS);
    return ok;
}

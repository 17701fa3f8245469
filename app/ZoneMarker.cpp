/*
 * Looks up two download-origin extended attributes on a file by asking getxattr for each one's
 * size. When asked, it deletes a found one with removexattr. Failures are recorded through
 * SetLastErrorFromErrno and the outcome becomes one of the header's codes.
 */
#include "app/ZoneMarker.h"

#include "foundation/LastError.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <sys/xattr.h>

int RemoveZoneIdentifier(const QString& path, bool remove)
{
    const QString target = path.isEmpty() ? QCoreApplication::applicationFilePath() : path;
    if (target.isEmpty())
        return -1;
    const QByteArray file = QFile::encodeName(target);
    int result = 0;
    for (const char* name : {"user.xdg.origin.url", "user.xdg.referrer.url"}) {
        errno = 0;
        // A size query with a null buffer only tests whether the attribute exists; ENODATA means
        // it is absent, so the next name is tried.
        if (getxattr(file.constData(), name, nullptr, 0) < 0) {
            if (errno == ENODATA)
                continue;
            SetLastErrorFromErrno(errno);
            // A mark already found keeps the result at 1 even when the later attribute cannot be
            // read.
            if (errno == ENOTSUP)
                return result ? result : -2;
            return result ? result : -1;
        }
        result = 1;
        if (!remove)
            break;
        if (removexattr(file.constData(), name) != 0) {
            SetLastErrorFromErrno(errno);
            return 2;
        }
    }
    return result;
}

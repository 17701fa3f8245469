/*
 * Tests DeleteFileForce, which removes a file even when it is read-only and reports through the
 * last-error value. MakeFile creates a file with given permissions, and ModeOf reads back the raw
 * mode bits. Missing paths count as success with a not-found code, folders are refused, and a link
 * is removed without changing its target. Replacing unlink through FileDeleteTesting shows that a
 * failed delete leaves the original mode in place; the replacement must be reset to nullptr
 * afterwards.
 */
#include "foundation/FileDelete.h"

#include "foundation/LastError.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>

#include <sys/stat.h>

namespace {

// EXPECT rather than ASSERT lets the caller go on and still receive the path if a step fails.
QString MakeFile(const QString& path, QFileDevice::Permissions perms)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    EXPECT_TRUE(QFile::setPermissions(path, perms));
    return path;
}

// lstat describes a link itself rather than what it points to. The 07777 mask drops the file-type
// bits, so an owner-read-only file compares equal to S_IRUSR (0400).
mode_t ModeOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_mode & 07777;
}

TEST(DeleteFileForce, NothingToDeleteIsSuccess)
{
    QTemporaryDir dir;
    // An empty path gives ERROR_SUCCESS, while a missing file or missing folder still succeeds but
    // sets ERROR_FILE_NOT_FOUND.
    struct Case {
        QString path;
        DWORD error;
    } cases[] = {
        {QString(), ERROR_SUCCESS},
        {dir.filePath(QStringLiteral("missing.txt")), ERROR_FILE_NOT_FOUND},
        {dir.filePath(QStringLiteral("no/such/folder.txt")), ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        // An unrelated preset value proves that each call writes the last error itself, including
        // ERROR_SUCCESS for the empty path.
        SetLastError(12345);
        EXPECT_TRUE(DeleteFileForce(c.path)) << c.path.toStdString();
        EXPECT_EQ(GetLastError(), c.error) << c.path.toStdString();
    }
}

TEST(DeleteFileForce, DeletesReadOnlyFilesButNotFolders)
{
    QTemporaryDir dir;
    const QString ro = MakeFile(dir.filePath(QStringLiteral("ro.txt")), QFileDevice::ReadOwner);
    EXPECT_TRUE(DeleteFileForce(ro));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    EXPECT_FALSE(QFile::exists(ro));

    const QString sub = dir.filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkpath(sub));
    // A folder is refused with ERROR_ACCESS_DENIED and must still exist afterwards.
    EXPECT_FALSE(DeleteFileForce(sub));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(QFileInfo(sub).isDir());
}

TEST(DeleteFileForce, LinkIsRemovedWithoutTouchingItsTarget)
{
    QTemporaryDir dir;
    const QString target = MakeFile(dir.filePath(QStringLiteral("target.txt")), QFileDevice::ReadOwner);
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_TRUE(DeleteFileForce(link));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFile::exists(target));
    // The target's mode must still be S_IRUSR: deleting the link must not make the file it points
    // to writable.
    EXPECT_EQ(ModeOf(target), mode_t(S_IRUSR));
}

// Matches unlink's shape but fails every call with EACCES, driving DeleteFileForce down its
// failure path.
int FailingUnlink(const char*)
{
    errno = EACCES;
    return -1;
}

TEST(DeleteFileForce, FailedDeleteKeepsTheReadOnlyMode)
{
    QTemporaryDir dir;
    // Group read is added so the mode has two bits set, and an unchanged mode shows neither was
    // lost.
    const QString ro = MakeFile(dir.filePath(QStringLiteral("ro.txt")), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    const mode_t before = ModeOf(ro);
    FileDeleteTesting::SetUnlinkFunction(&FailingUnlink);
    const BOOL deleted = DeleteFileForce(ro);
    // The last error is captured before the unlink function is reset, so the reset cannot affect
    // the value checked.
    const DWORD error = GetLastError();
    FileDeleteTesting::SetUnlinkFunction(nullptr);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(error, DWORD(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(QFile::exists(ro));
    EXPECT_EQ(ModeOf(ro), before);
}

} // namespace

/*
 * Tests MoveFileOnDevice, which renames a file and whose last argument decides whether an existing
 * target may be replaced. One test walks a file through a refused move, a replacing move and a
 * plain move, then checks that only the moved file remains. The other installs FileMoveTesting's
 * failure hook to inject errno values and checks the mapped error codes and that nothing on disk
 * changed. The hook stays installed across calls until it is reset with an empty function.
 */
#include "foundation/FileMove.h"

#include "foundation/LastError.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>

namespace {

using TestFiles::Read;
using TestFiles::Write;

TEST(MoveFileOnDevice, MovesReplacingOnlyWhenAsked)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a"));
    const QString b = dir.filePath(QStringLiteral("b"));
    Write(a, "first");
    Write(b, "second");

    // Without replacement, an existing target gives ERROR_ALREADY_EXISTS and neither file changes.
    EXPECT_FALSE(MoveFileOnDevice(a, b, FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(Read(a), QByteArray("first"));
    EXPECT_EQ(Read(b), QByteArray("second"));

    ASSERT_TRUE(MoveFileOnDevice(a, b, TRUE));
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_EQ(Read(b), QByteArray("first"));

    const QString c = dir.filePath(QStringLiteral("c"));
    ASSERT_TRUE(MoveFileOnDevice(b, c, FALSE));
    EXPECT_EQ(Read(c), QByteArray("first"));
    // After two moves only c may remain; Hidden is listed so that a leftover temporary file would
    // show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("c")});
}

TEST(MoveFileOnDevice, FailuresChangeNothing)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a"));
    Write(a, "first");

    EXPECT_FALSE(MoveFileOnDevice(dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("x")), FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));

    // The hook returns EIO only for targets ending in "/b" and 0 for any other target. It applies
    // to both the replacing and the non-replacing call that follow.
    FileMoveTesting::SetFailureHook([](const QString&, const QString& target) {
        return target.endsWith(QLatin1String("/b")) ? EIO : 0;
    });
    EXPECT_FALSE(MoveFileOnDevice(a, dir.filePath(QStringLiteral("b")), TRUE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_GEN_FAILURE));
    EXPECT_FALSE(MoveFileOnDevice(a, dir.filePath(QStringLiteral("b")), FALSE));
    // EXDEV must map to ERROR_NOT_SAME_DEVICE.
    FileMoveTesting::SetFailureHook([](const QString&, const QString&) { return EXDEV; });
    EXPECT_FALSE(MoveFileOnDevice(a, dir.filePath(QStringLiteral("b")), TRUE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SAME_DEVICE));
    FileMoveTesting::SetFailureHook({});
    // After all the failures, a still holds its text and b never appeared.
    EXPECT_EQ(Read(a), QByteArray("first"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("b"))));
}

} // namespace

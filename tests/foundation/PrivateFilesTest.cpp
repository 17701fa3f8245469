/*
 * Tests the private-file helpers. MakePrivateFolder gives new folders, including missing parents,
 * mode 0700, and CreatePrivateFile gives new files mode 0600, even under a permissive umask. Both
 * leave an existing entry's mode and contents as they are. Each fails when the path holds the
 * other kind of entry, and then leaves a last error. RestrictToOwner narrows an entry to its
 * owner, leaves a symbolic link's target untouched, and fails on a missing path.
 */
#include "foundation/PrivateFiles.h"

#include "common/FileModes.h"
#include "foundation/LastError.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(PrivateFiles, NewFoldersAndFilesAreTheUsersAloneWhateverTheUmask)
{
    QTemporaryDir dir;
    // lax lives for the whole test, so both creations below happen while it is in place.
    const OpenUmask lax;
    const QString folder = dir.filePath(QStringLiteral("a/b"));
    // Only the temporary folder exists, so "a" has to be created on the way to "b".
    ASSERT_TRUE(MakePrivateFolder(folder));
    EXPECT_EQ(ModeOf(dir.filePath(QStringLiteral("a"))), mode_t(0700)) << "missing parents too";
    EXPECT_EQ(ModeOf(folder), mode_t(0700));

    const QString file = folder + QStringLiteral("/f");
    ASSERT_TRUE(CreatePrivateFile(file));
    EXPECT_EQ(ModeOf(file), mode_t(0600));
}

TEST(PrivateFiles, WhatExistsIsLeftAsItIs)
{
    QTemporaryDir dir;
    // The folder is widened first, so an unchanged 0755 afterwards shows that success on an
    // existing folder does not narrow it.
    SetMode(dir.path(), 0755);
    EXPECT_TRUE(MakePrivateFolder(dir.path()));
    EXPECT_EQ(ModeOf(dir.path()), mode_t(0755));

    const QString file = dir.filePath(QStringLiteral("placed"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("kept");
    f.close();
    SetMode(file, 0640);
    // Success on an existing file neither changes its 0640 mode nor truncates its "kept" contents.
    EXPECT_TRUE(CreatePrivateFile(file));
    EXPECT_EQ(ModeOf(file), mode_t(0640));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("kept"));

    // A folder where the file belongs, a file where a folder belongs.
    EXPECT_FALSE(CreatePrivateFile(dir.path()));
    EXPECT_FALSE(MakePrivateFolder(file + QStringLiteral("/sub")));
    // At least the second failure leaves a last error other than success.
    EXPECT_NE(GetLastError(), DWORD(ERROR_SUCCESS));
}

TEST(PrivateFiles, RestrictToOwnerNarrowsTheUsersOwnButNeverFollowsALink)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("f"));
    const QString folder = dir.filePath(QStringLiteral("d"));
    const QString link = dir.filePath(QStringLiteral("l"));
    ASSERT_TRUE(CreatePrivateFile(file));
    ASSERT_TRUE(MakePrivateFolder(folder));
    SetMode(file, 0664);
    SetMode(folder, 0755);
    ASSERT_TRUE(QFile::link(file, link));

    EXPECT_TRUE(RestrictToOwner(folder));
    EXPECT_EQ(ModeOf(folder), mode_t(0700));
    // Reports success on the link while the target keeps its 0664.
    EXPECT_TRUE(RestrictToOwner(link));
    EXPECT_EQ(ModeOf(file), mode_t(0664)) << "the link's target is not touched";
    EXPECT_TRUE(RestrictToOwner(file));
    EXPECT_EQ(ModeOf(file), mode_t(0600));
    EXPECT_FALSE(RestrictToOwner(dir.filePath(QStringLiteral("missing"))));
}

} // namespace

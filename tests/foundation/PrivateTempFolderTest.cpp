/*
 * Tests PrivateTempFolder. Path gives the "pelkora" folder under XDG_RUNTIME_DIR: it creates the
 * folder or narrows it to 0700, and it returns empty text with ERROR_ACCESS_DENIED when a symbolic
 * link stands in that place. Location falls back to a per-user folder in /tmp when the variable is
 * unset or relative. CreateFile and CreateUniqueFile make new empty 0600 files, and
 * CreateUniqueFolder makes 0700 folders. RuntimeDirOverride changes the variable only for a scope,
 * so the tests that follow see it as it was.
 */
#include "foundation/PrivateTempFolder.h"

#include "common/FileModes.h"
#include "foundation/LastError.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Points XDG_RUNTIME_DIR elsewhere (or unsets it) while it lives.
class RuntimeDirOverride {
public:
    // Saves the current value before changing it, so the destructor can put it back.
    explicit RuntimeDirOverride(const QByteArray* value) : m_old(qgetenv("XDG_RUNTIME_DIR"))
    {
        // A null pointer unsets the variable instead of setting it to some value.
        if (value)
            qputenv("XDG_RUNTIME_DIR", *value);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    ~RuntimeDirOverride() { qputenv("XDG_RUNTIME_DIR", m_old); }

private:
    QByteArray m_old;
};

TEST(PrivateTempFolder, IsMadeForTheUserAlone)
{
    // Uses the runner's own XDG_RUNTIME_DIR, so this test depends on the environment it is started
    // in.
    const QString expected = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/pelkora");
    // The folder is removed first, so the call below has to create it.
    QDir(expected).removeRecursively();
    EXPECT_EQ(PrivateTempFolder::Path(), expected);
    EXPECT_EQ(ModeOf(expected), mode_t(0700));

    // Our own folder with wider rights is narrowed.
    ASSERT_EQ(::chmod(QFile::encodeName(expected).constData(), 0755), 0);
    EXPECT_EQ(PrivateTempFolder::Path(), expected);
    EXPECT_EQ(ModeOf(expected), mode_t(0700));
}

TEST(PrivateTempFolder, RefusesALinkInItsPlace)
{
    QTemporaryDir runtime;
    QTemporaryDir elsewhere;
    // In the fake runtime folder, "pelkora" is a symbolic link to another folder instead of a real
    // folder.
    ASSERT_TRUE(QFile::link(elsewhere.path(), runtime.filePath(QStringLiteral("pelkora"))));
    const QByteArray value = QFile::encodeName(runtime.path());
    RuntimeDirOverride override(&value);
    // The error is cleared first, so ERROR_ACCESS_DENIED afterwards can only come from Path.
    SetLastError(ERROR_SUCCESS);
    EXPECT_TRUE(PrivateTempFolder::Path().isEmpty());
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // Creating a file also fails, since it needs the same folder.
    EXPECT_TRUE(PrivateTempFolder::CreateFile(u"x", u"").isEmpty());
}

TEST(PrivateTempFolder, WithoutARuntimeFolderUsesTmp)
{
    // The effective user id in the name keeps each user's fallback folder apart.
    const QString fallback = QStringLiteral("/tmp/pelkora-%1").arg(::geteuid());
    {
        RuntimeDirOverride override(nullptr);
        EXPECT_EQ(PrivateTempFolder::Location(), fallback);
    }
    // A relative value is ignored, just as an unset one is.
    const QByteArray relative("relative/run");
    RuntimeDirOverride override(&relative);
    EXPECT_EQ(PrivateTempFolder::Location(), fallback);
}

TEST(PrivateTempFolder, FilesAreNewAndUnpredictable)
{
    const QString a = PrivateTempFolder::CreateFile(u"copy-", u".db");
    const QString b = PrivateTempFolder::CreateFile(u"copy-", u".db");
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    EXPECT_NE(a, b);
    // Between the given prefix and suffix stand 32 lowercase hex digits.
    const QRegularExpression name(QStringLiteral("^copy-[0-9a-f]{32}\\.db$"));
    EXPECT_TRUE(name.match(QFileInfo(a).fileName()).hasMatch()) << a.toStdString();
    EXPECT_EQ(QFileInfo(a).absolutePath(), PrivateTempFolder::Path());
    EXPECT_EQ(ModeOf(a), mode_t(0600));
    // The file is created empty, with nothing written to it.
    EXPECT_EQ(QFileInfo(a).size(), 0);
    QFile::remove(a);
    QFile::remove(b);

    QString path;
    // A missing parent folder gives -1 and ERROR_FILE_NOT_FOUND, and leaves the path empty.
    EXPECT_EQ(PrivateTempFolder::CreateUniqueFile(QStringLiteral("/nonexistent-folder"), u"", u"", path), -1);
    EXPECT_TRUE(path.isEmpty());
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

} // namespace

namespace {

TEST(PrivateTempFolderUnique, FoldersAreNewAndPrivate)
{
    const QString parent = PrivateTempFolder::Path();
    ASSERT_FALSE(parent.isEmpty());
    const QString a = PrivateTempFolder::CreateUniqueFolder(parent, u"out_");
    const QString b = PrivateTempFolder::CreateUniqueFolder(parent, u"out_");
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo(a).fileName().startsWith(QStringLiteral("out_")));
    // stat is called directly so the test can check both the kind of entry and its permission
    // bits.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(a).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A parent that does not exist gives empty text and ERROR_FILE_NOT_FOUND.
    EXPECT_TRUE(PrivateTempFolder::CreateUniqueFolder(parent + QStringLiteral("/missing"), u"x").isEmpty());
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    QDir(a).removeRecursively();
    QDir(b).removeRecursively();
}

} // namespace

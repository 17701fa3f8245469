/*
 * Checks CopyFileReplacing against a real temporary folder. The fixture fills a source with 200000
 * patterned bytes and a target with short old text; each test then copies and checks the contents,
 * the permissions, the last-error code and the folder listing. FileCopyTesting's failure hook
 * forces a chosen errno without filling a disk, and it must be cleared before later copies so they
 * run normally.
 */
#include "foundation/FileCopy.h"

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

class CopyFileReplacingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_source = m_dir.filePath(QStringLiteral("source"));
        m_target = m_dir.filePath(QStringLiteral("target"));
        // Byte i holds i*7 truncated to char, so byte 37 is 259 mod 256 = 3. Because 7 is odd, the
        // pattern repeats only every 256 bytes, so a lost or shifted block shows as a mismatch.
        QByteArray big(200000, '\0');
        for (int i = 0; i < big.size(); ++i)
            big[i] = char(i * 7);
        m_bytes = big;
        Write(m_source, m_bytes);
        Write(m_target, "old contents");
    }
    // Hidden is included so that a leftover temporary file whose name starts with a dot is still
    // listed and breaks the listing checks.
    QStringList Files() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir m_dir;
    QString m_source;
    QString m_target;
    QByteArray m_bytes;
};

TEST_F(CopyFileReplacingTest, ReplacesTheTargetWithAFullCopy)
{
    // The source gets a mode of its own before copying, so the permission comparison shows that
    // the copy carries the source mode onto the target.
    QFile::setPermissions(m_source, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(CopyFileReplacing(m_source, m_target));
    EXPECT_EQ(Read(m_target), m_bytes);
    EXPECT_EQ(QFile::permissions(m_target), QFile::permissions(m_source));
    EXPECT_EQ(Files(), (QStringList{u"source"_qs, u"target"_qs}));  // no temporary file left

    // A target that does not exist yet must be created by the same call.
    const QString fresh = m_dir.filePath(QStringLiteral("fresh"));
    ASSERT_TRUE(CopyFileReplacing(m_source, fresh));
    EXPECT_EQ(Read(fresh), m_bytes);
}

TEST_F(CopyFileReplacingTest, FailureLeavesTheTargetUntouched)
{
    EXPECT_FALSE(CopyFileReplacing(m_dir.filePath(QStringLiteral("missing")), m_target));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(CopyFileReplacing(m_dir.path(), m_target));  // a folder is not copied

    // The hook makes the copy meet ENOSPC, which must come back as ERROR_DISK_FULL. The error is
    // read after the hook is cleared, so clearing it must not change the last error.
    FileCopyTesting::SetFailureHook([](const QString&, const QString&) { return ENOSPC; });
    EXPECT_FALSE(CopyFileReplacing(m_source, m_target));
    FileCopyTesting::SetFailureHook({});
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DISK_FULL));

    // Copying into a missing folder fails too, and after all these failures the old target text
    // must be intact with no stray files.
    EXPECT_FALSE(CopyFileReplacing(m_source, m_dir.filePath(QStringLiteral("no/such/folder/target"))));
    EXPECT_EQ(Read(m_target), QByteArray("old contents"));
    EXPECT_EQ(Files(), (QStringList{u"source"_qs, u"target"_qs}));
}

} // namespace

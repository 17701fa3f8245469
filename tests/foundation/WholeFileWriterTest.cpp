/*
 * Tests that WholeFileWriter replaces a file completely or not at all. Data goes in through Open
 * and write, and Commit then flushes it to disk and renames it into place. Each of the two commit
 * steps is made to fail: a flush swapped in through WholeFileWriterTesting::SetFlushFunction
 * breaks the first, and a folder placed at the target path breaks the rename. In both cases the
 * target's old content and the folder listing must stay unchanged, and the failure must show in
 * both GetLastError and Error().
 */
#include "foundation/WholeFileWriter.h"

#include "foundation/LastError.h"
#include "foundation/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cerrno>

namespace {

// A flush to disk that fails with the errno value set in g_flushErrno, and
// counts its calls; the system's flush again at the end of the scope.
int g_flushErrno = 0;
int g_flushCalls = 0;

// Installs the failing flush for its scope and puts back the function that SetFlushFunction
// returned. Copying is deleted so that the restore happens exactly once.
class FailingFlush {
public:
    explicit FailingFlush(int err)
    {
        g_flushErrno = err;
        g_flushCalls = 0;
        // Every call sets errno from g_flushErrno, counts itself and returns -1.
        m_previous = WholeFileWriterTesting::SetFlushFunction([](int) {
            ++g_flushCalls;
            errno = g_flushErrno;
            return -1;
        });
    }
    ~FailingFlush() { WholeFileWriterTesting::SetFlushFunction(m_previous); }
    FailingFlush(const FailingFlush&) = delete;
    FailingFlush& operator=(const FailingFlush&) = delete;

private:
    WholeFileWriterTesting::FlushFunction m_previous = nullptr;
};

QStringList EntriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST(WholeFileWriter, AFailedFlushToDiskFailsTheCommitAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("export.plkracsv"));
    const QByteArray oldBytes("the earlier file, which must stay as it was");
    TestFiles::Write(path, oldBytes);

    const struct {
        int err;
        DWORD error;
    } cases[] = {{EIO, ERROR_GEN_FAILURE}, {ENOSPC, ERROR_DISK_FULL}};
    // EIO must come out as ERROR_GEN_FAILURE and ENOSPC as ERROR_DISK_FULL. The static Write takes
    // the same flush, so the call count rises from 1 to 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        {
            const FailingFlush flush(c.err);
            WholeFileWriter file(path);
            ASSERT_TRUE(file.Open());
            ASSERT_EQ(file.write(QByteArray(5000, 'n')), 5000);
            SetLastError(ERROR_SUCCESS);
            EXPECT_FALSE(file.Commit());
            EXPECT_EQ(GetLastError(), c.error);
            EXPECT_EQ(file.Error(), c.error);
            EXPECT_EQ(g_flushCalls, 1);

            SetLastError(ERROR_SUCCESS);
            EXPECT_FALSE(WholeFileWriter::Write(path, "new"));
            EXPECT_EQ(GetLastError(), c.error);
            EXPECT_EQ(g_flushCalls, 2);
        }
        // After the guard's scope ends, the old bytes remain and no temporary file is left beside
        // the target.
        EXPECT_EQ(TestFiles::Read(path), oldBytes);
        EXPECT_EQ(EntriesOf(dir.path()), QStringList{QStringLiteral("export.plkracsv")});
    }

    // The system's flush is back: the same write succeeds.
    ASSERT_TRUE(WholeFileWriter::Write(path, "new"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(TestFiles::Read(path), QByteArray("new"));
}

// Something the new file cannot replace took the target's path while it was
// written: a folder with a file in it.
TEST(WholeFileWriter, AFailedRenameIntoPlaceFailsWithTheSystemsError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Vontaro - Pelkora.ini.bad"));
    WholeFileWriter file(path);
    ASSERT_TRUE(file.Open());
    ASSERT_EQ(file.write("bytes that find no place"), 24);
    // The folder is made after Open, so opening succeeds and only the final rename fails, with the
    // EISDIR error. The folder and the file inside it stay as they were.
    ASSERT_TRUE(QDir().mkpath(path));
    TestFiles::Write(path + QStringLiteral("/inside.txt"), "kept");

    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(GetLastError(), ErrnoToWinError(EISDIR));
    EXPECT_EQ(file.Error(), ErrnoToWinError(EISDIR));
    EXPECT_EQ(TestFiles::Read(path + QStringLiteral("/inside.txt")), QByteArray("kept"));
    EXPECT_EQ(EntriesOf(dir.path()), QStringList{QStringLiteral("Vontaro - Pelkora.ini.bad")});
}

} // namespace

/*
 * Tests SettingsStore, which keeps typed values (a DWORD, a string or bytes) in a file named by
 * its path. A read succeeds only when the stored value has the requested type. When the file could
 * not be parsed, the first write copies it whole to path + ".bad" before changing it. If that copy
 * cannot be made, writes and deletes fail and the file is left as it was. Failed writes set the
 * last error, which callers read with GetLastError.
 */
#include "storage/SettingsStore.h"

#include "common/FileSizeLimit.h"
#include "common/TestEnv.h"
#include "foundation/LastError.h"
#include "foundation/LogCapture.h"
#include "storage/HistoryFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using HistoryFixtures::ReadFile;
using HistoryFixtures::WriteFile;

namespace {

TEST(SettingsStore, TypedValuesRoundTripAndWrongTypesReadAsMissing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.conf"));
    {
        // The first store ends before the reads. The second store on the same path sees the values
        // only through the file.
        SettingsStore s(path);
        ASSERT_TRUE(s.WriteDword(QStringLiteral("MaxStoredCashCnts"), 0xFFFFFFFFu));
        ASSERT_TRUE(s.WriteString(QStringLiteral("path"), QStringLiteral("/opt/a, b; \"c\" ж")));
        // A text that looks like a typed value must still read back as that same text, and must
        // fail as a DWORD.
        ASSERT_TRUE(s.WriteString(QStringLiteral("tricky"), QStringLiteral("dword:1")));
        // The bytes include a NUL and 0xff, so they must round-trip without being cut or changed.
        ASSERT_TRUE(s.WriteBinary(QStringLiteral("LastCount"), QByteArray("\x00\x01\xff", 3)));
    }
    SettingsStore s(path);
    DWORD d = 0;
    QString t;
    QByteArray b;
    EXPECT_TRUE(s.ReadDword(QStringLiteral("MaxStoredCashCnts"), d));
    EXPECT_EQ(d, 0xFFFFFFFFu);
    EXPECT_TRUE(s.ReadString(QStringLiteral("path"), t));
    EXPECT_EQ(t, QStringLiteral("/opt/a, b; \"c\" ж"));
    EXPECT_TRUE(s.ReadString(QStringLiteral("tricky"), t));
    EXPECT_EQ(t, QStringLiteral("dword:1"));
    EXPECT_TRUE(s.ReadBinary(QStringLiteral("LastCount"), b));
    EXPECT_EQ(b, QByteArray("\x00\x01\xff", 3));

    // Each read of the wrong type returns false, as a missing value does.
    EXPECT_FALSE(s.ReadString(QStringLiteral("MaxStoredCashCnts"), t));
    EXPECT_FALSE(s.ReadDword(QStringLiteral("path"), d));
    EXPECT_FALSE(s.ReadDword(QStringLiteral("tricky"), d));
    EXPECT_FALSE(s.ReadBinary(QStringLiteral("MaxStoredCashCnts"), b));
    EXPECT_FALSE(s.ReadDword(QStringLiteral("absent"), d));
    EXPECT_EQ(s.GetDword(QStringLiteral("absent"), 7), 7u);

    EXPECT_TRUE(s.DeleteValue(QStringLiteral("path")));
    EXPECT_FALSE(s.Exists(QStringLiteral("path")));
    // Deleting a value that is already gone still succeeds.
    EXPECT_TRUE(s.DeleteValue(QStringLiteral("path")));
}

TEST(SettingsStore, DefaultFileIsPerUser)
{
    SettingsStore s;
    // The default constructor places its file under the test environment's root, with a fixed file
    // name.
    EXPECT_TRUE(s.FilePath().startsWith(TestEnv::Root())) << s.FilePath().toStdString();
    EXPECT_TRUE(s.FilePath().endsWith(QStringLiteral("from Quendal/Vontaro - Pelkora.ini")));
}

TEST(SettingsStore, FailedWriteIsReported)
{
    QTemporaryDir dir;
    // A folder that cannot exist: its parent is a plain file.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsStore s(dir.filePath(QStringLiteral("file/s.conf")));
    // The last error is cleared first, so a nonzero value afterwards can only come from the failed
    // write.
    SetLastError(0);
    EXPECT_FALSE(s.WriteDword(QStringLiteral("x"), 1));
    EXPECT_NE(GetLastError(), 0u);
}

// A line edited by hand as "path=a, b" reads as a list, not as a text: it is
// missing for a string reader rather than turned into some other text.
TEST(SettingsStore, ListValueReadsAsMissing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Settings]\npath=a, b\n");
    f.close();

    SettingsStore s(path);
    QString t = QStringLiteral("kept");
    EXPECT_FALSE(s.ReadString(QStringLiteral("path"), t));
    // GetString falls back to its default whenever ReadString would fail.
    EXPECT_EQ(s.GetString(QStringLiteral("path"), QStringLiteral("default")), QStringLiteral("default"));
}

// A hand-edited file: a section header without its bracket, and a quote
// that is never closed.
const QByteArray kMalformed = "[Settings]\nCntryCode=dword:00000031\n[Broken\nX=1\nNote=\"unterminated\n";

TEST(SettingsStore, AFileThatFailedToParseIsKeptAndWritesAreJudgedOnTheirOwn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.ini"));
    ASSERT_TRUE(WriteFile(path, kMalformed));
    LogCapture log;
    {
        SettingsStore s(path);
        // The first write succeeds. Before it, the unparsed file is copied byte for byte to .bad,
        // and one log line reports the copy.
        EXPECT_TRUE(s.WriteString(QStringLiteral("ver"), QStringLiteral("1.3.17")));
        EXPECT_EQ(ReadFile(path + QStringLiteral(".bad")), kMalformed);
        EXPECT_EQ(log.Texts().filter(QStringLiteral("[401] ")).size(), 1);
        // Later writes and deletes do not copy again. The .bad file is unchanged, and the log line
        // count stays at one.
        EXPECT_TRUE(s.WriteDword(QStringLiteral("CntryCode"), 7));
        EXPECT_TRUE(s.DeleteValue(QStringLiteral("ver")));
        EXPECT_EQ(ReadFile(path + QStringLiteral(".bad")), kMalformed);
    }
    EXPECT_EQ(log.Texts().filter(QStringLiteral("[401] ")).size(), 1);
    EXPECT_TRUE(log.Texts().filter(QStringLiteral("[402] ")).isEmpty());
    // A new store reads the rewritten file: CntryCode is 7 and ver is gone.
    SettingsStore fresh(path);
    EXPECT_EQ(fresh.GetDword(QStringLiteral("CntryCode"), 0), 7u);
    EXPECT_FALSE(fresh.Exists(QStringLiteral("ver")));

    // A write that cannot reach the disk still fails, whatever the parse said.
    const QString moved = dir.filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkpath(moved));
    const QString inner = moved + QStringLiteral("/s.ini");
    ASSERT_TRUE(WriteFile(inner, kMalformed));
    SettingsStore lost(inner);
    ASSERT_TRUE(QDir(moved).removeRecursively());
    // The store was opened on a file inside sub, and sub is now a plain file. The write cannot
    // reach its path, so it fails and sets the last error even though parsing had already failed.
    ASSERT_TRUE(WriteFile(moved, "a plain file where the folder was"));
    SetLastError(0);
    EXPECT_FALSE(lost.WriteString(QStringLiteral("ver"), QStringLiteral("1.3.17")));
    EXPECT_NE(GetLastError(), 0u);
}

TEST(SettingsStore, AFileThatFailedToParseIsNotOverwrittenWhenItCannotBeKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.ini"));
    ASSERT_TRUE(WriteFile(path, kMalformed));
    // Because .bad is a folder, the copy cannot be made. The write and the delete each fail and
    // log once, and the original file keeps its bytes.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral(".bad")));  // no file can be made there
    SettingsStore s(path);
    LogCapture log;
    EXPECT_FALSE(s.WriteString(QStringLiteral("ver"), QStringLiteral("1.3.17")));
    EXPECT_FALSE(s.DeleteValue(QStringLiteral("CntryCode")));
    EXPECT_EQ(ReadFile(path), kMalformed);
    EXPECT_EQ(log.Texts().filter(QStringLiteral("[402] ")).size(), 2);
}

// Run by AFileThatFailedToParseIsKeptWholeOrNotAtAll in a child process: the
// file-size limit holds for the whole process.
TEST(SettingsStoreChild, DISABLED_KeepsTheUnparsedFileUnderAFileSizeLimit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.ini"));
    // The 8000-byte pad makes the file large, and mid(11) drops the 11-byte "[Settings]\n" header
    // of kMalformed. The file still fails to parse.
    const QByteArray malformed = "[Settings]\nPad=" + QByteArray(8000, 'p') + "\n" + kMalformed.mid(11);
    ASSERT_TRUE(WriteFile(path, malformed));
    const QString copy = path + QStringLiteral(".bad");
    ASSERT_TRUE(WriteFile(copy, "an earlier copy"));
    const rlim_t limit = FileSizeCut(malformed.size());
    SettingsStore s(path);
    LoggedWhileLimited log;
    BOOL written = TRUE;
    DWORD error = 0;
    {
        // The limit holds only inside this block. The error is read here, before anything else can
        // change it.
        FileSizeLimit cut(limit);
        written = s.WriteString(QStringLiteral("ver"), QStringLiteral("1.3.17"));
        error = GetLastError();
    }
    EXPECT_FALSE(written);
    EXPECT_NE(error, DWORD(ERROR_SUCCESS));
    EXPECT_EQ(log.Count(402), 1) << log.Texts().join(u'\n').toStdString();
    EXPECT_EQ(log.Count(401), 0);
    // The failed copy must not replace the earlier .bad file or touch the original. It must leave
    // no other file in the folder.
    EXPECT_EQ(ReadFile(copy), QByteArray("an earlier copy"));
    EXPECT_EQ(ReadFile(path), malformed);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("s.ini"), QStringLiteral("s.ini.bad")}));
}

TEST(SettingsStore, AFileThatFailedToParseIsKeptWholeOrNotAtAll)
{
    // Runs the disabled test by its full name in a child process, so the file-size limit never
    // applies to this process.
    ExpectChildPassesEachFileSizeCut(QStringLiteral("SettingsStoreChild.DISABLED_KeepsTheUnparsedFileUnderAFileSizeLimit"));
}

} // namespace

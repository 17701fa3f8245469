/*
 * Tests the storage layer's path helpers. NormalizePath trims and fixes the trailing separator,
 * and the existence checks rely on that normalising. The special-folder lookup creates the
 * program-data folder when it is missing and gives the home folder when the desktop folder is
 * missing. The history paths fall back to that program-data folder when the given folder is absent
 * or empty. Last comes the reader of fixed-size V11 history records: a missing file yields an
 * empty list, while an unreadable path fails and sets the last error. One test deletes the real
 * program-data folder and expects it to be made again.
 */
#include "storage/DbLocation.h"

#include "foundation/LastError.h"
#include "common/DesktopFolder.h"
#include "storage/HistoryFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace HistoryFixtures;

namespace {

TEST(NormalizePath, TrimsAndFixesTheTrailingSeparator)
{
    // Each case gives an input, whether a trailing separator is wanted, and the expected text. For
    // example, " \t/data/db/ \r\n" with FALSE loses the blanks and the slash, giving "/data/db",
    // while with TRUE it keeps exactly one slash. The whitespace-only case shows that an empty
    // result gets no separator added.
    const struct {
        const char16_t* in;
        BOOL addSlash;
        const char16_t* out;
    } cases[] = {
        {u" \t/data/db/ \r\n", FALSE, u"/data/db"},
        {u" \t/data/db/ \r\n", TRUE, u"/data/db/"},
        {u"/data/db", TRUE, u"/data/db/"},
        {u"C:\\data\\", FALSE, u"C:\\data"},
        {u"C:\\data\\", TRUE, u"C:\\data\\"},
        {u"/data//", FALSE, u"/data/"},  // one separator only
        {u"", FALSE, u""},
        {u" \t ", TRUE, u""},
        {u"\v/x\v", FALSE, u"\v/x\v"},  // only blanks, tabs, CR and LF are trimmed
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizePath(QString::fromUtf16(c.in), c.addSlash), QString::fromUtf16(c.out))
            << QString::fromUtf16(c.in).toStdString();
    // A null QString is treated like an empty one, so no separator is added.
    EXPECT_TRUE(NormalizePath(QString(), TRUE).isEmpty());
}

TEST(DbLocation, FilesAndFolders)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("f"));
    ASSERT_TRUE(WriteFile(file, "x"));
    // The blanks around the path and the trailing slash show that DirectoryExists normalises its
    // argument before checking.
    EXPECT_TRUE(DirectoryExists(QStringLiteral(" ") + dir.path() + QStringLiteral("/ ")));
    EXPECT_FALSE(DirectoryExists(file));
    EXPECT_FALSE(DirectoryExists(QString()));
    // The trailing newline is trimmed away before the file is looked up.
    EXPECT_TRUE(FileExists(file + QStringLiteral("\n")));
    // A directory does not count as a file, just as the file above did not count as a directory.
    EXPECT_FALSE(FileExists(dir.path()));
    EXPECT_FALSE(FileExists(dir.filePath(QStringLiteral("missing"))));
}

TEST(DbLocation, DatabaseAndHistoryPathsFallBackToTheProgramDataFolder)
{
    // The folder is removed first so the test proves that GetSpecialFolderPath creates it, rather
    // than finding one left by an earlier run.
    const QString programData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                QStringLiteral("/Vontaro - Pelkora");
    QDir(programData).removeRecursively();
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_APPDATA), programData);
    EXPECT_TRUE(QFileInfo(programData).isDir());  // made when missing
    // An unknown folder id gives an empty path, not the program-data fallback.
    EXPECT_TRUE(GetSpecialFolderPath(12345).isEmpty());

    QTemporaryDir dir;
    // The given folder is trimmed and its trailing separator dropped before the database file name
    // is appended.
    EXPECT_EQ(GetHistoryDbPath(QStringLiteral("  ") + dir.path() + QStringLiteral("/\t")),
              dir.path() + QStringLiteral("/VNT_pelkora_db.plkradb"));
    EXPECT_EQ(GetV11HistoryPath(dir.path()), dir.path() + QStringLiteral("/PelkoraHistoryData"));
    const QString missing = dir.filePath(QStringLiteral("gone"));
    // A folder that does not exist, like an empty one, sends both history paths to the
    // program-data folder.
    EXPECT_EQ(GetHistoryDbPath(missing), programData + QStringLiteral("/VNT_pelkora_db.plkradb"));
    EXPECT_EQ(GetHistoryDbPath(QString()), programData + QStringLiteral("/VNT_pelkora_db.plkradb"));
    EXPECT_EQ(GetV11HistoryPath(QString()), programData + QStringLiteral("/PelkoraHistoryData"));
}

// Files proposed on the desktop must be writable where they are proposed:
// a desktop folder that does not exist gives way to the home folder.
TEST(DbLocation, TheDesktopFolderIsTheNamedOneWhenItExistsElseTheHome)
{
    // named is the folder user-dirs.dirs declares, and empty means the default ~/Desktop; exists
    // says whether that folder is created; home says whether the home folder is the expected
    // answer.
    const struct {
        const char* name;
        const char* named;  // by user-dirs.dirs; "": ~/Desktop
        bool exists;
        bool home;
    } cases[] = {
        {"no desktop folder", "", false, true},
        {"~/Desktop", "", true, false},
        {"the folder user-dirs names", "Bureau", true, false},
        {"the folder user-dirs names is missing", "Bureau", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The desktop set-up lives for one iteration only, so the cases do not see each other's
        // folders.
        const ScopedDesktopFolder desktop(QString::fromUtf8(c.named), c.exists);
        EXPECT_EQ(GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY).toStdString(),
                  (c.home ? QDir::homePath() : desktop.Path()).toStdString());
    }
    // Named but missing, beside an existing ~/Desktop: the desktop is the named one.
    const ScopedDesktopFolder plain(QString(), true);
    const ScopedDesktopFolder named(QStringLiteral("Bureau"), false);
    // There is no fallback to ~/Desktop: because the named folder is missing, the answer is the
    // home folder even though ~/Desktop exists.
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY).toStdString(), QDir::homePath().toStdString());
}

TEST(LoadV11History, ReadsWholeRecordsOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PelkoraHistoryData"));
    QList<_HISTORY_ITEM_DATA> items;
    // The list starts non-empty so the test shows that the loader clears it even when there is no
    // file.
    items.append(_HISTORY_ITEM_DATA());
    EXPECT_TRUE(LoadV11History(path, items));  // no file
    EXPECT_TRUE(items.isEmpty());

    // Negative, zero and the largest 32-bit value show that the eleven counts are read as signed
    // 32-bit integers, unchanged.
    const std::int32_t counts[11] = {-5, 0, 2, 0, 0, 0, 0, 0, 0, 0, 2147483647};
    QString full;
    // The 64 characters fill the name field completely, and the second record shows such a name is
    // read back whole.
    for (int i = 0; i < 64; ++i)
        full += QChar(char16_t(0x0410 + i % 32));  // no NUL anywhere in the field
    // The trailing 191 bytes do not form a whole record and are ignored, so only two items come
    // back.
    const QByteArray file = V11Record(counts, 45000.25, -1.5, QStringLiteral("Bob")) +
                            V11Record(counts, 45001.0, 2.0, full) + QByteArray(191, '\x01');
    ASSERT_TRUE(WriteFile(path, file));
    ASSERT_TRUE(LoadV11History(path, items));
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].vals[0], -5);
    EXPECT_EQ(items[0].vals[2], 2);
    EXPECT_EQ(items[0].vals[10], 2147483647);
    // dt is compared as an OLE date built from the same stored double.
    EXPECT_EQ(items[0].dt, OleDateTime(45000.25));
    EXPECT_DOUBLE_EQ(items[0].drwAmt, -1.5);
    EXPECT_EQ(items[0].usrNm, QStringLiteral("Bob"));
    EXPECT_EQ(items[1].usrNm, full);
    EXPECT_EQ(items[1].usrNm.size(), 64);

    // A folder in the file's place cannot be read: an error, not an empty history.
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_FALSE(LoadV11History(folder, items));
    // The failure leaves a last error other than ERROR_SUCCESS.
    EXPECT_NE(GetLastError(), DWORD(ERROR_SUCCESS));
}

} // namespace

// The history database and the settings are the user's alone: made so from
// the start, whatever the umask, while files the user placed elsewhere keep
// the rights the user gave them.
#include "common/FileModes.h"
#include "storage/DbLocation.h"
#include "storage/HistoryDb.h"
#include "storage/HistoryFixtures.h"
#include "storage/SettingsStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace HistoryFixtures;

namespace {

ino_t InodeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

TEST(UserDataPermissions, TheProgramsDataFolderAndANewDatabaseAreTheUsersAlone)
{
    const OpenUmask lax;
    const QString programData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                QStringLiteral("/Vontaro - Pelkora");
    QDir(programData).removeRecursively();
    const QString path = GetHistoryDbPath(QString());
    EXPECT_EQ(ModeOf(programData), mode_t(0700));

    CHistoryDb db;
    _DB_INIT_INFO dii = Info(QStringLiteral("PLKRA"), QStringLiteral("1.2.3"));
    ASSERT_TRUE(db.Open(path, dii));
    EXPECT_EQ(ModeOf(path), mode_t(0600));
    // The journal of a write takes the database's rights.
    ASSERT_TRUE(RunSql(db, u"BEGIN"));
    ASSERT_TRUE(RunSql(db, u"INSERT INTO `t4` (`f1`, `f2`) VALUES ('Ann', 1)"));
    EXPECT_EQ(ModeOf(path + QStringLiteral("-journal")), mode_t(0600));
    ASSERT_TRUE(RunSql(db, u"COMMIT"));
    db.Close();

    // A data folder an earlier version left open to others is closed.
    SetMode(programData, 0755);
    EXPECT_EQ(GetHistoryDbPath(QString()), path);
    EXPECT_EQ(ModeOf(programData), mode_t(0700));
}

TEST(UserDataPermissions, ADatabaseInTheUsersOwnFolderKeepsItsRights)
{
    QTemporaryDir chosen;
    SetMode(chosen.path(), 0750);
    const QString path = GetHistoryDbPath(chosen.path());
    ASSERT_TRUE(MakeDb(path, QStringLiteral("PLKRA"), QStringLiteral("1.2.3")));
    SetMode(path, 0640);
    CHistoryDb db;
    _DB_INIT_INFO dii = Info(QStringLiteral("PLKRA"), QStringLiteral("1.2.3"));
    ASSERT_TRUE(db.Open(path, dii));
    ASSERT_TRUE(RunSql(db, u"INSERT INTO `t4` (`f1`, `f2`) VALUES ('Ann', 1)"));
    db.Close();
    EXPECT_EQ(ModeOf(path), mode_t(0640));
    EXPECT_EQ(ModeOf(chosen.path()), mode_t(0750));
}

TEST(UserDataPermissions, SettingsFileIsTheUsersAloneAndRewrittenOnlyForAChange)
{
    const OpenUmask lax;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("from Quendal"));
    const QString path = folder + QStringLiteral("/Vontaro - Pelkora.ini");
    {
        SettingsStore s(path);
        ASSERT_TRUE(s.WriteString(QStringLiteral("ver"), QStringLiteral("1.3.17")));
    }
    EXPECT_EQ(ModeOf(folder), mode_t(0700));
    EXPECT_EQ(ModeOf(path), mode_t(0600));

    // A file left open to others by an earlier version is narrowed at the first write.
    SetMode(path, 0644);
    SettingsStore s(path);
    const ino_t before = InodeOf(path);
    ASSERT_TRUE(s.WriteString(QStringLiteral("ver"), QStringLiteral("1.3.17")));
    EXPECT_EQ(ModeOf(path), mode_t(0600));
    EXPECT_EQ(InodeOf(path), before) << "the same value is not written again";
    ASSERT_TRUE(s.WriteDword(QStringLiteral("CntryCode"), 49));
    EXPECT_NE(InodeOf(path), before) << "a changed value is written";
    EXPECT_EQ(ModeOf(path), mode_t(0600));
    EXPECT_EQ(SettingsStore(path).GetString(QStringLiteral("ver"), QString()), QStringLiteral("1.3.17"));
}

// The copy kept of a settings file that could not be read holds the same
// values as the file, and is as private.
TEST(UserDataPermissions, TheCopyOfASettingsFileThatCouldNotBeReadIsTheUsersAlone)
{
    const OpenUmask lax;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Vontaro - Pelkora.ini"));
    const QString copy = path + QStringLiteral(".bad");
    const QByteArray malformed = "[Settings]\nCntryCode=dword:00000031\n[Broken\nNote=\"unterminated\n";
    // The first copy, and one that replaces a copy left open to others.
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "over an earlier copy" : "first copy");
        ASSERT_TRUE(WriteFile(path, malformed));
        if (earlier) {
            ASSERT_TRUE(WriteFile(copy, "an earlier copy"));
            SetMode(copy, 0644);
        }
        SettingsStore s(path);
        ASSERT_TRUE(s.WriteString(QStringLiteral("ver"), QStringLiteral("1.3.17")));
        EXPECT_EQ(ReadFile(copy), malformed);
        EXPECT_EQ(ModeOf(copy), mode_t(0600));
    }
}

} // namespace

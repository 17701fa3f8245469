/*
 * Tests CPelkoraApp's opening and loading of its history database. The fixture points the database
 * and history folders at temporary directories, and m_path is the file the app uses there.
 * HistoryFixtures builds files with chosen ids, versions, schemas, damaged bytes or damaged pages.
 * Each test then calls OpenDatabase or LoadPersistentData and checks the logged event, the error
 * boxes shown through MessageBoxScript, and whether the file was accepted, converted or left byte
 * for byte as it was.
 */
#include "app/PelkoraApp.h"

#include "app/MessageBoxSeam.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/LogCapture.h"
#include "foundation/StringIds.h"
#include "storage/HistoryFixtures.h"
#include "storage/HistorySchema.h"
#include "storage/ProgramData.h"
#include "storage/ValueScrambler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <functional>

using namespace HistoryFixtures;

namespace {

class PelkoraAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dbDir.isValid() && m_historyDir.isValid());
        // Both folders are set before any load, so nothing is read from or created outside the
        // temporary directories.
        m_app.Settings().DatabaseFolderPath = m_dbDir.path();
        m_app.Settings().HistoryFolderPath = m_historyDir.path();
        m_path = m_dbDir.filePath(QStringLiteral("VNT_pelkora_db.plkradb"));
    }

    // Message formats a string resource with the support address, which is how the app fills its
    // error texts.
    static QString Message(int id) { return FormatString(gStrings.GetString(id), QString::fromUtf16(kSupportEmail)); }

    int Rows(QStringView table) { return m_app.Db().GetTableRowCount(table); }

    // The texts of the boxes shown so far; each must have been an error box.
    QStringList Boxes() const
    {
        QStringList texts;
        for (const MessageBoxRequest& box : m_script.Boxes()) {
            // Every box must have been an error box. EXPECT is used instead of ASSERT so the texts
            // are returned even when one is not.
            EXPECT_EQ(box.type, UINT(MB_OK | MB_ICONHAND));
            texts << box.text;
        }
        return texts;
    }

    QString StoredVersion()
    {
        _DB_INIT_INFO dii;
        // If the information row cannot be read, this returns an empty string.
        return m_app.Db().ReadInitData(dii) ? dii.ver : QString();
    }

    QTemporaryDir m_dbDir;
    QTemporaryDir m_historyDir;
    QString m_path;
    CPelkoraApp m_app;
    MessageBoxScript m_script;
};

TEST_F(PelkoraAppTest, GetAppIsTheLivingObject)
{
    // GetApp returns the newest living CPelkoraApp. After that one is destroyed it returns null,
    // even though m_app still lives.
    EXPECT_EQ(GetApp(), &m_app);
    {
        CPelkoraApp other;
        EXPECT_EQ(GetApp(), &other);
    }
    EXPECT_EQ(GetApp(), nullptr);
}

TEST_F(PelkoraAppTest, NewDatabaseTakesTheOldHistoryButNotAfterAReset)
{
    // Only the first of the eleven counts is 3; the rest are zero.
    const std::int32_t counts[11] = {3};
    ASSERT_TRUE(WriteFile(m_historyDir.filePath(QStringLiteral("PelkoraHistoryData")),
                          V11Record(counts, 45000.0, 10.0, QStringLiteral("Ann"))));
    m_app.Settings().CntryCode = 49;
    // The first TRUE argument allows conversion, and the second lets the new database take the old
    // history file, which gives t6 its one row.
    ASSERT_TRUE(m_app.LoadPersistentData(TRUE, TRUE));
    EXPECT_EQ(m_app.Currency().GetCountryCode(), DWORD(49));
    EXPECT_TRUE(QFile::exists(m_path));
    EXPECT_EQ(StoredVersion(), QStringLiteral("1.2.3"));
    EXPECT_EQ(Rows(u"t6"), 1);

    // A reset deletes the file; the database made on the reload stays empty.
    ASSERT_TRUE(m_app.Db().CloseIfOpen());
    ASSERT_TRUE(QFile::remove(m_path));
    // With the second argument FALSE, the empty file made on this reload takes nothing from the
    // old history.
    ASSERT_TRUE(m_app.LoadPersistentData(TRUE, FALSE));
    EXPECT_EQ(Rows(u"t6"), 0);
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(u'\n').toStdString();
    EXPECT_TRUE(m_script.Beeps().isEmpty());
}

TEST_F(PelkoraAppTest, UnreadableOldHistoryBeepsButOpens)
{
    // A directory in place of the old history file makes it unreadable. Opening beeps and logs
    // event 424 but still succeeds.
    ASSERT_TRUE(QDir().mkdir(m_historyDir.filePath(QStringLiteral("PelkoraHistoryData"))));
    LogCapture log;
    ASSERT_TRUE(m_app.OpenDatabase(TRUE, TRUE));
    EXPECT_EQ(m_script.Beeps(), QList<UINT>{MB_ICONHAND});
    EXPECT_EQ(log.Texts().filter(QStringLiteral("[424] ")).size(), 1);
    EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(PelkoraAppTest, RefusedDatabases)
{
    const QString current = QStringLiteral("1.2.3");
    const QString support = QString::fromUtf16(kSupportEmail);
    // This helper makes a file with the given id and version, then runs the extra SQL on it.
    auto file = [](const char16_t* id, const char16_t* version, QStringList sql = {}) {
        return [=](const QString& path) {
            return MakeDb(path, QString::fromUtf16(id), QString::fromUtf16(version)) && RunOnFile(path, sql);
        };
    };
    auto flipped = [](const char16_t* version, const char16_t* column) {
        return [=](const QString& path) {
            return MakeDb(path, QStringLiteral("PLKRA"), QString::fromUtf16(version)) && FlipInfoByte(path, column, 3);
        };
    };
    // The information row is written again under a key made from another phrase, so the program's
    // own key cannot read it back.
    auto otherKey = [](const QString& path) {
        std::uint8_t key[CValueScrambler::kKeySize];
        CHistoryDb db;
        _DB_INIT_INFO dii = Info(QStringLiteral("PLKRA"), QStringLiteral("1.2.3"));
        return MakeDb(path, dii.id, dii.ver) && CValueScrambler::MakeKey(u"another key phrase", key) &&
               db.OpenFile(path, SQLITE_OPEN_READWRITE) && db.SetValueKey(key, sizeof key) && db.WriteInitData(dii);
    };
    auto v12 = [](QStringList sql) { return [=](const QString& path) { return MakeV12Db(path) && RunOnFile(path, sql); }; };
    const QString t5Differs = FormatString(gStrings.GetString(IDS_ERR_OPEN_DATABASE),
                                           u"The table `t5` is not as this program makes it");
    const struct {
        const char* name;
        std::function<bool(const QString&)> make;
        BOOL allowConversion;
        int event;
        QString box;
    } cases[] = {
        {"id in another case", file(u"plkra", u"1.2.3"), TRUE, 170, Message(IDS_ERR_WRONG_DATABASE_FILE)},
        {"newer version", file(u"PLKRA", u"1.3"), TRUE, 171,
         FormatString(gStrings.GetString(IDS_ERR_DATABASE_VERSION), u"1.3", current)},
        {"old version, no conversion", file(u"PLKRA", u"1.2"), FALSE, 171,
         FormatString(gStrings.GetString(IDS_ERR_DATABASE_VERSION), u"1.2", current)},
        {"unknown version", file(u"PLKRA", u"0.9"), TRUE, 174,
         FormatString(gStrings.GetString(IDS_ERR_CONVERT_DATABASE), u"0.9", current, support)},
        // The information row as another program, a damaged disk or another key leaves it.
        {"t0 values NULL", file(u"PLKRA", u"1.2.3", {u"UPDATE `t0` SET `f1`=NULL, `f2`=NULL, `f3`=NULL"_qs}), TRUE, 170,
         Message(IDS_ERR_WRONG_DATABASE_FILE)},
        {"one byte of the id changed", flipped(u"1.2.3", u"f3"), TRUE, 170, Message(IDS_ERR_WRONG_DATABASE_FILE)},
        {"plain-text values", file(u"PLKRA", u"1.2.3", {u"UPDATE `t0` SET `f1`='Vontaro - Pelkora', `f2`='1.2.3', `f3`='PLKRA'"_qs}),
         TRUE, 170, Message(IDS_ERR_WRONG_DATABASE_FILE)},
        {"another key phrase", otherKey, TRUE, 170, Message(IDS_ERR_WRONG_DATABASE_FILE)},
        {"1.2 with a damaged version", flipped(u"1.2", u"f2"), TRUE, 174,
         FormatString(gStrings.GetString(IDS_ERR_CONVERT_DATABASE), u"", current, support)},
        {"1.2.2 with a damaged id", flipped(u"1.2.2", u"f3"), TRUE, 170, Message(IDS_ERR_WRONG_DATABASE_FILE)},
        // Tables that are not this program's, also in a file that would be converted.
        {"renamed column", file(u"PLKRA", u"1.2.3", {u"ALTER TABLE `t5` RENAME COLUMN `f4` TO `g4`"_qs}), TRUE, 168,
         t5Differs},
        {"added trigger", file(u"PLKRA", u"1.2.3", {u"CREATE TRIGGER `tr` AFTER INSERT ON `t6` BEGIN DELETE FROM `t7`; END"_qs}),
         TRUE, 168,
         FormatString(gStrings.GetString(IDS_ERR_OPEN_DATABASE),
                      u"The file holds the trigger `tr`, which this program does not make")},
        {"1.2 with a retyped column", v12({u"DROP TABLE `t5`"_qs, u"CREATE TABLE `t5` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, "
                                          u"`f1` VARCHAR(256), `f2` TEXT, `f3` INTEGER, `f4` INTEGER, `f5` INTEGER)"_qs}),
         TRUE, 168, t5Differs},
    };
    // Each case starts from a freshly made file. The box count before the call limits the
    // comparison to this case's one box.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(m_path);
        ASSERT_TRUE(c.make(m_path));
        const QByteArray before = ReadFile(m_path);
        const qsizetype shown = m_script.Boxes().size();
        LogCapture log;
        EXPECT_FALSE(m_app.OpenDatabase(c.allowConversion, TRUE));
        EXPECT_EQ(Boxes().mid(shown), QStringList{c.box});
        EXPECT_EQ(log.Texts().filter(FormatString(u"[%d] ", c.event)).size(), 1) << log.Texts().join(u'\n').toStdString();
        EXPECT_FALSE(m_app.Db().IsOpen());
        // A refused file is left byte for byte as it was, and no other file, hidden ones included,
        // appears beside it.
        EXPECT_EQ(ReadFile(m_path), before);
        EXPECT_EQ(QDir(m_dbDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"VNT_pelkora_db.plkradb"_qs});
    }
}

TEST_F(PelkoraAppTest, FilesThatCannotBeOpenedOrRead)
{
    // A folder where the file should be: creating it fails, and the folder stays.
    ASSERT_TRUE(QDir().mkdir(m_path));
    EXPECT_FALSE(m_app.LoadPersistentData(TRUE, TRUE));
    ASSERT_EQ(Boxes().size(), 1);
    // Only the first 20 characters are compared, which stays short of the placeholders the full
    // text holds.
    EXPECT_TRUE(Boxes()[0].startsWith(gStrings.GetString(IDS_ERR_OPEN_DATABASE).left(20)));
    EXPECT_TRUE(QFileInfo(m_path).isDir());

    // A file that is not a database at all.
    ASSERT_TRUE(QDir().rmdir(m_path));
    // 4096 'z' bytes are not a SQLite file, so the information read fails and the bytes stay
    // unchanged.
    ASSERT_TRUE(WriteFile(m_path, QByteArray(4096, 'z')));
    EXPECT_FALSE(m_app.LoadPersistentData(TRUE, TRUE));
    ASSERT_EQ(Boxes().size(), 2);
    EXPECT_TRUE(Boxes()[1].startsWith(gStrings.GetString(IDS_ERR_READ_DATABASE_INFO).left(20)));
    EXPECT_EQ(ReadFile(m_path), QByteArray(4096, 'z'));
}

TEST_F(PelkoraAppTest, Version12IsConvertedAndAcceptedInTheSameCall)
{
    ASSERT_TRUE(MakeV12Db(m_path));
    LogCapture log;
    // A 1.2 file is converted and then accepted within this one call, as the 1038 event with
    // bRepeatOpen=1 shows.
    ASSERT_TRUE(m_app.OpenDatabase(TRUE, TRUE));
    EXPECT_EQ(log.Texts().filter(QStringLiteral("[1038] Converted DB OK: bRepeatOpen=1")).size(), 1);
    EXPECT_EQ(StoredVersion(), QStringLiteral("1.2.3"));
    EXPECT_EQ(Rows(u"t7"), 2);
    EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(PelkoraAppTest, AFileIsJudgedByTheInformationRowThatIsWritten)
{
    // The first row says 1.2.2, a later one 1.2.3: the file is converted, and
    // the row it was judged by is the row the conversion rewrote.
    ASSERT_TRUE(MakeDb(m_path, QStringLiteral("PLKRA"), QStringLiteral("1.2.3")));
    // The information row is duplicated, so the file holds two rows of it.
    ASSERT_TRUE(RunOnFile(m_path, {u"INSERT INTO `t0` (`f1`, `f2`, `f3`, `f4`, `f5`) SELECT `f1`, `f2`, `f3`, `f4`, `f5` FROM `t0`"_qs}));
    {
        CHistoryDb db;
        _DB_INIT_INFO old = Info(QStringLiteral("PLKRA"), QStringLiteral("1.2.2"));
        ASSERT_TRUE(db.OpenFile(m_path, SQLITE_OPEN_READWRITE) && db.SetKey() && db.WriteInitData(old));
    }
    LogCapture log;
    ASSERT_TRUE(m_app.OpenDatabase(TRUE, TRUE));
    EXPECT_EQ(log.Texts().filter(QStringLiteral("[1038] ")).size(), 1);
    EXPECT_EQ(StoredVersion(), QStringLiteral("1.2.3"));
    EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(PelkoraAppTest, MissingTablesOfACurrentFileAreMade)
{
    ASSERT_TRUE(MakeDb(m_path, QStringLiteral("PLKRA"), QStringLiteral("1.2.3")));
    // The current-version file loses two tables. Opening must recreate them, without conversion,
    // until the schema matches again.
    ASSERT_TRUE(RunOnFile(m_path, {u"DROP TABLE `t8`"_qs, u"DROP TABLE `t5`"_qs}));
    LogCapture log;
    ASSERT_TRUE(m_app.OpenDatabase(FALSE, TRUE));
    EXPECT_EQ(log.Texts().filter(QStringLiteral("[405] Creating missing tables t5, t8:")).size(), 1);
    EXPECT_EQ(CheckDbSchema(m_app.Db(), QStringLiteral("1.2.3")).result, DbSchemaCheck::Matches);
    EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(PelkoraAppTest, DamageFoundLaterEndsWritingAndIsShownOnce)
{
    ASSERT_TRUE(MakeDb(m_path, QStringLiteral("PLKRA"), QStringLiteral("1.2.3")));
    // Damaged pages of t6 are only found when t6 is used, so the load still succeeds.
    ASSERT_TRUE(DamageTablePages(m_path, u"t6"));
    ASSERT_TRUE(m_app.LoadPersistentData(TRUE, TRUE));
    const QByteArray opened = ReadFile(m_path);

    CHistoryDb& db = m_app.Db();
    QString error;
    EXPECT_FALSE(db.Exec(u"INSERT INTO `t6` (`f1`, `f2`, `f3`, `f4`) VALUES ('Ann', 0, 1, 1)", nullptr, &error));
    // The box is posted, not shown, while the statement runs; it appears once events are
    // processed.
    EXPECT_TRUE(Boxes().isEmpty()) << "the message waits for the statement to end";
    QCoreApplication::processEvents();
    ASSERT_EQ(Boxes().size(), 1);
    EXPECT_TRUE(Boxes()[0].startsWith(gStrings.GetString(IDS_ERR_OPEN_DATABASE).section(u'%', 0, 0)));
    // 11 is SQLite's SQLITE_CORRUPT result code, quoted in the message.
    EXPECT_TRUE(Boxes()[0].contains(u"sql(11:")) << Boxes()[0].toStdString();

    // Nothing more is written; later failures show nothing more.
    EXPECT_FALSE(WriteProgramDataRow(db, m_app.PersistentData()));
    EXPECT_EQ(db.Query(u"SELECT * FROM `t6`"), 2);
    db.FinalizeQuery();
    QCoreApplication::processEvents();
    EXPECT_EQ(Boxes().size(), 1);
    db.Close();
    // The file's bytes are the same as right after opening, so nothing was written to it.
    EXPECT_EQ(ReadFile(m_path), opened);
}

TEST_F(PelkoraAppTest, ReloadTakesTheRowOfTheNewFileAndDropsUnknownUsers)
{
    ASSERT_TRUE(MakeDb(m_path, QStringLiteral("PLKRA"), QStringLiteral("1.2.3")));
    {
        CHistoryDb db;
        ASSERT_TRUE(db.OpenFile(m_path, SQLITE_OPEN_READWRITE));
        ASSERT_TRUE(RunSql(db, u"INSERT INTO `t4` (`f1`, `f2`) VALUES ('Ann', 0)"));
        ASSERT_TRUE(RunSql(db, u"INSERT INTO `t1` (`f1`, `f2`, `f3`, `f4`) VALUES (10.5, 1, 0, 0)"));
    }
    _PERSISTENT_DATA& data = m_app.PersistentData();
    // These values are set before the reload to check that the reload replaces them.
    data.id = 5;
    data.lstCntUstId = 9;
    data.drwAmt = 33;
    ASSERT_TRUE(m_app.LoadPersistentData(TRUE, FALSE));
    // The reload took id, user and amount from the new file's row in t1; the only user, Ann, has
    // id 1.
    EXPECT_EQ(data.id, 1);
    EXPECT_EQ(data.lstCntUstId, 1);
    EXPECT_DOUBLE_EQ(data.drwAmt, 10.5);

    // A reset file has neither the row nor the user: the amount stays.
    ASSERT_TRUE(m_app.Db().CloseIfOpen());
    ASSERT_TRUE(QFile::remove(m_path));
    data.lstCntUstId = 1;
    ASSERT_TRUE(m_app.LoadPersistentData(TRUE, FALSE));
    // With no row and no such user, id and user drop to 0, while the amount keeps its value from
    // memory.
    EXPECT_EQ(data.id, 0);
    EXPECT_EQ(data.lstCntUstId, 0);
    EXPECT_DOUBLE_EQ(data.drwAmt, 10.5);
    // Writing the data recreates the missing row in t1.
    ASSERT_TRUE(WriteProgramDataRow(m_app.Db(), data));
    EXPECT_EQ(Rows(u"t1"), 1);
}

TEST_F(PelkoraAppTest, CountryThatCannotBeLoadedIsResetForTheNextStart)
{
    m_app.Settings().CntryCode = 999;
    DWORD asked = 0;
    // The loader records the code it was asked for and fails while the database is open.
    m_app.SetCountryLoader([&asked](CHistoryDb& db, SettingsStore&, DWORD code) {
        asked = code;
        EXPECT_TRUE(db.IsOpen());
        return FALSE;
    });
    m_app.Profile().WriteDword(QStringLiteral("CntryCode"), 999);
    LogCapture log;
    EXPECT_FALSE(m_app.LoadPersistentData(TRUE, TRUE));
    EXPECT_EQ(asked, DWORD(999));
    DWORD stored = 0;
    ASSERT_TRUE(m_app.Profile().ReadDword(QStringLiteral("CntryCode"), stored));
    // The stored country code is reset to 1 so the next start does not fail the same way.
    EXPECT_EQ(stored, DWORD(1));
    QString expected = gStrings.GetString(IDS_ERR_LOAD_COUNTRY_DATA);
    expected.replace(QStringLiteral("#C#"), QStringLiteral("999"));
    EXPECT_EQ(Boxes(), QStringList{FormatString(expected, QString::fromUtf16(kSupportEmail))});
    // 999 appears in the log in hexadecimal, as 0x3e7.
    EXPECT_EQ(log.Texts().filter(QStringLiteral("[164] ctryCd=0x3e7")).size(), 1);
}

} // namespace

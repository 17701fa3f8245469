#include "app/PelkoraApp.h"

#include "app/MessageBoxSeam.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/LogCapture.h"
#include "foundation/StringIds.h"
#include "storage/HistoryFixtures.h"
#include "storage/ProgramData.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace HistoryFixtures;

namespace {

class PelkoraAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dbDir.isValid() && m_historyDir.isValid());
        m_app.Settings().DatabaseFolderPath = m_dbDir.path();
        m_app.Settings().HistoryFolderPath = m_historyDir.path();
        m_path = m_dbDir.filePath(QStringLiteral("VNT_pelkora_db.plkradb"));
    }

    static QString Message(int id) { return FormatString(gStrings.GetString(id), QString::fromUtf16(kSupportEmail)); }

    int Rows(QStringView table) { return m_app.Db().GetTableRowCount(table); }

    // The texts of the boxes shown so far; each must have been an error box.
    QStringList Boxes() const
    {
        QStringList texts;
        for (const MessageBoxRequest& box : m_script.Boxes()) {
            EXPECT_EQ(box.type, UINT(MB_OK | MB_ICONHAND));
            texts << box.text;
        }
        return texts;
    }

    QString StoredVersion()
    {
        _DB_INIT_INFO dii;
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
    EXPECT_EQ(GetApp(), &m_app);
    {
        CPelkoraApp other;
        EXPECT_EQ(GetApp(), &other);
    }
    EXPECT_EQ(GetApp(), nullptr);
}

TEST_F(PelkoraAppTest, NewDatabaseTakesTheOldHistoryButNotAfterAReset)
{
    const std::int32_t counts[11] = {3};
    ASSERT_TRUE(WriteFile(m_historyDir.filePath(QStringLiteral("PelkoraHistoryData")),
                          V11Record(counts, 45000.0, 10.0, QStringLiteral("Ann"))));
    m_app.Settings().CntryCode = 49;
    ASSERT_TRUE(m_app.LoadPersistentData(TRUE, TRUE));
    EXPECT_EQ(m_app.Currency().GetCountryCode(), DWORD(49));
    EXPECT_TRUE(QFile::exists(m_path));
    EXPECT_EQ(StoredVersion(), QStringLiteral("1.2.3"));
    EXPECT_EQ(Rows(u"t6"), 1);

    // A reset deletes the file; the database made on the reload stays empty.
    ASSERT_TRUE(m_app.Db().CloseIfOpen());
    ASSERT_TRUE(QFile::remove(m_path));
    ASSERT_TRUE(m_app.LoadPersistentData(TRUE, FALSE));
    EXPECT_EQ(Rows(u"t6"), 0);
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(u'\n').toStdString();
    EXPECT_TRUE(m_script.Beeps().isEmpty());
}

TEST_F(PelkoraAppTest, UnreadableOldHistoryBeepsButOpens)
{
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
    const struct {
        const char16_t* id;
        const char16_t* version;
        BOOL allowConversion;
        int event;
        QString box;
    } cases[] = {
        {u"plkra", u"1.2.3", TRUE, 170, Message(IDS_ERR_WRONG_DATABASE_FILE)},
        {u"PLKRA", u"1.3", TRUE, 171, FormatString(gStrings.GetString(IDS_ERR_DATABASE_VERSION), u"1.3", current)},
        {u"PLKRA", u"1.2", FALSE, 171, FormatString(gStrings.GetString(IDS_ERR_DATABASE_VERSION), u"1.2", current)},
        {u"PLKRA", u"0.9", TRUE, 174,
         FormatString(gStrings.GetString(IDS_ERR_CONVERT_DATABASE), u"0.9", current, QString::fromUtf16(kSupportEmail))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.version).toStdString());
        QFile::remove(m_path);
        ASSERT_TRUE(MakeDb(m_path, QString::fromUtf16(c.id), QString::fromUtf16(c.version)));
        const QByteArray before = ReadFile(m_path);
        const qsizetype shown = m_script.Boxes().size();
        LogCapture log;
        EXPECT_FALSE(m_app.OpenDatabase(c.allowConversion, TRUE));
        EXPECT_EQ(Boxes().mid(shown), QStringList{c.box});
        EXPECT_EQ(log.Texts().filter(FormatString(u"[%d] ", c.event)).size(), 1) << log.Texts().join(u'\n').toStdString();
        EXPECT_FALSE(m_app.Db().IsOpen());
        EXPECT_EQ(ReadFile(m_path), before);
    }
}

TEST_F(PelkoraAppTest, FilesThatCannotBeOpenedOrRead)
{
    // A folder where the file should be: creating it fails, and the folder stays.
    ASSERT_TRUE(QDir().mkdir(m_path));
    EXPECT_FALSE(m_app.LoadPersistentData(TRUE, TRUE));
    ASSERT_EQ(Boxes().size(), 1);
    EXPECT_TRUE(Boxes()[0].startsWith(gStrings.GetString(IDS_ERR_OPEN_DATABASE).left(20)));
    EXPECT_TRUE(QFileInfo(m_path).isDir());

    // A file that is not a database at all.
    ASSERT_TRUE(QDir().rmdir(m_path));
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
    ASSERT_TRUE(m_app.OpenDatabase(TRUE, TRUE));
    EXPECT_EQ(log.Texts().filter(QStringLiteral("[1038] Converted DB OK: bRepeatOpen=1")).size(), 1);
    EXPECT_EQ(StoredVersion(), QStringLiteral("1.2.3"));
    EXPECT_EQ(Rows(u"t7"), 2);
    EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(PelkoraAppTest, ConvertsOnlyOncePerCall)
{
    // A second information row of the old version survives the conversion,
    // which rewrites the first; the file still reads as old afterwards.
    ASSERT_TRUE(MakeDb(m_path, QStringLiteral("PLKRA"), QStringLiteral("1.2.2")));
    {
        CHistoryDb db;
        ASSERT_TRUE(db.OpenFile(m_path, SQLITE_OPEN_READWRITE));
        ASSERT_TRUE(RunSql(db, u"INSERT INTO `t0` (`f1`, `f2`, `f3`, `f4`, `f5`) SELECT `f1`, `f2`, `f3`, `f4`, `f5` FROM `t0`"));
    }
    LogCapture log;
    EXPECT_FALSE(m_app.OpenDatabase(TRUE, TRUE));
    EXPECT_EQ(log.Texts().filter(QStringLiteral("[1038] ")).size(), 1);
    EXPECT_EQ(log.Texts().filter(QStringLiteral("[174] ")).size(), 1);
    EXPECT_EQ(Boxes(), QStringList{FormatString(gStrings.GetString(IDS_ERR_CONVERT_DATABASE), u"1.2.2", u"1.2.3",
                                                QString::fromUtf16(kSupportEmail))});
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
    data.id = 5;
    data.lstCntUstId = 9;
    data.drwAmt = 33;
    ASSERT_TRUE(m_app.LoadPersistentData(TRUE, FALSE));
    EXPECT_EQ(data.id, 1);
    EXPECT_EQ(data.lstCntUstId, 1);
    EXPECT_DOUBLE_EQ(data.drwAmt, 10.5);

    // A reset file has neither the row nor the user: the amount stays.
    ASSERT_TRUE(m_app.Db().CloseIfOpen());
    ASSERT_TRUE(QFile::remove(m_path));
    data.lstCntUstId = 1;
    ASSERT_TRUE(m_app.LoadPersistentData(TRUE, FALSE));
    EXPECT_EQ(data.id, 0);
    EXPECT_EQ(data.lstCntUstId, 0);
    EXPECT_DOUBLE_EQ(data.drwAmt, 10.5);
    ASSERT_TRUE(WriteProgramDataRow(m_app.Db(), data));
    EXPECT_EQ(Rows(u"t1"), 1);
}

TEST_F(PelkoraAppTest, CountryThatCannotBeLoadedIsResetForTheNextStart)
{
    m_app.Settings().CntryCode = 999;
    DWORD asked = 0;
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
    EXPECT_EQ(stored, DWORD(1));
    QString expected = gStrings.GetString(IDS_ERR_LOAD_COUNTRY_DATA);
    expected.replace(QStringLiteral("#C#"), QStringLiteral("999"));
    EXPECT_EQ(Boxes(), QStringList{FormatString(expected, QString::fromUtf16(kSupportEmail))});
    EXPECT_EQ(log.Texts().filter(QStringLiteral("[164] ctryCd=0x3e7")).size(), 1);
}

} // namespace

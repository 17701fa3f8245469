/*
 * Checks storing count snapshots and app settings in a settings file. WriteCountSnapshot packs a
 * country and a list of count items into a little-endian binary value. ReadCountSnapshot unpacks
 * it and refuses values whose size does not match the item count, with GetLastError reporting the
 * outcome. Other tests cover deleting a value, writing the persistent settings block and reading
 * it back with LoadAppSettings, and the errors and log entries of writes that cannot reach their
 * file.
 */
#include "storage/CountSnapshots.h"

#include "foundation/LastError.h"
#include "foundation/LogCapture.h"
#include "storage/AppSettings.h"
#include "storage/SettingsStore.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

const QString kSettings = QStringLiteral("Settings");
const QString kLastCount = QStringLiteral("LastCount");

class CountSnapshotsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QTemporaryDir m_dir;
    // The store's file lies in the per-test temporary folder, so each test starts with no values.
    SettingsStore m_store{m_dir.filePath(QStringLiteral("s.ini"))};
};

TEST_F(CountSnapshotsTest, OneItemLayout)
{
    _COUNT_ITEM item;
    item.ctryCd = 0x10001;
    item.amt = 0.25;
    item.flgs = 3;
    item.cnt = -2;
    // A negative piece count and a country above 16 bits show every field is written at full
    // 32-bit width.
    ASSERT_TRUE(WriteCountSnapshot(m_store, kSettings, kLastCount, 7, {item}));
    // A successful write sets the last error to 0.
    EXPECT_EQ(GetLastError(), 0u);
    QByteArray raw;
    ASSERT_TRUE(m_store.ReadBinary(kLastCount, raw));
    EXPECT_EQ(raw.toHex(), QByteArray("01000000"           // one item
                                      "07000000"           // country of the count
                                      "01000100"           // country of the denomination
                                      "000000000000d03f"   // 0.25
                                      "03000000"           // coin, rare
                                      "feffffff"));        // pieces
}

TEST_F(CountSnapshotsTest, TwelveItemsRoundTrip)
{
    QList<_COUNT_ITEM> items;
    for (int i = 0; i < 12; ++i)
        items << _COUNT_ITEM{DWORD(1), 0.01 * (i + 1) * 7, DWORD(i & 3), i * 100};
    ASSERT_TRUE(WriteCountSnapshot(m_store, kSettings, kLastCount, 1, items));
    QByteArray raw;
    ASSERT_TRUE(m_store.ReadBinary(kLastCount, raw));
    // 8 header bytes (item count, country) plus 12 items of 20 bytes each (4 country, 8 amount, 4
    // flags, 4 pieces) give 248.
    EXPECT_EQ(raw.size(), 248);

    // The list starts with one entry so the test sees it replaced, not appended to.
    QList<_COUNT_ITEM> back = {_COUNT_ITEM{}};
    int country = -1;
    ASSERT_TRUE(ReadCountSnapshot(m_store, kSettings, kLastCount, back, &country));
    EXPECT_EQ(country, 1);
    ASSERT_EQ(back.size(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(back[i].ctryCd, items[i].ctryCd);
        EXPECT_EQ(back[i].amt, items[i].amt);
        EXPECT_EQ(back[i].flgs, items[i].flgs);
        EXPECT_EQ(back[i].cnt, items[i].cnt);
    }

    // No items at all is a valid snapshot too.
    ASSERT_TRUE(WriteCountSnapshot(m_store, kSettings, kLastCount, 44, {}));
    ASSERT_TRUE(ReadCountSnapshot(m_store, kSettings, kLastCount, back, &country));
    EXPECT_TRUE(back.isEmpty());
    EXPECT_EQ(country, 44);
}

TEST_F(CountSnapshotsTest, DamagedSnapshotsAreNotRead)
{
    // Builds an 8-byte header whose first four bytes hold the item count, little-endian, and whose
    // country is 0.
    auto header = [](qint32 n) {
        QByteArray b(8, '\0');
        qToLittleEndian(n, b.data());
        return b;
    };
    struct Case {
        const char* what;
        QByteArray value;
        DWORD error;
    };
    // Values under 8 bytes report 708, and a header whose item count disagrees with the length
    // reports 707. For example, 30 bytes saying 2 items would need 8 + 2 × 20 = 48.
    const QList<Case> cases = {
        {"7 bytes", QByteArray(7, '\1'), 708},
        {"empty", QByteArray(), 708},
        {"30 bytes saying 2 items", header(2) + QByteArray(22, '\0'), 707},
        {"one item too many", header(1) + QByteArray(40, '\0'), 707},
        {"negative count", header(-1) + QByteArray(12, '\0'), 707},
        // 8 + 20 N wraps to 8 and to 28 in 32 bits for these N.
        {"huge count", header(0x40000000), 707},
        {"huge count with an item", header(0x40000001) + QByteArray(20, '\0'), 707},
        {"largest count", header(0x7FFFFFFF), 707},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(m_store.WriteBinary(kLastCount, c.value));
        QList<_COUNT_ITEM> items = {_COUNT_ITEM{}};
        int country = 99;
        EXPECT_FALSE(ReadCountSnapshot(m_store, kSettings, kLastCount, items, &country));
        EXPECT_EQ(GetLastError(), c.error);
        // On failure the list is cleared and the country is not written.
        EXPECT_TRUE(items.isEmpty());
        EXPECT_EQ(country, 99);
    }

    QList<_COUNT_ITEM> items;
    // A value that was never written reports ERROR_FILE_NOT_FOUND, and a null country pointer is
    // accepted.
    EXPECT_FALSE(ReadCountSnapshot(m_store, kSettings, QStringLiteral("LastCountOnCancel"), items, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    // A text value under the snapshot name is refused as well.
    ASSERT_TRUE(m_store.WriteString(kLastCount, QStringLiteral("text")));
    EXPECT_FALSE(ReadCountSnapshot(m_store, kSettings, kLastCount, items, nullptr));
}

TEST_F(CountSnapshotsTest, DeleteValue)
{
    ASSERT_TRUE(WriteCountSnapshot(m_store, kSettings, QStringLiteral("LastCountOnCancel"), 1, {}));
    // The earlier error is set so the test sees a successful delete clear it to 0.
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_TRUE(DeleteSettingsValue(m_store, QStringLiteral("LastCountOnCancel")));
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_FALSE(m_store.Exists(QStringLiteral("LastCountOnCancel")));
    // Deleting a value that no longer exists still succeeds.
    EXPECT_TRUE(DeleteSettingsValue(m_store, QStringLiteral("LastCountOnCancel")));
}

TEST_F(CountSnapshotsTest, PersistentSettingsReadBackAtStartUp)
{
    APP_SETTINGS_BLOCK block;
    block.DatabaseFolderPath = QStringLiteral("/srv/кассa");
    block.HistoryFolderPath = QString();
    block.MaxNumHistoryFileEntries = 250;
    // SetDefaultPettyCashColumns fills four columns; one width is then changed to see it stored.
    SetDefaultPettyCashColumns(1, block.PettyCashCols);
    block.PettyCashCols[1].width = 120;
    ASSERT_TRUE(WritePersistentSettings(m_store, block));

    QByteArray raw;
    ASSERT_TRUE(m_store.ReadBinary(QStringLiteral("PettyCashCols"), raw));
    // Each column is a pair of little-endian 32-bit ints, id then width: ids 1, 2, 8 and 4, with
    // 0x78 = 120 for the changed width and -1 for the rest.
    EXPECT_EQ(raw.toHex(), QByteArray("01000000ffffffff"
                                      "0200000078000000"
                                      "08000000ffffffff"
                                      "04000000ffffffff"));
    APP_SETTINGS_BLOCK loaded;
    LoadAppSettings(m_store, loaded);
    EXPECT_EQ(loaded.DatabaseFolderPath, block.DatabaseFolderPath);
    // An empty folder path comes back empty.
    EXPECT_EQ(loaded.HistoryFolderPath, QString());
    EXPECT_EQ(loaded.MaxNumHistoryFileEntries, 250);
    ASSERT_EQ(loaded.PettyCashCols.size(), 4);
    EXPECT_EQ(loaded.PettyCashCols[2].id, 8);
    EXPECT_EQ(loaded.PettyCashCols[1].width, 120);
}

TEST_F(CountSnapshotsTest, FailedWritesAreReported)
{
    // A settings file whose folder cannot exist: its parent is a plain file.
    QFile blocker(m_dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // This store's file cannot be created because its parent path is a regular file.
    SettingsStore broken(m_dir.filePath(QStringLiteral("file/s.ini")));

    SetLastError(0);
    EXPECT_FALSE(WriteCountSnapshot(broken, kSettings, kLastCount, 1, {}));
    EXPECT_NE(GetLastError(), 0u);
    EXPECT_FALSE(WriteRegistryString(broken, QStringLiteral("Browser"), QStringLiteral("htm"), QStringLiteral("x")));

    LogCapture log;
    SetLastError(0);
    EXPECT_FALSE(WritePersistentSettings(broken, APP_SETTINGS_BLOCK{}));
    EXPECT_NE(GetLastError(), 0u);
    // Each of the four failed writes of the settings block logs its own entry, in order.
    EXPECT_EQ(log.Texts(), (QStringList{QStringLiteral("[503]"), QStringLiteral("[504]"), QStringLiteral("[505]"),
                                        QStringLiteral("[506]")}));

    ASSERT_TRUE(WriteRegistryString(m_store, QStringLiteral("Browser"), QStringLiteral("htm"), QStringLiteral("a b")));
    // WriteRegistryString wrote the value under the key htm in the Browser group.
    EXPECT_EQ(m_store.GetString(QStringLiteral("htm"), QString(), QStringLiteral("Browser")), QStringLiteral("a b"));
}

} // namespace

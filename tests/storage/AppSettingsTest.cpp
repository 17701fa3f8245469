/*
 * Tests that LoadAppSettings reads a SettingsStore file into an APP_SETTINGS_BLOCK, replacing
 * missing, mistyped or out-of-range values. Each case writes to a fresh temporary file, loads and
 * compares the result, so no case sees another's values. The petty-cash column list is stored as a
 * binary value built by Columns.
 */
#include "storage/AppSettings.h"

#include "storage/SettingsStore.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QtEndian>

#include <optional>

namespace {

// Packs each (id, width) pair as two little-endian 32-bit integers, 8 bytes a pair, then appends
// trailing 0x7f bytes that form no whole pair; two pairs with trailing 3 give 19 bytes.
QByteArray Columns(std::initializer_list<std::pair<qint32, qint32>> pairs, int trailing = 0)
{
    QByteArray b;
    for (auto [id, width] : pairs) {
        char buf[8];
        qToLittleEndian<qint32>(id, buf);
        qToLittleEndian<qint32>(width, buf + 4);
        b.append(buf, 8);
    }
    b.append(QByteArray(trailing, '\x7f'));
    return b;
}

TEST(AppSettings, LoadTable)
{
    // (value name, what is stored: a number, a text or nothing, what the setting reads as)
    struct Case {
        const char* name;
        std::optional<DWORD> stored;
        bool storeAsText;
        std::uint64_t expected;
    };
    // Read off the table: OpenRptsIn above 1 reads as 2, the same as missing; MaxStoredCashCnts 0
    // and 1000000 read as 1000, while 999999 stays; LimitCountDigits 10 and 0 read as 3;
    // ExprtEvtLgEntries 50 rises to 100, yet 0 stays; Pbkdf2IterExpDb 9999 rises to 10000.
    const Case cases[] = {
        {"OpenRptsIn", std::nullopt, false, 2},
        {"OpenRptsIn", 0, false, 0},
        {"OpenRptsIn", 1, false, 1},
        {"OpenRptsIn", 3, false, 2},
        {"OpenRptsIn", 0xFFFFFFFFu, false, 2},
        {"OpenRptsIn", 1, true, 2},  // a text where a number belongs reads as missing
        {"MaxStoredCashCnts", 0, false, 1000},
        {"MaxStoredCashCnts", 1000000, false, 1000},
        {"MaxStoredCashCnts", 999999, false, 999999},
        {"LimitCountDigits", 10, false, 3},
        {"LimitCountDigits", 9, false, 9},
        {"LimitCountDigits", 0, false, 3},
        {"ExprtEvtLgEntries", 0, false, 0},
        {"ExprtEvtLgEntries", 50, false, 100},
        {"ExprtEvtLgEntries", 100, false, 100},
        {"ExprtEvtLgEntries", 0xFFFFFFFFu, false, 0xFFFFFFFFull},
        {"ExprtEvtLgType", 1, false, 1},
        {"ExprtEvtLgType", 2, false, 0},
        {"Pbkdf2IterExpDb", 9999, false, 10000},
        {"Pbkdf2IterExpDb", 0x80000000u, false, 0x80000000u},
        {"Pbkdf2IterExpDb", std::nullopt, false, 100000},
        {"CountedByCheck", 2, false, 2},
        {"CsvFmtFlgs", std::nullopt, false, 0x10002},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("s.ini")));
        const QString name = QString::fromLatin1(c.name);
        // A text-stored value goes through WriteString so the loader meets the wrong type; an
        // absent value writes nothing.
        if (c.stored && c.storeAsText)
            store.WriteString(name, QString::number(*c.stored));
        else if (c.stored)
            store.WriteDword(name, *c.stored);
        APP_SETTINGS_BLOCK block;
        LoadAppSettings(store, block);
        const _APP_SETTINGS& o = block.opts;
        // Picks the field named by the case; any name not listed falls through to CsvFmtFlgs,
        // which only the last case uses.
        const std::uint64_t got = name == QLatin1String("OpenRptsIn")             ? o.OpenRptsIn
                                  : name == QLatin1String("MaxStoredCashCnts")   ? o.MaxStoredCashCnts
                                  : name == QLatin1String("LimitCountDigits")    ? o.LimitCountDigits
                                  : name == QLatin1String("ExprtEvtLgEntries")   ? o.ExprtEvtLgEntries
                                  : name == QLatin1String("ExprtEvtLgType")      ? o.ExprtEvtLgType
                                  : name == QLatin1String("Pbkdf2IterExpDb")     ? o.Pbkdf2IterExpDb
                                  : name == QLatin1String("CountedByCheck")      ? o.CountedByCheck
                                                                                 : o.CsvFmtFlgs;
        // An absent value prints as stored 0.
        EXPECT_EQ(got, c.expected) << c.name << " stored " << (c.stored ? *c.stored : 0u);
    }
}

TEST(AppSettings, DefaultsAndDelimiterCorrection)
{
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("s.ini")));
    APP_SETTINGS_BLOCK block;
    LoadAppSettings(store, block);
    // An empty file yields exactly the default-constructed options, with a history limit of 1000
    // and no database folder.
    EXPECT_EQ(block.opts, _APP_SETTINGS());
    EXPECT_EQ(block.MaxNumHistoryFileEntries, 1000);
    EXPECT_TRUE(block.DatabaseFolderPath.isEmpty());

    store.WriteString(QStringLiteral("CsvCellDelim"), QStringLiteral(";;;;"));
    store.WriteDword(QStringLiteral("MaxNumHistoryFileEntries"), 0);
    // Loads again into the same block. The four-character delimiter comes back cut to three, and a
    // history limit of 0 reads as 1000, as when missing.
    LoadAppSettings(store, block);
    EXPECT_EQ(block.opts.CsvCellDelim, QStringLiteral(";;;"));
    EXPECT_EQ(block.MaxNumHistoryFileEntries, 1000);
}

TEST(AppSettings, PettyCashColumnsAreFiltered)
{
    struct Case {
        QByteArray stored;
        QList<int> ids;
        QList<int> widths;
    };
    // The cases expect: no stored value gives ids 1, 2 and 4 with width -1; trailing bytes are
    // ignored; id 3 and widths 10000 and -2 are dropped, while width 0, width 9999 and id 8 stay;
    // when nothing survives, the default list returns.
    const Case cases[] = {
        {QByteArray(), {1, 2, 4}, {-1, -1, -1}},
        {Columns({{1, 80}, {2, -1}, {8, 0}, {4, 9999}}, 3), {1, 2, 8, 4}, {80, -1, 0, 9999}},
        {Columns({{1, 80}, {3, 50}, {4, 10000}}), {1}, {80}},
        {Columns({{3, 50}, {4, -2}}), {1, 2, 4}, {-1, -1, -1}},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("s.ini")));
        if (!c.stored.isEmpty())
            store.WriteBinary(QStringLiteral("PettyCashCols"), c.stored);
        APP_SETTINGS_BLOCK block;
        LoadAppSettings(store, block);
        QList<int> ids, widths;
        // Split into two lists so a mismatch shows whether the ids or the widths differ.
        for (const auto& col : block.PettyCashCols) {
            ids.append(col.id);
            widths.append(col.width);
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(widths, c.widths);
    }
}

} // namespace

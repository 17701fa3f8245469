#pragma once
// Builders of history database files and version 1.1 history files for tests.
#include "foundation/Records.h"
#include "storage/HistoryDb.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>

namespace HistoryFixtures {

inline _DB_INIT_INFO Info(const QString& id, const QString& version)
{
    _DB_INIT_INFO dii;
    dii.nm = QStringLiteral("Vontaro - Pelkora");
    dii.id = id;
    dii.ver = version;
    return dii;
}

inline bool RunSql(CHistoryDb& db, QStringView sql)
{
    QString error;
    const bool ok = db.Exec(sql, nullptr, &error);
    if (!ok)
        qWarning("fixture SQL failed: %s", qPrintable(error));
    return ok;
}

// A complete file of this program's schema with the given id and version.
inline bool MakeDb(const QString& path, const QString& id, const QString& version)
{
    CHistoryDb db;
    _DB_INIT_INFO dii = Info(id, version);
    return db.Create(path, dii);
}

// A version 1.2 file: t7 has no f5 yet. One count with two lines.
inline bool MakeV12Db(const QString& path)
{
    CHistoryDb db;
    _DB_INIT_INFO dii = Info(QStringLiteral("PLKRA"), QStringLiteral("1.2"));
    return db.Create(path, dii) && RunSql(db, u"DROP TABLE `t7`") &&
           RunSql(db, u"CREATE TABLE `t7` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` INTEGER NOT NULL REFERENCES "
                   u"`t6`(`f0`) ON DELETE CASCADE, `f2` REAL, `f3` INTEGER, `f4` INTEGER)") &&
           RunSql(db, u"CREATE INDEX `i5` ON `t7`(`f1`)") &&
           RunSql(db, u"INSERT INTO `t6` (`f1`, `f2`, `f3`, `f4`) VALUES ('Ann', 1000, 12.5, 1)") &&
           RunSql(db, u"INSERT INTO `t7` (`f1`, `f2`, `f3`, `f4`) VALUES (1, 0.25, 1, 4)") &&
           RunSql(db, u"INSERT INTO `t7` (`f1`, `f2`, `f3`, `f4`) VALUES (1, 20, 0, 3)");
}

inline QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// One 192-byte record of the version 1.1 history file, little-endian.
inline QByteArray V11Record(const std::int32_t (&counts)[11], double date, double drawer, const QString& name)
{
    QByteArray r(192, '\0');
    auto put = [&r](int at, std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            r[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    for (int i = 0; i < 11; ++i)
        put(4 * i, std::uint32_t(counts[i]), 4);
    put(44, 0xCCCCCCCCu, 4);  // padding
    std::uint64_t bits;
    std::memcpy(&bits, &date, 8);
    put(48, bits, 8);
    std::memcpy(&bits, &drawer, 8);
    put(56, bits, 8);
    for (int i = 0; i < name.size() && i < 64; ++i)
        put(64 + 2 * i, name[i].unicode(), 2);
    return r;
}

// Runs statements on the file at path; false when one fails.
inline bool RunOnFile(const QString& path, const QStringList& statements)
{
    CHistoryDb db;
    if (!db.OpenFile(path, SQLITE_OPEN_READWRITE))
        return false;
    for (const QString& sql : statements) {
        if (!RunSql(db, sql))
            return false;
    }
    return true;
}

// Flips one bit of a byte of a scrambled value in the first t0 row.
inline bool FlipInfoByte(const QString& path, QStringView column, int byte)
{
    CHistoryDb db;
    if (!db.OpenFile(path, SQLITE_OPEN_READWRITE) ||
        db.Query(FormatString(u"SELECT `%s` FROM `t0` ORDER BY `f0`", column)) != 1)
        return false;
    QByteArray value;
    db.GetColumnBlob(0, value);
    db.FinalizeQuery();
    if (byte >= value.size())
        return false;
    value[byte] = char(value[byte] ^ 0x04);
    return db.Exec(FormatString(u"UPDATE `t0` SET `%s`=? WHERE `f0`=(SELECT MIN(`f0`) FROM `t0`)", column),
                   SqlParams().Blob(value));
}

// Breaks the first page of a table's b-tree: reading the table then fails
// with SQLITE_CORRUPT, while the rest of the file (sqlite_master too) reads.
inline bool DamageTablePages(const QString& path, QStringView table)
{
    int root = 0;
    int pageSize = 0;
    {
        CHistoryDb db;
        if (!db.OpenFile(path, SQLITE_OPEN_READWRITE))
            return false;
        if (db.Query(u"SELECT `rootpage` FROM sqlite_master WHERE `type`='table' AND `name`=?", SqlParams().Text(table)) != 1)
            return false;
        db.GetColumnInt(0, root);
        db.FinalizeQuery();
        if (db.Query(u"PRAGMA page_size") != 1)
            return false;
        db.GetColumnInt(0, pageSize);
        db.FinalizeQuery();
    }
    if (root < 2 || pageSize < 512)
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(qint64(root - 1) * pageSize))
        return false;
    return f.write(QByteArray(16, '\x77')) == 16;  // no valid page type, nonsense counts
}

// The rows of sqlite_master as "type|name|tbl_name|sql", in creation order.
inline QStringList Schema(CHistoryDb& db)
{
    QStringList rows;
    for (int r = db.Query(u"SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid"); r == 1;
         r = db.NextRow()) {
        QString type, name, table, sql;
        db.GetColumnText(0, type);
        db.GetColumnText(1, name);
        db.GetColumnText(2, table);
        db.GetColumnText(3, sql);  // NULL for automatic indexes: stays empty
        rows << type + QLatin1Char('|') + name + QLatin1Char('|') + table + QLatin1Char('|') + sql;
    }
    db.FinalizeQuery();
    return rows;
}

} // namespace HistoryFixtures

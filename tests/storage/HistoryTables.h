#pragma once
// The users, petty-cash and count tables of the history database, created as
// a new database file has them, for tests and benchmarks of the stores that
// fill them. The connection must have been opened with CHistoryDb::OpenFile
// (which turns the foreign keys on).
#include "storage/HistoryDb.h"

#include <QString>
#include <QStringList>

namespace HistoryTables {

inline bool Create(CHistoryDb& db)
{
    auto index = [&db](const char16_t* table, const char16_t* column) {
        return FormatString(u"CREATE INDEX `i%u` ON `%s`(`%s`)", unsigned(db.NextUniqueId()), table, column);
    };
    const QStringList statements = {
        QStringLiteral("CREATE TABLE `t4` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` VARCHAR(256), `f2` INTEGER NOT NULL, "
                       "`f3` INTEGER)"),
        QStringLiteral("CREATE TABLE `t6` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` VARCHAR(256), `f2` INTEGER NOT NULL, "
                       "`f3` REAL, `f4` INTEGER)"),
        index(u"t6", u"f2"),
        QStringLiteral("CREATE TABLE `t5` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` VARCHAR(256), `f2` REAL, `f3` INTEGER, "
                       "`f4` INTEGER, `f5` INTEGER REFERENCES `t4`(`f0`))"),
        index(u"t5", u"f5"),
        QStringLiteral("CREATE TABLE `t7` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` INTEGER NOT NULL REFERENCES `t6`(`f0`) "
                       "ON DELETE CASCADE, `f2` REAL, `f3` INTEGER, `f4` INTEGER, `f5` VARCHAR(48))"),
        index(u"t7", u"f1"),
        QStringLiteral("CREATE TABLE `t8` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` INTEGER NOT NULL REFERENCES `t6`(`f0`) "
                       "ON DELETE CASCADE, `f2` VARCHAR(256), `f3` REAL, `f4` INTEGER, `f5` INTEGER, `f6` VARCHAR(256))"),
        index(u"t8", u"f1"),
    };
    for (const QString& sql : statements) {
        if (!db.Exec(sql))
            return false;
    }
    return true;
}

// One number from a query such as "SELECT COUNT(1) FROM `t7`"; -1 on failure.
inline long long Scalar(CHistoryDb& db, const QString& sql)
{
    std::int64_t v = -1;
    if (db.Query(sql) != 1 || !db.GetColumnInt64(0, v))
        v = -1;
    db.FinalizeQuery();
    return v;
}

inline long long Rows(CHistoryDb& db, const char16_t* table)
{
    return Scalar(db, FormatString(u"SELECT COUNT(1) FROM `%s`", table));
}

} // namespace HistoryTables

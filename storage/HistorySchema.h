#pragma once
// The history database's schema version, its conversion from older versions
// and the one-time import of the version 1.1 history file. The tables
// themselves are made by CHistoryDb::Create (implemented beside these).
//
// Nine tables t0..t8: t0 the scrambled database-information row, t1 the
// program data, t2 denominations, t3 currency formats, t4 users, t5
// petty-cash items, t6 counts, t7 their denomination lines, t8 their
// petty-cash lines.
#include "foundation/WinTypes.h"

#include <QString>

class CHistoryDb;

// The schema version this program writes and works with.
inline constexpr char16_t kDbVersionCurrent[] = u"1.2.3";

// 0 current; 1 an older version that converts (with a path: converted now);
// 2 a newer version; -1 unknown, or the conversion failed (event 413).
int CheckDbVersion(const QString& version, const QString* path);

// Converts the closed file at path from oldVersion to the current version in
// place. A safety copy is taken first (in the private temporary folder) and
// copied back when any step fails, so a failed conversion leaves the file as
// it was. When even that copy-back fails the safety copy is kept and its path
// logged (event 410).
BOOL ConvertOldDb(const QString& path, const QString& oldVersion);

// The step from version 1.2: t7 gains f5 VARCHAR(48), filled with ''. A t7
// that has f5 already (made by this conversion) needs nothing.
BOOL MigrateDbFrom12(const QString& fromVersion, CHistoryDb& backup, CHistoryDb& converted);

// Imports the version 1.1 history file at v11Path into t6/t7 of db in one
// transaction. No file or an empty one: TRUE, nothing done. A record that
// cannot be stored makes the result FALSE; the others are still stored.
BOOL ImportV11History(CHistoryDb& db, const QString& v11Path, QString* error = nullptr);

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
#include <QStringList>
#include <QStringView>

#include <functional>

class CHistoryDb;

// The schema version this program writes and works with.
inline constexpr char16_t kDbVersionCurrent[] = u"1.2.3";

// 0 current; 1 an older version that converts (with a path: converted now);
// 2 a newer version; -1 unknown, or the conversion failed (event 413).
int CheckDbVersion(const QString& version, const QString* path);

// Converts the closed file at path from oldVersion to the current version.
// The work is done on a copy beside the file (mode 0600, a hidden name that
// begins with "." and the file's name and ".conv-"), in one transaction that
// writes the new version into t0 last; only when every step succeeded is the
// copy renamed over the file. Until then the file is not touched, so a
// failed or interrupted conversion leaves it as it was: old, or new and
// complete. Copies left by an interrupted conversion are removed by the next.
BOOL ConvertOldDb(const QString& path, const QString& oldVersion);

// How the tables of a file compare with the ones this program makes.
struct DbSchemaCheck {
    enum Result {
        Matches,        // every table and index as this program makes them
        MissingTables,  // so, but some of the tables t1..t8 are missing
        Differs,        // a table or index differs, or the file holds a table,
                        // index, view or trigger this program does not make
        UnknownVersion, // not a version this program makes or converts
        Unreadable,     // the file's schema could not be read
    };
    Result result = Unreadable;
    QStringList missingTables;  // in the order CHistoryDb::Create makes them
    QString difference;         // what differs, or why it could not be read (English)
};

// Judges the schema of the open file (its sqlite_master) against the one this
// program makes for version: the current one, or an older one it converts
// (whose files may lack t7.f5 when older than 1.2.1). Every column with its
// type, constraints and references, every index and the absence of anything
// else is compared; blanks, quoting and letter case are not, nor the names of
// indexes. Only reads the file; nothing is logged.
DbSchemaCheck CheckDbSchema(CHistoryDb& db, const QString& version);

// Creates the program's tables that the file lacks, in one transaction: all
// of them, or none when one fails.
BOOL AddMissingDbTables(CHistoryDb& db, QString* error = nullptr);

// The step from version 1.2: t7 gains f5 VARCHAR(48), filled with ''. A t7
// that has f5 already (made by this conversion) needs nothing.
BOOL MigrateDbFrom12(const QString& fromVersion, CHistoryDb& backup, CHistoryDb& converted);

// Imports the version 1.1 history file at v11Path into t6/t7 of db in one
// transaction. No file or an empty one: TRUE, nothing done. A record that
// cannot be stored makes the result FALSE; the others are still stored.
BOOL ImportV11History(CHistoryDb& db, const QString& v11Path, QString* error = nullptr);

namespace HistorySchemaTesting {
// Called at each stage of a conversion of a copy: "tables", "step <version>",
// "info", "commit", "rename". Returning false makes that stage fail as a real
// failure would. Empty: no hook.
using StageHook = std::function<bool(QStringView stage)>;
void SetConversionHook(StageHook hook);
} // namespace HistorySchemaTesting

/*
 * Creates, opens, checks and converts the SQLite history database, with one set of table specs
 * driving all of it. TableSql and IndexSql turn the specs into statements; CreateTable runs them,
 * and CheckDbSchema tokenises them to compare with what sqlite_master holds. t0 holds scrambled
 * identity and version values, written by WriteInitData and read by ReadInitData. Open either
 * opens an existing file as it is or creates a new one, optionally importing version 1.1 records.
 * CheckDbVersion and ConvertOldDb take a known older file through kMigrations on a private copy in
 * one transaction, then move the copy over the original. The stage hook lets tests make named
 * conversion stages fail.
 */
#include "storage/HistorySchema.h"

#include "foundation/ErrorText.h"
#include "foundation/EventLog.h"
#include "foundation/FileCopy.h"
#include "foundation/FileDelete.h"
#include "foundation/FileMove.h"
#include "foundation/LastError.h"
#include "foundation/PrivateTempFolder.h"
#include "foundation/Records.h"
#include "foundation/TextCompare.h"
#include "foundation/TextUtils.h"
#include "storage/DbLocation.h"
#include "storage/DbTransaction.h"
#include "storage/HistoryDb.h"
#include "storage/ValueScrambler.h"

#include <QDir>
#include <QFileInfo>
#include <QList>

#include <cstring>
#include <iterator>
#include <mutex>
#include <type_traits>

#include <unistd.h>

namespace {

// error is an optional output, so a null pointer just drops the text.
void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Tables t1..t8, in the order Create makes them.

constexpr DWORD kPk = DbColumnPrimaryKeyAutoIncrement;
// Short aliases of the column flags, to keep the spec rows below on few lines.
constexpr DWORD kIdx = DbColumnIndexed;
constexpr DWORD kNn = DbColumnNotNull;
constexpr DWORD kUq = DbColumnUnique;

// Each row gives position, name, SQL type, size and flags; a size above 0 is written in
// parentheses, so {2, u"f2", u"VARCHAR", 48, 0} becomes "`f2` VARCHAR(48)" and a size of 0 adds
// nothing.
constexpr DB_COLUMN_SPEC kT2[] = {
    {0, u"f0", u"INTEGER", 0, kPk},     {1, u"f1", u"INTEGER", 0, kNn | kIdx}, {2, u"f2", u"VARCHAR", 48, 0},
    {3, u"f3", u"REAL", 0, 0},          {4, u"f4", u"INTEGER", 0, 0},
};
constexpr DB_COLUMN_SPEC kT3[] = {
    {0, u"f0", u"INTEGER", 0, kPk},  {1, u"f1", u"INTEGER", 0, kNn | kUq | kIdx}, {2, u"f2", u"VARCHAR", 16, 0},
    {3, u"f3", u"INTEGER", 0, 0},    {4, u"f4", u"INTEGER", 0, 0},                {5, u"f5", u"VARCHAR", 16, 0},
    {6, u"f6", u"VARCHAR", 16, 0},   {7, u"f7", u"INTEGER", 0, 0},                {8, u"f8", u"REAL", 0, 0},
};
constexpr DB_COLUMN_SPEC kT4[] = {
    {0, u"f0", u"INTEGER", 0, kPk},
    {1, u"f1", u"VARCHAR", 256, 0},
    {2, u"f2", u"INTEGER", 0, kNn},
    {3, u"f3", u"INTEGER", 0, 0},
};
constexpr DB_COLUMN_SPEC kT6[] = {
    {0, u"f0", u"INTEGER", 0, kPk},   {1, u"f1", u"VARCHAR", 256, 0}, {2, u"f2", u"INTEGER", 0, kNn | kIdx},
    {3, u"f3", u"REAL", 0, 0},        {4, u"f4", u"INTEGER", 0, 0},
};
constexpr DB_COLUMN_SPEC kT1[] = {
    {0, u"f0", u"INTEGER", 0, kPk}, {1, u"f1", u"REAL", 0, 0},    {2, u"f2", u"INTEGER", 0, 0},
    {3, u"f3", u"INTEGER", 0, 0},   {4, u"f4", u"INTEGER", 0, 0},
};
// t1's f2 refers to t4's f0 with no cascade; kTables lists t4 before t1 and t5, which refer to it.
constexpr DB_FOREIGN_KEY kT1Keys[] = {{u"f2", u"t4", u"f0", 0}};
constexpr DB_COLUMN_SPEC kT5[] = {
    {0, u"f0", u"INTEGER", 0, kPk}, {1, u"f1", u"VARCHAR", 256, 0}, {2, u"f2", u"REAL", 0, 0},
    {3, u"f3", u"INTEGER", 0, 0},   {4, u"f4", u"INTEGER", 0, 0},   {5, u"f5", u"INTEGER", 0, kIdx},
};
constexpr DB_FOREIGN_KEY kT5Keys[] = {{u"f5", u"t4", u"f0", 0}};
constexpr DB_COLUMN_SPEC kT7[] = {
    {0, u"f0", u"INTEGER", 0, kPk}, {1, u"f1", u"INTEGER", 0, kNn | kIdx}, {2, u"f2", u"REAL", 0, 0},
    {3, u"f3", u"INTEGER", 0, 0},   {4, u"f4", u"INTEGER", 0, 0},          {5, u"f5", u"VARCHAR", 48, 0},
};
// Shared by t7 and t8: their f1 refers to t6's f0 with ON DELETE CASCADE, so where SQLite enforces
// foreign keys, deleting a t6 row also deletes its t7 and t8 rows.
constexpr DB_FOREIGN_KEY kCountKeys[] = {{u"f1", u"t6", u"f0", DbForeignKeyOnDeleteCascade}};
constexpr DB_COLUMN_SPEC kT8[] = {
    {0, u"f0", u"INTEGER", 0, kPk},   {1, u"f1", u"INTEGER", 0, kNn | kIdx}, {2, u"f2", u"VARCHAR", 256, 0},
    {3, u"f3", u"REAL", 0, 0},        {4, u"f4", u"INTEGER", 0, 0},          {5, u"f5", u"INTEGER", 0, 0},
    {6, u"f6", u"VARCHAR", 256, 0},
};

// t0 is made by WriteInitData; its spec serves the schema check.
constexpr DB_COLUMN_SPEC kT0[] = {
    {0, u"f0", u"INTEGER", 0, kPk}, {1, u"f1", u"BLOB", 0, 0}, {2, u"f2", u"BLOB", 0, 0},
    {3, u"f3", u"BLOB", 0, 0},      {4, u"f4", u"BLOB", 0, 0}, {5, u"f5", u"BLOB", 0, 0},
};

// Non-owning views of the constexpr arrays above; keys is empty for tables without references.
struct TableSpec {
    const char16_t* name;
    std::span<const DB_COLUMN_SPEC> columns;
    std::span<const DB_FOREIGN_KEY> keys;
};

// The order is the creation order, and the position also sets the code CreateMissingTables logs on
// failure (381 plus the index), so moving an entry changes its code.
const TableSpec kTables[] = {
    {u"t2", kT2, {}},      {u"t3", kT3, {}},      {u"t4", kT4, {}},        {u"t6", kT6, {}},
    {u"t1", kT1, kT1Keys}, {u"t5", kT5, kT5Keys}, {u"t7", kT7, kCountKeys}, {u"t8", kT8, kCountKeys},
};

// Conversion steps by the version they start from.

using MigrationStep = BOOL (*)(const QString& fromVersion, CHistoryDb& backup, CHistoryDb& converted);

// One known older version. The position in kMigrations is what matters, since conversion runs this
// row and every later one.
struct MigrationRow {
    const char16_t* version;
    MigrationStep step;  // brings a file of this version to the next; null: nothing to do
};

const MigrationRow kMigrations[] = {
    {u"1.1", nullptr},
    {u"1.2", &MigrateDbFrom12},
    {u"1.2.1", nullptr},
    {u"1.2.2", nullptr},
};

// Compares without regard to case and returns the row index, the start of the conversion. It
// returns -1 for any version not listed, the current one included.
int FindMigrationRow(QStringView version)
{
    for (int i = 0; i < int(std::size(kMigrations)); ++i) {
        if (EqualsNoCase(version, QStringView(kMigrations[i].version)))
            return i;
    }
    return -1;
}

// "CREATE TABLE" of a table as CreateTable makes it.
QString TableSql(QStringView name, std::span<const DB_COLUMN_SPEC> columns, std::span<const DB_FOREIGN_KEY> keys)
{
    // For kT4 the result is "CREATE TABLE `t4` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1`
    // VARCHAR(256), `f2` INTEGER NOT NULL, `f3` INTEGER)". DbColumnIndexed adds nothing here;
    // indexes are separate statements.
    QString sql = CHistoryDb::FormatSql(u"CREATE TABLE `%s` (", name);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const DB_COLUMN_SPEC& c = columns[i];
        if (i > 0)
            sql += QStringLiteral(", ");
        const QString size = c.size > 0 ? CHistoryDb::FormatSql(u"%d", c.size) : QString();
        CHistoryDb::AppendFormatSql(sql, u"`%s` %s%s%s%s", c.name, c.type, c.size > 0 ? u"(" : u"", size,
                                    c.size > 0 ? u")" : u"");
        if (c.flags & DbColumnPrimaryKeyAutoIncrement)
            sql += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
        if (c.flags & DbColumnNotNull)
            sql += QStringLiteral(" NOT NULL");
        if (c.flags & DbColumnUnique)
            sql += QStringLiteral(" UNIQUE");
        // Each foreign key is written as a constraint on the column whose name it matches,
        // compared without case. A key that names no column of the table is left out without
        // notice.
        for (const DB_FOREIGN_KEY& k : keys) {
            if (!EqualsNoCase(QStringView(k.column), QStringView(c.name)))
                continue;
            CHistoryDb::AppendFormatSql(sql, u" REFERENCES `%s`(`%s`)", k.refTable, k.refColumn);
            if (k.flags & DbForeignKeyOnDeleteCascade)
                sql += QStringLiteral(" ON DELETE CASCADE");
            if (k.flags & DbForeignKeyOnUpdateCascade)
                sql += QStringLiteral(" ON UPDATE CASCADE");
        }
    }
    sql += QLatin1Char(')');
    return sql;
}

// A column flagged both unique and indexed gets a UNIQUE index. For t3's f1, IndexSql(u"i3",
// u"t3", kT3[1]) gives "CREATE UNIQUE INDEX `i3` ON `t3`(`f1`)".
QString IndexSql(QStringView indexName, QStringView table, const DB_COLUMN_SPEC& column)
{
    return CHistoryDb::FormatSql(u"CREATE %sINDEX `%s` ON `%s`(`%s`)",
                                 (column.flags & DbColumnUnique) ? u"UNIQUE " : u"", indexName, table, column.name);
}

// The tokens of a schema statement, for comparing two of them: blanks and
// comments dropped, names unquoted, names and keywords in lower case, text
// literals as written.
QStringList SqlTokens(QStringView sql)
{
    // Quoting style and case do not matter. "CREATE TABLE \"T4\" (f0 INTEGER)" and "create table
    // `t4`(`f0` integer)" both give create, table, t4, (, f0, integer, ).
    QStringList tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto at = [&](qsizetype k) { return k < n ? sql[k] : QChar(); };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && at(i + 1) == u'-') {
            // A line comment runs to the newline; the newline itself is then skipped as a blank.
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && at(i + 1) == u'*') {
            i += 2;
            while (i < n && !(sql[i] == u'*' && at(i + 1) == u'/'))
                ++i;
            i += 2;
        } else if (c == u'`' || c == u'"' || c == u'[' || c == u'\'') {
            // Inside quotes, a doubled closing quote stands for one quote character. Brackets have
            // no such escape: the first "]" ends the name.
            const QChar close = c == u'[' ? QChar(u']') : c;
            QString text;
            for (++i; i < n; ++i) {
                if (sql[i] != close) {
                    text += sql[i];
                } else if (close != u']' && at(i + 1) == close) {
                    text += close;
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
            // Text literals keep their quotes and case, so 'A' differs from 'a' and a literal
            // never equals a name spelled the same.
            tokens << (c == u'\'' ? QLatin1Char('\'') + text + QLatin1Char('\'') : text.toLower());
        } else if (c.isLetterOrNumber() || c == u'_' || c == u'$') {
            const qsizetype begin = i;
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == u'_' || sql[i] == u'$'))
                ++i;
            // Words and numbers alike, so VARCHAR(48) yields varchar, (, 48, ).
            tokens << sql.mid(begin, i - begin).toString().toLower();
        } else {
            // Any other character, such as "(", "," or ")", is a token of its own.
            tokens << QString(c);
            ++i;
        }
    }
    return tokens;
}

// The tokens of "CREATE INDEX" without the index's name, which differs from
// file to file.
QStringList IndexTokens(QStringView sql)
{
    // Drops the token after the first "index". "create unique index i7 on t3 ( f1 )" and the same
    // statement naming i2 then compare equal.
    QStringList tokens = SqlTokens(sql);
    const qsizetype at = tokens.indexOf(QStringLiteral("index"));
    if (at >= 0 && at + 1 < tokens.size())
        tokens.removeAt(at + 1);
    return tokens;
}

// Testing hook of the conversion stages.
std::mutex g_stageHookMutex;
// Empty unless a test sets it; while empty, every stage runs.
HistorySchemaTesting::StageHook g_stageHook;

// False makes the caller treat the named stage as failed. The hook is called with the mutex held,
// so a hook that calls SetConversionHook would lock a std::mutex it already holds.
bool StageRuns(QStringView stage)
{
    std::lock_guard<std::mutex> lock(g_stageHookMutex);
    return !g_stageHook || g_stageHook(stage);
}

// The denominations of the eleven counts of a version 1.1 record.

struct V11Denomination {
    double value;
    DWORD flags;
};

// Entry d gives the value and flags for item.vals[d] of a 1.1 record; ImportV11History stores them
// as t7's f2 and f3 as given.
constexpr V11Denomination kV11Denominations[_HISTORY_ITEM_DATA::kValues] = {
    {0.01, 1}, {0.05, 1}, {0.1, 1}, {0.25, 1}, {0.5, 3}, {1, 0}, {5, 0}, {10, 0}, {20, 0}, {50, 0}, {100, 0},
};
// Version 1.1 counted in the currency of country 1 only.
constexpr int kV11CountryCode = 1;

// Scrambled values of t0.

CValueScrambler ScramblerOf(const CHistoryDb& db)
{
    // The scrambler is keyed with the bytes of the database's value key; values written with one
    // key are read back through the same database's getters.
    return CValueScrambler(std::span<const std::uint8_t>(db.GetValueKey().Data(), db.GetValueKey().Size()));
}

// The text goes in as UTF-16 code units of two bytes each, so "abc" is 6 bytes. On success exactly
// one blob parameter is appended; on failure nothing is appended and FALSE stops the caller's &&
// chain.
BOOL AddScrambledText(const CValueScrambler& scrambler, const QString& text, SqlParams& params, QString* error)
{
    QByteArray frame;
    if (!scrambler.ScrambleToFrame(text.utf16(), int(text.size() * 2), ScrambledText, frame, error))
        return FALSE;
    params.Blob(frame);
    return TRUE;
}

BOOL AddScrambledDate(const CValueScrambler& scrambler, const OleDateTime& date, SqlParams& params, QString* error)
{
    QByteArray frame;
    BOOL ok;
    if (date.IsValid()) {
        std::uint64_t bits;
        const double value = date.Value();
        std::memcpy(&bits, &value, sizeof bits);
        std::uint8_t bytes[8];
        for (int i = 0; i < 8; ++i)
            bytes[i] = std::uint8_t(bits >> (8 * i));
        ok = scrambler.ScrambleToFrame(bytes, 8, ScrambledDate, frame, error);
    } else {
        ok = scrambler.ScrambleToFrame(nullptr, 0, ScrambledDate, frame, error);
    }
    if (ok)
        params.Blob(frame);
    return ok;
}

} // namespace

// Query's result is read as 1 for a found row, 0 for none and 2 for an error. Only 1 counts, so a
// failed query reads as "absent". The query is finalized on every path.
BOOL CHistoryDb::TableExists(QStringView name)
{
    QString desc;
    const int r = Query(u"SELECT name FROM sqlite_master WHERE type='table' AND name=?", SqlParams().Text(name), &desc);
    if (r == 2)
        gEventLog.Log(491, u"nm=\"%s\", desc=%s", name, desc);
    desc.clear();
    if (!FinalizeQuery(&desc))
        gEventLog.Log(490, u"nm=\"%s\", desc=%s", name, desc);
    return r == 1;
}

// Returns 1 and changes nothing when the table exists, without checking its columns or indexes.
// Returns 0 when the table and all its indexes were made, and -1 on any failure. A failed index
// does not stop the others, and the table is kept.
int CHistoryDb::CreateTable(QStringView name, std::span<const DB_COLUMN_SPEC> columns,
                            std::span<const DB_FOREIGN_KEY> keys, QString* error)
{
    if (TableExists(name))
        return 1;

    const QString sql = TableSql(name, columns, keys);
    QString desc;
    if (!Exec(sql, nullptr, &desc)) {
        gEventLog.Log(380, u"tbl=\"%s\", cntF=%d, cntR=%d, sql=\"%s\", desc=%s", name, int(columns.size()),
                      int(keys.size()), sql, desc);
        SetError(error, desc);
        return -1;
    }

    int result = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const DB_COLUMN_SPEC& c = columns[i];
        if (!(c.flags & DbColumnIndexed))
            continue;
        // Every database object numbers its indexes from 1. When an older file
        // is completed, a number may already name an index of the file; the
        // next free number is taken instead.
        QString indexName;
        // Draws numbers until sqlite_master has no object of that name.
        for (;;) {
            indexName = FormatSql(u"i%u", NextUniqueId());
            const int taken = Query(u"SELECT name FROM sqlite_master WHERE name=?", SqlParams().Text(indexName));
            FinalizeQuery(nullptr);
            if (taken != 1)
                break;
        }
        const QString indexSql = IndexSql(indexName, name, c);
        desc.clear();
        if (!Exec(indexSql, nullptr, &desc)) {
            gEventLog.Log(380, u"tbl=\"%s\", i=%d, idx=\"%s\", sql=\"%s\", desc=%s", name, int(i), indexName, indexSql,
                          desc);
            SetError(error, desc);
            result = -1;
        }
    }
    return result;
}

// Two paths: with no usable t0, it makes the table and inserts one row of five scrambled values,
// f4 set to the current time in UTC and f5 to an invalid date. Otherwise it rewrites only f1 to f3
// of the first row, so the stored dates stay. The database must be open, and its value key in
// place, because every value is scrambled.
BOOL CHistoryDb::WriteInitData(_DB_INIT_INFO& dii, QString* error)
{
    if (!IsOpen()) {
        gEventLog.LogCode(342);
        SetError(error, QStringLiteral("Database is not open"));
        return FALSE;
    }
    const CValueScrambler scrambler = ScramblerOf(*this);
    QString desc;
    // A new file has no t0 yet: asking it for its rows would log a failure.
    int r = TableExists(u"t0") ? Query(u"SELECT `f0` FROM `t0` ORDER BY `f0`", &desc) : 2;
    // 0 means the table exists but holds no row.
    if (r == 0) {
        // A t0 without its row is made anew.
        FinalizeQuery(nullptr);
        if (!Exec(u"DROP TABLE `t0`", nullptr, &desc))
            gEventLog.Log(343, u"desc=%s", desc);
        r = 2;
    }

    if (r == 2) {
        const QString create = FormatSql(u"CREATE TABLE `%s` (`%s` INTEGER PRIMARY KEY AUTOINCREMENT, `%s` BLOB, `%s` "
                                         u"BLOB, `%s` BLOB, `%s` BLOB, `%s` BLOB)",
                                         u"t0", u"f0", u"f1", u"f2", u"f3", u"f4", u"f5");
        desc.clear();
        if (!Exec(create, nullptr, &desc)) {
            gEventLog.Log(344, u"sql=\"%s\", desc=%s", create, desc);
            SetError(error, desc);
            return FALSE;
        }
        // Written back into dii so the caller sees the creation time that was stored.
        dii.dtC = DbLocalToUtcTime(OleDateTime::GetCurrentTime());
        SqlParams values;
        BOOL ok = AddScrambledText(scrambler, dii.nm, values, &desc) && AddScrambledText(scrambler, dii.ver, values, &desc) &&
                  AddScrambledText(scrambler, dii.id, values, &desc) && AddScrambledDate(scrambler, dii.dtC, values, &desc) &&
                  AddScrambledDate(scrambler, OleDateTime::Invalid(), values, &desc);
        ok = ok && Exec(u"INSERT INTO `t0` (`f1`, `f2`, `f3`, `f4`, `f5`) VALUES(?, ?, ?, ?, ?)", values, nullptr, &desc);
        if (!ok) {
            gEventLog.Log(345, u"v=%s, desc=%s", dii.ToLogString(), desc);
            SetError(error, desc);
            QString dropError;
            // No half-filled t0 is left behind, so the next call takes the creation path again.
            if (!Exec(u"DROP TABLE `t0`", nullptr, &dropError))
                gEventLog.Log(346, u"desc=%s", dropError);
            return FALSE;
        }
        return TRUE;
    }

    int id = 0;
    // The id of the first row, which ReadInitData also reads.
    if (!GetColumnInt(0, id, &desc)) {
        gEventLog.Log(348, u"nID=%d, desc=%s", id, desc);
        SetError(error, QStringLiteral("Failed to get ID of the field to update"));
        FinalizeQuery(nullptr);
        return FALSE;
    }
    FinalizeQuery(nullptr);
    SqlParams values;
    BOOL ok = AddScrambledText(scrambler, dii.nm, values, &desc) && AddScrambledText(scrambler, dii.ver, values, &desc) &&
              AddScrambledText(scrambler, dii.id, values, &desc);
    ok = ok && Exec(FormatSql(u"UPDATE `t0` SET `f1`=?, `f2`=?, `f3`=? WHERE `f0`=%d", id), values, nullptr, &desc);
    if (!ok) {
        gEventLog.Log(349, u"nID=%d, v=%s, desc=%s", id, dii.ToLogString(), desc);
        SetError(error, desc);
        return FALSE;
    }
    return TRUE;
}

// Columns are read by position: 1 name, 2 version, 3 id, 4 creation date, 5 the date WriteInitData
// leaves invalid; the order must match the CREATE in WriteInitData.
BOOL CHistoryDb::ReadInitData(_DB_INIT_INFO& dii, QString* error)
{
    if (!IsOpen()) {
        gEventLog.LogCode(352);
        SetError(error, QStringLiteral("Database is not open"));
        return FALSE;
    }
    // The first row, the one WriteInitData updates: a file is judged by the
    // values that this program keeps current.
    QString desc;
    const int r = Query(u"SELECT * FROM `t0` ORDER BY `f0`", &desc);
    if (r != 1) {
        gEventLog.Log(353, u"nRes=%d, desc=%s", r, desc);
        SetError(error, r == 0 ? QStringLiteral("The database holds no database information") : desc);
        FinalizeQuery(nullptr);
        return FALSE;
    }
    // A value that cannot be read leaves its field as it was.
    auto read = [this, &desc](int column, int code, auto& field, auto getter) {
        std::remove_reference_t<decltype(field)> value;
        if ((this->*getter)(column, value, &desc))
            field = value;
        else
            gEventLog.Log(code, u"c=%d, desc=%s", column, desc);
    };
    read(1, 355, dii.nm, &CHistoryDb::GetScrambledText);
    read(3, 356, dii.id, &CHistoryDb::GetScrambledText);
    read(2, 357, dii.ver, &CHistoryDb::GetScrambledText);
    read(4, 358, dii.dtC, &CHistoryDb::GetScrambledDate);
    read(5, 359, dii.dtB, &CHistoryDb::GetScrambledDate);
    FinalizeQuery(nullptr);
    return TRUE;
}

// The order matters: the key is set before anything is written, t0 comes before the other tables,
// and isNew is taken before OpenFile, whose SQLITE_OPEN_CREATE makes the file. A failure after
// OpenFile leaves the database open; Open closes it and deletes the file.
BOOL CHistoryDb::Create(const QString& path, _DB_INIT_INFO& dii, QString* error)
{
    QString desc;
    const bool isNew = !FileExists(path);
    if (!OpenFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &desc)) {
        gEventLog.Log(375, u"path=\"%s\", desc=%s", path, desc);
        CloseIfOpen(nullptr);
        SetError(error, desc);
        return FALSE;
    }
    // A file made here is sound, even where it takes the place (and the
    // inode) of one found damaged before.
    if (isNew) {
        m_damaged = false;
        m_damagedFile.clear();
    }
    if (!SetKey()) {
        gEventLog.Log(378, u"path=\"%s\"", path);
        SetError(error, QStringLiteral("Failed to set DB key"));
        return FALSE;
    }
    if (!WriteInitData(dii, &desc)) {
        gEventLog.Log(379, u"path=\"%s\", DII={%s}, desc=%s", path, dii.ToLogString(), desc);
        SetError(error, FormatString(u"Failed to set DB initialization data: %s", desc));
        return FALSE;
    }
    return CreateMissingTables(error);
}

// Tables already present are skipped by CreateTable, so on an older file only the absent ones are
// made. The first failure stops the loop, and tables made before it stay.
BOOL CHistoryDb::CreateMissingTables(QString* error)
{
    for (std::size_t i = 0; i < std::size(kTables); ++i) {
        QString desc;
        const int r = CreateTable(kTables[i].name, kTables[i].columns, kTables[i].keys, &desc);
        if (r < 0) {
            gEventLog.Log(381 + int(i), u"nR=%d, desc=%s", r, desc);
            SetError(error, desc);
            return FALSE;
        }
    }
    return TRUE;
}

// An existing file is only opened and keyed; t0, the version and the schema are not looked at
// here. Calling it on an open object returns TRUE but still sets error. A failed 1.1 import does
// not fail Open; it shows in error and *v11ImportFailed.
BOOL CHistoryDb::Open(const QString& path, _DB_INIT_INFO& dii, QString* error, const QString& v11HistoryPath,
                      BOOL* v11ImportFailed)
{
    if (v11ImportFailed)
        *v11ImportFailed = FALSE;
    if (IsOpen()) {
        gEventLog.LogWarning(u"[1040] DII={%s}", dii.ToLogString());
        SetError(error, QStringLiteral("The database is already open"));
        return TRUE;
    }

    QString desc;
    if (FileExists(path)) {
        if (!OpenFile(path, SQLITE_OPEN_READWRITE, &desc)) {
            gEventLog.Log(421, u"path=\"%s\", desc=%s", path, desc);
            CloseIfOpen(nullptr);
            SetError(error, desc);
            return FALSE;
        }
        if (!SetKey()) {
            gEventLog.Log(422, u"path=\"%s\"", path);
            CloseIfOpen(nullptr);
            SetError(error, QStringLiteral("Failed to set the DB key"));
            return FALSE;
        }
        return TRUE;
    }

    gEventLog.LogInfo(u"[1037] Creating new database: \"%s\"", path);
    if (!Create(path, dii, &desc)) {
        gEventLog.Log(423, u"path=\"%s\", DII={%s}, desc=\"%s\"", path, dii.ToLogString(), desc);
        SetError(error, desc);
        CloseIfOpen(nullptr);
        // A half-made file would otherwise pass FileExists next time and be opened as if it were
        // complete.
        const BOOL deleted = DeleteFileForce(path);
        gEventLog.LogInfo(u"[1041] Deleted file: \"%s\", Res=%d, Err: \"%s\"", path, deleted,
                          GetErrorText(GetLastError()));
        return FALSE;
    }
    if (!v11HistoryPath.isEmpty()) {
        if (ImportV11History(*this, v11HistoryPath, &desc)) {
            gEventLog.LogInfo(u"[1042] Converted from DB v.1.1: DII={%s}", dii.ToLogString());
        } else {
            gEventLog.Log(424, u"path=\"%s\", DII={%s}", v11HistoryPath, dii.ToLogString());
            SetError(error, QStringLiteral("Failed to convert previous history from v1.1"));
            if (v11ImportFailed)
                *v11ImportFailed = TRUE;
        }
    }
    return TRUE;
}

// Returns 0 for the current version and 1 for a version in kMigrations, converted first when path
// is given. Returns 2 for a version CompareVersionStrings ranks above the current one, and -1 for
// a failed conversion or an older unknown version. With a null path, a convertible version only
// yields 1.
int CheckDbVersion(const QString& version, const QString* path)
{
    if (EqualsNoCase(version, QStringView(kDbVersionCurrent)))
        return 0;
    if (FindMigrationRow(version) >= 0) {
        if (!path)
            return 1;
        if (ConvertOldDb(*path, version))
            return 1;
        gEventLog.Log(413, u"Conv failed: path=\"%s\", ver=%s", *path, version);
        return -1;
    }
    const int cmp = CompareVersionStrings(version, QStringView(kDbVersionCurrent));
    if (cmp > 0) {
        gEventLog.Log(493, u"nCR=%d, ver1=%s, ver2=%s", cmp, version, kDbVersionCurrent);
        return 2;
    }
    return -1;
}

namespace {

// Removes the copies (and their journals) that an interrupted conversion left
// beside the database. Their names begin with prefix, or with "." and prefix
// (the temporary file of a copy being made).
void RemoveConversionLeftovers(const QString& folder, const QString& prefix)
{
    // Hidden and system files are listed too, since the prefix begins with ".".
    const QStringList names = QDir(folder).entryList(
        {prefix + QLatin1Char('*'), QLatin1Char('.') + prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    // Keeps the caller's last error, which ConvertOldDb logs, from being overwritten by the
    // deletes.
    CLastErrorSaver keep;
    for (const QString& name : names)
        DeleteFileForce(QDir(folder).filePath(name));
}

// Brings the copy at work from oldVersion to the current version in one
// transaction; the original at path serves the steps as the old database.
BOOL ConvertCopy(const QString& path, const QString& work, const QString& oldVersion)
{
    CHistoryDb old;
    CHistoryDb converted;
    QString desc;
    _DB_INIT_INFO dii;
    // The original is opened read-only and without its key; only the copy is keyed and written.
    if (!old.OpenFile(path, SQLITE_OPEN_READONLY, &desc) || !converted.OpenFile(work, SQLITE_OPEN_READWRITE, &desc)) {
        gEventLog.Log(415, u"path=\"%s\", from=\"%s\", desc=%s", work, oldVersion, desc);
        return FALSE;
    }
    if (!converted.SetKey()) {
        gEventLog.Log(416, u"path=\"%s\", from=\"%s\"", work, oldVersion);
        return FALSE;
    }
    // dii comes from the copy, so its name, id and creation date are carried over and only ver
    // changes.
    if (!converted.ReadInitData(dii, &desc)) {
        gEventLog.Log(417, u"t=\"%s\", f=\"%s\", desc=%s", path, oldVersion, desc);
        return FALSE;
    }
    const int row = FindMigrationRow(oldVersion);
    if (row < 0) {
        gEventLog.Log(419, u"i=%d, t=\"%s\", f=\"%s\"", row, path, oldVersion);
        return FALSE;
    }

    // Every change to the copy happens inside this transaction. On any failure ConvertOldDb
    // deletes the copy, and the original is never written.
    DbTransaction transaction(converted, &desc);
    if (!transaction.IsActive() || !StageRuns(u"tables") || !converted.CreateMissingTables(&desc)) {
        gEventLog.Log(418, u"path=\"%s\", DII={%s}, from=\"%s\", desc=%s", path, dii.ToLogString(), oldVersion, desc);
        return FALSE;
    }
    // From "1.1" (row 0) this runs rows 0 to 3, of which only 1.2 has a step. From "1.2.2" no step
    // runs; only the missing tables and the version are written.
    for (int i = row; i < int(std::size(kMigrations)); ++i) {
        const MigrationRow& step = kMigrations[i];
        const QString version = QString::fromUtf16(step.version);
        if (step.step && (!StageRuns(QStringLiteral("step ") + version) || !step.step(version, old, converted))) {
            gEventLog.Log(420, u"ind=%d, verFrm=%s, t=\"%s\", f=\"%s\"", i, version, path, oldVersion);
            return FALSE;
        }
    }
    // The new version goes in last, with everything it stands for.
    dii.ver = QString::fromUtf16(kDbVersionCurrent);
    desc.clear();
    if (!StageRuns(u"info") || !converted.WriteInitData(dii, &desc) || !StageRuns(u"commit") ||
        !transaction.Commit(&desc)) {
        gEventLog.Log(418, u"path=\"%s\", DII={%s}, from=\"%s\", desc=%s", path, dii.ToLogString(), oldVersion, desc);
        return FALSE;
    }
    // The result of Close counts, so a copy that cannot be closed cleanly is not moved into place.
    return converted.Close(&desc);
}

} // namespace

// Replaces any hook; an empty hook makes every stage run again.
void HistorySchemaTesting::SetConversionHook(StageHook hook)
{
    std::lock_guard<std::mutex> lock(g_stageHookMutex);
    g_stageHook = std::move(hook);
}

// For "/d/h.db" the prefix is ".h.db.conv-" and the copy is made in "/d"; being in the same
// folder, the copy can be moved onto the original without leaving the device. Leftovers of an
// earlier run are removed first, and the copy gets mode 0600.
BOOL ConvertOldDb(const QString& path, const QString& oldVersion)
{
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    const QString prefix = QLatin1Char('.') + file.fileName() + QStringLiteral(".conv-");
    RemoveConversionLeftovers(folder, prefix);

    QString work;
    const int fd = PrivateTempFolder::CreateUniqueFile(folder, prefix, u"", work);
    // Only the reserved name is needed; the copy is written through the path.
    if (fd >= 0)
        ::close(fd);
    if (fd < 0 || !CopyFileReplacing(path, work, 0600)) {
        gEventLog.Log(414, u"s=\"%s\", d=\"%s\", from=\"%s\", err=%u", path, work, oldVersion, GetLastError());
        if (fd >= 0) {
            CLastErrorSaver keep;
            DeleteFileForce(work);
        }
        return FALSE;
    }

    BOOL ok = ConvertCopy(path, work, oldVersion);
    if (ok) {
        if (StageRuns(u"rename")) {
            ok = MoveFileOnDevice(work, path, TRUE);
        } else {
            // Gives the log line below an error code when a test makes the rename stage fail.
            SetLastError(ERROR_ACCESS_DENIED);
            ok = FALSE;
        }
        if (!ok)
            gEventLog.Log(409, u"Failed to put the converted file in place: s=\"%s\", d=\"%s\", err=%u", work, path,
                          GetLastError());
    }
    // Until the move succeeds, the original keeps its old contents; every failure ends with the
    // copies removed.
    if (ok)
        return TRUE;
    RemoveConversionLeftovers(folder, prefix);
    return FALSE;
}

// Rebuilds the statements this program would make from the specs and compares their tokens with
// sqlite_master. Table and index names are compared, but index names are not. The result is
// Matches, MissingTables with the names to add, Differs with a reason, or UnknownVersion. If
// sqlite_master cannot be read, result keeps DbSchemaCheck's default and difference holds the
// error text.
DbSchemaCheck CheckDbSchema(CHistoryDb& db, const QString& version)
{
    DbSchemaCheck check;
    const bool current = EqualsNoCase(version, QStringView(kDbVersionCurrent));
    const int row = FindMigrationRow(version);
    if (!current && row < 0) {
        check.result = DbSchemaCheck::UnknownVersion;
        check.difference = FormatString(u"The database version \"%s\" is unknown", version);
        return check;
    }

    struct Expected {
        QString name;
        QList<QStringList> forms;    // tokens of the table's statement; one form per allowed shape
        QList<QStringList> indexes;  // tokens of its indexes, without their names
        bool present = false;
    };
    QList<Expected> expected;
    auto add = [&expected](QStringView name, std::span<const DB_COLUMN_SPEC> columns, std::span<const DB_FOREIGN_KEY> keys) {
        Expected e;
        e.name = name.toString();
        e.forms << SqlTokens(TableSql(name, columns, keys));
        for (const DB_COLUMN_SPEC& c : columns) {
            if (c.flags & DbColumnIndexed)
                e.indexes << IndexTokens(IndexSql(u"i", name, c));
        }
        expected << e;
    };
    add(u"t0", kT0, {});
    for (const TableSpec& t : kTables)
        add(t.name, t.columns, t.keys);
    // t7 gains f5 in the step from 1.2, which files of 1.1 pass too.
    if (!current && row <= FindMigrationRow(u"1.2")) {
        for (Expected& e : expected) {
            if (e.name == u"t7")
                e.forms << SqlTokens(TableSql(u"t7", std::span<const DB_COLUMN_SPEC>(kT7).first(5), kCountKeys));
        }
    }
    auto find = [&expected](QStringView name) -> Expected* {
        for (Expected& e : expected) {
            if (EqualsNoCase(e.name, name))
                return &e;
        }
        return nullptr;
    };
    auto differs = [&check](const QString& what) {
        check.result = DbSchemaCheck::Differs;
        check.difference = what;
        return check;
    };

    struct Object {
        QString type, name, table, sql;
    };
    QList<Object> objects;
    QString desc;
    // Indexes behind UNIQUE have no statement, and IFNULL turns theirs into empty text.
    int r = db.Query(u"SELECT `type`, `name`, `tbl_name`, IFNULL(`sql`, '') FROM sqlite_master", &desc);
    for (; r == 1; r = db.NextRow(&desc)) {
        Object o;
        if (!db.GetColumnText(0, o.type, &desc) || !db.GetColumnText(1, o.name, &desc) ||
            !db.GetColumnText(2, o.table, &desc) || !db.GetColumnText(3, o.sql, &desc)) {
            r = 2;
            break;
        }
        objects << o;
    }
    db.FinalizeQuery(nullptr);
    if (r == 2) {
        check.difference = desc;
        return check;
    }

    for (const Object& o : objects) {
        // SQLite's own tables and the indexes behind UNIQUE, which the table's statement shows.
        if (o.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            continue;
        if (o.type == u"table") {
            Expected* e = find(o.name);
            if (!e)
                return differs(FormatString(u"The file holds the table `%s`, which this program does not make", o.name));
            if (!e->forms.contains(SqlTokens(o.sql)))
                return differs(FormatString(u"The table `%s` is not as this program makes it", o.name));
            e->present = true;
        } else if (o.type == u"index") {
            Expected* e = find(o.table);
            // Each index in the file uses up one expected index of its table, so a second index of
            // the same shape finds nothing left and fails.
            if (!e || !e->indexes.removeOne(IndexTokens(o.sql)))
                return differs(FormatString(u"The index `%s` on `%s` is not one this program makes", o.name, o.table));
        } else {
            // Views, triggers and any other object type fail the check.
            return differs(FormatString(u"The file holds the %s `%s`, which this program does not make", o.type, o.name));
        }
    }
    for (const Expected& e : expected) {
        if (!e.present) {
            // Without t0 the file cannot be identified; any other absent table is only listed, for
            // AddMissingDbTables to make.
            if (e.name == u"t0")
                return differs(QStringLiteral("The table `t0` is missing"));
            check.missingTables << e.name;
        } else if (!e.indexes.isEmpty()) {
            return differs(FormatString(u"An index of the table `%s` is missing", e.name));
        }
    }
    check.result = check.missingTables.isEmpty() ? DbSchemaCheck::Matches : DbSchemaCheck::MissingTables;
    return check;
}

// All missing tables are made in one transaction and committed only if each was made.
BOOL AddMissingDbTables(CHistoryDb& db, QString* error)
{
    DbTransaction transaction(db, error);
    return transaction.IsActive() && db.CreateMissingTables(error) && transaction.Commit(error);
}

BOOL MigrateDbFrom12(const QString&, CHistoryDb&, CHistoryDb& converted)
{
    // A t7 that the conversion has just made (a file without it) has f5 already.
    bool hasF5 = false;
    for (int r = converted.Query(u"PRAGMA table_info(`t7`)"); r == 1; r = converted.NextRow()) {
        QString column;
        if (converted.GetColumnTextByName(u"name", column) && EqualsNoCase(column, u"f5"))
            hasF5 = true;
    }
    converted.FinalizeQuery(nullptr);
    if (hasF5)
        return TRUE;

    QString desc;
    // VARCHAR(48) is the size of f5 in kT7, so SQLite's stored statement then matches the
    // six-column form CheckDbSchema expects.
    const QString alter = CHistoryDb::FormatSql(u"ALTER TABLE `%s` ADD COLUMN `%s` VARCHAR(%d)", u"t7", u"f5", 48);
    if (!converted.Exec(alter, nullptr, &desc)) {
        gEventLog.Log(499, u"sql=\"%s\", desc=%s", alter, desc);
        return FALSE;
    }
    // Sets f5 on every existing row, so none keeps NULL.
    const QString fill = CHistoryDb::FormatSql(u"UPDATE `%s` SET `%s`='%s'", u"t7", u"f5", SqlEscape(u""));
    if (!converted.Exec(fill, nullptr, &desc)) {
        gEventLog.Log(500, u"sql=\"%s\", desc=%s", fill, desc);
        return FALSE;
    }
    return TRUE;
}

// Each 1.1 record becomes one t6 row plus one t7 row per denomination, linked through the new t6
// id. A record that fails is logged and skipped, and the rest still go in. Everything stored is
// committed, and FALSE is returned if any record failed. An empty history returns TRUE without
// opening a transaction.
BOOL ImportV11History(CHistoryDb& db, const QString& v11Path, QString* error)
{
    QList<_HISTORY_ITEM_DATA> items;
    if (!LoadV11History(v11Path, items)) {
        const DWORD err = GetLastError();
        gEventLog.Log(494, u"file=\"%s\", err=%u", v11Path, err);
        SetError(error, AppendErrorText(u"Failed to read the version 1.1 history", err, u": "));
        return FALSE;
    }
    if (items.isEmpty())
        return TRUE;

    QString desc;
    DbTransaction transaction(db, &desc);
    if (!transaction.IsActive()) {
        gEventLog.Log(495, u"file=\"%s\", desc=%s", v11Path, desc);
        SetError(error, desc);
        return FALSE;
    }

    BOOL ok = TRUE;
    const int count = int(items.size());
    for (int i = 0; i < count; ++i) {
        const _HISTORY_ITEM_DATA& item = items[i];
        SqlParams countValues;
        // The record's local time is stored in UTC, as WriteInitData does for the creation date.
        countValues.Text(item.usrNm).Date(DbLocalToUtcTime(item.dt)).Double(item.drwAmt);
        int changed = 0;
        int countId = 0;
        // Only the country code is written into the SQL; the other values are bound, and countId
        // receives the new t6 row's id.
        const BOOL ran = db.ExecCount(
            CHistoryDb::FormatSql(u"INSERT INTO `t6` (`f1`, `f2`, `f3`, `f4`) VALUES (?, ?, ?, %d)", kV11CountryCode),
            countValues, &changed, &countId, &desc);
        if (!ran || changed < 1) {
            gEventLog.Log(497, u"file=\"%s\", cnt=%d, i=%d, ar=%d", v11Path, count, i, ran ? changed : -1);
            SetError(error, desc);
            ok = FALSE;
            continue;
        }
        for (int d = 0; d < _HISTORY_ITEM_DATA::kValues; ++d) {
            SqlParams line;
            line.Int(countId)
                .Double(kV11Denominations[d].value)
                .Int(kV11Denominations[d].flags)
                .Int(item.vals[d] < 0 ? 0 : item.vals[d])
                .Text(u"");
            int lineChanged = 0;
            const BOOL lineRan = db.ExecCount(u"INSERT INTO `t7` (`f1`, `f2`, `f3`, `f4`, `f5`) VALUES (?, ?, ?, ?, ?)",
                                              line, &lineChanged, nullptr, &desc);
            if (!lineRan || lineChanged < 1) {
                gEventLog.Log(498, u"file=\"%s\", cnt=%d, i=%d, ar=%d, nCountID=%d", v11Path, count, i,
                              lineRan ? lineChanged : -1, countId);
                SetError(error, desc);
                ok = FALSE;
            }
        }
    }

    // What was stored is kept even when some records failed.
    desc.clear();
    if (!transaction.Commit(&desc)) {
        gEventLog.Log(496, u"file=\"%s\", cnt=%d", v11Path, count);
        SetError(error, desc);
        return FALSE;
    }
    return ok;
}

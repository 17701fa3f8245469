#include "storage/HistorySchema.h"

#include "foundation/ErrorText.h"
#include "foundation/EventLog.h"
#include "foundation/FileCopy.h"
#include "foundation/FileDelete.h"
#include "foundation/LastError.h"
#include "foundation/PrivateFiles.h"
#include "foundation/PrivateTempFolder.h"
#include "foundation/Records.h"
#include "foundation/TextCompare.h"
#include "foundation/TextUtils.h"
#include "storage/DbLocation.h"
#include "storage/DbTransaction.h"
#include "storage/HistoryDb.h"
#include "storage/ValueScrambler.h"

#include <QList>

#include <cstring>
#include <iterator>

namespace {

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Tables t1..t8, in the order Create makes them.

constexpr DWORD kPk = DbColumnPrimaryKeyAutoIncrement;
constexpr DWORD kIdx = DbColumnIndexed;
constexpr DWORD kNn = DbColumnNotNull;
constexpr DWORD kUq = DbColumnUnique;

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
constexpr DB_FOREIGN_KEY kCountKeys[] = {{u"f1", u"t6", u"f0", DbForeignKeyOnDeleteCascade}};
constexpr DB_COLUMN_SPEC kT8[] = {
    {0, u"f0", u"INTEGER", 0, kPk},   {1, u"f1", u"INTEGER", 0, kNn | kIdx}, {2, u"f2", u"VARCHAR", 256, 0},
    {3, u"f3", u"REAL", 0, 0},        {4, u"f4", u"INTEGER", 0, 0},          {5, u"f5", u"INTEGER", 0, 0},
    {6, u"f6", u"VARCHAR", 256, 0},
};

struct TableSpec {
    const char16_t* name;
    std::span<const DB_COLUMN_SPEC> columns;
    std::span<const DB_FOREIGN_KEY> keys;
};

const TableSpec kTables[] = {
    {u"t2", kT2, {}},      {u"t3", kT3, {}},      {u"t4", kT4, {}},        {u"t6", kT6, {}},
    {u"t1", kT1, kT1Keys}, {u"t5", kT5, kT5Keys}, {u"t7", kT7, kCountKeys}, {u"t8", kT8, kCountKeys},
};

// Conversion steps by the version they start from.

using MigrationStep = BOOL (*)(const QString& fromVersion, CHistoryDb& backup, CHistoryDb& converted);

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

int FindMigrationRow(const QString& version)
{
    for (int i = 0; i < int(std::size(kMigrations)); ++i) {
        if (EqualsNoCase(version, QStringView(kMigrations[i].version)))
            return i;
    }
    return -1;
}

// The denominations of the eleven counts of a version 1.1 record.

struct V11Denomination {
    double value;
    DWORD flags;
};

constexpr V11Denomination kV11Denominations[_HISTORY_ITEM_DATA::kValues] = {
    {0.01, 1}, {0.05, 1}, {0.1, 1}, {0.25, 1}, {0.5, 3}, {1, 0}, {5, 0}, {10, 0}, {20, 0}, {50, 0}, {100, 0},
};
// Version 1.1 counted in the currency of country 1 only.
constexpr int kV11CountryCode = 1;

// Scrambled values of t0.

CValueScrambler ScramblerOf(const CHistoryDb& db)
{
    return CValueScrambler(std::span<const std::uint8_t>(db.GetValueKey().Data(), db.GetValueKey().Size()));
}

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

int CHistoryDb::CreateTable(QStringView name, std::span<const DB_COLUMN_SPEC> columns,
                            std::span<const DB_FOREIGN_KEY> keys, QString* error)
{
    if (TableExists(name))
        return 1;

    QString sql = FormatSql(u"CREATE TABLE `%s` (", name);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const DB_COLUMN_SPEC& c = columns[i];
        if (i > 0)
            sql += QStringLiteral(", ");
        const QString size = c.size > 0 ? FormatSql(u"%d", c.size) : QString();
        AppendFormatSql(sql, u"`%s` %s%s%s%s", c.name, c.type, c.size > 0 ? u"(" : u"", size,
                        c.size > 0 ? u")" : u"");
        if (c.flags & DbColumnPrimaryKeyAutoIncrement)
            sql += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
        if (c.flags & DbColumnNotNull)
            sql += QStringLiteral(" NOT NULL");
        if (c.flags & DbColumnUnique)
            sql += QStringLiteral(" UNIQUE");
        for (const DB_FOREIGN_KEY& k : keys) {
            if (!EqualsNoCase(QStringView(k.column), QStringView(c.name)))
                continue;
            AppendFormatSql(sql, u" REFERENCES `%s`(`%s`)", k.refTable, k.refColumn);
            if (k.flags & DbForeignKeyOnDeleteCascade)
                sql += QStringLiteral(" ON DELETE CASCADE");
            if (k.flags & DbForeignKeyOnUpdateCascade)
                sql += QStringLiteral(" ON UPDATE CASCADE");
        }
    }
    sql += QLatin1Char(')');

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
        for (;;) {
            indexName = FormatSql(u"i%u", NextUniqueId());
            const int taken = Query(u"SELECT name FROM sqlite_master WHERE name=?", SqlParams().Text(indexName));
            FinalizeQuery(nullptr);
            if (taken != 1)
                break;
        }
        const QString indexSql = FormatSql(u"CREATE %sINDEX `%s` ON `%s`(`%s`)",
                                           (c.flags & DbColumnUnique) ? u"UNIQUE " : u"", indexName, name, c.name);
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

BOOL CHistoryDb::WriteInitData(_DB_INIT_INFO& dii, QString* error)
{
    if (!IsOpen()) {
        gEventLog.LogCode(342);
        SetError(error, QStringLiteral("Database is not open"));
        return FALSE;
    }
    const CValueScrambler scrambler = ScramblerOf(*this);
    QString desc;
    int r = Query(u"SELECT `f0` FROM `t0`", &desc);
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
            if (!Exec(u"DROP TABLE `t0`", nullptr, &dropError))
                gEventLog.Log(346, u"desc=%s", dropError);
            return FALSE;
        }
        return TRUE;
    }

    int id = 0;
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

BOOL CHistoryDb::ReadInitData(_DB_INIT_INFO& dii, QString* error)
{
    if (!IsOpen()) {
        gEventLog.LogCode(352);
        SetError(error, QStringLiteral("Database is not open"));
        return FALSE;
    }
    QString desc;
    int r = Query(u"SELECT * FROM `t0`", &desc);
    if (r != 1) {
        gEventLog.Log(353, u"nRes=%d, desc=%s", r, desc);
        SetError(error, r == 0 ? QStringLiteral("The database holds no database information") : desc);
        FinalizeQuery(nullptr);
        return FALSE;
    }
    do {
        QString text;
        OleDateTime date;
        if (GetScrambledText(1, text, &desc))
            dii.nm = text;
        else
            gEventLog.Log(355, u"c=%d, desc=%s", 1, desc);
        if (GetScrambledText(3, text, &desc))
            dii.id = text;
        else
            gEventLog.Log(356, u"c=%d, desc=%s", 3, desc);
        if (GetScrambledText(2, text, &desc))
            dii.ver = text;
        else
            gEventLog.Log(357, u"c=%d, desc=%s", 2, desc);
        if (GetScrambledDate(4, date, &desc))
            dii.dtC = date;
        else
            gEventLog.Log(358, u"c=%d, desc=%s", 4, desc);
        if (GetScrambledDate(5, date, &desc))
            dii.dtB = date;
        else
            gEventLog.Log(359, u"c=%d, desc=%s", 5, desc);
        r = NextRow(&desc);
    } while (r == 1);
    if (r == 2)
        gEventLog.Log(354, u"desc=%s", desc);
    FinalizeQuery(nullptr);
    return TRUE;
}

BOOL CHistoryDb::Create(const QString& path, _DB_INIT_INFO& dii, QString* error)
{
    QString desc;
    if (!OpenFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &desc)) {
        gEventLog.Log(375, u"path=\"%s\", desc=%s", path, desc);
        CloseIfOpen(nullptr);
        SetError(error, desc);
        return FALSE;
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
    for (std::size_t i = 0; i < std::size(kTables); ++i) {
        desc.clear();
        const int r = CreateTable(kTables[i].name, kTables[i].columns, kTables[i].keys, &desc);
        if (r < 0) {
            gEventLog.Log(381 + int(i), u"nR=%d, desc=%s", r, desc);
            SetError(error, desc);
            return FALSE;
        }
    }
    return TRUE;
}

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

BOOL ConvertOldDb(const QString& path, const QString& oldVersion)
{
    const QString backup = PrivateTempFolder::CreateFile(u"dbcopy-", u".plkradb");
    if (backup.isEmpty() || !CopyFileReplacing(path, backup)) {
        gEventLog.Log(414, u"s=\"%s\", d=\"%s\", from=\"%s\"", path, backup, oldVersion);
        if (!backup.isEmpty()) {
            CLastErrorSaver keep;
            DeleteFileForce(backup);
        }
        return FALSE;
    }

    // The copy holds the whole history: the user's alone, whatever the
    // original's mode.
    RestrictToOwner(backup);

    BOOL ok = FALSE;
    {
        CHistoryDb old;
        CHistoryDb converted;
        QString desc;
        _DB_INIT_INFO dii;
        if (!old.OpenFile(backup, SQLITE_OPEN_READWRITE, &desc)) {
            gEventLog.Log(415, u"path=\"%s\", from=\"%s\", desc=%s", backup, oldVersion, desc);
        } else if (!old.SetKey()) {
            gEventLog.Log(416, u"path=\"%s\", from=\"%s\"", backup, oldVersion);
        } else if (!old.ReadInitData(dii, &desc)) {
            gEventLog.Log(417, u"t=\"%s\", f=\"%s\", desc=%s", path, oldVersion, desc);
        } else {
            dii.ver = QString::fromUtf16(kDbVersionCurrent);
            const int row = FindMigrationRow(oldVersion);
            if (!converted.Create(path, dii, &desc)) {
                gEventLog.Log(418, u"path=\"%s\", DII={%s}, from=\"%s\", desc=%s", path, dii.ToLogString(), oldVersion,
                              desc);
            } else if (row < 0) {
                gEventLog.Log(419, u"i=%d, t=\"%s\", f=\"%s\"", row, path, oldVersion);
            } else {
                ok = TRUE;
                for (int i = row; i < int(std::size(kMigrations)); ++i) {
                    const MigrationRow& step = kMigrations[i];
                    if (step.step && !step.step(QString::fromUtf16(step.version), old, converted)) {
                        gEventLog.Log(420, u"ind=%d, verFrm=%s, t=\"%s\", f=\"%s\"", i, step.version, path, oldVersion);
                        ok = FALSE;
                        break;
                    }
                }
            }
        }
        old.CloseIfOpen(nullptr);
        converted.CloseIfOpen(nullptr);
    }

    if (!ok && !CopyFileReplacing(backup, path)) {
        // The safety copy is now the only intact database; it stays.
        gEventLog.Log(410, u"Failed to restore: s=\"%s\", d=\"%s\", err=%u. The original database is kept at \"%s\"",
                      backup, path, GetLastError(), backup);
        return FALSE;
    }
    CLastErrorSaver keep;
    DeleteFileForce(backup);
    return ok;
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
    const QString alter = CHistoryDb::FormatSql(u"ALTER TABLE `%s` ADD COLUMN `%s` VARCHAR(%d)", u"t7", u"f5", 48);
    if (!converted.Exec(alter, nullptr, &desc)) {
        gEventLog.Log(499, u"sql=\"%s\", desc=%s", alter, desc);
        return FALSE;
    }
    const QString fill = CHistoryDb::FormatSql(u"UPDATE `%s` SET `%s`='%s'", u"t7", u"f5", SqlEscape(u""));
    if (!converted.Exec(fill, nullptr, &desc)) {
        gEventLog.Log(500, u"sql=\"%s\", desc=%s", fill, desc);
        return FALSE;
    }
    return TRUE;
}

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
        countValues.Text(item.usrNm).Date(DbLocalToUtcTime(item.dt)).Double(item.drwAmt);
        int changed = 0;
        int countId = 0;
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

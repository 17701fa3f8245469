#pragma once
// CHistoryDb: the program's only door to SQLite. One connection, at most one
// open statement (the current query), SQL text formatted in the C locale,
// dates stored as whole UTC seconds since 1970-01-01, and every library
// failure turned into one numbered event plus an English error text for the
// caller (the optional error out-parameter; null when not wanted).
//
// Values that come from the user or from a file are bound to "?" placeholders
// (SqlParams); the SQL-text entry points are for fixed SQL whose only values
// are numbers the program made itself.
//
// Threads: the object has no lock. One thread uses it at a time: the UI
// thread, or the worker of a long job (export, import, reset) while the UI
// thread waits for that job to end. The object is handed over, never used by
// two threads at once. The connection is opened in SQLite's serialized mode,
// so even an overlap cannot damage SQLite's own state; the object's current
// statement and path are not protected. NextUniqueId alone may be called
// from any thread.
#include "foundation/Format.h"
#include "foundation/OleDateTime.h"
#include "foundation/WinTypes.h"
#include "storage/DbTableSpec.h"
#include "storage/SqlParams.h"
#include "storage/SqlStatement.h"
#include "storage/ValueKey.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <atomic>
#include <cstdint>
#include <functional>
#include <locale.h>
#include <span>
#include <sqlite3.h>

struct _DB_INIT_INFO;

class CHistoryDb {
public:
    // Half a second in days: the rounding step of dates to whole seconds.
    static constexpr double kHalfSecond = 1.0 / 172800.0;
    // Seconds from 1899-12-30 00:00 (day 0 of the date type) to 1970-01-01 00:00.
    static constexpr std::int64_t kEpochOffset = static_cast<std::int64_t>((25569.0 + kHalfSecond) * 86400.0);

    CHistoryDb();
    ~CHistoryDb();
    CHistoryDb(const CHistoryDb&) = delete;
    CHistoryDb& operator=(const CHistoryDb&) = delete;

    BOOL IsOpen() const noexcept { return m_db != nullptr; }
    // flags: SQLITE_OPEN_READWRITE to open an existing file,
    // SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE to create one. A connection
    // that is open is closed first. On failure nothing stays open.
    BOOL OpenFile(const QString& path, int flags, QString* error = nullptr);
    // Finalizes the current query and closes. The connection is forgotten
    // whatever happens; statements prepared elsewhere on it keep it alive
    // until they are finalized. TRUE when not open.
    BOOL Close(QString* error = nullptr);
    BOOL CloseIfOpen(QString* error = nullptr);

    // One statement that returns no rows. lastRowId (when given) receives
    // the row id of the last insert, written only when the statement ran.
    BOOL Exec(QStringView sql, int* lastRowId = nullptr, QString* error = nullptr);
    BOOL Exec(QStringView sql, const SqlParams& params, int* lastRowId = nullptr, QString* error = nullptr);
    // length: characters, or negative for text that runs to its NUL.
    BOOL ExecRaw(const char16_t* sql, int length, int* lastRowId = nullptr, QString* error = nullptr);
    // Exec, then *changes = GetChanges() (0 when the statement failed).
    BOOL ExecCount(QStringView sql, int* changes, int* lastRowId = nullptr, QString* error = nullptr);
    BOOL ExecCount(QStringView sql, const SqlParams& params, int* changes, int* lastRowId = nullptr,
                   QString* error = nullptr);
    // Rows changed by the last INSERT, UPDATE or DELETE; 0 when not open.
    int GetChanges() const;
    // TRUE while an explicit transaction is open on the connection.
    BOOL InTransaction() const;

    // Prepares a SELECT and steps once: 0 no row, 1 a row is current, 2 error.
    // The statement stays open until FinalizeQuery, the next Query or Exec, or Close.
    int Query(QStringView sql, QString* error = nullptr);
    int Query(QStringView sql, const SqlParams& params, QString* error = nullptr);
    int Query(const char16_t* sql, int length, QString* error = nullptr);
    // Steps the current query: 1 next row, 0 end (and 0 again after the end), 2 error.
    int NextRow(QString* error = nullptr);
    // TRUE when there was no query. A failure is appended to *error on a line of its own.
    BOOL FinalizeQuery(QString* error = nullptr);

    // Index of the first column of the current query whose name equals name
    // ignoring case; -1 when there is none.
    int GetColumnIndex(QStringView name, QString* error = nullptr);
    // A NULL value fails with an empty text; an empty text is read as such.
    BOOL GetColumnText(int index, QString& out, QString* error = nullptr);
    // SQLite's own conversions apply: NULL reads as 0, text as its leading number.
    BOOL GetColumnInt(int index, int& out, QString* error = nullptr);
    BOOL GetColumnInt64(int index, std::int64_t& out, QString* error = nullptr);
    BOOL GetColumnDouble(int index, double& out, QString* error = nullptr);
    // INTEGER seconds give the date (UTC, as stored); NULL gives an invalid
    // date and TRUE; any other type fails with an invalid date.
    BOOL GetColumnDate(int index, OleDateTime& out, QString* error = nullptr);
    // The bytes of a BLOB (other types as SQLite converts them); NULL gives an empty array.
    BOOL GetColumnBlob(int index, QByteArray& out, QString* error = nullptr);
    // By name: an unknown name empties out (0, empty text, invalid date) and fails.
    BOOL GetColumnTextByName(QStringView name, QString& out, QString* error = nullptr);
    BOOL GetColumnIntByName(QStringView name, int& out, QString* error = nullptr);
    BOOL GetColumnInt64ByName(QStringView name, std::int64_t& out, QString* error = nullptr);
    BOOL GetColumnDoubleByName(QStringView name, double& out, QString* error = nullptr);
    BOOL GetColumnDateByName(QStringView name, OleDateTime& out, QString* error = nullptr);

    // "Null" for a null pointer or a date that is not valid, else the
    // seconds as "%I64d".
    static QString DateToSqlText(const OleDateTime* date);
    // Whole seconds since 1970-01-01 of a valid date, rounded to the nearest
    // second (halves away from day 0); 0 for a date that is not valid.
    static std::int64_t DateToSeconds(const OleDateTime& date) noexcept;
    // The exact inverse of DateToSeconds; invalid outside the date range.
    static OleDateTime SecondsToDate(std::int64_t seconds) noexcept;

    // printf-style SQL text, always with a '.' decimal point.
    template <typename F, typename... A>
    static QString FormatSql(const F& format, const A&... args)
    {
        return FormatString(format, args...);
    }
    template <typename F, typename... A>
    static QString& FormatSqlInto(QString& out, const F& format, const A&... args)
    {
        out = FormatString(format, args...);
        return out;
    }
    template <typename F, typename... A>
    static QString& AppendFormatSql(QString& text, const F& format, const A&... args)
    {
        text += FormatString(format, args...);
        return text;
    }

    // Rows of a table (one of the program's own; the name is placed in the
    // SQL as it is): "SELECT COUNT(1) FROM `%s`". 0 when the query gives no
    // row, -1 when it fails (event 351).
    int GetTableRowCount(QStringView table, QString* error = nullptr);

    BOOL Vacuum(QString* error = nullptr);
    // The file path, only while open.
    BOOL GetPath(QString& out) const;
    // 1, 2, 3 ... per object; never 0 or -1, also after wrapping.
    std::int32_t NextUniqueId() noexcept { return NextNonReservedId(m_idCounter); }
    static std::int32_t NextNonReservedId(std::atomic<std::int32_t>& counter) noexcept;

    // A file is damaged once a statement on it failed with SQLITE_CORRUPT or
    // SQLITE_NOTADB (event 403). From then on every statement that would
    // change the file is refused (event 404): nothing more is written to it
    // while this object has it open, nor when it opens the same file again.
    // Reading goes on. A file that Create makes, or another file at the
    // path, starts undamaged.
    BOOL IsDamaged() const noexcept { return m_damaged; }
    // Called once when damage is first noticed, with the failure's
    // description, on the thread that ran the statement.
    using DamageHandler = std::function<void(const QString& description)>;
    void SetDamageHandler(DamageHandler handler) { m_damageHandler = std::move(handler); }
    // The one place that looks at the result of a failed statement: puts the
    // operating system's error of a failed file operation into the thread's
    // last error, as the description reports it, and notes a damaged file.
    // Statements prepared on Handle() report their failures here too.
    void NoteFailure(int rc);

    // "sql(errcode:extended errcode:last error) message" of the connection,
    // "<pDb=Null>" without one. The thread's last error is left as it was.
    QString ErrorDescription() const;

    // The key of the value scrambling; a null pointer or an empty key is refused.
    BOOL SetValueKey(const void* bytes, DWORD size) { return m_valueKey.Assign(bytes, size); }
    const ValueKey& GetValueKey() const noexcept { return m_valueKey; }
    // The fixed C locale for parsing and formatting numbers in SQL values.
    locale_t SqlLocale() const noexcept { return m_sqlLocale; }

    // The key of the value scrambling made from the user's key phrase
    // ("DbInfoKeyPhrase", else the built-in one). FALSE when not open (event
    // 376) or when no digest could be made (event 377).
    BOOL SetKey();
    // Scrambled values of the current row, converted to the reader's type;
    // FALSE with the value emptied when the column cannot be read.
    BOOL GetScrambledText(int colIdx, QString& value, QString* error = nullptr);
    BOOL GetScrambledInt64(int colIdx, std::int64_t& value, QString* error = nullptr);
    BOOL GetScrambledInt(int colIdx, std::int32_t& value, QString* error = nullptr);
    BOOL GetScrambledDouble(int colIdx, double& value, QString* error = nullptr);
    // A stored empty date reads as an invalid date with success.
    BOOL GetScrambledDate(int colIdx, OleDateTime& value, QString* error = nullptr);

    // The history database's schema (storage/HistorySchema.cpp).
    //
    // Opens the file at path, or creates it with dii (nm, id, ver; dtC is
    // set) when it does not exist. After a creation the version 1.1 history
    // at v11HistoryPath is imported when that path is not empty; a failed
    // import sets *v11ImportFailed and the error text, and the open still
    // succeeds. A new file that could not be made is deleted again.
    BOOL Open(const QString& path, _DB_INIT_INFO& dii, QString* error = nullptr,
              const QString& v11HistoryPath = QString(), BOOL* v11ImportFailed = nullptr);
    // Opens or creates the file, sets the key, writes the t0 row and creates
    // every table that is missing. FALSE at the first failure.
    BOOL Create(const QString& path, _DB_INIT_INFO& dii, QString* error = nullptr);
    // Creates the tables t1..t8 that do not exist, in Create's order; FALSE
    // at the first failure (events 381-388).
    BOOL CreateMissingTables(QString* error = nullptr);
    // (Re)creates t0 and inserts its row (dii.dtC becomes now, UTC), or
    // updates nm, ver and id of its first row (the lowest f0).
    BOOL WriteInitData(_DB_INIT_INFO& dii, QString* error = nullptr);
    // Reads the first row of t0, the one WriteInitData updates. A value that
    // cannot be read (event 355-359) leaves its field of dii as it was.
    BOOL ReadInitData(_DB_INIT_INFO& dii, QString* error = nullptr);
    // 1 the table exists (nothing done), 0 created, -1 failure. Indexes are
    // named i<n> by NextUniqueId, skipping names the file already holds.
    int CreateTable(QStringView name, std::span<const DB_COLUMN_SPEC> columns, std::span<const DB_FOREIGN_KEY> keys,
                    QString* error = nullptr);
    BOOL TableExists(QStringView name);

    // The raw connection, for SQLite calls this class does not offer.
    // Statements prepared on it belong to their preparer and must be
    // finalized by it; the connection itself is closed only through Close.
    sqlite3* Handle() const noexcept { return m_db; }

private:
    BOOL ExecImpl(QStringView sql, const SqlParams* params, int* lastRowId, QString* error);
    int QueryImpl(QStringView sql, const SqlParams* params, QString* error);
    // Checks the current statement and the column index for a getter; logs
    // code and fills *error when they do not allow reading.
    bool CanReadColumn(int code, int index, QString* error);
    // Binds params (none when null) to the current statement; on failure
    // logs code and fills *error.
    bool BindCurrent(int code, QStringView sql, const SqlParams* params, QString* error);
    // TRUE (event 404, the statement finalized) when the current statement
    // would write to a damaged file.
    bool RefuseWriteToDamaged(QStringView sql, QString* error);
    // Sets up the damage state for the file just opened at path.
    void TakeDamageStateOf(const QString& path);
    void DropConnection() noexcept;

    sqlite3* m_db = nullptr;
    SqlStatement m_stmt;
    ValueKey m_valueKey;
    QString m_path;
    locale_t m_sqlLocale = static_cast<locale_t>(nullptr);
    std::atomic<std::int32_t> m_idCounter{0};
    bool m_damaged = false;
    QByteArray m_damagedFile;  // device and inode of the damaged file; empty when unknown
    DamageHandler m_damageHandler;
};

// A copy of text with every ' doubled, for a value inside '...' in SQL.
QString SqlEscape(QStringView text);
// length: characters, or -1 for text that runs to its NUL; null is empty.
QString SqlEscape(const char16_t* text, int length);

// 0 when the texts are equal ignoring case (the program's one case-insensitive
// name comparison), else -1. Null counts as empty.
int CompareNoCaseUserLocale(QStringView a, QStringView b) noexcept;
int CompareNoCaseUserLocale(const char16_t* a, int lengthA, const char16_t* b, int lengthB) noexcept;

// The collation "UTF8CI" over two native-order UTF-16 texts (byte lengths):
// -1, 0 or 1 by the case-insensitive name comparison.
int Utf8CiCollate(void* context, int bytesA, const void* a, int bytesB, const void* b);

// Local time to UTC and back in the current time zone; a date that is not
// valid, a null pointer or a failing conversion gives an invalid date.
OleDateTime DbLocalToUtcTime(const OleDateTime& local);
OleDateTime DbLocalToUtcTime(const OleDateTime* local);
OleDateTime DbUtcToLocalTime(const OleDateTime& utc);
OleDateTime DbUtcToLocalTime(const OleDateTime* utc);

// The decimal point of the given C-library locale, else of the thread's
// current one; 0 (and event 457) when neither gives one.
char16_t GetLocaleDecimalPoint(locale_t locale);

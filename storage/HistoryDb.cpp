/*
 * Wraps one SQLite connection and a single current statement, m_stmt, which every Exec, Query,
 * NextRow and column getter works on in turn. OpenFile sets up each new connection with the UTF8CI
 * collation and foreign keys; each Exec or Query finalizes whatever statement was still open
 * before it prepares its own. Query leaves the statement open for NextRow and the GetColumn
 * readers until FinalizeQuery or the next call. A corruption error marks the connection damaged
 * and remembers the file's identity, so later writes are refused, including after the same file is
 * reopened. Free helpers escape SQL text, compare text without case, convert dates and find the
 * locale's decimal point.
 */
#include "storage/HistoryDb.h"

#include "foundation/EventLog.h"
#include "foundation/LastError.h"
#include "foundation/PrivateFiles.h"
#include "foundation/TextCompare.h"
#include "storage/SettingsStore.h"
#include "storage/ValueScrambler.h"

#include <QFile>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <langinfo.h>
#include <sys/stat.h>

namespace {

// The error text is optional: callers that pass null only get the return value and the log entry.
void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Such text has no faithful UTF-8 form, so OpenFile rejects it before calling toUtf8. Example:
// "a", U+D800, "b" returns true at the lone high half; a proper pair is skipped whole by the extra
// ++i.
bool HasUnpairedSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate())
                return true;
            ++i;
        } else if (c.isLowSurrogate()) {
            return true;
        }
    }
    return false;
}

// A negative length means the text runs to its NUL; a null pointer gives a null view, not an empty
// one.
QStringView TextUpToNul(const char16_t* text, int length)
{
    if (!text)
        return QStringView();
    if (length >= 0)
        return QStringView(text, length);
    return QStringView(text);
}

// A view of native-order UTF-16 bytes that SQLite hands over; copied when the
// buffer is not aligned for 16-bit reads.
QStringView Utf16View(const void* data, int bytes, QString& copy)
{
    // An odd trailing byte is dropped: 7 bytes give 3 code units.
    const qsizetype units = bytes / 2;
    if (!data || units <= 0)
        return QStringView();
    // The view borrows SQLite's buffer, so it is only good for the length of the collation call.
    if (reinterpret_cast<quintptr>(data) % alignof(char16_t) == 0)
        return QStringView(static_cast<const char16_t*>(data), units);
    // The caller's copy must outlive the returned view, which points into it.
    copy.resize(units);
    std::memcpy(copy.data(), data, size_t(units) * 2);
    return copy;
}

// The device and inode of the file at path; empty when it cannot be had.
QByteArray FileIdentity(const QString& path)
{
    // Identity is "device:inode", so a new file put at the same path differs from the one that was
    // marked damaged, while reopening the same file matches.
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QByteArray();
    return QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino));
}

// COMMIT, END and RELEASE count as read-only statements to SQLite, yet they
// make the writes of a transaction permanent.
bool EndsTransaction(sqlite3_stmt* stmt)
{
    // The text is the one given at prepare time.
    const char* sql = sqlite3_sql(stmt);
    if (!sql)
        return false;
    // Seven characters after trimming and upper-casing: "commit;" and "end transaction" both
    // match, and RELEASE is exactly seven letters.
    const QByteArray word = QByteArray(sql).trimmed().left(7).toUpper();
    return word.startsWith("COMMIT") || word.startsWith("END") || word.startsWith("RELEASE");
}

} // namespace

CHistoryDb::CHistoryDb()
{
    // The scrambler's noise bits come from the C library's generator.
    const std::time_t now = std::time(nullptr);
    // The seed is the time in seconds scaled by a factor, keeping the low 32 bits.
    std::srand(static_cast<unsigned>(static_cast<std::int64_t>(double(now) * 1.7263) & 0xFFFFFFFF));
    // Then discards (now mod 512) + 118 values, between 118 and 629 of them for a time after the
    // epoch.
    for (std::int64_t i = 0, n = (std::int64_t(now) % 512) + 118; i < n; ++i)
        static_cast<void>(std::rand());

    // A failure here is only logged as event 501; m_sqlLocale then stays null and the destructor
    // skips freeing it.
    m_sqlLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (!m_sqlLocale)
        gEventLog.LogId(501);
}

// Close's error is dropped here; it has already been logged inside Close.
CHistoryDb::~CHistoryDb()
{
    Close(nullptr);
    if (m_sqlLocale)
        freelocale(m_sqlLocale);
    m_valueKey.Free();
}

QString CHistoryDb::ErrorDescription() const
{
    // The last error is captured on entry, so the description reports the caller's error rather
    // than one left by the SQLite calls below.
    CLastErrorSaver saved;
    if (!m_db)
        return QStringLiteral("<pDb=Null>");
    try {
        const void* msg = sqlite3_errmsg16(m_db);
        const QString text = msg ? QString::fromUtf16(static_cast<const char16_t*>(msg)) : QString();
        // Reads sql(primary:extended:last error) followed by SQLite's own message.
        return FormatString(u"sql(%d:%d:%d) %s", sqlite3_errcode(m_db), sqlite3_extended_errcode(m_db),
                            static_cast<int>(saved.Saved()), text);
    } catch (...) {
        // Error paths call this, so no exception from formatting may leave it.
        return QStringLiteral("##SQL_ERR_RPT_EXCEPTION:256##");
    }
}

// Called on every prepare, step and open failure with the extended code.
void CHistoryDb::NoteFailure(int rc)
{
    // The low byte is the primary code: SQLITE_IOERR_READ (266) gives 266 & 0xFF = 10,
    // SQLITE_IOERR.
    const int primary = rc & 0xFF;
    // For I/O, open and full-disk failures the OS errno is turned into the last error, so callers
    // see the system cause.
    if (m_db && (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_FULL)) {
        const int err = sqlite3_system_errno(m_db);
        if (err != 0)
            SetLastError(ErrnoToWinError(err));
    }
    // Only the first corruption or not-a-database error is recorded; later ones return here, so
    // event 403 and the handler fire once per damage mark.
    if ((primary != SQLITE_CORRUPT && primary != SQLITE_NOTADB) || m_damaged)
        return;
    CLastErrorSaver keep;
    m_damaged = true;
    // Recorded so TakeDamageStateOf can tell whether a reopened path is still the same file.
    m_damagedFile = FileIdentity(m_path);
    const QString desc = ErrorDescription();
    gEventLog.LogErrorWithCode(403, u"nRz=%d, path=\"%s\", %s", rc, m_path, desc);
    if (m_damageHandler)
        m_damageHandler(desc);
}

// Runs after prepare and before bind, so a refused statement never touches the file.
bool CHistoryDb::RefuseWriteToDamaged(QStringView sql, QString* error)
{
    sqlite3_stmt* stmt = m_stmt.Handle();
    // Read-only statements still run on a damaged file, except COMMIT, END and RELEASE, which
    // would make pending writes permanent.
    if (!m_damaged || !stmt || (sqlite3_stmt_readonly(stmt) && !EndsTransaction(stmt)))
        return false;
    gEventLog.LogErrorWithCode(404, u"sql=\"%s\", path=\"%s\"", sql, m_path);
    SetError(error, QStringLiteral("The database file is damaged; nothing more is written to it"));
    // The refused statement is finalized so nothing stays open on the connection.
    m_stmt.Finalize();
    return true;
}

// When the stat fails, the empty identity also clears the mark.
void CHistoryDb::TakeDamageStateOf(const QString& path)
{
    if (!m_damaged)
        return;
    const QByteArray identity = FileIdentity(path);
    if (identity.isEmpty() || identity != m_damagedFile) {
        m_damaged = false;
        m_damagedFile.clear();
    }
}

// Used only on failed opens: no logging, close result ignored, and m_path cleared.
void CHistoryDb::DropConnection() noexcept
{
    m_stmt.Finalize();
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_path.clear();
}

BOOL CHistoryDb::OpenFile(const QString& path, int flags, QString* error)
{
    // An open connection is closed first; a failed close is logged, but the open goes on.
    if (m_db) {
        QString closeError;
        if (!Close(&closeError))
            gEventLog.LogErrorWithCode(257, u"path=\"%s\", flgs=0x%x, %s", path, flags, closeError);
    }

    if (HasUnpairedSurrogate(path)) {
        gEventLog.LogErrorWithCode(258, u"path=\"%s\", flgs=0x%x", path, flags);
        SetError(error, QStringLiteral("Cannot convert database file name to UTF-8"));
        return FALSE;
    }
    // SQLite reads "file:..." and ":memory:" as URIs and special names; a
    // relative path that starts like one is meant as a file in the folder.
    QByteArray fileName = path.toUtf8();
    // Example: ":memory:" becomes "./:memory:" and "file:x.db" becomes "./file:x.db", both plain
    // files in the working folder.
    if (fileName.startsWith("file:") || fileName.startsWith(':'))
        fileName.prepend("./");

    // A new database is the user's alone from its first byte; its journal
    // takes the database's mode.
    if (flags & SQLITE_OPEN_CREATE) {
        CLastErrorSaver keep;
        CreatePrivateFile(path);
    }

    sqlite3* db = nullptr;
    // The full-mutex flag puts the connection in SQLite's serialized mode.
    int rc = sqlite3_open_v2(fileName.constData(), &db, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
    // SQLite can hand back a handle even on failure; it is kept so ErrorDescription can read its
    // message, then DropConnection closes it.
    m_db = db;
    if (rc != SQLITE_OK) {
        NoteFailure(rc);
        const QString desc = ErrorDescription();
        gEventLog.LogErrorWithCode(259, u"nRz=%d, path=\"%s\", flgs=0x%x, %s", rc, path, flags, desc);
        SetError(error, FormatString(u"Failed to open database: %s", desc));
        DropConnection();
        return FALSE;
    }
    // From here on the codes NoteFailure gets are extended ones, which it masks down.
    sqlite3_extended_result_codes(m_db, 1);

    // Collations live per connection, so every open must register UTF8CI before any statement uses
    // it; UTF-16 makes SQLite pass native UTF-16 to Utf8CiCollate.
    rc = sqlite3_create_collation_v2(m_db, "UTF8CI", SQLITE_UTF16, nullptr, Utf8CiCollate, nullptr);
    if (rc != SQLITE_OK) {
        const QString desc = ErrorDescription();
        gEventLog.LogErrorWithCode(260, u"nRz=%d, path=\"%s\", %s", rc, path, desc);
        SetError(error, FormatString(u"Failed to register collation for database: %s", desc));
        DropConnection();
        return FALSE;
    }

    // SQLite keeps foreign-key checks off unless each connection turns them on.
    if (!ExecRaw(u"PRAGMA foreign_keys=ON", -1, nullptr, nullptr)) {
        const QString desc = ErrorDescription();
        gEventLog.LogErrorWithCode(261, u"path=\"%s\", %s", path, desc);
        SetError(error, FormatString(u"Failed to set keys for database: %s", desc));
        DropConnection();
        return FALSE;
    }

    // The path is set only once the connection is fully set up, and the damage mark is checked
    // against it afterwards.
    m_path = path;
    TakeDamageStateOf(path);
    return TRUE;
}

BOOL CHistoryDb::Close(QString* error)
{
    if (!m_db)
        return TRUE;
    QString finalizeError;
    // The open statement is finalized first so close_v2 can release the connection at once.
    if (!FinalizeQuery(&finalizeError))
        gEventLog.LogErrorWithCode(262, u"path=\"%s\", desc=\"%s\", %s", m_path, finalizeError, ErrorDescription());

    BOOL ok = TRUE;
    // The v2 close never leaves a half-closed connection behind: when some
    // statement is still unfinalized the connection is released together
    // with the last one.
    const int rc = sqlite3_close_v2(m_db);
    if (rc != SQLITE_OK) {
        const QString desc = ErrorDescription();
        gEventLog.LogErrorWithCode(263, u"nRzC=%d, path=\"%s\", %s", rc, m_path, desc);
        SetError(error, FormatString(u"DB close failed: %s", desc));
        ok = FALSE;
    }
    // The handle is forgotten even when the close failed, since close_v2 frees it later by itself.
    m_db = nullptr;
    m_path.clear();
    return ok;
}

BOOL CHistoryDb::CloseIfOpen(QString* error) { return m_db ? Close(error) : TRUE; }

// code is the event logged on failure, which differs between Exec and Query.
bool CHistoryDb::BindCurrent(int code, QStringView sql, const SqlParams* params, QString* error)
{
    static const SqlParams kNone;
    const SqlParams& values = params ? *params : kNone;
    int position = 0;
    const int rc = m_stmt.Bind(values, &position);
    if (rc == SQLITE_OK)
        return true;
    const int expected = sqlite3_bind_parameter_count(m_stmt.Handle());
    // A position of 0 means the counts did not match, e.g. "2 values for 3 parameters"; otherwise
    // SQLite's message for that parameter is used.
    const QString desc = position == 0 ? FormatString(u"%d values for %d parameters", values.Count(), expected)
                                       : ErrorDescription();
    gEventLog.LogErrorWithCode(code, u"nRz=%d, i=%d, sql=\"%s\", path=\"%s\", %s", rc, position, sql, m_path, desc);
    SetError(error, FormatString(u"DB bind failed: %s", desc));
    // A failed bind leaves no half-bound statement open.
    m_stmt.Finalize();
    return false;
}

// Prepares, checks damage, binds, steps once and finalizes; with lastRowId it then runs a second
// query for the inserted row id.
BOOL CHistoryDb::ExecImpl(QStringView sql, const SqlParams* params, int* lastRowId, QString* error)
{
    if (!m_db) {
        gEventLog.LogErrorWithCode(264, u"path=\"%s\", sql=\"%s\"", m_path, sql);
        SetError(error, QStringLiteral("No open database"));
        return FALSE;
    }
    // Any query still open, e.g. from Query, is ended here, so its rows can no longer be read.
    if (m_stmt.IsOpen()) {
        const int rc = m_stmt.Finalize();
        if (rc != SQLITE_OK) {
            const QString desc = ErrorDescription();
            gEventLog.LogErrorWithCode(265, u"nRzF=%d, path=\"%s\", sql=\"%s\", %s", rc, m_path, sql, desc);
            SetError(error, FormatString(u"DB finalize failed: %s", desc));
            return FALSE;
        }
    }

    int rc = m_stmt.Prepare(m_db, sql);
    if (rc != SQLITE_OK) {
        NoteFailure(rc);
        const QString desc = ErrorDescription();
        gEventLog.LogErrorWithCode(266, u"nRzPrp=%d, sql=\"%s\", path=\"%s\", %s", rc, sql, m_path, desc);
        SetError(error, FormatString(u"DB prepare failed: %s", desc));
        return FALSE;
    }
    if (RefuseWriteToDamaged(sql, error) || !BindCurrent(269, sql, params, error))
        return FALSE;

    rc = m_stmt.Step();
    // Only SQLITE_DONE counts as success, so a statement that returns a row fails here.
    if (rc != SQLITE_DONE) {
        NoteFailure(rc);
        const QString desc = ErrorDescription();
        gEventLog.LogErrorWithCode(267, u"nRes=%d, sql=\"%s\", path=\"%s\", %s", rc, sql, m_path, desc);
        SetError(error, FormatString(u"DB step failed: %s", desc));
        m_stmt.Finalize();
        return FALSE;
    }
    rc = m_stmt.Finalize();
    if (rc != SQLITE_OK) {
        const QString desc = ErrorDescription();
        gEventLog.LogErrorWithCode(268, u"nRzF=%d, sql=\"%s\", path=\"%s\", %s", rc, sql, m_path, desc);
        SetError(error, FormatString(u"DB finalize failed: %s", desc));
        return FALSE;
    }

    if (!lastRowId)
        return TRUE;
    // This query replaces m_stmt; the id goes through sqlite3_column_int, so it is read as 32
    // bits.
    const int rq = QueryImpl(u"SELECT last_insert_rowid()", nullptr, nullptr);
    if (rq != 1) {
        const QString desc = ErrorDescription();
        gEventLog.LogErrorWithCode(270, u"rzQry=%d, sql=\"%s\", path=\"%s\", %s", rq, sql, m_path, desc);
        SetError(error, FormatString(u"DB insert ID failed: %s", desc));
        FinalizeQuery(nullptr);
        return FALSE;
    }
    int id = 0;
    const BOOL read = GetColumnInt(0, id, nullptr);
    *lastRowId = read ? id : 0;
    if (!read) {
        const QString desc = ErrorDescription();
        gEventLog.LogErrorWithCode(271, u"sql=\"%s\", path=\"%s\", %s", sql, m_path, desc);
        SetError(error, FormatString(u"DB insert ID query failed: %s", desc));
    }
    FinalizeQuery(nullptr);
    return read;
}

BOOL CHistoryDb::Exec(QStringView sql, int* lastRowId, QString* error)
{
    return ExecImpl(sql, nullptr, lastRowId, error);
}

BOOL CHistoryDb::Exec(QStringView sql, const SqlParams& params, int* lastRowId, QString* error)
{
    return ExecImpl(sql, &params, lastRowId, error);
}

BOOL CHistoryDb::ExecRaw(const char16_t* sql, int length, int* lastRowId, QString* error)
{
    return ExecImpl(TextUpToNul(sql, length), nullptr, lastRowId, error);
}

// The row count comes after the optional row-id query, which does not change sqlite3_changes since
// it modifies nothing.
BOOL CHistoryDb::ExecCount(QStringView sql, int* changes, int* lastRowId, QString* error)
{
    const BOOL ok = ExecImpl(sql, nullptr, lastRowId, error);
    if (changes)
        *changes = ok ? GetChanges() : 0;
    return ok;
}

BOOL CHistoryDb::ExecCount(QStringView sql, const SqlParams& params, int* changes, int* lastRowId, QString* error)
{
    const BOOL ok = ExecImpl(sql, &params, lastRowId, error);
    if (changes)
        *changes = ok ? GetChanges() : 0;
    return ok;
}

int CHistoryDb::GetChanges() const { return m_db ? sqlite3_changes(m_db) : 0; }

// SQLite leaves autocommit mode only between BEGIN and the end of the transaction.
BOOL CHistoryDb::InTransaction() const { return m_db && sqlite3_get_autocommit(m_db) == 0; }

// Returns 1 with a row waiting, 0 when there are no rows, 2 on error; on 0 and 1 the statement
// stays open until FinalizeQuery or the next call.
int CHistoryDb::QueryImpl(QStringView sql, const SqlParams* params, QString* error)
{
    if (!m_db) {
        gEventLog.LogErrorWithCode(251, u"sql=\"%s\"", sql);
        SetError(error, QStringLiteral("No open database"));
        return 2;
    }
    if (m_stmt.IsOpen()) {
        const int rc = m_stmt.Finalize();
        if (rc != SQLITE_OK) {
            const QString desc = ErrorDescription();
            gEventLog.LogErrorWithCode(272, u"nRzF=%d, path=\"%s\", sql=\"%s\", %s", rc, m_path, sql, desc);
            SetError(error, FormatString(u"DB finalize failed: %s", desc));
            return 2;
        }
    }

    int rc = m_stmt.Prepare(m_db, sql);
    if (rc != SQLITE_OK) {
        NoteFailure(rc);
        const QString desc = ErrorDescription();
        gEventLog.LogErrorWithCode(252, u"nRz=%d, path=\"%s\", sql=\"%s\", %s", rc, m_path, sql, desc);
        SetError(error, FormatString(u"DB prepare failed: %s", desc));
        return 2;
    }
    if (RefuseWriteToDamaged(sql, error) || !BindCurrent(254, sql, params, error))
        return 2;

    rc = m_stmt.Step();
    if (rc == SQLITE_ROW)
        return 1;
    if (rc == SQLITE_DONE)
        return 0;
    NoteFailure(rc);
    const QString desc = ErrorDescription();
    gEventLog.LogErrorWithCode(253, u"nRz=%d, path=\"%s\", sql=\"%s\", %s", rc, m_path, sql, desc);
    SetError(error, FormatString(u"DB step failed: %s", desc));
    m_stmt.Finalize();
    return 2;
}

int CHistoryDb::Query(QStringView sql, QString* error) { return QueryImpl(sql, nullptr, error); }

int CHistoryDb::Query(QStringView sql, const SqlParams& params, QString* error)
{
    return QueryImpl(sql, &params, error);
}

int CHistoryDb::Query(const char16_t* sql, int length, QString* error)
{
    return QueryImpl(TextUpToNul(sql, length), nullptr, error);
}

// Same 1/0/2 results as QueryImpl; after 2 the statement is finalized, so a further NextRow
// reports "No open query".
int CHistoryDb::NextRow(QString* error)
{
    if (!m_db) {
        gEventLog.LogErrorWithCode(277, u"");
        SetError(error, QStringLiteral("No open database"));
        return 2;
    }
    if (!m_stmt.IsOpen()) {
        gEventLog.LogErrorWithCode(278, u"path=\"%s\"", m_path);
        SetError(error, QStringLiteral("No open query"));
        return 2;
    }
    const int rc = m_stmt.Step();
    if (rc == SQLITE_ROW)
        return 1;
    if (rc == SQLITE_DONE)
        return 0;
    NoteFailure(rc);
    const QString desc = ErrorDescription();
    gEventLog.LogErrorWithCode(279, u"nRz=%d, path=\"%s\", %s", rc, m_path, desc);
    SetError(error, FormatString(u"DB step failed: %s", desc));
    m_stmt.Finalize();
    return 2;
}

// The message is appended after a newline rather than replacing what the caller already holds.
BOOL CHistoryDb::FinalizeQuery(QString* error)
{
    if (!m_stmt.IsOpen())
        return TRUE;
    const int rc = m_stmt.Finalize();
    if (rc == SQLITE_OK)
        return TRUE;
    const QString desc = ErrorDescription();
    gEventLog.LogErrorWithCode(255, u"r=%d, path=\"%s\", %s", rc, m_path, desc);
    if (error) {
        const QString separator = error->isEmpty() ? QString() : QStringLiteral("\n");
        *error += FormatString(u"%sDB finalize failed: %s", separator, desc);
    }
    return FALSE;
}

// Returns the first column whose name matches without case, or -1 with the error set.
int CHistoryDb::GetColumnIndex(QStringView name, QString* error)
{
    if (!m_stmt.IsOpen() || name.isNull()) {
        gEventLog.LogErrorWithCode(280, u"name=\"%s\", path=\"%s\"", name, m_path);
        SetError(error, QStringLiteral("No query"));
        return -1;
    }
    const int count = sqlite3_column_count(m_stmt.Handle());
    // Statements without result columns, such as an INSERT, report 0 here.
    if (count == 0) {
        gEventLog.LogErrorWithCode(281, u"name=\"%s\", path=\"%s\"", name, m_path);
        SetError(error, QStringLiteral("No previous query"));
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        const void* columnName = sqlite3_column_name16(m_stmt.Handle(), i);
        if (columnName && EqualsNoCase(QStringView(static_cast<const char16_t*>(columnName)), name))
            return i;
    }
    gEventLog.LogErrorWithCode(282, u"name=\"%s\", cols=%d, path=\"%s\"", name, count, m_path);
    SetError(error, FormatString(u"DB no such columm: '%s'", name));
    return -1;
}

// code is the event id of the calling getter, so logs show which reader failed.
bool CHistoryDb::CanReadColumn(int code, int index, QString* error)
{
    if (!m_stmt.IsOpen()) {
        gEventLog.LogErrorWithCode(code, u"colIdx=%d, path=\"%s\"", index, m_path);
        SetError(error, QStringLiteral("No open query"));
        return false;
    }
    const int count = sqlite3_column_count(m_stmt.Handle());
    if (index < 0 || index >= count) {
        gEventLog.LogErrorWithCode(code, u"colIdx=%d, cols=%d, path=\"%s\"", index, count, m_path);
        SetError(error, FormatString(u"DB column index out of range: %d", index));
        return false;
    }
    return true;
}

BOOL CHistoryDb::GetColumnText(int index, QString& out, QString* error)
{
    out.clear();
    if (!CanReadColumn(331, index, error))
        return FALSE;
    if (!m_stmt.ColumnText(index, out)) {
        const QString desc = ErrorDescription();
        gEventLog.LogErrorWithCode(332, u"colIdx=%d, path=\"%s\", %s", index, m_path, desc);
        SetError(error, FormatString(u"DB column_text16 error: %s", desc));
        return FALSE;
    }
    return TRUE;
}

BOOL CHistoryDb::GetColumnInt(int index, int& out, QString* error)
{
    out = 0;
    if (!CanReadColumn(333, index, error))
        return FALSE;
    // SQLite converts here: NULL becomes 0 and text is parsed as a number.
    out = sqlite3_column_int(m_stmt.Handle(), index);
    return TRUE;
}

BOOL CHistoryDb::GetColumnInt64(int index, std::int64_t& out, QString* error)
{
    out = 0;
    if (!CanReadColumn(334, index, error))
        return FALSE;
    out = sqlite3_column_int64(m_stmt.Handle(), index);
    return TRUE;
}

BOOL CHistoryDb::GetColumnDouble(int index, double& out, QString* error)
{
    out = 0.0;
    if (!CanReadColumn(335, index, error))
        return FALSE;
    out = sqlite3_column_double(m_stmt.Handle(), index);
    return TRUE;
}

// Dates are stored as whole seconds; NULL succeeds and leaves Invalid in out.
BOOL CHistoryDb::GetColumnDate(int index, OleDateTime& out, QString* error)
{
    out = OleDateTime::Invalid();
    if (!CanReadColumn(336, index, error))
        return FALSE;
    const int type = sqlite3_column_type(m_stmt.Handle(), index);
    if (type == SQLITE_INTEGER) {
        out = SecondsToDate(sqlite3_column_int64(m_stmt.Handle(), index));
        return TRUE;
    }
    if (type == SQLITE_NULL)
        return TRUE;
    // Text and real values are refused, not converted.
    gEventLog.LogErrorWithCode(337, u"colIdx=%d, nType=%d, path=\"%s\"", index, type, m_path);
    SetError(error, FormatString(u"Wrong data type for column '%d'", index));
    return FALSE;
}

BOOL CHistoryDb::GetColumnBlob(int index, QByteArray& out, QString* error)
{
    out.clear();
    if (!CanReadColumn(273, index, error))
        return FALSE;
    // The data is copied because SQLite's pointer only lasts until the next step; NULL and empty
    // blobs both give an empty array.
    const void* data = sqlite3_column_blob(m_stmt.Handle(), index);
    const int bytes = sqlite3_column_bytes(m_stmt.Handle(), index);
    if (data && bytes > 0)
        out = QByteArray(static_cast<const char*>(data), bytes);
    return TRUE;
}

namespace {
// On a missing column the output is reset to the empty value, matching what the index getters do
// on failure.
template <typename T, typename Getter>
BOOL ReadByName(CHistoryDb& db, QStringView name, T& out, QString* error, const T& empty, Getter getter)
{
    const int index = db.GetColumnIndex(name, error);
    if (index < 0) {
        out = empty;
        return FALSE;
    }
    return (db.*getter)(index, out, error);
}
} // namespace

BOOL CHistoryDb::GetColumnTextByName(QStringView name, QString& out, QString* error)
{
    return ReadByName(*this, name, out, error, QString(), &CHistoryDb::GetColumnText);
}

BOOL CHistoryDb::GetColumnIntByName(QStringView name, int& out, QString* error)
{
    return ReadByName(*this, name, out, error, 0, &CHistoryDb::GetColumnInt);
}

BOOL CHistoryDb::GetColumnInt64ByName(QStringView name, std::int64_t& out, QString* error)
{
    return ReadByName(*this, name, out, error, std::int64_t(0), &CHistoryDb::GetColumnInt64);
}

BOOL CHistoryDb::GetColumnDoubleByName(QStringView name, double& out, QString* error)
{
    return ReadByName(*this, name, out, error, 0.0, &CHistoryDb::GetColumnDouble);
}

BOOL CHistoryDb::GetColumnDateByName(QStringView name, OleDateTime& out, QString* error)
{
    return ReadByName(*this, name, out, error, OleDateTime::Invalid(), &CHistoryDb::GetColumnDate);
}

// Invalid dates give 0.
std::int64_t CHistoryDb::DateToSeconds(const OleDateTime& date) noexcept
{
    // On the linear day scale, so that days before 1899-12-30 (whose time of
    // day counts forward from a negative day number) are whole seconds too.
    if (!date.IsValid())
        return 0;
    const double linear = OleDateTime::ToLinear(date.Value());
    // Adding kHalfSecond away from zero before truncating picks the nearest whole second for dates
    // on both sides of day 0.
    const double shifted = linear < 0 ? linear - kHalfSecond : linear + kHalfSecond;
    return static_cast<std::int64_t>(std::trunc(shifted * 86400.0)) - kEpochOffset;
}

OleDateTime CHistoryDb::SecondsToDate(std::int64_t seconds) noexcept
{
    // The inverse of DateToSeconds: seconds plus kEpochOffset back to days on the linear scale.
    const double linear = (double(seconds) + double(kEpochOffset)) / 86400.0;
    return OleDateTime(OleDateTime::FromLinear(linear));
}

// The result goes straight into SQL text: the literal Null for a null or invalid date, otherwise
// the decimal seconds.
QString CHistoryDb::DateToSqlText(const OleDateTime* date)
{
    if (!date || !date->IsValid())
        return QStringLiteral("Null");
    return FormatString(u"%I64d", DateToSeconds(*date));
}

int CHistoryDb::GetTableRowCount(QStringView table, QString* error)
{
    // COUNT always yields one row, so rr is 1 unless the query fails.
    const int rr = Query(FormatSql(u"SELECT COUNT(1) FROM `%s`", table), error);
    int count = 0;
    if (rr == 1 && !GetColumnInt(0, count, error))
        count = -1;
    // Every failure ends in -1, so a real count of 0 stays distinct.
    if (rr == 2 || count < 0) {
        gEventLog.Log(351, u"nm=\"%s\", nRR=%d", table, rr);
        count = -1;
    }
    FinalizeQuery(nullptr);
    return count;
}

// SQLite refuses VACUUM inside an open transaction.
BOOL CHistoryDb::Vacuum(QString* error) { return ExecRaw(u"VACUUM", -1, nullptr, error); }

BOOL CHistoryDb::GetPath(QString& out) const
{
    if (!m_db || m_path.isEmpty())
        return FALSE;
    out = m_path;
    return TRUE;
}

std::int32_t CHistoryDb::NextNonReservedId(std::atomic<std::int32_t>& counter) noexcept
{
    // 0 and -1 mean "no id" to the callers; the counter wraps past them.
    std::int32_t id;
    // Example: with the counter at -2, the fetch gives id -1, skipped, the next gives 0, skipped,
    // and the third returns 1. Relaxed order is enough since only the uniqueness of each value
    // matters.
    do {
        id = counter.fetch_add(1, std::memory_order_relaxed) + std::int32_t(1);
    } while (id == 0 || id == -1);
    return id;
}

// Doubles single quotes for use inside a '...' literal: it's becomes it''s.
QString SqlEscape(QStringView text)
{
    QString out = text.toString();
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    return out;
}

QString SqlEscape(const char16_t* text, int length) { return SqlEscape(TextUpToNul(text, length)); }

// Only tells equal (0) from unequal (-1), whatever the order; the same view short-cuts to 0.
int CompareNoCaseUserLocale(QStringView a, QStringView b) noexcept
{
    if (a.data() == b.data() && a.size() == b.size())
        return 0;
    return EqualsNoCase(a, b) ? 0 : -1;
}

int CompareNoCaseUserLocale(const char16_t* a, int lengthA, const char16_t* b, int lengthB) noexcept
{
    if (a == b)
        return 0;
    return CompareNoCaseUserLocale(TextUpToNul(a, lengthA), TextUpToNul(b, lengthB));
}

// SQLite's comparison callback with byte lengths; the result is squeezed to -1, 0 or 1.
int Utf8CiCollate(void*, int bytesA, const void* a, int bytesB, const void* b)
{
    QString copyA, copyB;
    const int r = CompareNoCase(Utf16View(a, bytesA, copyA), Utf16View(b, bytesB, copyB));
    return r == 0 ? 0 : (r > 0 ? 1 : -1);
}

// Reads the value as local wall time and returns the same instant in UTC; an instant that cannot
// be formed gives Invalid.
OleDateTime DbLocalToUtcTime(const OleDateTime& local)
{
    if (!local.IsValid())
        return OleDateTime::Invalid();
    const QDateTime instant = local.ToLocal();
    return instant.isValid() ? OleDateTime::FromUtc(instant) : OleDateTime::Invalid();
}

OleDateTime DbLocalToUtcTime(const OleDateTime* local)
{
    return local ? DbLocalToUtcTime(*local) : OleDateTime::Invalid();
}

OleDateTime DbUtcToLocalTime(const OleDateTime& utc)
{
    if (!utc.IsValid())
        return OleDateTime::Invalid();
    const QDateTime instant = utc.ToUtc();
    return instant.isValid() ? OleDateTime::FromLocal(instant) : OleDateTime::Invalid();
}

OleDateTime DbUtcToLocalTime(const OleDateTime* utc) { return utc ? DbUtcToLocalTime(*utc) : OleDateTime::Invalid(); }

namespace {
// An ASCII first byte is the answer itself, e.g. ","; otherwise the UTF-8 is decoded and its first
// character taken. Undecodable text and characters beyond 16 bits give 0.
char16_t DecodeDecimalPoint(const char* text)
{
    if (!text || !*text)
        return 0;
    const unsigned char first = static_cast<unsigned char>(*text);
    if (first < 0x80)
        return char16_t(first);
    const QString decoded = QString::fromUtf8(text);
    if (decoded.isEmpty() || decoded[0] == QChar::ReplacementCharacter || decoded[0].isSurrogate())
        return 0;
    return decoded[0].unicode();
}
} // namespace

// Tries the given locale, then the thread's current one, which uselocale(0) returns; the global
// locale needs plain nl_langinfo. 0 means no usable point and is logged as event 457.
char16_t GetLocaleDecimalPoint(locale_t locale)
{
    char16_t point = 0;
    if (locale)
        point = DecodeDecimalPoint(nl_langinfo_l(RADIXCHAR, locale));
    if (!point) {
        const locale_t current = uselocale(static_cast<locale_t>(nullptr));
        point = DecodeDecimalPoint(current == LC_GLOBAL_LOCALE ? nl_langinfo(RADIXCHAR)
                                                               : nl_langinfo_l(RADIXCHAR, current));
    }
    if (!point)
        gEventLog.LogCode(457);
    return point;
}

BOOL CHistoryDb::SetKey()
{
    if (!m_db) {
        gEventLog.LogCode(376);
        return FALSE;
    }
    // The key lives only on the stack and is wiped before returning, whether or not it was made
    // and set.
    std::uint8_t key[CValueScrambler::kKeySize];
    const BOOL made = CValueScrambler::MakeKey(SettingsStore(), key);
    const BOOL set = made && SetValueKey(key, sizeof key);
    // Stores through a volatile pointer are not dropped by the compiler even though the array dies
    // right after.
    volatile std::uint8_t* wipe = key;
    for (std::size_t i = 0; i < sizeof key; ++i)
        wipe[i] = 0;
    return set;
}

namespace {
// A scrambler is built on each call over the stored key; it reads from the current row of the open
// statement.
CValueScrambler ScramblerOf(const ValueKey& key)
{
    return CValueScrambler(std::span<const std::uint8_t>(key.Data(), key.Size()));
}
} // namespace

// Reads column colIdx of the row last fetched by Query or NextRow.
BOOL CHistoryDb::GetScrambledText(int colIdx, QString& value, QString* error)
{
    return ScramblerOf(m_valueKey).GetScrambledText(m_stmt.Handle(), colIdx, value, error);
}

BOOL CHistoryDb::GetScrambledInt64(int colIdx, std::int64_t& value, QString* error)
{
    return ScramblerOf(m_valueKey).GetScrambledInt64(m_stmt.Handle(), colIdx, value, error);
}

BOOL CHistoryDb::GetScrambledInt(int colIdx, std::int32_t& value, QString* error)
{
    return ScramblerOf(m_valueKey).GetScrambledInt(m_stmt.Handle(), colIdx, value, error);
}

BOOL CHistoryDb::GetScrambledDouble(int colIdx, double& value, QString* error)
{
    return ScramblerOf(m_valueKey).GetScrambledDouble(m_stmt.Handle(), colIdx, value, error);
}

BOOL CHistoryDb::GetScrambledDate(int colIdx, OleDateTime& value, QString* error)
{
    return ScramblerOf(m_valueKey).GetScrambledDate(m_stmt.Handle(), colIdx, value, error);
}

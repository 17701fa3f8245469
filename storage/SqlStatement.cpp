/*
 * Owns one sqlite3_stmt. Prepare compiles UTF-16 SQL, Bind attaches an SqlParams list by position,
 * Step runs it until done, Reset rewinds it, and ColumnText decodes text columns. The handle is
 * move-only and is finalized on destruction, on a new Prepare, or on move assignment.
 */
#include "storage/SqlStatement.h"

#include <QStringDecoder>

#include <sqlite3.h>

#include <climits>
#include <utility>

SqlStatement::~SqlStatement() { Finalize(); }

// The moved-from object is left without a statement, so its destructor finalizes nothing.
SqlStatement::SqlStatement(SqlStatement&& other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr)), m_done(std::exchange(other.m_done, false))
{
}

SqlStatement& SqlStatement::operator=(SqlStatement&& other) noexcept
{
    // Without the self-move check, Finalize would drop the very statement being moved.
    if (this != &other) {
        Finalize();
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_done = std::exchange(other.m_done, false);
    }
    return *this;
}

int SqlStatement::Prepare(sqlite3* db, QStringView sql)
{
    Finalize();
    // The byte length passed to SQLite is size * 2 as an int, and above INT_MAX / 2 it would
    // overflow.
    if (sql.size() > INT_MAX / 2)
        return SQLITE_TOOBIG;
    // A null view has a null pointer; the empty literal gives SQLite a zero-length text instead.
    const char16_t* text = sql.isNull() ? u"" : sql.utf16();
    const int rc = sqlite3_prepare16_v2(db, text, static_cast<int>(sql.size() * 2), &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        Finalize();
        return rc;
    }
    // SQLite reports SQLITE_OK with a null handle when the text holds no statement.
    return m_stmt ? SQLITE_OK : SQLITE_MISUSE;
}

int SqlStatement::Bind(const SqlParams& params, int* failedPosition)
{
    if (failedPosition)
        *failedPosition = 0;
    if (!m_stmt)
        return SQLITE_MISUSE;
    // The count is checked before anything is bound, so a mismatch binds no value at all.
    if (sqlite3_bind_parameter_count(m_stmt) != params.Count())
        return SQLITE_RANGE;
    for (int i = 0; i < params.Count(); ++i) {
        const int pos = i + 1;
        const SqlParams::Value& v = params.At(i);
        int rc = SQLITE_OK;
        if (std::holds_alternative<std::monostate>(v)) {
            rc = sqlite3_bind_null(m_stmt, pos);
        } else if (const auto* n = std::get_if<std::int64_t>(&v)) {
            rc = sqlite3_bind_int64(m_stmt, pos, *n);
        } else if (const auto* d = std::get_if<double>(&v)) {
            rc = sqlite3_bind_double(m_stmt, pos, *d);
        } else if (const auto* t = std::get_if<QString>(&v)) {
            // UTF-8, as the database stores it: SQLite would take a leading
            // U+FEFF or U+FFFE of UTF-16 text for a byte-order mark.
            // SQLITE_TRANSIENT: a query's values must outlive the caller's
            // parameter list, which may be gone before the next row is read.
            const QByteArray utf8 = t->toUtf8();
            // A null pointer would bind NULL; the literal binds an empty text ''.
            rc = sqlite3_bind_text64(m_stmt, pos, utf8.isEmpty() ? "" : utf8.constData(),
                                     static_cast<sqlite3_uint64>(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        } else if (const auto* b = std::get_if<QByteArray>(&v)) {
            // bind_blob with a null pointer would bind NULL, so an empty array uses a zero-length
            // zeroblob instead.
            rc = b->isEmpty() ? sqlite3_bind_zeroblob(m_stmt, pos, 0)
                              : sqlite3_bind_blob64(m_stmt, pos, b->constData(),
                                                    static_cast<sqlite3_uint64>(b->size()), SQLITE_TRANSIENT);
        }
        // The loop stops at the first failing bind, and earlier positions stay bound.
        if (rc != SQLITE_OK) {
            if (failedPosition)
                *failedPosition = pos;
            return rc;
        }
    }
    return SQLITE_OK;
}

int SqlStatement::Step()
{
    if (!m_stmt)
        return SQLITE_MISUSE;
    // sqlite3_step would restart a finished statement, so m_done answers SQLITE_DONE instead.
    if (m_done)
        return SQLITE_DONE;
    const int rc = sqlite3_step(m_stmt);
    // Only SQLITE_DONE sets the flag; after an error, the next Step calls sqlite3_step again.
    m_done = rc == SQLITE_DONE;
    return rc;
}

int SqlStatement::Finalize() noexcept
{
    m_done = false;
    if (!m_stmt)
        return SQLITE_OK;
    // The pointer is cleared before finalizing, so a second Finalize returns SQLITE_OK.
    return sqlite3_finalize(std::exchange(m_stmt, nullptr));
}

int SqlStatement::Reset() noexcept
{
    m_done = false;
    return m_stmt ? sqlite3_reset(m_stmt) : SQLITE_MISUSE;
}

bool SqlStatement::ColumnText(int col, QString& out) const
{
    out.clear();
    // The text is fetched before its byte count, so the count is that of the UTF-8 form just
    // produced.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
    if (!text)
        return false;
    // The decoder is stateless, so invalid sequences decode to replacement characters rather than
    // failing.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    out = utf8.decode(QByteArrayView(text, sqlite3_column_bytes(m_stmt, col)));
    return true;
}

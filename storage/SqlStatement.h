#pragma once
// One prepared SQLite statement, finalized when the object goes.
#include "storage/SqlParams.h"

#include <QString>
#include <QStringView>

struct sqlite3;
struct sqlite3_stmt;

class SqlStatement {
public:
    SqlStatement() noexcept = default;
    ~SqlStatement();
    SqlStatement(SqlStatement&& other) noexcept;
    SqlStatement& operator=(SqlStatement&& other) noexcept;
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    // Finalizes the current statement (its result is dropped) and prepares the
    // first statement of sql. Returns the SQLite result; text that holds no
    // statement (empty, blanks, a comment) gives SQLITE_MISUSE.
    int Prepare(sqlite3* db, QStringView sql);
    // Binds every value to its position. The values must match the
    // statement's parameters in number (SQLITE_RANGE otherwise, with
    // *failedPosition 0); a failing bind gives its result and position.
    int Bind(const SqlParams& params, int* failedPosition = nullptr);
    // Steps once. After SQLITE_DONE it keeps answering SQLITE_DONE instead of
    // running the statement again from the start.
    int Step();
    // Finalizes and forgets the statement; SQLITE_OK when there was none.
    int Finalize() noexcept;
    // Rewinds the statement so that it runs again from the start; the bound
    // values stay. Returns the result of the last step (SQLITE_OK after a
    // clean run); SQLITE_MISUSE when there is no statement.
    int Reset() noexcept;

    // The text of a column of the current row as stored (UTF-8), decoded
    // without byte-order-mark detection: a text may begin with U+FEFF. FALSE,
    // with out empty, for NULL.
    bool ColumnText(int col, QString& out) const;

    bool IsOpen() const noexcept { return m_stmt != nullptr; }
    sqlite3_stmt* Handle() const noexcept { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
    bool m_done = false;
};

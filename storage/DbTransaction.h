#pragma once
// A transaction on a CHistoryDb that rolls back unless it was committed:
// leaving the scope early (a failed step, a return, an exception) undoes
// everything written since the constructor began it.
#include "foundation/WinTypes.h"

#include <QString>

class CHistoryDb;

class DbTransaction {
public:
    // Runs "BEGIN TRANSACTION"; IsActive() tells whether it began.
    explicit DbTransaction(CHistoryDb& db, QString* error = nullptr);
    ~DbTransaction();
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;

    bool IsActive() const noexcept { return m_active; }
    // "COMMIT TRANSACTION". When the commit fails and the transaction is
    // still open, it stays active and is rolled back at the end of the scope.
    BOOL Commit(QString* error = nullptr);
    // "ROLLBACK TRANSACTION" now; TRUE when there was nothing to undo.
    BOOL Rollback(QString* error = nullptr);

private:
    CHistoryDb& m_db;
    bool m_active = false;
};

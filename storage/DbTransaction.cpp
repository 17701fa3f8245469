#include "storage/DbTransaction.h"

#include "foundation/LastError.h"
#include "storage/HistoryDb.h"

DbTransaction::DbTransaction(CHistoryDb& db, QString* error) : m_db(db)
{
    m_active = m_db.ExecRaw(u"BEGIN TRANSACTION", -1, nullptr, error) != FALSE;
}

DbTransaction::~DbTransaction()
{
    if (m_active) {
        CLastErrorSaver saved;
        Rollback(nullptr);
    }
}

BOOL DbTransaction::Commit(QString* error)
{
    if (!m_active) {
        if (error)
            *error = QStringLiteral("No open transaction");
        return FALSE;
    }
    const BOOL ok = m_db.ExecRaw(u"COMMIT TRANSACTION", -1, nullptr, error);
    m_active = !ok && m_db.InTransaction();
    return ok;
}

BOOL DbTransaction::Rollback(QString* error)
{
    if (!m_active)
        return TRUE;
    m_active = false;
    // Closing the connection or an error that SQLite answers with a rollback
    // of its own has already undone the work.
    if (!m_db.IsOpen() || !m_db.InTransaction())
        return TRUE;
    return m_db.ExecRaw(u"ROLLBACK TRANSACTION", -1, nullptr, error);
}

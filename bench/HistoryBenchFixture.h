#pragma once
// History databases for the benchmarks: N stored counts of 20 denomination
// lines and 2 petty-cash lines each, plus Counted-By users and petty-cash
// items. Each kind is built once per run in a temporary folder (under
// $PELKORA_BENCH_DIR when set, so that the figures can be taken on the disk
// that matters) and copied for every benchmark that writes to it.
#include "storage/HistoryDb.h"
#include "tests/storage/HistoryTables.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <memory>

namespace HistoryBench {

// Seconds of 2020-01-01 00:00:00 UTC: the first seeded count; one count a minute after it.
constexpr std::int64_t kFirstCount = 1577836800;
constexpr int kLinesPerCount = 20;
constexpr int kPettyLinesPerCount = 2;

inline QTemporaryDir& Folder()
{
    static QTemporaryDir dir(
        (qEnvironmentVariableIsSet("PELKORA_BENCH_DIR") ? qEnvironmentVariable("PELKORA_BENCH_DIR") : QDir::tempPath()) +
        QStringLiteral("/pelkora-bench-XXXXXX"));
    return dir;
}

// Runs sql once per row with the values bind() sets; false on any failure.
template <typename Bind>
bool InsertRows(sqlite3* db, const char* sql, int rows, Bind bind)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        return false;
    bool ok = true;
    for (int i = 0; i < rows && ok; ++i) {
        bind(st, i);
        ok = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    return ok;
}

// Fills an empty history with counts, users and petty-cash items.
inline bool Fill(CHistoryDb& db, int counts, int users, int pettyItems)
{
    sqlite3* h = db.Handle();
    if (!db.Exec(u"BEGIN TRANSACTION"))
        return false;
    bool ok = InsertRows(h, "INSERT INTO t6 (f0, f1, f2, f3, f4) VALUES (?, 'Front Desk', ?, 250.0, 1)", counts,
                         [](sqlite3_stmt* st, int i) {
                             sqlite3_bind_int(st, 1, i + 1);
                             sqlite3_bind_int64(st, 2, kFirstCount + 60 * std::int64_t(i));
                         });
    ok = ok && InsertRows(h, "INSERT INTO t7 (f1, f2, f3, f4, f5) VALUES (?, ?, ?, ?, ?)", counts * kLinesPerCount,
                          [](sqlite3_stmt* st, int i) {
                              sqlite3_bind_int(st, 1, i / kLinesPerCount + 1);
                              sqlite3_bind_double(st, 2, 0.01 * (i % kLinesPerCount + 1));
                              sqlite3_bind_int(st, 3, i % 2);
                              sqlite3_bind_int(st, 4, i % 37);
                              sqlite3_bind_text(st, 5, "Quarters", -1, SQLITE_STATIC);
                          });
    ok = ok && InsertRows(h, "INSERT INTO t8 (f1, f2, f3, f4, f5, f6) VALUES (?, 'Coffee', 4.5, 1, ?, 'Ann')",
                          counts * kPettyLinesPerCount, [](sqlite3_stmt* st, int i) {
                              sqlite3_bind_int(st, 1, i / kPettyLinesPerCount + 1);
                              sqlite3_bind_int64(st, 2, kFirstCount + 30 * std::int64_t(i));
                          });
    ok = ok && InsertRows(h, "INSERT INTO t4 (f1, f2) VALUES (?, ?)", users, [](sqlite3_stmt* st, int i) {
        const QByteArray name = QStringLiteral("User %1").arg(i).toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, kFirstCount + i);
    });
    ok = ok && InsertRows(h, "INSERT INTO t5 (f1, f2, f3, f4, f5) VALUES (?, ?, 1, ?, ?)", pettyItems,
                          [users](sqlite3_stmt* st, int i) {
                              const QByteArray name = QStringLiteral("Item %1").arg(i).toUtf8();
                              sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                              sqlite3_bind_double(st, 2, 1.25 + i);
                              sqlite3_bind_int64(st, 3, kFirstCount + i);
                              if (users > 0)
                                  sqlite3_bind_int(st, 4, i % users + 1);
                              else
                                  sqlite3_bind_null(st, 4);
                          });
    return db.Exec(ok ? u"COMMIT TRANSACTION" : u"ROLLBACK TRANSACTION") && ok;
}

// A fresh copy of the history with that content, open in db; false when it
// could not be made.
inline bool OpenCopy(CHistoryDb& db, int counts, int users, int pettyItems)
{
    static QMap<QString, QString> templates;
    static int copies = 0;
    static QString previous;
    if (!Folder().isValid())
        return false;
    const QString key = QStringLiteral("%1-%2-%3").arg(counts).arg(users).arg(pettyItems);
    if (!templates.contains(key)) {
        const QString path = Folder().filePath(QStringLiteral("template-%1.db").arg(key));
        CHistoryDb t;
        if (!t.OpenFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) || !HistoryTables::Create(t) ||
            !Fill(t, counts, users, pettyItems))
            return false;
        t.Close();
        templates.insert(key, path);
    }
    const QString copy = Folder().filePath(QStringLiteral("copy-%1.db").arg(++copies));
    db.Close();
    // The copy of the benchmark before is closed by now.
    if (!previous.isEmpty())
        QFile::remove(previous);
    previous = copy;
    return QFile::copy(templates.value(key), copy) && db.OpenFile(copy, SQLITE_OPEN_READWRITE);
}

} // namespace HistoryBench

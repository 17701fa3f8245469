/*
 * Exercises export to an encrypted file, import from one, and reset of the history database,
 * through ExportDatabaseFile, ImportDatabaseFile and ResetDatabase. A DatabaseExchangeHost built
 * by the fixture plays the main window, counting plain reopens, reopen messages, reload posts and
 * country resets. Each test starts from a fresh copy of a database filled with 300 counts, opened
 * as the program opens it, plus a Dump snapshot of every table. Results are judged by return code,
 * the last error, log entries, the database bytes and the files left behind. Failures come from
 * testing hooks for moving, copying, deleting and the journal mode, or from host and state
 * callbacks; TearDown clears the hooks. Two disabled tests run in child processes to kill an
 * export midway and to cap the file size.
 */
#include "storage/DatabaseExchange.h"

#include "common/FileSizeLimit.h"
#include "foundation/FileCopy.h"
#include "foundation/FileDelete.h"
#include "foundation/FileMove.h"
#include "foundation/LastError.h"
#include "foundation/LogCapture.h"
#include "foundation/PrivateTempFolder.h"
#include "storage/HistoryDb.h"
#include "storage/HistoryFixtures.h"
#include "storage/ZipJob.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <optional>
#include <thread>

using namespace HistoryFixtures;

namespace {

// The password has a non-ASCII letter; the wrong-password case differs from it only in the case of
// the first letter.
const QString kPassword = QStringLiteral(u"Tëst pass");
// The export files of these tests use the fewest iterations allowed.
constexpr DWORD kFastIterations = 10000;

// Whether an entry written since the capture began starts with the text.
::testing::AssertionResult Logged(const LogCapture& log, const char* start)
{
    const QStringList texts = log.Texts();
    for (const QString& t : texts) {
        if (t.startsWith(QLatin1String(start)))
            return ::testing::AssertionSuccess();
    }
    // On failure every captured text is listed, so the log can be read from the test output.
    return ::testing::AssertionFailure() << "no entry starts with " << start << " in:\n"
                                         << texts.join(u'\n').toStdString();
}

// Every row of t0..t8 as text, table by table.
QStringList Dump(CHistoryDb& db)
{
    QStringList rows;
    for (int t = 0; t <= 8; ++t) {
        sqlite3_stmt* st = nullptr;
        // Ordering by f0 makes two dumps of the same data compare equal row for row.
        const QByteArray sql = QStringLiteral("SELECT * FROM `t%1` ORDER BY `f0`").arg(t).toUtf8();
        // A missing table becomes a row of its own, so a lost table changes the dump instead of
        // vanishing from it.
        if (sqlite3_prepare_v2(db.Handle(), sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            rows << QStringLiteral("t%1: missing").arg(t);
            continue;
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            QString row = QStringLiteral("t%1").arg(t);
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                // Every value is read in SQLite's blob form and hex-encoded, so all column types
                // compare byte for byte with one piece of code.
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(st, c));
                row += QLatin1Char('|') + QString::fromLatin1(QByteArray(bytes, sqlite3_column_bytes(st, c)).toHex());
            }
            rows << row;
        }
        sqlite3_finalize(st);
    }
    return rows;
}

// Counts, users, petty cash, currency rows and the program-data row.
bool Fill(CHistoryDb& db, int counts)
{
    // One transaction for all rows, committed only if every insert worked.
    bool ok = RunSql(db, u"BEGIN TRANSACTION") &&
              RunSql(db, u"INSERT INTO `t4` (`f1`, `f2`) VALUES ('Ann', 1700000000), ('Bob', 1700000100), ('Zoë', 1700000200)") &&
              RunSql(db, u"INSERT INTO `t5` (`f1`, `f2`, `f3`, `f4`, `f5`) VALUES ('Coffee', 4.5, 1, 1700000000, 1), "
                         u"('Stamps', 12.25, 7, 1700000300, 2)") &&
              RunSql(db, u"INSERT INTO `t1` (`f1`, `f2`, `f3`, `f4`) VALUES (250.5, 2, 0, 0)") &&
              RunSql(db, u"INSERT INTO `t2` (`f1`, `f2`, `f3`, `f4`) VALUES (1, 'Penny', 0.01, 1)") &&
              RunSql(db, u"INSERT INTO `t3` (`f1`, `f2`, `f3`, `f4`, `f5`, `f6`, `f7`, `f8`) VALUES (7, '₽', 1, 5, ',', ' ', 2, 0.1)");
    // Count i adds one t6 row, two t7 lines and one t8 item; for i = 3 the count is 'Counter 3' at
    // 1700000180 with 103.25.
    for (int i = 1; ok && i <= counts; ++i) {
        ok = RunSql(db, FormatString(u"INSERT INTO `t6` (`f1`, `f2`, `f3`, `f4`) VALUES ('Counter %d', %d, %d.25, 1)", i,
                                     1700000000 + 60 * i, 100 + i)) &&
             RunSql(db, FormatString(u"INSERT INTO `t7` (`f1`, `f2`, `f3`, `f4`, `f5`) VALUES (%d, 0.25, 1, %d, 'Quarter'), "
                                     u"(%d, 20, 0, %d, 'Twenty')",
                                     i, i % 17, i, i % 5)) &&
             RunSql(db, FormatString(u"INSERT INTO `t8` (`f1`, `f2`, `f3`, `f4`, `f5`, `f6`) VALUES (%d, 'Item %d', %d.5, 1, 0, 'Ann')",
                                     i, i * 7, i));
    }
    // Gives false whenever any insert failed, even if the rollback itself succeeded.
    return RunSql(db, ok ? u"COMMIT TRANSACTION" : u"ROLLBACK TRANSACTION") && ok;
}

class DatabaseExchangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.filePath(QStringLiteral("db"));
        m_out = m_dir.filePath(QStringLiteral("out"));
        // The database and the export files live in separate folders, so Leftovers can treat
        // anything beside the database as stray.
        QDir().mkpath(m_folder);
        QDir().mkpath(m_out);
        m_dbPath = m_folder + QStringLiteral("/VNT_pelkora_db.plkradb");
        ASSERT_TRUE(CopyFilled(m_dbPath));
        ASSERT_TRUE(OpenDb());
        // The reference that a successful import must reproduce and a refused one must leave
        // untouched.
        m_snapshot = Dump(m_db);
    }

    // A copy of one database filled with 300 counts, made once per run.
    static bool CopyFilled(const QString& path)
    {
        // Static, so the filled database is built once per test process and the directory lives
        // until the process ends.
        static QTemporaryDir dir;
        static const QString filled = [] {
            const QString p = dir.filePath(QStringLiteral("filled.plkradb"));
            CHistoryDb db;
            _DB_INIT_INFO dii = Info(QStringLiteral("PLKRA"), QStringLiteral("1.2.3"));
            // An empty path records a failed build, and every later copy then fails.
            return db.Create(p, dii) && Fill(db, 300) ? p : QString();
        }();
        // QFile::copy does not overwrite, so any old file is removed first.
        QFile::remove(path);
        return !filled.isEmpty() && QFile::copy(filled, path);
    }
    void TearDown() override
    {
        // Cleared here so an injected failure cannot carry into the next test when a test ends
        // early.
        FileMoveTesting::SetFailureHook({});
        FileCopyTesting::SetFailureHook({});
        FileDeleteTesting::SetUnlinkFunction(nullptr);
        DatabaseExchangeTesting::SetJournalModeHook({});
    }

    // Opens the database as the program does, refusing a file that is not
    // a current one of this program.
    BOOL OpenDb()
    {
        _DB_INIT_INFO dii = Info(QStringLiteral("PLKRA"), QStringLiteral("1.2.3"));
        _DB_INIT_INFO read;
        // A file that opens but has another id or version is closed again and counts as a failure.
        if (m_db.Open(m_dbPath, dii) && m_db.ReadInitData(read) && read.id == u"PLKRA" && read.ver == u"1.2.3")
            return TRUE;
        m_db.CloseIfOpen();
        return FALSE;
    }

    // The host as the application binds it, with the main window's answers
    // played by this fixture.
    DatabaseExchangeHost Host()
    {
        DatabaseExchangeHost h;
        h.db = &m_db;
        h.crypto = &m_crypto;
        h.databasePath = m_dbPath;
        // Counts reopens done directly, as export does after writing its file.
        h.reopenDatabase = [this] {
            ++m_plainReopens;
            return OpenDb();
        };
        // Records each reopen message's wParam; a test's m_reopenAnswer takes over, otherwise the
        // answer is kDatabaseReloadedReply when the database reopens and 0 when it does not.
        h.sendReopen = [this](qintptr wParam) {
            m_reopenMessages.append(int(wParam));
            if (m_reopenAnswer)
                return m_reopenAnswer(wParam);
            return OpenDb() ? kDatabaseReloadedReply : qintptr(0);
        };
        // Counted and always accepted, so tests can check whether a reload was asked for.
        h.postReload = [this] {
            ++m_reloadPosts;
            return TRUE;
        };
        h.resetCountry = [this] { ++m_countryResets; };
        return h;
    }

    int Export(const QString& path, const QString& password = kPassword,
               const std::function<void(ExportState&)>& tweak = {})
    {
        ExportState st(Host());
        st.password = password;
        // Set before tweak runs, so a case can still change the iteration setting.
        st.iterationSetting = kFastIterations;
        if (tweak)
            tweak(st);
        const int r = ExportDatabaseFile(path, st);
        m_outputWritten = st.outputWritten;
        // Read straight after the call, before any other call can change the last error.
        m_lastError = GetLastError();
        return r;
    }

    int Import(const QString& path, const QString& password = kPassword,
               const std::function<void(ImportState&)>& tweak = {})
    {
        int r = 0;
        {
            ImportState st(Host());
            st.password = password;
            if (tweak)
                tweak(st);
            r = ImportDatabaseFile(path, st);
            m_lastError = GetLastError();
        }
        return r;
    }

    QByteArray DbBytes() const { return ReadFile(m_dbPath); }

    // A close that reports a failure; the connection is gone all the same.
    BOOL FailedClose(QString* error)
    {
        m_db.Close();
        *error = QStringLiteral("injected");
        // Cases that close this way expect ERROR_BUSY as the last error.
        SetLastError(ERROR_BUSY);
        return FALSE;
    }

    // Files a finished operation must not leave: its temporary archives and
    // anything beside the database but the database itself.
    QStringList Leftovers() const
    {
        QStringList left;
        for (const QString& f : QDir(PrivateTempFolder::Path()).entryList({QStringLiteral("plkra-*")}, QDir::Files))
            left << f;
        // Hidden files are included, so a dot-named temporary import file beside the database
        // counts.
        for (const QString& f : QDir(m_folder).entryList(QDir::Files | QDir::Hidden)) {
            if (f != QStringLiteral("VNT_pelkora_db.plkradb"))
                left << f;
        }
        return left;
    }
    QStringList SafetyCopies() const
    {
        // The safety copies made of the database while an import or reset swaps files.
        return QDir(m_folder).entryList({QStringLiteral("plkra_tmp_dbcpy_*.plkradb")}, QDir::Files);
    }

    // An export file around any archive, as the export writes one.
    void WriteExportFile(const QString& path, const QByteArray& archive, const QString& password)
    {
        ExportFileHeader h;
        // Built by hand like the export's own file, so tests can wrap archives the export would
        // never produce, such as a damaged or WAL-mode database.
        h.iterations = kFastIterations;
        ASSERT_TRUE(m_crypto.GenerateRandom(h.salt, sizeof h.salt, nullptr));
        ASSERT_TRUE(m_crypto.GenerateRandom(h.iv, sizeof h.iv, nullptr));
        std::uint8_t bytes[ExportFile::kHeaderSize];
        h.Encode(bytes);
        AesGcmKey key{};
        ASSERT_EQ(DeriveExportKey(m_crypto, password, h, key, CancelSignal(), nullptr), 0);
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
        QBuffer in;
        in.setData(archive);
        in.open(QIODevice::ReadOnly);
        ExportBuffers buffers;
        ASSERT_TRUE(buffers.AllocateIn() && buffers.AllocateOut());
        ExportRecordOutcome outcome;
        ASSERT_TRUE(EncryptExportRecords(in, archive.size(), out, m_crypto, key, buffers, CancelSignal(), outcome));
    }

    // A zip archive holding bytes as the database entry.
    QByteArray ArchiveOf(const QByteArray& database)
    {
        const QString src = m_dir.filePath(QStringLiteral("entry.bin"));
        const QString zip = m_dir.filePath(QStringLiteral("entry.zip"));
        EXPECT_TRUE(WriteFile(src, database));
        // The entry takes the name the import looks for, so only its content differs from a real
        // export.
        EXPECT_EQ(CZipJob().ZipFiles({ZipItem(src, QString::fromUtf16(ExportFile::kArchiveEntryName))}, zip), 0);
        return ReadFile(zip);
    }

    QTemporaryDir m_dir;
    QString m_folder;
    QString m_out;
    QString m_dbPath;
    CHistoryDb m_db;
    CCryptoHelper m_crypto;
    QStringList m_snapshot;

    // These counters are never reset by the fixture; tests compare them with values reached
    // earlier in the same test.
    int m_plainReopens = 0;
    QList<int> m_reopenMessages;
    std::function<qintptr(qintptr)> m_reopenAnswer;
    int m_reloadPosts = 0;
    int m_countryResets = 0;
    bool m_outputWritten = false;
    DWORD m_lastError = 0;
};

TEST_F(DatabaseExchangeTest, ExportAndImportRoundTrip)
{
    const QString file = m_out + QStringLiteral("/export.plkracsv");
    ASSERT_EQ(Export(file), 0);
    EXPECT_TRUE(m_outputWritten);
    EXPECT_TRUE(m_db.IsOpen());
    // The export closed the database and reopened it exactly once, without a reopen message.
    EXPECT_EQ(m_plainReopens, 1);
    EXPECT_TRUE(m_reopenMessages.isEmpty());
    EXPECT_EQ(ReadFile(file).mid(4, 4), QByteArray::fromHex("10270000"));  // 10000 iterations
    // 0x0077 covers Qt's group and other permission bits, so none may be set.
    EXPECT_EQ(QFile::permissions(file) & 0x0077, QFileDevice::Permissions()) << "the export is the user's alone";

    // Every kind of row changes after the export...
    ASSERT_TRUE(RunSql(m_db, u"INSERT INTO `t6` (`f1`, `f2`, `f3`, `f4`) VALUES ('Late', 1800000000, 1.0, 1)"));
    ASSERT_TRUE(RunSql(m_db, u"UPDATE `t1` SET `f1` = 999.75, `f2` = NULL"));
    ASSERT_TRUE(RunSql(m_db, u"DELETE FROM `t5` WHERE `f1` = 'Stamps'"));
    ASSERT_TRUE(RunSql(m_db, u"UPDATE `t4` SET `f1` = 'Anne' WHERE `f1` = 'Ann'"));
    ASSERT_TRUE(RunSql(m_db, u"DELETE FROM `t6` WHERE `f0` = 7"));
    ASSERT_NE(Dump(m_db), m_snapshot);

    // ...and the import brings back every table as it was.
    EXPECT_EQ(Import(file), 0);
    EXPECT_EQ(m_lastError, DWORD(ERROR_SUCCESS));
    // The import sends one reopen message, with wParam 1, and posts no reload.
    EXPECT_EQ(m_reopenMessages, QList<int>{1});
    EXPECT_EQ(m_reloadPosts, 0);
    ASSERT_TRUE(m_db.IsOpen());
    EXPECT_EQ(Dump(m_db), m_snapshot);
    EXPECT_EQ(QFile::permissions(m_dbPath) & 0x0077, QFileDevice::Permissions());
    EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(u' ').toStdString();
}

TEST_F(DatabaseExchangeTest, WithoutPasswordTheFileUsesTheDefaultCount)
{
    const QString file = m_out + QStringLiteral("/open.plkracsv");
    ASSERT_EQ(Export(file, QString()), 0);
    EXPECT_EQ(ReadFile(file).mid(4, 4), QByteArray::fromHex("a0860100"));  // 100000
    // A file made without a password still refuses a wrong one, with result 1.
    EXPECT_EQ(Import(file, QStringLiteral("something")), 1);
    EXPECT_EQ(Import(file, QString()), 0);
    EXPECT_EQ(Dump(m_db), m_snapshot);

    // A setting below the minimum is raised to it.
    ASSERT_EQ(Export(file, kPassword, [](ExportState& st) { st.iterationSetting = 500; }), 0);
    EXPECT_EQ(ReadFile(file).mid(4, 4), QByteArray::fromHex("10270000"));
}

TEST_F(DatabaseExchangeTest, BadFilesLeaveTheDatabaseAlone)
{
    const QString good = m_out + QStringLiteral("/good.plkracsv");
    ASSERT_EQ(Export(good), 0);
    const QByteArray bytes = ReadFile(good);
    // The file is a 56-byte header followed by records of 4096 bytes.
    ASSERT_GT(bytes.size(), 56 + 3 * 4096) << "the fixture must fill at least three records";
    auto flipped = [&bytes](qsizetype at) {
        QByteArray b = bytes;
        b[at] = char(b[at] ^ 0x20);
        return b;
    };
    auto withHeader = [&bytes](int at, quint32 value) {
        QByteArray b = bytes;
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((value >> (8 * i)) & 0xFF);
        return b;
    };
    // The record count rounds up: 56 + 3*4096 + 10 bytes gives 4 records.
    const qsizetype records = (bytes.size() - 56 + 4095) / 4096;

    // A valid archive whose database has a damaged page.
    QByteArray damagedDb = DbBytes();
    ASSERT_GT(damagedDb.size(), 6 * 4096);
    // Every other byte of the fourth page is overwritten; the archive around it stays valid, so
    // only checking the database can catch it.
    for (int i = 0; i < 4096; i += 2)
        damagedDb[3 * 4096 + i] = char(0xA5);
    const QString damaged = m_out + QStringLiteral("/damaged.plkracsv");
    WriteExportFile(damaged, ArchiveOf(damagedDb), kPassword);

    struct Case {
        const char* name;
        QByteArray file;  // empty: the damaged-database file
        QString password;
        int result;
        DWORD error;
        const char* event;
    };
    // A failure in the first record, like a wrong password, gives result 1; a failure in a later
    // record, a truncated file or a bad header gives -1 with its log entry. withHeader writes a
    // little-endian 32-bit value, at offset 0 for the magic and 4 for the iteration count, and
    // 9999 is below the minimum.
    const Case cases[] = {
        {"wrong password", bytes, QStringLiteral("tëst pass"), 1, 12, nullptr},
        {"record 1 flipped", flipped(56 + 40), kPassword, 1, 12, nullptr},
        {"record 3 flipped", flipped(56 + 2 * 4096 + 300), kPassword, -1, 12, "[804] r=2"},
        {"damaged database", QByteArray(), kPassword, -1, 11, "[808] n=-1"},
        {"cut inside a record", bytes.left(bytes.size() - 7), kPassword, -1, 12, "[804] r=2"},
        {"cut at a record", bytes.left(56 + (records - 1) * 4096), kPassword, -1, 11, "[807]"},
        {"66 bytes", bytes.left(66), kPassword, -1, 11, "[806]"},
        {"55 bytes", bytes.left(55), kPassword, -1, 11, "[792]"},
        {"wrong magic", withHeader(0, 0x71A901D5u), kPassword, -1, 11, "[794] id=0x71A901D5, itr=10000"},
        {"9999 iterations", withHeader(4, 9999), kPassword, -1, 11, "[794] id=0x71A901D4, itr=9999"},
    };
    const QByteArray dbBefore = DbBytes();
    // Each refused file must leave the database open and byte-identical, send no reopen message,
    // add no plain reopen and leave nothing behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString path = damaged;
        // An empty file in the table selects the damaged-database export written above.
        if (!c.file.isEmpty()) {
            path = m_out + QStringLiteral("/case.plkracsv");
            ASSERT_TRUE(WriteFile(path, c.file));
        }
        LogCapture log;
        EXPECT_EQ(Import(path, c.password), c.result);
        EXPECT_EQ(m_lastError, c.error);
        if (c.event) {
            EXPECT_TRUE(Logged(log, c.event));
        }
        EXPECT_TRUE(m_db.IsOpen());
        EXPECT_EQ(DbBytes(), dbBefore);
        EXPECT_TRUE(m_reopenMessages.isEmpty());
        EXPECT_EQ(m_plainReopens, 1);  // the export's only
        EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(u' ').toStdString();
    }
    EXPECT_EQ(Dump(m_db), m_snapshot);
}

TEST_F(DatabaseExchangeTest, ExportOverTheDatabaseItselfIsRefused)
{
    const QString link = m_out + QStringLiteral("/link.plkracsv");
    // A symbolic link resolves to the database itself, so it is refused like the path.
    ASSERT_TRUE(QFile::link(m_dbPath, link));
    const QByteArray before = DbBytes();
    for (const QString& path : {m_dbPath, link}) {
        LogCapture log;
        EXPECT_EQ(Export(path), -1);
        EXPECT_EQ(m_lastError, DWORD(ERROR_SHARING_VIOLATION));
        EXPECT_TRUE(log.Texts().value(0).startsWith(QStringLiteral("[767] path=")));
    }
    EXPECT_TRUE(m_db.IsOpen());
    // Refused before the database is closed, so nothing was reopened.
    EXPECT_EQ(m_plainReopens, 0);  // never closed
    EXPECT_EQ(DbBytes(), before);
}

TEST_F(DatabaseExchangeTest, FailedOrCancelledExportKeepsTheOldFile)
{
    const QString file = m_out + QStringLiteral("/export.plkracsv");
    ASSERT_TRUE(WriteFile(file, "previous export"));
    const QString fresh = m_out + QStringLiteral("/fresh.plkracsv");

    // A flag set from the start stops the export during zipping, which reports
    // ERROR_REQUEST_ABORTED rather than ERROR_CANCELLED.
    auto flagSet = std::make_shared<std::atomic<int>>(1);
    auto lateFlag = std::make_shared<std::atomic<int>>(0);
    struct Case {
        const char* name;
        std::function<void(ExportState&)> tweak;
        int result;
        DWORD error;
    };
    const Case cases[] = {
        {"cancelled in the zip", [&](ExportState& st) { st.cancelFlag = flagSet; }, -2, ERROR_REQUEST_ABORTED},
        // The salt is made right before the key is derived.
        {"cancelled in the derivation",
         [&](ExportState& st) {
             *lateFlag = 0;
             st.cancelFlag = lateFlag;
             st.random = [&](void* b, std::size_t n, QString* e) {
                 // Only the salt request has this size, so the flag is set once zipping has
                 // finished and the derivation is the first step to see it.
                 if (n == ExportFile::kSaltSize)
                     *lateFlag = 1;
                 return m_crypto.GenerateRandom(b, n, e);
             };
         },
         -2, ERROR_CANCELLED},
        {"cancelled between records",
         [&](ExportState& st) {
             *lateFlag = 0;
             st.cancelFlag = lateFlag;
             st.progress = [&](qint64 done, qint64) {
                 // Two records' worth of payload has been encrypted when this fires, so the cancel
                 // lands between records.
                 if (done >= 2 * 4080)
                     *lateFlag = 1;
             };
         },
         -2, ERROR_CANCELLED},
        {"no random bytes",
         [](ExportState& st) { st.random = [](void*, std::size_t, QString*) { return FALSE; }; }, -1,
         ERROR_CRYPTO_FAILURE},
        {"closing failed",
         [this](ExportState& st) {
             st.host.closeDatabase = [this](QString* e) { return FailedClose(e); };
         },
         -1, ERROR_BUSY},
    };
    // Each case runs twice: over an existing export, which must survive, and to a new path, which
    // must not appear.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int reopensBefore = m_plainReopens;
        EXPECT_EQ(Export(file, kPassword, c.tweak), c.result);
        EXPECT_EQ(m_lastError, c.error);
        EXPECT_FALSE(m_outputWritten);
        EXPECT_EQ(ReadFile(file), QByteArray("previous export"));
        EXPECT_EQ(Export(fresh, kPassword, c.tweak), c.result);
        EXPECT_FALSE(QFile::exists(fresh));
        EXPECT_TRUE(m_db.IsOpen());
        // The database is reopened after each of the two runs, whether they failed or were
        // cancelled.
        EXPECT_EQ(m_plainReopens, reopensBefore + 2);
        EXPECT_EQ(QDir(m_out).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("export.plkracsv")});
        EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(u' ').toStdString();
    }

    // A failed reopening is the one fatal end.
    EXPECT_EQ(Export(fresh, kPassword, [](ExportState& st) { st.host.reopenDatabase = [] { return FALSE; }; }), -3);
    EXPECT_TRUE(m_outputWritten);
}

// Run by ExportKilledMidway in a child process of this test program.
TEST(DatabaseExchangeChild, DISABLED_ExportUntilKilled)
{
    const QString db = qEnvironmentVariable("PELKORA_KILL_HELPER_DB");
    ASSERT_FALSE(db.isEmpty());
    CHistoryDb history;
    CCryptoHelper crypto;
    _DB_INIT_INFO dii = Info(QStringLiteral("PLKRA"), QStringLiteral("1.2.3"));
    ASSERT_TRUE(history.Open(db, dii));
    DatabaseExchangeHost h;
    h.db = &history;
    h.crypto = &crypto;
    h.databasePath = db;
    // Reports success without reopening anything, since the child is killed before it gets there.
    h.reopenDatabase = [] { return TRUE; };
    ExportState st(h);
    st.password = kPassword;
    st.iterationSetting = kFastIterations;
    // Waits midway for the kill.
    st.progress = [](qint64 done, qint64) {
        // Prints a marker once two records are written, then sleeps so the parent can kill the
        // process mid-export.
        if (done >= 2 * 4080) {
            std::fputs("midway\n", stdout);
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::minutes(5));
        }
    };
    ExportDatabaseFile(qEnvironmentVariable("PELKORA_KILL_HELPER_TARGET"), st);
}

TEST_F(DatabaseExchangeTest, ExportKilledMidway)
{
    // Closed so the parent holds no connection while the child exports, and the bytes read next
    // are compared at the end.
    m_db.Close();
    const QByteArray dbBefore = DbBytes();
    const QString file = m_out + QStringLiteral("/export.plkracsv");
    ASSERT_TRUE(WriteFile(file, "previous export"));

    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PELKORA_KILL_HELPER_DB"), m_dbPath);
    env.insert(QStringLiteral("PELKORA_KILL_HELPER_TARGET"), file);
    // Temporary files the child makes under TMPDIR land in this test's directory.
    env.insert(QStringLiteral("TMPDIR"), m_dir.path());
    helper.setProcessEnvironment(env);
    helper.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"),
                  QStringLiteral("--gtest_filter=DatabaseExchangeChild.DISABLED_ExportUntilKilled")});
    ASSERT_TRUE(helper.waitForStarted());
    QByteArray said;
    // Waits up to a minute per read until the marker arrives.
    while (!said.contains("midway") && helper.waitForReadyRead(60000))
        said += helper.readAllStandardOutput();
    ASSERT_TRUE(said.contains("midway")) << said.toStdString();
    // Two records are in the new file beside the old one.
    ::kill(pid_t(helper.processId()), SIGKILL);
    helper.waitForFinished();

    // The old export survives a kill midway, and the database is unchanged.
    EXPECT_EQ(ReadFile(file), QByteArray("previous export"));
    EXPECT_EQ(DbBytes(), dbBefore);
}

// Run by ExportCutShortBySystemFailsAndKeepsTheOldFile in a child process:
// the file-size limit holds for the whole process.
TEST_F(DatabaseExchangeTest, DISABLED_ChildExportsUnderAFileSizeLimit)
{
    const QString full = m_out + QStringLiteral("/full.plkracsv");
    ASSERT_EQ(Export(full), 0);
    const qint64 size = QFileInfo(full).size();
    ASSERT_GT(size, 56 + 2 * 4096) << "the cut in the middle must come after the first record";
    // The full export's size decides the limit set by FileSizeCut.
    const rlim_t limit = FileSizeCut(size);

    const QString file = m_out + QStringLiteral("/export.plkracsv");
    ASSERT_TRUE(WriteFile(file, "previous export"));
    int result = 0;
    LoggedWhileLimited log;
    {
        // From the first record on: the temporary archive is whole by then.
        std::optional<FileSizeLimit> cut;
        result = Export(file, kPassword, [&](ExportState& st) {
            st.progress = [&](qint64, qint64) {
                if (!cut)
                    cut.emplace(limit);
            };
        });
    }
    EXPECT_EQ(result, -1);
    EXPECT_NE(m_lastError, DWORD(ERROR_SUCCESS));
    // Exactly one entry with code 776 is logged under the limit.
    EXPECT_EQ(log.Count(776), 1) << log.Texts().join(u'\n').toStdString();
    EXPECT_FALSE(m_outputWritten);
    EXPECT_EQ(ReadFile(file), QByteArray("previous export"));
    EXPECT_TRUE(m_db.IsOpen());
    // Only the two finished exports remain in the output folder; no partial file is left.
    EXPECT_EQ(QDir(m_out).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("export.plkracsv"), QStringLiteral("full.plkracsv")}));
    EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(u' ').toStdString();
}

TEST_F(DatabaseExchangeTest, ExportCutShortBySystemFailsAndKeepsTheOldFile)
{
    ExpectChildPassesEachFileSizeCut(QStringLiteral("DatabaseExchangeTest.DISABLED_ChildExportsUnderAFileSizeLimit"));
}

TEST_F(DatabaseExchangeTest, ADatabaseWrittenInWalModeIsSwitchedOrRefusedAndLeavesNoSideFiles)
{
    // A copy of the database with one more count, switched to WAL mode by
    // another program and closed.
    const QString walPath = m_dir.filePath(QStringLiteral("wal.plkradb"));
    ASSERT_TRUE(WriteFile(walPath, DbBytes()));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(walPath).constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL; INSERT INTO `t6` (`f1`, `f2`, `f3`, `f4`) "
                               "VALUES ('In WAL mode', 1800000000, 1.0, 1)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    const QByteArray walDb = ReadFile(walPath);
    // Bytes 18 and 19 of a SQLite header hold the write and read format versions, which are 2 in
    // WAL mode.
    ASSERT_EQ(walDb.mid(18, 2), QByteArray("\x02\x02", 2)) << "the file must be in WAL mode";
    const QString file = m_out + QStringLiteral("/wal.plkracsv");
    WriteExportFile(file, ArchiveOf(walDb), kPassword);
    QByteArray damagedDb = walDb;
    for (int i = 0; i < 4096; i += 2)
        damagedDb[3 * 4096 + i] = char(0xA5);
    const QString damaged = m_out + QStringLiteral("/wal-damaged.plkracsv");
    WriteExportFile(damaged, ArchiveOf(damagedDb), kPassword);
    const QByteArray before = DbBytes();

    // A damaged file is refused, and so is a sound one that stays in WAL
    // mode; a sound one whose reload fails is undone.
    EXPECT_EQ(Import(damaged), -1);
    EXPECT_EQ(m_lastError, DWORD(ERROR_BAD_FORMAT));
    EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(u' ').toStdString();
    {
        int switches = 0;
        // The hook makes the journal mode still read as "wal" after the one switch attempt, so a
        // sound file is refused as well.
        DatabaseExchangeTesting::SetJournalModeHook([&switches](const QString&) {
            ++switches;
            return QStringLiteral("wal");
        });
        LogCapture log;
        EXPECT_EQ(Import(file), -1);
        DatabaseExchangeTesting::SetJournalModeHook({});
        EXPECT_EQ(switches, 1);
        EXPECT_EQ(m_lastError, DWORD(ERROR_BAD_FORMAT));
        EXPECT_TRUE(Logged(log, "[808] n=-1"));
        EXPECT_EQ(DbBytes(), before);
        EXPECT_TRUE(m_reopenMessages.isEmpty());
        EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(u' ').toStdString();
    }
    // The reload after the swap, wParam 1, answers 0, so the import is undone while the other
    // messages reopen normally.
    m_reopenAnswer = [this](qintptr wParam) { return wParam == 1 ? qintptr(0) : (OpenDb() ? kDatabaseReloadedReply : 0); };
    EXPECT_EQ(Import(file), -1);
    EXPECT_EQ(DbBytes(), before);
    EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(u' ').toStdString();
    m_reopenAnswer = {};

    EXPECT_EQ(Import(file), 0);
    ASSERT_TRUE(m_db.IsOpen());
    // The import brought in the file with one more count, hence one more dumped row.
    EXPECT_EQ(Dump(m_db).size(), m_snapshot.size() + 1);
    EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(u' ').toStdString();
    m_db.Close();
    // After closing, no WAL or shared-memory side files remain beside the database.
    EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(u' ').toStdString();
}

TEST_F(DatabaseExchangeTest, FailuresDuringTheSwapPutTheOldDatabaseBack)
{
    const QString file = m_out + QStringLiteral("/export.plkracsv");
    ASSERT_EQ(Export(file), 0);
    // A row added after the export, so every failed import must leave this newer state in place.
    ASSERT_TRUE(RunSql(m_db, u"INSERT INTO `t6` (`f1`, `f2`, `f3`, `f4`) VALUES ('After export', 1800000000, 1.0, 1)"));
    const QStringList current = Dump(m_db);
    const QByteArray currentBytes = DbBytes();

    auto failMoveTo = [](const char* part) {
        // Any move whose source or target contains the text fails with EIO; 0 lets all other moves
        // through.
        FileMoveTesting::SetFailureHook([part](const QString& source, const QString& target) {
            return source.contains(QLatin1String(part)) || target.contains(QLatin1String(part)) ? EIO : 0;
        });
    };
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void(ImportState&)> tweak;
        int result;
        DWORD error;
        QList<int> messages;
        int reloadPosts;
        const char* event;
    };
    // Failing earlier sends no messages; once the new file is meant to be in place the old one is
    // put back, shown by reopen messages and one reload post.
    const Case cases[] = {
        {"closing fails", {},
         [this](ImportState& st) {
             st.host.closeDatabase = [this](QString* e) { return FailedClose(e); };
         },
         -1, ERROR_BUSY, {}, 0, "[787] desc=injected"},
        {"database to safety copy fails", [&] { failMoveTo("plkra_tmp_dbcpy_"); }, {}, -1, ERROR_GEN_FAILURE, {}, 0, "[809]"},
        {"new file into place fails", [&] { failMoveTo(".plkra-import-"); }, {}, -1, ERROR_INVALID_DATA, {0}, 1, "[811]"},
        {"reload answers 0", [this] { m_reopenAnswer = [this](qintptr w) { return w == 1 ? 0 : (OpenDb() ? kDatabaseReloadedReply : 0); }; },
         {}, -1, ERROR_INVALID_DATA, {1, 0}, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_reopenMessages.clear();
        m_reloadPosts = 0;
        m_reopenAnswer = {};
        if (c.arrange)
            c.arrange();
        LogCapture log;
        EXPECT_EQ(Import(file, kPassword, c.tweak), c.result);
        // Cleared at once, so later checks and the next case move files normally.
        FileMoveTesting::SetFailureHook({});
        EXPECT_EQ(m_lastError, c.error);
        EXPECT_EQ(m_reopenMessages, c.messages);
        EXPECT_EQ(m_reloadPosts, c.reloadPosts);
        if (c.event) {
            EXPECT_TRUE(Logged(log, c.event));
        }
        ASSERT_TRUE(m_db.IsOpen());
        EXPECT_EQ(Dump(m_db), current);
        EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(u' ').toStdString();
    }
    EXPECT_EQ(DbBytes(), currentBytes);
}

TEST_F(DatabaseExchangeTest, WhenNothingCanBePutBackTheSafetyCopyStays)
{
    const QString file = m_out + QStringLiteral("/export.plkracsv");
    ASSERT_EQ(Export(file), 0);
    ASSERT_TRUE(RunSql(m_db, u"INSERT INTO `t6` (`f1`, `f2`, `f3`, `f4`) VALUES ('After export', 1800000000, 1.0, 1)"));
    // Closed before reading so the bytes are complete, then opened again.
    m_db.Close();
    const QByteArray original = DbBytes();
    ASSERT_TRUE(OpenDb());

    struct Case {
        const char* name;
        bool copyFails;
        QList<int> messages;
        const char* event;
    };
    // Both ways leave the database closed and missing, with result -3 and exactly one safety copy
    // holding the original.
    for (const Case& c : {Case{"reload after the restore fails", false, {1, 0}, "[788] FATAL ERROR: lR=0."},
                          Case{"restoring copy fails", true, {1}, "[810] FATAL ERROR: s=\""}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_db.IsOpen() || OpenDb());
        m_reopenMessages.clear();
        // Every reopen message is answered 0, so no reload succeeds.
        m_reopenAnswer = [](qintptr) { return qintptr(0); };
        if (c.copyFails)
            FileCopyTesting::SetFailureHook([](const QString&, const QString&) { return ENOSPC; });
        LogCapture log;
        EXPECT_EQ(Import(file), -3);
        FileCopyTesting::SetFailureHook({});
        EXPECT_EQ(m_reopenMessages, c.messages);
        EXPECT_FALSE(m_db.IsOpen());
        EXPECT_FALSE(QFile::exists(m_dbPath));

        // The event names the copy, which holds the user's database.
        const QStringList copies = SafetyCopies();
        ASSERT_EQ(copies.size(), 1);
        const QString copy = m_folder + QLatin1Char('/') + copies.first();
        const QStringList texts = log.Texts();
        const auto fatal = std::find_if(texts.begin(), texts.end(),
                                        [&c](const QString& t) { return t.startsWith(QLatin1String(c.event)); });
        ASSERT_NE(fatal, texts.end()) << texts.join(u'\n').toStdString();
        EXPECT_TRUE(fatal->contains(QStringLiteral("The copy of the original DB is at: \"%1\"").arg(copy)));
        EXPECT_EQ(ReadFile(copy), original);

        // Put back by hand, as the message asks the user to.
        ASSERT_TRUE(QFile::rename(copy, m_dbPath));
        m_reopenAnswer = {};
    }
}

TEST_F(DatabaseExchangeTest, Reset)
{
    struct Case {
        const char* name;
        std::function<void(ResetState&)> tweak;
        bool failDelete;
        std::function<qintptr(qintptr)> answer;
        int result;
        bool fileKept;
        bool open;
        const char* event;
    };
    // When closing or deleting fails the database stays open with its rows; a failed reload leaves
    // it closed and deleted; a full reset reloads an empty database and resets the country once.
    const Case cases[] = {
        {"closing fails",
         [this](ResetState& st) {
             st.host.closeDatabase = [this](QString* e) { return FailedClose(e); };
         },
         false, {}, -1, true, true, "[841] desc=injected"},
        {"delete fails", {}, true, {}, -1, true, true, "[840] path="},
        {"reload fails", {}, false, [](qintptr) { return qintptr(0); }, -3, false, false, "[842] FATAL ERROR: lR=0."},
        {"reset", {}, false, {}, 0, false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_db.IsOpen() || OpenDb());
        m_reopenMessages.clear();
        m_countryResets = 0;
        m_reopenAnswer = c.answer;
        if (c.failDelete)
            FileDeleteTesting::SetUnlinkFunction([](const char*) {
                errno = EACCES;
                return -1;
            });
        const QStringList before = Dump(m_db);
        LogCapture log;
        ResetState st{Host()};
        if (c.tweak)
            c.tweak(st);
        EXPECT_EQ(ResetDatabase(st), c.result);
        FileDeleteTesting::SetUnlinkFunction(nullptr);
        EXPECT_EQ(bool(m_db.IsOpen()), c.open);
        if (c.event) {
            EXPECT_TRUE(Logged(log, c.event));
        }
        if (c.fileKept) {
            EXPECT_EQ(Dump(m_db), before);
        } else if (c.open) {
            // The reload made a new, empty database.
            EXPECT_EQ(m_countryResets, 1);
            EXPECT_EQ(m_reopenMessages, QList<int>{1});
            // A new database holds almost nothing, so fewer than three rows are dumped.
            EXPECT_LT(Dump(m_db).size(), 3);
        } else {
            EXPECT_FALSE(QFile::exists(m_dbPath));
        }
        // A closed or emptied database is replaced by a fresh filled copy for the next case.
        if (!m_db.IsOpen()) {
            m_reopenAnswer = {};
            ASSERT_TRUE(CopyFilled(m_dbPath));
            ASSERT_TRUE(OpenDb());
        }
    }
}

} // namespace

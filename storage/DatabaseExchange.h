#pragma once
// Exporting the whole history database into an export file (ExportFile.h),
// importing one in its place, and resetting the database to an empty one.
//
// The three operations run on a worker thread while the UI thread waits
// (the database is handed over to the worker for that time). They reach the
// rest of the program only through the host the state carries: the
// application binds it to its database, its crypto service, its reopening
// of the database and the main window's two private messages.
//
// Results and last errors: 0 done; -1 failed; -2 cancelled; -3 fatal (the
// database could not be put back in use); import also 1 for a wrong password.
// The last error says why: 13 missing arguments, 1235 a stopped zip step,
// 1370 a crypto failure, 11 a malformed export file, 12 a record that does
// not authenticate, 32 an export over the database itself, else the failing
// call's error. Every end but -3 leaves the database open.
//
// The states belong to the caller (the export and import dialogs) and are
// shared with the job that runs the operation. Their destructors clean up:
// the key record, the password and the work buffers are wiped, the files
// closed and the temporary files deleted; a safety copy that a fatal import
// kept stays.
#include "foundation/CancelSignal.h"
#include "foundation/WinTypes.h"
#include "storage/CryptoHelper.h"
#include "storage/ExportFile.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class CHistoryDb;
class QFile;
class WholeFileWriter;

// The main window's answer to the reopening message when the data was reloaded.
inline constexpr qintptr kDatabaseReloadedReply = 55994;

struct DatabaseExchangeHost {
    CHistoryDb* db = nullptr;
    CCryptoHelper* crypto = nullptr;
    // The database file; empty: the path the open database has.
    QString databasePath;
    // Opens the database again as after an export: no conversion, no
    // backup. Shows its own error boxes. FALSE when it failed.
    std::function<BOOL()> reopenDatabase;
    // Sends the main window its reopening message (WM_APP+13) with wParam
    // 1 (a new file is in place) or 0 (the old one is back) and returns the
    // answer, kDatabaseReloadedReply when the window reloaded its data.
    std::function<qintptr(qintptr wParam)> sendReopen;
    // Posts the main window its reload message (WM_APP+14); FALSE when it
    // could not be posted.
    std::function<BOOL()> postReload;
    // Sets the selected country in memory to 0 (the user's own) for the
    // reload after a reset.
    std::function<void()> resetCountry;
    // Closes the database; empty: CloseIfOpen of db. Either way the
    // connection is gone afterwards, also when closing reported a failure.
    std::function<BOOL(QString* error)> closeDatabase;

    QString DatabasePath() const;
    BOOL CloseDatabase(QString* error) const;
};

// The random bytes of a new export file (salt and IV).
using ExportRandomSource = std::function<BOOL(void* buffer, std::size_t length, QString* error)>;

struct ExportState {
    explicit ExportState(DatabaseExchangeHost h = {});
    ~ExportState();
    ExportState(const ExportState&) = delete;
    ExportState& operator=(const ExportState&) = delete;

    // Filled by the caller.
    DatabaseExchangeHost host;
    QString password;                 // empty: none
    DWORD iterationSetting = ExportFile::kNoPasswordIterations;  // "Pbkdf2IterExpDb"
    CancelEventPtr abortEvent;
    std::shared_ptr<const std::atomic<int>> cancelFlag;
    ExportRandomSource random;        // empty: the crypto service's
    ExportProgress progress;          // after each record, on the worker
    // Filled by the export.
    AesGcmKey key{};
    QString tempArchivePath;
    std::unique_ptr<QFile> input;
    std::unique_ptr<WholeFileWriter> output;
    ExportBuffers buffers;
    // The export file was written completely and put in place by this export.
    bool outputWritten = false;

    // The cancel flag or the abort event asks the export to stop.
    CancelSignal Stop() const { return CancelSignal(abortEvent, cancelFlag.get()); }
    // Wipes the password, the key record and the buffers and closes the
    // files now; the destructor does the same and deletes the temporary archive.
    void Wipe();
    // Deletes the temporary archive now.
    void DeleteTemporaryFiles();
};

struct ImportState {
    explicit ImportState(DatabaseExchangeHost h = {});
    ~ImportState();
    ImportState(const ImportState&) = delete;
    ImportState& operator=(const ImportState&) = delete;

    // Filled by the caller.
    DatabaseExchangeHost host;
    QString password;
    CancelEventPtr abortEvent;
    std::shared_ptr<const std::atomic<int>> cancelFlag;
    ExportProgress progress;          // after each record, on the worker
    // Filled by the import. Each path names a file the import made and the
    // destructor deletes; a fatal end empties the safety copy's path, so
    // the user's old database stays there.
    AesGcmKey key{};
    QString tempArchivePath;
    QString tempDatabasePath;
    QString safetyCopyPath;
    std::unique_ptr<QFile> input;
    std::unique_ptr<QFile> output;
    ExportBuffers buffers;

    CancelSignal Stop() const { return CancelSignal(abortEvent, cancelFlag.get()); }
    void Wipe();
    // Deletes the files the paths name now (a kept safety copy is named by none).
    void DeleteTemporaryFiles();
};

struct ResetState {
    DatabaseExchangeHost host;
};

// Writes the database into the export file at exportPath: closes the
// database, zips it into a temporary archive, encrypts the archive into a
// new file beside exportPath and renames that over exportPath once it is
// complete and on disk, then reopens the database. A failed or cancelled
// export leaves exportPath as it was. A path naming the database file
// itself is refused before anything happens (event 767, error 32).
// 0, -1, -2, -3 (the database could not be reopened, event 759).
int ExportDatabaseFile(const QString& exportPath, ExportState& state);

// Decrypts the export file into targetArchivePath (created or truncated).
// 0 decrypted; 1 the first record does not authenticate (wrong password, or
// not an export file); 2 a later record does not (damaged file); -1 failed;
// -2 cancelled. The files stay open in the state.
int DecryptDatabaseExport(const QString& exportPath, const QString& targetArchivePath, ImportState& state);

// Replaces the database with the one in the export file. The new file is
// unpacked beside the database and checked (SQLite's quick_check) before
// the database is touched; the database is then moved to a safety copy
// beside it and the new file moved into its place, and the main window
// reloads. When the reload fails the safety copy is copied back. 0, 1, -1
// (the old database is in use), -2, -3 (nothing could be put back: the
// database file is deleted so that the next start makes a new one, and the
// safety copy is kept; events 788 and 810 name it).
int ImportDatabaseFile(const QString& exportPath, ImportState& state);

// Deletes the database file and has the main window reload, which makes a
// new empty one. 0, -1, -3.
int ResetDatabase(ResetState& state);

// Whether path names the host's database file itself (the same file, links
// followed), however the two paths are written.
BOOL IsDatabaseFile(const QString& path, const DatabaseExchangeHost& host);

// The three operations behind one interface, so that a dialog can be given
// other ones by a test.
class IDatabaseExchange {
public:
    virtual ~IDatabaseExchange() = default;
    virtual int Export(const QString& exportPath, ExportState& state) = 0;
    virtual int Import(const QString& exportPath, ImportState& state) = 0;
    virtual int Reset(ResetState& state) = 0;
};

// The operations above.
IDatabaseExchange& DatabaseExchangeOperations();

namespace DatabaseExchangeTesting {
// Called with the answer of the switch of an unpacked database out of WAL
// mode ("delete" once it is switched); returns the answer the import goes
// by. Empty: the answer as it is.
using JournalModeHook = std::function<QString(const QString& answer)>;
void SetJournalModeHook(JournalModeHook hook);
} // namespace DatabaseExchangeTesting

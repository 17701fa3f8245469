/*
 * Exports, imports and resets the history database, reaching the database, the crypto service and
 * the main window only through a host of pointers and callbacks. Export closes the database, zips
 * its file into a private temporary archive, writes a header with a random IV and salt, encrypts
 * the archive record by record under a derived key, commits the output, and then reopens the
 * database whatever the result. Import decrypts an export into a temporary archive and unpacks its
 * single entry beside the database. It then takes the unpacked file out of WAL mode and runs
 * quick_check, moves the old file to a numbered safety copy and moves the new file into its place;
 * if the reload fails, the safety copy is copied back. The state objects carry paths, open files,
 * the key and the buffers from step to step, and their destructors wipe and delete what is left.
 */
#include "storage/DatabaseExchange.h"

#include "foundation/Clock.h"
#include "foundation/EventLog.h"
#include "foundation/FileCopy.h"
#include "foundation/FileDelete.h"
#include "foundation/FileMove.h"
#include "foundation/LastError.h"
#include "foundation/PrivateTempFolder.h"
#include "foundation/TextUtils.h"
#include "foundation/WholeFileWriter.h"
#include "storage/DbLocation.h"
#include "storage/HistoryDb.h"
#include "storage/ZipJob.h"

#include <QFile>
#include <QFileInfo>

#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace ExportFile;

// Safety copies that may already lie in the folder are never replaced; the
// next free number is taken instead.
constexpr int kSafetyCopyAttempts = 100;

// Both paths name one existing file (the same device and inode; links count).
bool SameFile(const QString& a, const QString& b)
{
    struct stat sa {};
    struct stat sb {};
    // Empty paths never match, and a path that cannot be stat'ed, such as a file not yet created,
    // counts as a different file, so an export to a new name passes.
    return !a.isEmpty() && !b.isEmpty() && ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The database is put back in use after an end that is not fatal; when
// that fails the end becomes fatal. The last error of the operation stays
// unless the reopening failed.
int Reopened(const DatabaseExchangeHost& host, int result, const QString& dbPath)
{
    // The error is read before the reopening callback can overwrite it, and it is restored only
    // when reopening succeeds. A fatal end therefore reports whatever error the reopening left:
    // result -1 stays -1 after a good reopen, and becomes -3 after a failed one.
    const DWORD error = GetLastError();
    // An unset callback is treated as a failed reopening.
    if (!host.reopenDatabase || !host.reopenDatabase()) {
        gEventLog.Log(759, "FATAL ERROR: path=\"%s\"", dbPath);
        return -3;
    }
    SetLastError(error);
    return result;
}

// Every cancelled path returns -2, with the reason as last error: ERROR_REQUEST_ABORTED for a
// stopped zip step, ERROR_CANCELLED elsewhere.
int Cancelled(DWORD error)
{
    SetLastError(error);
    return -2;
}

void CloseFile(std::unique_ptr<QFile>& file)
{
    // A null pointer is left untouched; otherwise the file is closed before the object is
    // destroyed.
    if (file)
        file->close();
    file.reset();
}

void DeleteTemporary(QString& path)
{
    // The path is cleared even when the deletion fails, so later cleanup does not try the same
    // name again.
    if (!path.isEmpty())
        DeleteFileForce(path);
    path.clear();
}

// "plkra_tmp_dbcpy_<local date and time>.plkradb" in folder; a later
// attempt, after that name was taken, adds its number.
QString SafetyCopyName(const QString& folder, int attempt)
{
    const QDateTime now = Clock::NowLocal();
    const QDate d = now.date();
    const QTime t = now.time();
    // Attempt 0 adds no suffix; attempt 3 ends the name in "_3" before ".plkradb".
    QString name = FormatString(u"plkra_tmp_dbcpy_%04u-%02u-%02u_%02u-%02u-%02u-%03u", unsigned(d.year()),
                                unsigned(d.month()), unsigned(d.day()), unsigned(t.hour()), unsigned(t.minute()),
                                unsigned(t.second()), unsigned(t.msec()));
    if (attempt > 0)
        name += FormatString(u"_%d", attempt);
    return folder + QLatin1Char('/') + name + QStringLiteral(".plkradb");
}

// Moves the database to a new safety copy beside it; its path, or empty
// with the last error of the move.
QString MoveToSafetyCopy(const QString& dbPath, QString& lastTried)
{
    // The copy goes into the database's own folder, so the move stays on one device.
    const QString folder = QFileInfo(dbPath).absolutePath();
    // Only ERROR_ALREADY_EXISTS moves on to the next number. Any other failure stops at once,
    // leaving lastTried as the target that failed, which the caller logs.
    for (int attempt = 0; attempt < kSafetyCopyAttempts; ++attempt) {
        lastTried = SafetyCopyName(folder, attempt);
        if (MoveFileOnDevice(dbPath, lastTried, FALSE))
            return lastTried;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    return QString();
}

// Whether the header of the SQLite file at path says it is in WAL mode
// (file format versions 2 at offsets 18 and 19).
bool InWalMode(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    // A file that cannot be opened or is shorter than 20 bytes reports false. LeaveWalMode then
    // leaves it alone, and the quick check decides.
    return header.size() == 20 && (header.at(18) == 2 || header.at(19) == 2);
}

// The hook is written through SetJournalModeHook and read on the import's worker, so both sides
// take this mutex.
std::mutex g_journalModeHookMutex;
DatabaseExchangeTesting::JournalModeHook g_journalModeHook;

QString JournalModeAnswer(const QString& answer)
{
    std::lock_guard<std::mutex> lock(g_journalModeHookMutex);
    // With no hook set, SQLite's answer passes through unchanged.
    return g_journalModeHook ? g_journalModeHook(answer) : answer;
}

// Puts a database written in WAL mode back in the rollback-journal mode of
// this program's own files. A file in WAL mode gets two side files
// ("-wal", "-shm") from every connection, which a read-only one cannot
// remove, and in the database's place it would keep part of its data
// beside it. False when the file could not be switched.
bool LeaveWalMode(const QString& path)
{
    // A file already in rollback-journal mode needs no read-write connection.
    if (!InWalMode(path))
        return true;
    CHistoryDb db;
    if (!db.OpenFile(path, SQLITE_OPEN_READWRITE))
        return false;
    QString mode;
    const bool ok = db.Query(u"PRAGMA journal_mode=DELETE") == 1 && db.GetColumnText(0, mode) &&
                    JournalModeAnswer(mode) == u"delete";
    // The statement is finalized and the connection closed before returning, so no handle holds
    // the file while it is checked and moved.
    db.FinalizeQuery();
    db.Close();
    return ok;
}

// Deletes what SQLite may have made beside the database file at path.
void DeleteSideFiles(const QString& path)
{
    // Missing side files are skipped, and failed deletions are not reported.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QString side = path + QLatin1String(suffix);
        if (QFileInfo::exists(side))
            DeleteFileForce(side);
    }
}

// SQLite's own check of the pages and indexes of the file, read-only.
bool PassesQuickCheck(const QString& path)
{
    CHistoryDb db;
    if (!db.OpenFile(path, SQLITE_OPEN_READONLY))
        return false;
    QString verdict;
    // quick_check's first row must be exactly "ok"; any other text, or no row, fails the file.
    const bool ok = db.Query(u"PRAGMA quick_check") == 1 && db.GetColumnText(0, verdict) && verdict == u"ok";
    db.FinalizeQuery();
    db.Close();
    return ok;
}

// Runs with the database already closed, and the caller reopens it. Every failure returns before
// Commit, so exportPath keeps its previous content.
int ExportClosedDatabase(const QString& exportPath, const QString& dbPath, ExportState& st)
{
    const CancelSignal stop = st.Stop();

    st.tempArchivePath = PrivateTempFolder::CreateFile(u"plkra-export-", u".zip");
    CZipJob zip(stop);
    // When no temporary archive could be made, the zip step is counted as result 2 and logged as
    // ZR_NOFILE.
    const int zipped = st.tempArchivePath.isEmpty()
                           ? 2
                           : zip.ZipFiles({ZipItem(dbPath, QString::fromUtf16(kArchiveEntryName))}, st.tempArchivePath);
    // Result 1 from the zip job means the stop signal was seen.
    if (zipped == 1)
        return Cancelled(ERROR_REQUEST_ABORTED);
    if (zipped != 0) {
        const DWORD code = st.tempArchivePath.isEmpty() ? DWORD(ZR_NOFILE) : zip.GetLastZipResult();
        gEventLog.Log(760, "zRes=%d: %s. Path=\"%s\"", code, FormatZipResult(code), dbPath);
        return -1;
    }

    ExportFileHeader header;
    header.iterations = ExportIterationCount(st.password, st.iterationSetting);
    // A stop requested by now ends the export before the archive is opened.
    if (stop.IsSet())
        return Cancelled(ERROR_CANCELLED);

    st.input = std::make_unique<QFile>(st.tempArchivePath);
    if (!st.input->open(QIODevice::ReadOnly)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        gEventLog.Log(765, "path=\"%s\"", st.tempArchivePath);
        return -1;
    }
    // The size bounds how much EncryptExportRecords reads from the archive.
    const qint64 size = st.input->size();
    if (size < 0) {
        SetLastError(ERROR_READ_FAULT);
        gEventLog.Log(766, "h=0x%p, path=\"%s\"", static_cast<const void*>(st.input.get()), st.tempArchivePath);
        return -1;
    }
    // The new file is written beside the old one and replaces it only once
    // it is complete; until then the user's previous export stays as it was.
    st.output = std::make_unique<WholeFileWriter>(exportPath);
    // The export holds the whole history, whether a password protects it or
    // not: it is the user's alone, like the database.
    if (!st.output->Open(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        if (GetLastError() != ERROR_ACCESS_DENIED)
            SetLastError(ERROR_CANNOT_MAKE);
        gEventLog.Log(767, "path=\"%s\"", exportPath);
        return -1;
    }

    // A random source set in the state replaces the crypto service's. The lambda holds st by
    // reference and is used only within this call.
    const ExportRandomSource random = st.random ? st.random : [&st](void* b, std::size_t n, QString* e) {
        return st.host.crypto->GenerateRandom(b, n, e);
    };
    QString error;
    // IV and salt go into the header before key derivation, which is given the header.
    if (!random(header.iv, kIvSize, &error)) {
        gEventLog.Log(763, "desc=%s", error);
        SetLastError(ERROR_CRYPTO_FAILURE);
        return -1;
    }
    if (!random(header.salt, kSaltSize, &error)) {
        gEventLog.Log(764, "desc=%s", error);
        SetLastError(ERROR_CRYPTO_FAILURE);
        return -1;
    }

    const int derived = DeriveExportKey(*st.host.crypto, st.password, header, st.key, stop, &error);
    // -2 from derivation is a stop; any other non-zero value is a failure, logged with its code.
    if (derived == -2)
        return Cancelled(ERROR_CANCELLED);
    if (derived != 0) {
        gEventLog.Log(762, "r=%d, desc=%s", derived, error);
        SetLastError(ERROR_CRYPTO_FAILURE);
        return -1;
    }

    if (!st.buffers.AllocateIn()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        gEventLog.LogCode(768);
        return -1;
    }
    if (!st.buffers.AllocateOut()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        gEventLog.LogCode(772);
        return -1;
    }
    // The encoded header is written first, exactly kHeaderSize bytes, and the records follow it.
    std::uint8_t headerBytes[kHeaderSize];
    header.Encode(headerBytes);
    if (st.output->write(reinterpret_cast<const char*>(headerBytes), kHeaderSize) != kHeaderSize) {
        SetLastError(ERROR_WRITE_FAULT);
        gEventLog.Log(769, "path=\"%s\", sz=%u", exportPath, DWORD(kHeaderSize));
        return -1;
    }

    ExportRecordOutcome outcome;
    if (!EncryptExportRecords(*st.input, size, *st.output, *st.host.crypto, st.key, st.buffers, stop, outcome,
                              st.progress)) {
        // Each failed step has its own event. Only Stopped returns -2; every other step returns
        // -1.
        switch (outcome.step) {
        case ExportRecordOutcome::Stopped: return Cancelled(ERROR_CANCELLED);
        case ExportRecordOutcome::ReadFailed:
            gEventLog.Log(771, "path=\"%s\", sz1=%u, sz2=%u", st.tempArchivePath, outcome.size1, outcome.size2);
            break;
        case ExportRecordOutcome::CryptoFailed: gEventLog.Log(773, "ln=%u, desc=%s", outcome.size1, outcome.desc); break;
        case ExportRecordOutcome::IvFailed: gEventLog.LogCode(774); break;
        case ExportRecordOutcome::KeyFailed: gEventLog.LogCode(775); break;
        default:
            gEventLog.Log(776, "path=\"%s\", sz1=%u, sz2=%u", exportPath, outcome.size1, outcome.size2);
            break;
        }
        return -1;
    }
    // Flushed to disk and renamed over the target.
    if (!st.output->Commit()) {
        gEventLog.Log(776, "path=\"%s\", sz1=%u, sz2=%u", exportPath, DWORD(0), DWORD(0));
        return -1;
    }
    // outputWritten is set only after Commit, so it tells the caller that exportPath now holds
    // this export.
    st.outputWritten = true;
    SetLastError(ERROR_SUCCESS);
    return 0;
}

// Expects st.input already open on the export file. Reads and checks the header, derives the key,
// and decrypts the records after the header into target.
int DecryptOpened(const QString& exportPath, const QString& target, ImportState& st)
{
    const CancelSignal stop = st.Stop();
    const qint64 size = st.input->size();
    if (size < 0) {
        SetLastError(ERROR_READ_FAULT);
        gEventLog.Log(791, "s=\"%s\", d=\"%s\"", exportPath, target);
        return -1;
    }
    // A file shorter than a header cannot be an export; it fails with ERROR_BAD_FORMAT before
    // anything is read.
    if (size < kHeaderSize) {
        SetLastError(ERROR_BAD_FORMAT);
        gEventLog.Log(792, "sz=%I64d, s=\"%s\", d=\"%s\"", size, exportPath, target);
        return -1;
    }
    std::uint8_t headerBytes[kHeaderSize];
    const qint64 got = st.input->read(reinterpret_cast<char*>(headerBytes), kHeaderSize);
    if (got != kHeaderSize) {
        SetLastError(ERROR_READ_FAULT);
        gEventLog.Log(793, "sz=%d, s=\"%s\", d=\"%s\"", int(got), exportPath, target);
        return -1;
    }
    const ExportFileHeader header = ExportFileHeader::Decode(headerBytes);
    // A header that IsAcceptable rejects ends the import before the key is derived; its magic and
    // iteration count are logged.
    if (!header.IsAcceptable()) {
        SetLastError(ERROR_BAD_FORMAT);
        gEventLog.Log(794, "id=0x%X, itr=%d, s=\"%s\", d=\"%s\"", header.magic, int(header.iterations), exportPath, target);
        return -1;
    }

    QString error;
    const int derived = DeriveExportKey(*st.host.crypto, st.password, header, st.key, stop, &error);
    if (derived == -2)
        return Cancelled(ERROR_CANCELLED);
    // A derivation failure other than a stop is reported as kErrorNotAuthentic.
    if (derived != 0) {
        gEventLog.Log(796, "r=%d, s=\"%s\", d=\"%s\", desc=%s", derived, exportPath, target, error);
        SetLastError(kErrorNotAuthentic);
        return -1;
    }

    st.output = std::make_unique<QFile>(target);
    if (!st.output->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        SetLastError(st.output->error() == QFileDevice::PermissionsError ? ERROR_ACCESS_DENIED : ERROR_CANNOT_MAKE);
        gEventLog.Log(795, "s=\"%s\", d=\"%s\"", exportPath, target);
        return -1;
    }
    if (!st.buffers.AllocateIn()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        gEventLog.LogCode(797);
        return -1;
    }
    if (!st.buffers.AllocateOut()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        gEventLog.LogCode(798);
        return -1;
    }

    ExportRecordOutcome outcome;
    // Only the bytes after the header are handed to record decryption: for a file of kHeaderSize +
    // n bytes, n.
    if (DecryptExportRecords(*st.input, size - kHeaderSize, *st.output, *st.host.crypto, st.key, st.buffers, stop,
                             outcome, st.progress)) {
        SetLastError(ERROR_SUCCESS);
        return 0;
    }
    switch (outcome.step) {
    case ExportRecordOutcome::Stopped: return Cancelled(ERROR_CANCELLED);
    // The failing record's number separates the results: record 1 gives 1 (wrong password or not
    // an export), any later record gives 2 (damaged file). Both set kErrorNotAuthentic.
    case ExportRecordOutcome::NotAuthentic: SetLastError(kErrorNotAuthentic); return outcome.record == 1 ? 1 : 2;
    case ExportRecordOutcome::ShortRecord:
        gEventLog.Log(806, "sz=%I64d, s=\"%s\", d=\"%s\"", outcome.remaining, exportPath, target);
        break;
    case ExportRecordOutcome::ReadFailed:
        gEventLog.Log(799, "sz1=%u, sz2=%u, s=\"%s\", d=\"%s\"", outcome.size1, outcome.size2, exportPath, target);
        break;
    case ExportRecordOutcome::CryptoFailed:
        gEventLog.Log(800, "rs=%d, ln=%u, s=\"%s\", d=\"%s\", desc=%s", 2, outcome.size1, exportPath, target, outcome.desc);
        break;
    case ExportRecordOutcome::IvFailed: gEventLog.LogCode(801); break;
    case ExportRecordOutcome::KeyFailed: gEventLog.LogCode(802); break;
    default:
        gEventLog.Log(803, "s=\"%s\", d=\"%s\", sz1=%u, sz2=%u", exportPath, target, outcome.size1, outcome.size2);
        break;
    }
    return -1;
}

// Puts the safety copy back in place of the database and has the main
// window reload it. -1 when the old database is in use again, -3 when not.
int RestoreSafetyCopy(ImportState& st, const QString& dbPath)
{
    const DatabaseExchangeHost& h = st.host;
    // The safety copy is copied, not moved, so it still exists if the reload below fails.
    if (CopyFileReplacing(st.safetyCopyPath, dbPath)) {
        // wParam 0 tells the window that the old file is back.
        const qintptr reply = h.sendReopen(0);
        if (reply == kDatabaseReloadedReply) {
            // A reload message that cannot be posted is only logged. The result stays -1 with
            // ERROR_INVALID_DATA, because the old database is in use again.
            if (!h.postReload || !h.postReload())
                gEventLog.LogId(837);
            SetLastError(ERROR_INVALID_DATA);
            return -1;
        }
        gEventLog.Log(788,
                      "FATAL ERROR: lR=%d. Will reset DB to recover the app! The copy of the original DB is at: \"%s\", "
                      "you may want to rename it and move it to \"%s\" manually before restarted the app. Something on "
                      "your system prevented this automatic recovery :(",
                      int(reply), st.safetyCopyPath, dbPath);
        // On this fatal end the connection is closed and the database file deleted, so the next
        // start creates a new one; the log names where the safety copy lies.
        h.CloseDatabase(nullptr);
        if (!DeleteFileForce(dbPath))
            gEventLog.Log(812, "CRITICAL: path=\"%s\"", dbPath);
    } else {
        const DWORD error = GetLastError();
        gEventLog.Log(810,
                      "FATAL ERROR: s=\"%s\", d=\"%s\". Will reset DB to recover the app! The copy of the original DB is "
                      "at: \"%s\", you may want to rename it and move it to \"%s\" manually before restarted the app. "
                      "Something on your system prevented this automatic recovery :(",
                      st.safetyCopyPath, dbPath, st.safetyCopyPath, dbPath);
        h.CloseDatabase(nullptr);
        if (!DeleteFileForce(dbPath))
            gEventLog.Log(813, "CRITICAL: path=\"%s\"", dbPath);
        // The last error stays that of the failed copy, not of the close or delete.
        SetLastError(error);
    }
    // The user's database lives on in the safety copy: it is not deleted.
    st.safetyCopyPath.clear();
    return -3;
}

// Requires st.tempArchivePath to hold the decrypted archive. Unpacks and checks the new database,
// then swaps it in for the open one.
int ImportArchive(ImportState& st, const QString& dbPath)
{
    const DatabaseExchangeHost& h = st.host;
    const QString folder = QFileInfo(dbPath).absolutePath();

    // The new database is unpacked beside the old one: private like it, and
    // on its file system, so that the swap is two renames.
    int count = 0;
    CZipJob zip(st.Stop());
    // The name is reserved by creating a unique file in the database's folder. Its descriptor is
    // closed at once, and the extraction writes the archive entry under that file name.
    const int fd = PrivateTempFolder::CreateUniqueFile(folder, u".plkra-import-", u".tmp", st.tempDatabasePath);
    // 2 stands for "not attempted" when no file could be reserved, and is logged as ZR_NOFILE.
    int extracted = 2;
    if (fd >= 0) {
        ::close(fd);
        const QList<ZipItem> selection = {
            ZipItem(QString::fromUtf16(kArchiveEntryName), QFileInfo(st.tempDatabasePath).fileName())};
        extracted = zip.ExtractFile(st.tempArchivePath, {}, folder, &selection, &count);
    }
    if (extracted == 1)
        return Cancelled(ERROR_REQUEST_ABORTED);
    if (extracted != 0) {
        const DWORD code = fd < 0 ? DWORD(ZR_NOFILE) : zip.GetLastUnzipResult();
        gEventLog.Log(807, "n=%d, zRes=%d: %s. Path=\"%s\", dir=\"%s\"", count, code, FormatZipResult(code),
                      st.tempArchivePath, folder);
        return -1;
    }
    // Exactly one file must come out, and it must be the reserved one.
    if (count != 1 || !FileExists(st.tempDatabasePath)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        gEventLog.Log(808, "n=%d, path=\"%s\"", count, st.tempDatabasePath);
        return -1;
    }
    // A damaged file must not take the place of the user's database, even
    // when its schema still reads.
    const bool sound = LeaveWalMode(st.tempDatabasePath) && PassesQuickCheck(st.tempDatabasePath);
    // Side files are deleted whether or not the checks passed, so none stay in the database folder
    // or lie beside the file once it takes the database's place.
    DeleteSideFiles(st.tempDatabasePath);
    if (!sound) {
        SetLastError(ERROR_BAD_FORMAT);
        gEventLog.Log(808, "n=%d, path=\"%s\"", -1, st.tempDatabasePath);
        return -1;
    }

    QString error;
    // The database is closed only after the new file has passed its checks. If closing fails, the
    // old file is untouched and is reopened.
    if (!h.CloseDatabase(&error)) {
        gEventLog.Log(787, "desc=%s", error);
        return Reopened(h, -1, dbPath);
    }
    QString tried;
    // The old database is moved rather than copied, so the swap needs no room for a second copy.
    st.safetyCopyPath = MoveToSafetyCopy(dbPath, tried);
    if (st.safetyCopyPath.isEmpty()) {
        gEventLog.Log(809, "s=\"%s\", d=\"%s\"", dbPath, tried);
        return Reopened(h, -1, dbPath);
    }
    // Both moves stay on one file system. The cleared temporary path keeps the destructor from
    // deleting the new database.
    if (MoveFileOnDevice(st.tempDatabasePath, dbPath, FALSE)) {
        st.tempDatabasePath.clear();
        // wParam 1 tells the window that a new file is in place. Any other reply than
        // kDatabaseReloadedReply counts as a failed reload, and the old database is put back.
        if (h.sendReopen(1) == kDatabaseReloadedReply) {
            // safetyCopyPath is left set, so the state's destructor deletes the old database once
            // the import has succeeded.
            SetLastError(ERROR_SUCCESS);
            return 0;
        }
        // The window's connection is closed before the safety copy is copied over the new file.
        h.CloseDatabase(nullptr);
    } else {
        gEventLog.Log(811, "s=\"%s\", d=\"%s\"", st.tempDatabasePath, dbPath);
    }
    return RestoreSafetyCopy(st, dbPath);
}

// Forwards each interface call to the free function for the same operation.
class Operations final : public IDatabaseExchange {
public:
    int Export(const QString& exportPath, ExportState& state) override { return ExportDatabaseFile(exportPath, state); }
    int Import(const QString& exportPath, ImportState& state) override { return ImportDatabaseFile(exportPath, state); }
    int Reset(ResetState& state) override { return ResetDatabase(state); }
};

} // namespace

QString DatabaseExchangeHost::DatabasePath() const
{
    // databasePath wins when set; otherwise the open database is asked, and with neither set the
    // result is empty.
    QString path = databasePath;
    if (path.isEmpty() && db)
        db->GetPath(path);
    return path;
}

BOOL DatabaseExchangeHost::CloseDatabase(QString* error) const
{
    // closeDatabase wins when set; with neither it nor db set, there is nothing to close and TRUE
    // is returned.
    if (closeDatabase)
        return closeDatabase(error);
    return db ? db->CloseIfOpen(error) : TRUE;
}

ExportState::ExportState(DatabaseExchangeHost h) : host(std::move(h)) {}

ExportState::~ExportState()
{
    CLastErrorSaver keep;
    // Wipe closes the input file before the temporary archive it reads is deleted.
    Wipe();
    DeleteTemporaryFiles();
}

void ExportState::DeleteTemporaryFiles() { DeleteTemporary(tempArchivePath); }

// Called by the destructor and possibly earlier by the owner. Afterwards the password is empty and
// input and output are null.
void ExportState::Wipe()
{
    WipeString(password);
    password.clear();
    key.Wipe();
    buffers.Free();
    if (input)
        input->close();
    input.reset();
    // An output that was not committed is discarded with its temporary file.
    output.reset();
}

ImportState::ImportState(DatabaseExchangeHost h) : host(std::move(h)) {}

ImportState::~ImportState()
{
    CLastErrorSaver keep;
    Wipe();
    DeleteTemporaryFiles();
}

void ImportState::DeleteTemporaryFiles()
{
    // A fatal import has already cleared safetyCopyPath, so the user's old database survives here.
    // After a successful import, the same call deletes it.
    DeleteTemporary(tempArchivePath);
    DeleteTemporary(tempDatabasePath);
    DeleteTemporary(safetyCopyPath);
}

void ImportState::Wipe()
{
    WipeString(password);
    password.clear();
    key.Wipe();
    buffers.Free();
    CloseFile(input);
    CloseFile(output);
}

int ExportDatabaseFile(const QString& exportPath, ExportState& st)
{
    const DatabaseExchangeHost& h = st.host;
    // These checks run before the database is closed. A missing db, crypto service or reopening
    // callback fails with ERROR_INVALID_DATA and leaves the database open.
    if (exportPath.isEmpty() || !h.db || !h.crypto || !h.reopenDatabase) {
        SetLastError(ERROR_INVALID_DATA);
        return -1;
    }
    const QString dbPath = h.DatabasePath();
    // An export path naming the database itself is refused, since the committed output would be
    // renamed over the file being zipped.
    if (SameFile(exportPath, dbPath)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        gEventLog.Log(767, "path=\"%s\"", exportPath);
        return -1;
    }
    QString error;
    if (!h.CloseDatabase(&error)) {
        gEventLog.Log(758, "desc=%s", error);
        return Reopened(h, -1, dbPath);
    }
    const int result = ExportClosedDatabase(exportPath, dbPath, st);
    // The files are done with before the database is opened again.
    if (st.input)
        st.input->close();
    st.output.reset();
    // The database is reopened after success, failure and cancellation alike.
    return Reopened(h, result, dbPath);
}

int DecryptDatabaseExport(const QString& exportPath, const QString& targetArchivePath, ImportState& st)
{
    if (exportPath.isEmpty() || targetArchivePath.isEmpty() || !st.host.crypto) {
        // The logged pointer is null for each argument that was empty.
        gEventLog.Log(789, "p1=0x%p, p2=0x%p", exportPath.isEmpty() ? nullptr : static_cast<const void*>(exportPath.utf16()),
                      targetArchivePath.isEmpty() ? nullptr : static_cast<const void*>(targetArchivePath.utf16()));
        SetLastError(ERROR_INVALID_DATA);
        return -1;
    }
    st.input = std::make_unique<QFile>(exportPath);
    if (!st.input->open(QIODevice::ReadOnly)) {
        // A permissions error becomes ERROR_ACCESS_DENIED; any other open failure becomes
        // ERROR_FILE_NOT_FOUND.
        SetLastError(st.input->error() == QFileDevice::PermissionsError ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
        gEventLog.Log(790, "s=\"%s\", d=\"%s\"", exportPath, targetArchivePath);
        return -1;
    }
    return DecryptOpened(exportPath, targetArchivePath, st);
}

int ImportDatabaseFile(const QString& exportPath, ImportState& st)
{
    const DatabaseExchangeHost& h = st.host;
    // The database stays open during decryption; only ImportArchive closes it, after the new file
    // has passed its checks.
    if (exportPath.isEmpty() || !h.sendReopen || !h.db || !h.crypto) {
        SetLastError(ERROR_INVALID_DATA);
        return -1;
    }
    const QString dbPath = h.DatabasePath();

    st.tempArchivePath = PrivateTempFolder::CreateFile(u"plkra-import-", u".zip");
    // A temporary archive that could not be created counts as a failed decryption.
    const int decrypted = st.tempArchivePath.isEmpty() ? -1 : DecryptDatabaseExport(exportPath, st.tempArchivePath, st);
    // -2 and 1 pass through unchanged; 2 and -1 are logged and both become -1.
    if (decrypted == -2 || decrypted == 1)
        return decrypted;
    if (decrypted != 0) {
        gEventLog.Log(804, "r=%d, path=\"%s\"", decrypted, exportPath);
        return -1;
    }
    // Both files are closed before unzipping, so the archive is complete on disk and not held
    // open.
    CloseFile(st.input);
    CloseFile(st.output);
    return ImportArchive(st, dbPath);
}

int ResetDatabase(ResetState& st)
{
    const DatabaseExchangeHost& h = st.host;
    if (!h.sendReopen) {
        SetLastError(ERROR_INVALID_DATA);
        return -1;
    }
    const QString dbPath = h.DatabasePath();
    QString error;
    if (!h.CloseDatabase(&error)) {
        gEventLog.Log(841, "desc=%s", error);
        return Reopened(h, -1, dbPath);
    }
    const BOOL deleted = DeleteFileForce(dbPath);
    // The delete's error is kept before the reset and the reload can change the last error.
    const DWORD deleteError = GetLastError();
    if (!deleted)
        gEventLog.Log(840, "path=\"%s\"", dbPath);
    // The country is reset before the reload, so the window loads with the user's own.
    if (h.resetCountry)
        h.resetCountry();
    const qintptr reply = h.sendReopen(1);
    if (reply == kDatabaseReloadedReply) {
        // A successful reload after a failed delete still returns -1 with the delete's error,
        // because the old file was reloaded.
        SetLastError(deleted ? ERROR_SUCCESS : deleteError);
        return deleted ? 0 : -1;
    }
    gEventLog.Log(842, "FATAL ERROR: lR=%d. Will reset DB to recover the app! path=\"%s\"", int(reply), dbPath);
    // On a fatal end the connection is closed and the file deleted, so the next start makes a new
    // database.
    h.CloseDatabase(nullptr);
    if (!DeleteFileForce(dbPath))
        gEventLog.Log(843, "CRITICAL: path=\"%s\"", dbPath);
    return -3;
}

BOOL IsDatabaseFile(const QString& path, const DatabaseExchangeHost& host)
{
    // An empty database path, or a path that cannot be stat'ed, yields FALSE.
    return SameFile(path, host.DatabasePath()) ? TRUE : FALSE;
}

void DatabaseExchangeTesting::SetJournalModeHook(JournalModeHook hook)
{
    std::lock_guard<std::mutex> lock(g_journalModeHookMutex);
    // Setting an empty hook makes the import go by SQLite's answer unchanged.
    g_journalModeHook = std::move(hook);
}

IDatabaseExchange& DatabaseExchangeOperations()
{
    // A function-local static, created on first call and shared by every caller.
    static Operations operations;
    return operations;
}

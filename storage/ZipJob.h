#pragma once
// Zipping files and extracting entries, cancellable and without half-written
// results.
//
// The archive is written to a temporary file beside it and renamed into place
// only when it is complete: a failed or stopped zip leaves no archive and an
// existing file of that name as it was. Extracted files are written the same
// way. The cancel signal is polled before every file and before every chunk
// of a file, so one large file can be stopped too.
//
// Entry names are UTF-8. Names ending in ".Z", ".zip", ".zoo", ".arc", ".lzh",
// ".arj", ".gz" or ".tgz" are stored without compression.
//
// Archive passwords are not supported: the zip format's own encryption is
// weak, and the reader cannot decrypt it. A non-empty password is refused
// (2, ZR_ARGS, ERROR_NOT_SUPPORTED).
#include "foundation/CancelSignal.h"
#include "foundation/WinTypes.h"
#include "foundation/ZipItem.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>

// Result codes of the last archive writer and reader call.
enum : DWORD {
    ZR_OK = 0,
    ZR_NOFILE = 0x00000200,    // a file could not be created or opened
    ZR_NOALLOC = 0x00000300,   // out of memory
    ZR_WRITE = 0x00000400,     // writing a file failed
    ZR_CORRUPT = 0x00000700,   // the archive is damaged or not a zip archive
    ZR_READ = 0x00000800,      // reading a file failed
    ZR_ARGS = 0x00010000,      // bad argument, including an unsafe entry or target name
    ZR_FLATE = 0x05000000,     // compression failed
};

class CZipJob {
public:
    // Space an extraction always leaves free on the target's file system.
    static constexpr std::uint64_t kExtractReserve = 64ull * 1024 * 1024;

    // The signal is shared with whoever stops the job; a default one never stops it.
    explicit CZipJob(CancelSignal abort = CancelSignal()) : m_abort(std::move(abort)) {}
    ~CZipJob() = default;

    BOOL IsAborted() const { return m_abort.IsSet(); }

    // Adds each file (source path) under its target name, or under the file's
    // bare name when that is empty, in order.
    // 0 done (ERROR_SUCCESS); 1 stopped (ERROR_REQUEST_ABORTED); 2 failed
    // (the last error says why, GetLastZipResult the writer's code).
    int ZipFiles(const QList<ZipItem>& items, const QString& archivePath, QStringView password = {});

    // Extracts into targetFolder (empty: the current folder). With a selection,
    // an entry is taken when a selection's source equals its name ignoring
    // case, and is written under the selection's target name (empty: its own
    // name); without one every entry is written under its own name. Names
    // that are absolute, carry a drive prefix or a ".." component are refused
    // (2, ZR_ARGS, ERROR_INVALID_NAME). extracted gets the number of entries written.
    // An entry is written up to its declared size only: more data is a
    // damaged archive (2, ZR_CORRUPT, ERROR_INVALID_DATA). An entry larger
    // than the free space of the target folder less kExtractReserve is
    // refused before anything is written (2, ZR_WRITE, ERROR_DISK_FULL), so a
    // small archive cannot fill the disk.
    // 0 done; 1 stopped (ERROR_REQUEST_ABORTED); 2 failed.
    int ExtractFile(const QString& archivePath, QStringView password, const QString& targetFolder,
                    const QList<ZipItem>* selection, int* extracted);

    DWORD GetLastZipResult() const { return m_zipResult; }
    DWORD GetLastUnzipResult() const { return m_unzipResult; }

private:
    struct Stream;
    int AddFile(void* zip, Stream& stream, const QString& sourcePath, const QString& entryName, DWORD& winError);
    int ExtractCurrent(void* unzip, Stream& stream, const QString& targetPath, std::uint64_t declaredSize,
                       DWORD& winError);

    CancelSignal m_abort;
    DWORD m_zipResult = ZR_OK;
    DWORD m_unzipResult = ZR_OK;
};

// The text for a result code, at most 255 characters. The last error is kept.
QString FormatZipResult(DWORD code);

namespace ZipJobTesting {
// Replaces the free space an extraction sees in a folder (bytes; negative:
// unknown, nothing is refused). Empty: the file system's own figure.
using FreeSpaceSource = std::function<std::int64_t(const QString& folder)>;
void SetFreeSpaceSource(FreeSpaceSource source);
} // namespace ZipJobTesting

#pragma once
// Writing a file whole: the bytes go to a new file in the target's folder,
// which takes the target's place only when every byte was written and is on
// disk. Until then, and after any failure, a file that was at the path stays
// as it was.
//
// Every failed write counts, a short one too, and fails the commit. (A
// QSaveFile alone does not do that: a write that fails while it flushes its
// buffer in commit() goes unreported, and the short file replaces the old
// one.) The writer is unbuffered: each write reaches the system at once, so
// a caller that buffers gets its failure where it writes.
#include "foundation/WinTypes.h"

#include <QByteArray>
#include <QFileDevice>
#include <QIODevice>
#include <QString>

#include <memory>

class QSaveFile;

class WholeFileWriter final : public QIODevice {
public:
    explicit WholeFileWriter(const QString& path);
    // Discards the new file unless it was committed.
    ~WholeFileWriter() override;
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    // Creates the new file and opens this device for writing. The file gets
    // permissions when they are given, else those of the file it replaces
    // (the default of a new file when there is none). FALSE with the last
    // error set.
    BOOL Open(QFileDevice::Permissions permissions = {});
    // Puts the new file in the target's place once all writes succeeded and
    // the data is flushed to disk. FALSE with the last error of the first
    // failure; the new file is gone then and the target untouched. TRUE
    // with last error 0.
    BOOL Commit();
    // Drops the new file; the target stays as it was.
    void Cancel();

    // The error of the first failed write or open; 0 while all went well.
    DWORD Error() const { return m_error; }
    const QString& Path() const { return m_path; }

    // Writes bytes as the whole new content of path. FALSE with the last
    // error set; the file at path is then as it was.
    static BOOL Write(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions = {});

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    // Remembers the first failure (errno when the call left one, else
    // fallback) and sets it as the last error.
    DWORD Fail(DWORD fallback);

    QString m_path;
    std::unique_ptr<QSaveFile> m_file;
    DWORD m_error = 0;
};

namespace WholeFileWriterTesting {
using FlushFunction = int (*)(int fd);
// Replaces the call that puts the new file's bytes on disk before it takes
// the target's place (fsync: 0, else -1 with errno set); returns the
// previous one. nullptr restores the system's.
FlushFunction SetFlushFunction(FlushFunction fn);
} // namespace WholeFileWriterTesting

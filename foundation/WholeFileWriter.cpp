/*
 * Wraps a QSaveFile in an unbuffered QIODevice: Open creates the new file, each write() reaches
 * writeData, which loops until all bytes are out, and Commit flushes through the replaceable
 * g_flush before QSaveFile::commit puts the file in place. Fail keeps only the first error in
 * m_error; once it is set, writes are refused and Commit cancels.
 */
#include "foundation/WholeFileWriter.h"

#include "foundation/LastError.h"

#include <QSaveFile>

#include <atomic>
#include <cerrno>

#include <unistd.h>

namespace {
std::atomic<WholeFileWriterTesting::FlushFunction> g_flush{&::fsync};
}

WholeFileWriterTesting::FlushFunction WholeFileWriterTesting::SetFlushFunction(FlushFunction fn)
{
    // A null function falls back to fsync, so g_flush is never null when Commit calls it.
    return g_flush.exchange(fn ? fn : &::fsync);
}

WholeFileWriter::WholeFileWriter(const QString& path) : m_path(path) {}

WholeFileWriter::~WholeFileWriter()
{
    // Cancel runs under the saver so that destruction leaves the caller's last error as it was.
    CLastErrorSaver keep;
    Cancel();
}

DWORD WholeFileWriter::Fail(DWORD fallback)
{
    // Read first, before any later call can change errno; Open, writeData and Commit clear errno
    // beforehand so that a stale value is not blamed.
    const int err = errno;
    if (m_error == 0)
        m_error = err != 0 ? ErrnoToWinError(err) : fallback;
    SetLastError(m_error);
    return m_error;
}

BOOL WholeFileWriter::Open(QFileDevice::Permissions permissions)
{
    Cancel();
    m_error = 0;
    m_file = std::make_unique<QSaveFile>(m_path);
    errno = 0;
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        Fail(m_file->error() == QFileDevice::PermissionsError ? ERROR_ACCESS_DENIED : ERROR_CANNOT_MAKE);
        m_file.reset();
        return FALSE;
    }
    errno = 0;
    if (permissions && !m_file->setPermissions(permissions)) {
        Fail(ERROR_ACCESS_DENIED);
        Cancel();
        return FALSE;
    }
    // Opens this device so that write() passes through to writeData; the QSaveFile itself was
    // opened above.
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

qint64 WholeFileWriter::readData(char*, qint64) { return -1; }

qint64 WholeFileWriter::writeData(const char* data, qint64 size)
{
    if (!m_file || m_error != 0)
        return -1;
    qint64 done = 0;
    while (done < size) {
        errno = 0;
        const qint64 n = m_file->write(data + done, size - done);
        // A zero-byte write counts as a failure too, so the loop cannot spin.
        if (n <= 0) {
            Fail(m_file->error() == QFileDevice::ResourceError ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
            return -1;
        }
        done += n;
    }
    return done;
}

BOOL WholeFileWriter::Commit()
{
    if (!m_file) {
        SetLastError(m_error != 0 ? m_error : DWORD(ERROR_INVALID_HANDLE));
        return FALSE;
    }
    if (m_error != 0) {
        const DWORD error = m_error;
        Cancel();
        SetLastError(error);
        return FALSE;
    }
    // commit() syncs too, but does not say when that failed.
    errno = 0;
    if (g_flush.load()(m_file->handle()) != 0) {
        Fail(ERROR_WRITE_FAULT);
        const DWORD error = m_error;
        Cancel();
        SetLastError(error);
        return FALSE;
    }
    errno = 0;
    const bool committed = m_file->commit();
    if (!committed)
        Fail(ERROR_WRITE_FAULT);
    // The QSaveFile is dropped and the device closed whether or not commit succeeded.
    m_file.reset();
    QIODevice::close();
    if (!committed)
        return FALSE;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

void WholeFileWriter::Cancel()
{
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();
    }
    if (isOpen())
        QIODevice::close();
}

BOOL WholeFileWriter::Write(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions)
{
    WholeFileWriter file(path);
    if (!file.Open(permissions))
        return FALSE;
    if (file.write(bytes) != bytes.size()) {
        // Falls back when write() failed without recording an error in m_error.
        const DWORD error = file.Error() != 0 ? file.Error() : DWORD(ERROR_WRITE_FAULT);
        file.Cancel();
        SetLastError(error);
        return FALSE;
    }
    return file.Commit();
}

#pragma once
// The thread's last-error value. It carries the Windows error numbers that the
// program's result codes and log lines are defined in, so that an error read
// back by a caller means the same thing on every platform.
#include "foundation/WinTypes.h"

enum : DWORD {
    ERROR_SUCCESS = 0,
    ERROR_INVALID_FUNCTION = 1,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_PATH_NOT_FOUND = 3,
    ERROR_TOO_MANY_OPEN_FILES = 4,
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_HANDLE = 6,
    ERROR_NOT_ENOUGH_MEMORY = 8,
    ERROR_BAD_FORMAT = 11,
    ERROR_INVALID_DATA = 13,
    ERROR_OUTOFMEMORY = 14,
    ERROR_NOT_SAME_DEVICE = 17,
    ERROR_NOT_READY = 21,
    ERROR_CRC = 23,
    ERROR_WRITE_FAULT = 29,
    ERROR_READ_FAULT = 30,
    ERROR_GEN_FAILURE = 31,
    ERROR_SHARING_VIOLATION = 32,
    ERROR_LOCK_VIOLATION = 33,
    ERROR_HANDLE_EOF = 38,
    ERROR_HANDLE_DISK_FULL = 39,
    ERROR_NOT_SUPPORTED = 50,
    ERROR_FILE_EXISTS = 80,
    ERROR_CANNOT_MAKE = 82,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_BROKEN_PIPE = 109,
    ERROR_BUFFER_OVERFLOW = 111,
    ERROR_DISK_FULL = 112,
    ERROR_INSUFFICIENT_BUFFER = 122,
    ERROR_INVALID_NAME = 123,
    ERROR_DIR_NOT_EMPTY = 145,
    ERROR_BUSY = 170,
    ERROR_BAD_PATHNAME = 161,
    ERROR_INVALID_ORDINAL = 182,
    ERROR_ALREADY_EXISTS = 183,
    ERROR_ENVVAR_NOT_FOUND = 203,
    ERROR_FILENAME_EXCED_RANGE = 206,
    ERROR_NO_DATA = 232,
    ERROR_MORE_DATA = 234,
    ERROR_WAIT_TIMEOUT = 258,
    ERROR_NO_MORE_ITEMS = 259,
    ERROR_INVALID_ADDRESS = 487,
    ERROR_ARITHMETIC_OVERFLOW = 534,
    ERROR_TIMEOUT = 1460,
    ERROR_NO_ASSOCIATION = 1155,
    ERROR_NOT_FOUND = 1168,
    ERROR_CANCELLED = 1223,
    ERROR_REQUEST_ABORTED = 1235,
    ERROR_SOME_NOT_MAPPED = 1301,
    ERROR_LOCAL_USER_SESSION_KEY = 1303,
    ERROR_REVISION_MISMATCH = 1306,
    // Any failure of the cryptographic service.
    ERROR_CRYPTO_FAILURE = 1370,
    ERROR_INVALID_WINDOW_HANDLE = 1400,
    ERROR_RESOURCE_NOT_FOUND = 1812,
    ERROR_DATATYPE_MISMATCH = 1629,
    ERROR_EMPTY = 4306,
    ERROR_INVALID_STATE = 5023,
};

DWORD GetLastError() noexcept;
void SetLastError(DWORD code) noexcept;

// Maps an errno value to the nearest Windows error number.
DWORD ErrnoToWinError(int err) noexcept;
// Sets the last error from errno (or the given errno value) and returns it.
DWORD SetLastErrorFromErrno(int err) noexcept;

// Keeps the thread's last error across a scope: code that logs or cleans up
// must not change what the caller reads afterwards.
class CLastErrorSaver {
public:
    CLastErrorSaver() noexcept : m_saved(GetLastError()) {}
    ~CLastErrorSaver() { SetLastError(m_saved); }
    CLastErrorSaver(const CLastErrorSaver&) = delete;
    CLastErrorSaver& operator=(const CLastErrorSaver&) = delete;
    DWORD Saved() const noexcept { return m_saved; }
    // Replaces the value that is restored at the end of the scope.
    void Set(DWORD code) noexcept { m_saved = code; }

private:
    DWORD m_saved;
};

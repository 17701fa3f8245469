/*
 * Keeps a per-thread last-error number in the Windows numbering and turns errno values into that
 * numbering. SetLastErrorFromErrno chains the two: it maps the errno value and then stores the
 * result.
 */
#include "foundation/LastError.h"

#include <cerrno>

namespace {
// Each thread has its own value and starts at ERROR_SUCCESS, so a SetLastError on one thread is
// never seen by GetLastError on another.
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

DWORD GetLastError() noexcept { return t_lastError; }

void SetLastError(DWORD code) noexcept { t_lastError = code; }

DWORD ErrnoToWinError(int err) noexcept
{
    // Several errno values fold into one code (EACCES, EPERM and EROFS all give
    // ERROR_ACCESS_DENIED), so the mapping cannot be reversed.
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EBUSY: return ERROR_BUSY;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    case ECANCELED: return ERROR_CANCELLED;
    case EAGAIN: return ERROR_LOCK_VIOLATION;
    case EIO: return ERROR_GEN_FAILURE;
    case ENOTSUP: return ERROR_NOT_SUPPORTED;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    // Any errno not listed gives ERROR_GEN_FAILURE, the same code as EIO.
    default: return ERROR_GEN_FAILURE;
    }
}

DWORD SetLastErrorFromErrno(int err) noexcept
{
    const DWORD code = ErrnoToWinError(err);
    SetLastError(code);
    return code;
}

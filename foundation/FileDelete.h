#pragma once
// Deleting a file whatever its permission bits.
#include "foundation/WinTypes.h"

#include <QString>

// Deletes the file at path. A read-only file is made writable first and gets
// its old mode back when the delete fails. An empty path, a missing file or a
// missing folder count as success. Directories are not deleted
// (ERROR_ACCESS_DENIED). The last error is the delete's: ERROR_SUCCESS,
// ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND on success.
BOOL DeleteFileForce(const QString& path);

namespace FileDeleteTesting {
using UnlinkFunction = int (*)(const char* path);
// Replaces the system call that removes the file; returns the previous one.
// nullptr restores the system's.
UnlinkFunction SetUnlinkFunction(UnlinkFunction fn);
} // namespace FileDeleteTesting

#pragma once
// Moving a file to another name on the same file system. A move is one
// rename: the file is at exactly one of its two names whatever happens, and
// it is never copied.
#include "foundation/WinTypes.h"

#include <QString>

#include <functional>

// Renames source to target. Without replace an existing target is never
// replaced: the move fails with ERROR_ALREADY_EXISTS and nothing changes.
// A target on another file system fails with ERROR_NOT_SAME_DEVICE (17).
// The target's folder is flushed to disk afterwards, so the new name
// survives a power cut. FALSE with the last error set on failure; both
// files are then as they were.
BOOL MoveFileOnDevice(const QString& source, const QString& target, BOOL replace);

// Flushes the folder's entries to disk, so that a file created in it or
// renamed into it keeps its name after a power cut. Failures are ignored.
void SyncFolder(const QString& folder);

namespace FileMoveTesting {
// Called before every move with its source and target; a non-zero errno
// value makes the move fail with it before anything changes. Empty: no hook.
using FailureHook = std::function<int(const QString& source, const QString& target)>;
void SetFailureHook(FailureHook hook);
} // namespace FileMoveTesting

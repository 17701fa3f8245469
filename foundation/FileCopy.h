#pragma once
// Copying a file over another without ever leaving half a file in place.
#include "foundation/WinTypes.h"

#include <QString>

#include <functional>

// Copies source to target, replacing target when it exists. The copy is
// written to a new file in target's folder, flushed to disk and then renamed
// over target, so target is either what it was or a complete copy. The copy
// takes the permission bits mode, or source's when mode is -1. FALSE with
// the last error set on failure; target is then untouched.
BOOL CopyFileReplacing(const QString& source, const QString& target, int mode = -1);

namespace FileCopyTesting {
// Called before every copy with its source and target; a non-zero errno value
// makes the copy fail with it before anything is written. Empty: no hook.
using FailureHook = std::function<int(const QString& source, const QString& target)>;
void SetFailureHook(FailureHook hook);
} // namespace FileCopyTesting

#pragma once
// Files and folders that hold the user's own data (the cash history, the
// settings): only the user may read them. New ones are made so from the
// start; a file that exists already is never touched unless a caller asks
// for RestrictToOwner, since the user may have placed it on purpose.
#include "foundation/WinTypes.h"

#include <QString>

// Makes the folder and every missing parent, each with mode 0700. An
// existing folder keeps its mode. TRUE when the folder exists afterwards;
// FALSE with the last error set.
BOOL MakePrivateFolder(const QString& path);

// Creates an empty file with mode 0600 when nothing is at the path (a link
// there is not followed). A file that exists is left as it is. TRUE when
// there is a file at the path afterwards; FALSE with the last error set.
BOOL CreatePrivateFile(const QString& path);

// Takes group and other access away from the user's own file or folder (0600
// or 0700 at most); links and what belongs to others are left alone. TRUE
// when nothing was left to do or it was done.
BOOL RestrictToOwner(const QString& path);

#pragma once
// The program's private temporary folder: $XDG_RUNTIME_DIR/pelkora, or
// /tmp/pelkora-<uid> when the session has no runtime folder. Only the user
// may enter it (mode 0700, owned by the user), so no other account can read,
// replace or pre-create the files in it. New files are created exclusively
// under unpredictable names. A file that keeps a fixed name (a report that
// each new one overwrites, the report's print icon) is written whole under a
// new name and renamed over the old one.
//
// Note that a runtime folder is emptied when the user's last session ends.
#include "foundation/WinTypes.h"

#include <QString>
#include <QStringView>

namespace PrivateTempFolder {

// The folder this session uses, without making it.
QString Location();

// The folder, made when missing. A folder that exists must be a real
// directory (not a link) owned by the user; wider permissions of the user's
// own folder are narrowed to 0700. Empty, with the last error set, when the
// folder cannot be made or is not safe.
QString Path();

// Creates a new file in folder, exclusively and with mode 0600, named prefix,
// 32 random hex digits, suffix. Returns the open descriptor (the caller
// closes it) and sets path; -1 with the last error set on failure.
int CreateUniqueFile(const QString& folder, QStringView prefix, QStringView suffix, QString& path);

// A new empty file in the private folder; its path, or empty with the last error set.
QString CreateFile(QStringView prefix, QStringView suffix);

// Creates a new folder in parent, exclusively and with mode 0700, named
// prefix followed by 32 random hex digits. Returns its path, or empty with
// the last error set.
QString CreateUniqueFolder(const QString& parent, QStringView prefix);

} // namespace PrivateTempFolder

#pragma once
// The download-origin marks a browser leaves on a downloaded file (extended
// attributes user.xdg.origin.url and user.xdg.referrer.url), removed from the
// program's own file at start-up so that desktops do not warn about it.
#include <QString>

// path empty: the running program. With remove FALSE the marks are only looked for.
// 0 no mark, 1 found (and removed when asked), 2 removal failed,
// -1 the file cannot be read, -2 the file system has no extended attributes.
int RemoveZoneIdentifier(const QString& path, bool remove);

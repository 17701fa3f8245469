#!/usr/bin/env bash
# Brings the Russian translation of the window texts in step with the code:
# new texts are added (unfinished, to be translated in Qt Linguist or by
# hand), texts gone from the code are dropped. Run after changing a window
# text; the build compiles the file (lrelease) and builds it in.
# Usage: update-translations.sh [ts file] (default: the program's own)
set -euo pipefail
cd "$(dirname "$0")/.."
ts=${1:-resources/translations/pelkora_ru.ts}
lupdate=${LUPDATE:-$(command -v lupdate || true)}
[[ -n "$lupdate" ]] || lupdate=/usr/lib/qt6/bin/lupdate
# The windows' code, and the error messages of foundation/ErrorText.cpp.
"$lupdate" -silent -locations none -no-obsolete -extensions cpp,h app mainwnd dialogs foundation/ErrorText.cpp \
  -ts "$ts"

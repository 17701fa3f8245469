#!/usr/bin/env bash
# The Russian translation is in step with the code and complete: lupdate over
# the sources changes nothing in it, and no text is left unfinished.
# Usage: check-in-step.sh <source dir> <lupdate>
set -euo pipefail
src=$1
ts=$src/resources/translations/pelkora_ru.ts
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$ts" "$work/pelkora_ru.ts"
LUPDATE=$2 bash "$src/scripts/update-translations.sh" "$work/pelkora_ru.ts" 2>/dev/null
if ! diff -u "$ts" "$work/pelkora_ru.ts"; then
  echo "The translation is not in step with the code: run scripts/update-translations.sh and translate what it adds." >&2
  exit 1
fi
if grep -n 'type="unfinished"\|<translation></translation>' "$ts"; then
  echo "These texts have no Russian translation yet." >&2
  exit 1
fi

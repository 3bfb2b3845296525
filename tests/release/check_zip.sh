#!/usr/bin/env bash
# Unpacks a Windows release ZIP and checks what a user receives: exactly the
# two programs, the guide and the licence; both programs stripped and
# carrying the project's version in their version resource; the guide readable in a
# browser and naming every message that the tool can show.
#   tests/release/check_zip.sh ZIP
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"
root=$(repo_root)
zip=$(realpath "$1")

version=$(sed -nE 's/^project\(k318 VERSION ([0-9.]+).*/\1/p' "$root/CMakeLists.txt")
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

[ "$(basename "$zip")" = "k318-$version-win64.zip" ] || fail "$(basename "$zip") is not k318-$version-win64.zip"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cmake -E tar xf "$zip")
top="$work/k318-$version-win64"
expected="LICENSE.txt dialog.png guide-ja.html guide-ja.md k318-convert.exe k318.exe"
actual=$(cd "$top" 2>/dev/null && find . -type f -printf '%P\n' | LC_ALL=C sort | xargs)
[ "$actual" = "$expected" ] || fail "the ZIP holds [$actual], not [$expected]"

# windres prints a resource's non-ASCII text as UTF-16 escapes; these are
# those of 点→点マーカ, which both descriptions carry.
description_escapes='\\x70b9\\x2192\\x70b9\\x30de\\x30fc\\x30ab'
for program in k318.exe k318-convert.exe; do
    resources=$(x86_64-w64-mingw32-windres -i "$top/$program" -O rc 2>&1) || {
        fail "$program: no resources to read"
        continue
    }
    for line in \
        "FILEVERSION ${version//./, }" \
        "VALUE \"ProductName\", \"k318\"" \
        "VALUE \"FileVersion\", \"$version\"" \
        "VALUE \"ProductVersion\", \"$version\"" \
        "VALUE \"OriginalFilename\", \"$program\"" \
        "VALUE \"Translation\", 0x411, 1200"; do
        grep -qF "$line" <<<"$resources" || fail "$program: no $line in its version resource"
    done
    grep -qE "VALUE \"FileDescription\", L\"k318\\\\xff0d$description_escapes" <<<"$resources" ||
        fail "$program: its description is not the Japanese one"
    # Windows 7, 8, 8.1, and 10 and 11; the ANSI code page is the exchange
    # file's, so neither program may change it.
    for os in 35138b9a-5d96-4fbd-8e2d-a2440225f93a 4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 \
        1f676c76-80e1-4239-95bb-83d0f6d0da78 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a; do
        grep -qF "supportedOS Id=\"\"{$os}\"\"" <<<"$resources" ||
            fail "$program: its manifest does not declare the Windows version {$os}"
    done
    ! grep -qF '<activeCodePage' <<<"$resources" || fail "$program: its manifest sets the active code page"
    debug_sections=$(x86_64-w64-mingw32-objdump -h "$top/$program" | grep -c ' \.debug' || true)
    [ "$debug_sections" -eq 0 ] || fail "$program: $debug_sections debug sections, not stripped"
done

x86_64-w64-mingw32-windres -i "$top/k318.exe" -O rc 2>/dev/null | grep -qF '>PerMonitorV2, PerMonitor</dpiAwareness>' ||
    fail "k318.exe: its manifest does not declare per-monitor dpi awareness"

guide="$top/guide-ja.html"
iconv -f UTF-8 -t UTF-8 "$guide" >/dev/null 2>&1 || fail "guide-ja.html is not UTF-8"
for html in '<meta charset="utf-8">' '<html lang="ja">' '<img src="dialog.png"' \
    '<title>k318－点→点マーカ 使い方</title>'; do
    grep -qF "$html" "$guide" || fail "guide-ja.html lacks $html"
done
# Every message of the tool, quoted whole as the user reads it, from the
# list in app/include/app/messages.h.
(cd "$root" && cmake --preset native >/dev/null && cmake --build --preset native --target k318-messages >/dev/null)
mapfile -t messages < <("$root/build/native/tools/k318-messages")
[ ${#messages[@]} -ge 4 ] || fail "only ${#messages[@]} messages from k318-messages"
# A tab stands for the system's words for a cause, which the guide describes
# in their place: both parts are then quoted in one line.
for message in "${messages[@]}"; do
    if [[ $message == *$'\t'* ]]; then
        grep -F "「${message%%$'\t'*}" "$guide" | grep -qF "${message#*$'\t'}」" ||
            fail "guide-ja.html does not quote 「${message/$'\t'/…}」"
    else
        grep -qF "「$message」" "$guide" || fail "guide-ja.html does not quote 「$message」"
    fi
done

grep -qs '^MIT License' "$top/LICENSE.txt" || fail "LICENSE.txt is not the MIT licence"
grep -qsF 'Copyright (c) 2026 the k318 authors' "$top/LICENSE.txt" || fail "LICENSE.txt names no copyright holder"

if [ "$failures" -gt 0 ]; then
    echo "release ZIP: $failures checks FAILED"
    exit 1
fi
echo "release ZIP: k318-$version-win64.zip holds both programs at version $version, the guide and the licence"

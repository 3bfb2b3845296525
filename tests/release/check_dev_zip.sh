#!/usr/bin/env bash
# Unpacks the Windows development ZIP in a fresh folder and uses it as a tool
# author would: the template builds with its one command and its tool gives
# the expected answer under Wine through jwc-run.exe; a project of one's own
# (tests/consumer) cross-builds against the package with the ZIP's toolchain
# file, which confines the search to its roots; the C example builds with the
# C header and the import library alone. No program or DLL needs a DLL that
# Windows does not bring. Given a Linux build of jwc-run too, it also runs the
# template's Windows program with it, through Wine, as a tool author on
# Linux would.
#   tests/release/check_dev_zip.sh ZIP [LINUX_JWC_RUN]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"
root=$(repo_root)
zip=$(realpath "$1")
linux_jwc_run=${2:+$(realpath "$2")}
wine_env

version=$(sed -nE 's/^project\(k318 VERSION ([0-9.]+).*/\1/p' "$root/CMakeLists.txt")
name="jww-exchange-$version-win64-dev"
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
run() {
    local log
    if ! log=$("$@" 2>&1); then
        fail "$* failed:"
        echo "$log" | tail -n 30
        return 1
    fi
}

[ "$(basename "$zip")" = "$name.zip" ] || fail "$(basename "$zip") is not $name.zip"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cmake -E tar xf "$zip")
dev="$work/$name"
# The headers are those of the library's public include folders, C++ and C.
headers=$(cd "$root/exchange/include" && find . -name '*.h' -printf 'include/%P\n'
    cd "$root/exchange/c/include" && find . -name '*.h' -printf 'include/%P\n')
expected="README.md bin/jwc-generate.exe bin/jwc-run.exe bin/jww_exchange.dll $headers
lib/cmake/jww_exchange/jww-exchange-mingw-w64.cmake lib/cmake/jww_exchange/jww_exchangeConfig.cmake
lib/cmake/jww_exchange/jww_exchangeConfigVersion.cmake
lib/cmake/jww_exchange/jww_exchangeTargets-release.cmake
lib/cmake/jww_exchange/jww_exchangeTargets.cmake lib/jww_exchange.lib lib/libjww_exchange.a
lib/libk318_platform.a lib/libk318_util.a share/jww_exchange/c/README.md
share/jww_exchange/c/jww_exchange.py share/jww_exchange/c/move_lines.c template/CMakeLists.txt
template/CMakePresets.json template/add_frame.cpp template/run_tool.cmake
template/testdata/add_frame_in.txt template/testdata/add_frame_out.txt"
actual=$(cd "$dev" 2>/dev/null && find . -type f -printf '%P\n' | LC_ALL=C sort | xargs)
expected=$(xargs -n1 <<<"$expected" | LC_ALL=C sort | xargs)
[ "$actual" = "$expected" ] || fail "the ZIP holds [$actual], not [$expected]"

# The template, with its one command: configure, build, and its test, which
# runs the tool under Wine through jwc-run.exe and compares the answer.
pushd "$dev/template" >/dev/null
run cmake --workflow --preset windows || true
popd >/dev/null

# The same Windows program run by jwc-run for Linux, which starts it through
# the Wine that WINE names.
if [ -n "$linux_jwc_run" ]; then
    WINE="$root/scripts/wine-run" run cmake -D "JWC_RUN=$linux_jwc_run" -D EMULATOR= \
        -D "PROGRAM=$dev/template/build/add_frame.exe" \
        -D "INPUT=$dev/template/testdata/add_frame_in.txt" \
        -D "EXPECTED=$dev/template/testdata/add_frame_out.txt" -D "WORK_DIR=$work/linux-run" \
        -P "$root/examples/run_tool.cmake" || true
fi

# A project of one's own, with the ZIP's toolchain file.
toolchain="$dev/lib/cmake/jww_exchange/jww-exchange-mingw-w64.cmake"
consumer="$work/consumer"
if run cmake -S "$root/tests/consumer" -B "$consumer" -G Ninja --toolchain "$toolchain" \
    -D CMAKE_BUILD_TYPE=Release && run cmake --build "$consumer"; then
    run cmake -D "JWC_RUN=$dev/bin/jwc-run.exe" -D "EMULATOR=$root/scripts/wine-run" \
        -D "PROGRAM=$consumer/ring_points.exe" -D "INPUT=$root/examples/testdata/add_frame_in.txt" \
        -D "EXPECTED=$root/tests/consumer/ring_points_answer.txt" -D "WORK_DIR=$work/consumer-run" \
        -P "$root/examples/run_tool.cmake" || true
fi

# The C example, with the C header and the import library alone; the DLL
# goes beside it.
c_tool="$work/move_lines.exe"
if run x86_64-w64-mingw32-gcc-posix -std=c11 -Wall -Werror -I "$dev/include" \
    "$dev/share/jww_exchange/c/move_lines.c" "$dev/lib/jww_exchange.lib" -o "$c_tool"; then
    run cmake -D "JWC_RUN=$dev/bin/jwc-run.exe" -D "EMULATOR=$root/scripts/wine-run" \
        -D "PROGRAM=$c_tool" -D "COMPANIONS=$dev/bin/jww_exchange.dll" \
        -D "INPUT=$root/exchange/c/example/testdata/move_lines_in.txt" \
        -D "EXPECTED=$root/exchange/c/example/testdata/move_lines_answer.txt" \
        -D "WORK_DIR=$work/c-run" -P "$root/examples/run_tool.cmake" || true
fi

# Every program and DLL needs only what Windows brings.
system_dlls=" kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll
 comctl32.dll comdlg32.dll msvcrt.dll ucrtbase.dll ntdll.dll ws2_32.dll shlwapi.dll version.dll "
for binary in "$dev"/bin/*.exe "$dev"/bin/*.dll "$dev/template/build/add_frame.exe" \
    "$consumer/ring_points.exe" "$c_tool"; do
    [ -f "$binary" ] || continue
    for dll in $(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^\s*DLL Name: //p'); do
        lower=${dll,,}
        [ "$binary" = "$c_tool" ] && [ "$lower" = jww_exchange.dll ] && continue
        [[ $system_dlls == *" $lower "* || $lower == api-ms-win-* ]] ||
            fail "$(basename "$binary") needs $dll"
    done
done
[ -f "$dev/template/build/add_frame.exe" ] || fail "the template built no add_frame.exe"

if [ "$failures" -gt 0 ]; then
    echo "development ZIP: $failures checks FAILED"
    exit 1
fi
echo "development ZIP: $name.zip builds its template, a project of one's own and the C example, which run under Wine${linux_jwc_run:+ (the template also by jwc-run for Linux)} with no DLL but the system's"

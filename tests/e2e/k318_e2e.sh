#!/usr/bin/env bash
# End-to-end tests of the real k318.exe: Wine in a virtual X server, driven
# with key presses and mouse clicks as a person would, with the exchange and
# settings files checked byte for byte afterwards.
#
# usage: tests/e2e/k318_e2e.sh [k318.exe [CASE...]]
# Needs Wine, Xvfb, xdotool, ImageMagick's import and a Japanese font
# (scripts/test installs them), and beside k318.exe the Windows build's
# k318-convert.exe and hold-file.exe, and the native build's jwc-generate
# and k318-convert (paths in K318_CONVERT_EXE, K318_HOLD_FILE_EXE,
# JWC_GENERATE and K318_NATIVE_CONVERT when they lie elsewhere). Leaves screenshots of the dialog in build/e2e/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"
root=$(repo_root)
exe=$(realpath "${1:-$root/build/windows/app/win32/k318.exe}")
convert_exe=${K318_CONVERT_EXE:-$root/build/windows/app/k318-convert.exe}
hold_file_exe=${K318_HOLD_FILE_EXE:-$root/build/windows/tests/hold-file.exe}
jwc_generate=${JWC_GENERATE:-$root/build/native/tools/jwc-generate}
native_convert=${K318_NATIVE_CONVERT:-$root/build/native/app/k318-convert}
out=$root/build/e2e
title='k318－点→点マーカ'
wine_env
export LC_ALL=ja_JP.UTF-8

passed=0
failed=0
# The dpi that the Wine prefix shows the dialog at; the dialog's layout is
# given for 96 and scaled to it.
dpi=96
pid=""
xvfb_pid=""
holder_pid=""

# ---------------------------------------------------------------------------
# Virtual X server and Wine

cleanup() {
    [ "$dpi" -eq 96 ] || set_dpi 96 || true
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    [ -n "$holder_pid" ] && kill "$holder_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

start_x_server() {
    rm -rf "$out" && mkdir -p "$out/work"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$out/display" 2>"$out/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$out/display" ] && break
        sleep 0.1
    done
    [ -s "$out/display" ] || { echo "Xvfb did not start"; cat "$out/xvfb.log"; exit 1; }
    export DISPLAY=":$(head -n1 "$out/display")"
}

# The screen's dpi as Windows keeps it in the registry; false when the
# registry would not take it, after a few tries (a wineserver that is just
# ending refuses the first).
set_dpi() {
    dpi=$1
    local key try
    for key in 'HKCU\Control Panel\Desktop' \
        'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
        for try in 1 2 3; do
            "$root/scripts/wine-run" reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f \
                >/dev/null 2>&1 && continue 2
            sleep 1
        done
        echo "  cannot set LogPixels to $dpi in $key"
        return 1
    done
}

prepare_prefix() {
    "$root/scripts/wine-run" cmd /c exit >/dev/null 2>&1 || true
    wine_japanese_fonts
}

# ---------------------------------------------------------------------------
# The program and its window

# A fresh program folder for one case: k318.exe, and the given exchange and
# settings files when there are any.
new_folder() {
    folder="$out/work/$1"
    mkdir -p "$folder"
    cp "$exe" "$folder/k318.exe"
}

launch() {
    (cd "$folder" && exec "$root/scripts/wine-run" explorer /desktop=k318e2e,800x600 k318.exe \
        >"$folder/wine.log" 2>&1) &
    pid=$!
    window=$(timeout 60 xdotool search --sync --onlyvisible --name "^$title\$" | head -n1)
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # The program's screen position is its place on the Wine desktop.
    local desktop
    desktop=$(xdotool search --name '^k318e2e - ' | head -n1)
    left=$(($(absolute X "$window") - $(absolute X "$desktop")))
    top=$(($(absolute Y "$window") - $(absolute Y "$desktop")))
    # The border is as wide on the left as on the right and below; the
    # caption takes the rest of the height.
    frame=$(((WIDTH - $(scaled 326)) / 2))
    caption=$((HEIGHT - $(scaled 177) - frame))
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    sleep 0.5
}

# A length of the 96-dpi layout at the dpi in force, rounded as the
# program's MulDiv rounds it.
scaled() {
    echo $((($1 * dpi + 48) / 96))
}

# Absolute X or Y of a window on the X screen.
absolute() {
    xwininfo -id "$2" | sed -n "s/^ *Absolute upper-left $1: *//p"
}

# Clicks at a point of the client area; further xdotool commands may follow
# in the same breath.
click() {
    local x=$1 y=$2
    shift 2
    xdotool mousemove --window "$window" $((frame + x)) $((caption + y)) click 1 "$@"
}

click_ok() { click 46 157 "$@"; }
click_cancel() { click 165 157; }
click_scale() { click 108 76; }

click_close_box() {
    xdotool mousemove --window "$window" $((WIDTH - frame - 9)) $((caption / 2 + frame / 2)) click 1
}

type_scale() {
    click_scale
    xdotool key End shift+Home
    xdotool type --delay 40 -- "$1"
}

# Waits until the program has ended; false when it is still running.
wait_for_exit() {
    for _ in $(seq 600); do
        kill -0 "$pid" 2>/dev/null || { wait "$pid" || true; pid=""; return 0; }
        sleep 0.1
    done
    return 1
}

still_open() {
    sleep 1
    kill -0 "$pid" 2>/dev/null && xdotool search --onlyvisible --name "^$title\$" >/dev/null
}

# A minimised window shrinks to its caption.
minimised() {
    local width
    width=$(xwininfo -id "$window" | sed -n 's/^ *Width: *//p')
    [ "$width" -lt 326 ]
}

windows_titled() { xdotool search --onlyvisible --name "^$title\$" | wc -l; }

# The status line shows a text: its strip holds more than the background's
# colour.
status_shown() {
    local colours
    colours=$(import -window "$window" png:- |
        convert - -crop "324x16+$((frame + 1))+$((caption + 119))" +repage -format %k info:)
    [ "$colours" -gt 1 ]
}

# ---------------------------------------------------------------------------
# Another Windows program that holds the exchange file open, by default
# without sharing; the argument is what it shares (r, w, d: hold-file.exe)

hold_exchange_file() {
    local sharing=${1:-}
    coproc HOLDER { cd "$folder" && exec "$root/scripts/wine-run" "$hold_file_exe" JWC_TEMP.TXT $sharing 2>&1; }
    holder_pid=$HOLDER_PID
    local said=""
    read -r -t 60 said <&"${HOLDER[0]}" || true
    [ "${said%$'\r'}" = held ] || { echo "hold-file did not hold the file: $said"; exit 1; }
}

release_exchange_file() {
    eval "exec ${HOLDER[1]}>&-"
    wait "$holder_pid" || true
    holder_pid=""
}

# ---------------------------------------------------------------------------
# Files and checks

selection() {
    printf '\xEF\xBB\xBFlg0\r\nly0\r\nlc1\r\nlt1\r\nlw0\r\npn1\r\npt 1 2\r\n0 0 10 0\r\npt 5 6 2 30 -1\r\npt 3 4\r\n'
}

settings() {
    printf '\xEF\xBB\xBF%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n' "$@"
}

# The entity lines of the answer: points, markers and line segments.
entities() {
    sed -e '1s/^\xEF\xBB\xBF//' -e 's/\r$//' "$folder/JWC_TEMP.TXT" | grep -E '^(pt |-?[0-9])' || true
}

check() {
    local what=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $case_name: $what"
    fi
}

same_file() { cmp -s "$1" "$2"; }
differs() { ! cmp -s "$1" "$2"; }
has_line() { sed 's/\r$//' "$1" | grep -qxF -- "$2"; }
lacks_line() { ! has_line "$@"; }
same_text() { [ "$1" = "$2" ] || { echo "  expected: $2"; echo "  actual:   $1"; false; }; }

begin() {
    case_name=$1
    echo "== $case_name"
    new_folder "$case_name"
}

finish() {
    check "the program ended" wait_for_exit
    [ -z "$pid" ] || { kill "$pid" 2>/dev/null || true; pid=""; }
}

# ---------------------------------------------------------------------------
# Cases

case_defaults_and_screenshot() {
    begin defaults
    selection >"$folder/JWC_TEMP.TXT"
    cp "$folder/JWC_TEMP.TXT" "$folder/original"
    launch
    check "the window stands at 50, 50" same_text "$left,$top" "50,50"
    check "the client area is 326 x 177" same_text "$((WIDTH - 2 * frame))" 326
    import -window "$window" "$out/dialog.png"
    xdotool key Escape
    finish
    check "the exchange file is untouched" same_file "$folder/JWC_TEMP.TXT" "$folder/original"
    check "the default settings are saved" same_file "$folder/k318.dat" <(settings 50 50 2 1 1)
}

case_ok_with_typed_scale() {
    begin ok-typed-scale
    selection >"$folder/JWC_TEMP.TXT"
    launch
    type_scale ' 2.50'
    click_ok
    finish
    check "the answer begins with hd" has_line "$folder/JWC_TEMP.TXT" $'\xEF\xBB\xBFhd'
    check "the markers have the scale 2.5" same_text "$(entities | tr '\n' '|')" \
        "0 0 10 0|pt 5 6 2.5 30 -3|pt 1 2 2.5 0 -3|pt 3 4 2.5 0 -3|"
    check "the settings hold 2.5" same_file "$folder/k318.dat" <(settings 50 50 2 2.5 1)
}

case_refused_scales() {
    begin refused-scales
    selection >"$folder/JWC_TEMP.TXT"
    cp "$folder/JWC_TEMP.TXT" "$folder/original"
    launch
    for scale in 0 -1 abc 1,5 9.9e-11; do
        type_scale "$scale"
        xdotool key Return
        check "OK with $scale leaves the dialog open" still_open
        check "OK with $scale says why in the status line" status_shown
    done
    type_scale 1e999
    click_ok
    sleep 1
    check "1e999 brings up a message box" same_text "$(windows_titled)" 2
    xdotool key Return
    check "the dialog stays open after the message" still_open
    xdotool key Escape
    finish
    check "the exchange file is untouched" same_file "$folder/JWC_TEMP.TXT" "$folder/original"
    check "the last text typed is saved" same_file "$folder/k318.dat" <(settings 50 50 2 1e999 1)
}

# A refused scale is selected: what the user types next replaces it.
case_refused_scale_is_selected() {
    begin refused-scale-selected
    selection >"$folder/JWC_TEMP.TXT"
    launch
    type_scale abc
    xdotool key Return
    sleep 0.5
    xdotool type --delay 40 -- 3
    xdotool key Return
    finish
    check "the typed scale replaced the refused one" same_text "$(entities | tr '\n' '|')" \
        "0 0 10 0|pt 5 6 3 30 -3|pt 1 2 3 0 -3|pt 3 4 3 0 -3|"
}

# Polylines, a block insertion and a line of no length: OK asks first. No
# leaves the exchange file as the host wrote it and the dialog open; Yes
# converts, the polylines coming back as blocks.
lossy_selection() {
    printf '\xEF\xBB\xBFlg0\r\nly0\r\nlc1\r\nlt1\r\nlw0\r\npn1\r\n'
    printf 'pt 1 2\r\nBL 5 5 part\r\n3 3 3 3\r\n0 0 10 0\r\n'
    printf 'pl\r\n0 0 1 0\r\n1 0 1 1\r\n#\r\npl\r\n5 5 6 5\r\n6 5 6 6\r\n#\r\n'
}

# The answer's lines from the first polyline on, joined by "|".
polylines_of_answer() {
    sed -e '1s/^\xEF\xBB\xBF//' -e 's/\r$//' "$folder/JWC_TEMP.TXT" |
        awk '/^pl$/ { on = 1 } on { printf "%s|", $0 }'
}

case_losses_are_asked() {
    begin losses-asked
    lossy_selection >"$folder/JWC_TEMP.TXT"
    cp "$folder/JWC_TEMP.TXT" "$folder/original"
    launch
    click_ok
    sleep 1
    check "OK brings up the question" same_text "$(windows_titled)" 2
    import -window root "$out/losses-question.png"
    xdotool key n
    check "No leaves the dialog open" still_open
    check "No leaves the question closed" same_text "$(windows_titled)" 1
    check "No leaves the exchange file byte-identical" same_file "$folder/JWC_TEMP.TXT" "$folder/original"
    click_ok
    sleep 1
    check "OK asks again" same_text "$(windows_titled)" 2
    xdotool key y
    finish
    check "Yes answers with hd" has_line "$folder/JWC_TEMP.TXT" $'\xEF\xBB\xBFhd'
    check "Yes writes the polylines as blocks" same_text "$(polylines_of_answer)" \
        "pl|0 0 1 0|1 0 1 1|#|pl|5 5 6 5|6 5 6 6|#|"
    check "Yes writes the rest before them" same_text "$(entities | head -n2 | tr '\n' '|')" \
        "0 0 10 0|pt 1 2 1 0 -3|"
}

case_ways_to_cancel() {
    local way
    for way in cancel-button esc-key close-box alt-f4; do
        begin "$way"
        selection >"$folder/JWC_TEMP.TXT"
        cp "$folder/JWC_TEMP.TXT" "$folder/original"
        launch
        type_scale abc
        case $way in
            cancel-button) click_cancel ;;
            esc-key) xdotool key Escape ;;
            close-box) click_close_box ;;
            alt-f4) xdotool key alt+F4 ;;
        esac
        finish
        check "the exchange file is byte-identical" same_file "$folder/JWC_TEMP.TXT" "$folder/original"
        check "the settings are saved" same_file "$folder/k318.dat" <(settings 50 50 2 abc 1)
    done
}

case_enter_is_ok() {
    begin enter-is-ok
    selection >"$folder/JWC_TEMP.TXT"
    launch
    xdotool key Return
    finish
    check "the answer holds the markers" same_text "$(entities | tr '\n' '|')" \
        "0 0 10 0|pt 5 6 1 30 -3|pt 1 2 1 0 -3|pt 3 4 1 0 -3|"
}

case_settings_applied() {
    begin settings-applied
    selection >"$folder/JWC_TEMP.TXT"
    settings 120 80 9 3 0 >"$folder/k318.dat"
    launch
    check "the window stands at 120, 80" same_text "$left,$top" "120,80"
    xdotool key Return
    finish
    check "kind 9 gives the last kind and the box stays unchecked" \
        same_text "$(entities | tr '\n' '|')" "0 0 10 0|pt 5 6 2 30 -1|pt 1 2 3 0 -7|pt 3 4 3 0 -7|"
    check "the settings are saved as applied" same_file "$folder/k318.dat" <(settings 120 80 6 3 0)
}

case_ok_without_exchange_file() {
    begin no-exchange-file
    launch
    click_ok
    finish
    check "OK creates the exchange file with hd" has_line "$folder/JWC_TEMP.TXT" hd
}

# The selection is large enough that the answer is still being written when
# the key press reaches the program: at 400,000 points the whole answer was
# written first.
case_esc_aborts_a_large_output() {
    begin esc-aborts-output
    {
        printf '\xEF\xBB\xBF'
        awk 'BEGIN { for (i = 0; i < 2000000; i++) printf "pt %d %d\r\n", i, i % 97 }'
    } >"$folder/JWC_TEMP.TXT"
    cp "$folder/JWC_TEMP.TXT" "$folder/original"
    launch
    # Esc goes down right after the click, while the answer is being written.
    click_ok keydown Escape
    finish
    xdotool keyup Escape
    check "the exchange file was rewritten" differs "$folder/JWC_TEMP.TXT" "$folder/original"
    check "the answer has no hd" lacks_line "$folder/JWC_TEMP.TXT" $'\xEF\xBB\xBFhd'
    check "the answer has no entity" same_text "$(entities | wc -l)" 0
}

# Closing a minimised dialog keeps the place it is restored to, not the
# place where the system parks minimised windows.
case_minimised_close() {
    begin minimised-close
    settings 120 80 2 1 1 >"$folder/k318.dat"
    launch
    xdotool key alt+space
    sleep 0.5
    xdotool key n
    sleep 1
    check "the dialog is minimised" minimised
    xdotool key alt+F4
    finish
    check "the restored position is saved" same_file "$folder/k318.dat" <(settings 120 80 2 1 1)
}

# A selection that another program holds when the dialog opens: the dialog
# says so, and OK answers only when the file can be read by then; otherwise
# the host finds the file exactly as it wrote it.
case_locked_selection() {
    local release
    for release in held-through-ok released-before-ok; do
        begin "locked-selection-$release"
        selection >"$folder/JWC_TEMP.TXT"
        cp "$folder/JWC_TEMP.TXT" "$folder/original"
        hold_exchange_file
        launch
        check "the status line says the file cannot be read" status_shown
        import -window "$window" "$out/locked-selection.png"
        if [ "$release" = held-through-ok ]; then
            click_ok
            sleep 1
            check "OK brings up a message box" same_text "$(windows_titled)" 2
            xdotool key Return
            finish
            release_exchange_file
            check "the exchange file is byte-identical" same_file "$folder/JWC_TEMP.TXT" "$folder/original"
        else
            release_exchange_file
            click_ok
            finish
            check "the answer holds the whole selection" same_text "$(entities | tr '\n' '|')" \
                "0 0 10 0|pt 5 6 1 30 -3|pt 1 2 1 0 -3|pt 3 4 1 0 -3|"
        fi
        check "the settings are saved" same_file "$folder/k318.dat" <(settings 50 50 2 1 1)
    done
}

# The keyboard is the whole system's: Esc held down in another program while
# the converter runs must not touch the converter's answer.
case_converter_ignores_esc_held_elsewhere() {
    begin converter-esc-elsewhere
    "$jwc_generate" --entities 200000 --seed 7 -o "$folder/selection.txt"
    cp "$folder/selection.txt" "$folder/JWC_TEMP.TXT"
    "$native_convert" -o "$folder/expected" "$folder/selection.txt" >"$folder/expected.log" 2>&1
    (cd "$folder" && exec "$root/scripts/wine-run" notepad >"$folder/wine.log" 2>&1) &
    pid=$!
    window=$(timeout 60 xdotool search --sync --onlyvisible --class notepad | head -n1)
    xdotool windowfocus --sync "$window" keydown Escape
    sleep 0.5
    local status=0
    (cd "$folder" && "$root/scripts/wine-run" "$convert_exe" JWC_TEMP.TXT >"$folder/convert.log" 2>&1) ||
        status=$?
    xdotool keyup Escape
    check "the converter succeeds" same_text "$status" 0
    check "the answer is the whole answer" same_file "$folder/JWC_TEMP.TXT" "$folder/expected"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=""
}

# A console shows bytes in its own code page (932 here): the converter's
# Japanese must reach it as characters. Wine gives a program on a terminal a
# console.
case_converter_speaks_japanese_on_a_console() {
    begin converter-console
    local said
    said=$(cd "$folder" && timeout 60 script -qc "'$root/scripts/wine-run' '$convert_exe' --bogus" /dev/null 2>&1 || true)
    check "the console shows the Japanese message" grep -qF '不明なオプション --bogus' <<<"$said"
}

# The dialog at 96, 144 and 192 dpi: the window grows with the dpi, and the
# text of every control stands whole inside it. A control's text is cut
# when its ink reaches the control's right edge.
text_whole() {
    local name=$1 left=$2 top=$3 width=$4 height=$5 inset=$6
    local x=$((frame + $(scaled "$left") + inset)) y=$((caption + $(scaled "$top") + inset))
    local w=$(($(scaled "$width") - 2 * inset)) h=$(($(scaled "$height") - 2 * inset))
    local ink
    ink=$(convert "$out/dialog-$dpi.png" -crop "${w}x${h}+$x+$y" +repage \
        -fuzz 15% -trim -format '%w %h %X' info: 2>/dev/null)
    read -r ink_width _ ink_left <<<"${ink//+/}"
    [ $((ink_left + ink_width)) -lt "$w" ] || {
        echo "  $name at $dpi dpi: ink from $ink_left, $ink_width wide, in a box $w wide"
        false
    }
}

case_dpi_screenshots() {
    local each
    for each in 96 144 192; do
        begin "dpi-$each"
        check "the prefix is set to $each dpi" set_dpi "$each"
        selection >"$folder/JWC_TEMP.TXT"
        launch
        check "the client area is 326 x 177 at $dpi dpi" same_text \
            "$((WIDTH - 2 * frame)) x $((HEIGHT - caption - frame))" "$(scaled 326) x $(scaled 177)"
        import -window "$window" "$out/dialog-$dpi.png"
        local column
        for column in 0 1 2 3 4 5 6; do
            check "kind $column whole at $dpi dpi" text_whole "kind $column" \
                $((16 + 43 * column)) 28 40 20 0
        done
        check "the scale's caption whole at $dpi dpi" text_whole caption 8 68 60 16 0
        check "the check box whole at $dpi dpi" text_whole "check box" 8 96 222 17 0
        check "OK whole at $dpi dpi" text_whole OK 4 136 85 41 $(($(scaled 6)))
        check "Cancel whole at $dpi dpi" text_whole Cancel 100 140 130 35 $(($(scaled 6)))
        xdotool key Escape
        finish
    done
    check "the prefix is set back to 96 dpi" set_dpi 96
}

# ---------------------------------------------------------------------------
# Answers that cannot be saved: the user is told, and the host finds the
# file exactly as it wrote it, or the whole answer

# The message box of a failed save stands beside the dialog; Enter closes it,
# and the program ends as after Cancel.
save_failure_is_told() {
    sleep 1
    for _ in $(seq 50); do
        [ "$(windows_titled)" -ge 2 ] && break
        sleep 0.2
    done
    check "a message box says that the answer was not saved" same_text "$(windows_titled)" 2
    import -window root "$out/$case_name.png"
    xdotool key Return
    finish
}

no_temporary_file() { ! ls -A "$folder" | grep -q '^\.k318-'; }
at_most_one_temporary_file() { [ "$(ls -A "$folder" | grep -c '^\.k318-')" -le 1 ]; }

case_locked_at_ok() {
    begin locked-at-ok
    selection >"$folder/JWC_TEMP.TXT"
    cp "$folder/JWC_TEMP.TXT" "$out/work/locked-at-ok.original"
    launch
    hold_exchange_file
    click_ok
    save_failure_is_told
    release_exchange_file
    check "the exchange file is byte-identical" same_file "$folder/JWC_TEMP.TXT" "$out/work/locked-at-ok.original"
    check "no temporary file is left" no_temporary_file
    check "the settings are saved" same_file "$folder/k318.dat" <(settings 50 50 2 1 1)
}

# The program folder on a small disk of its own, which fills up between the
# dialog's show and OK.
case_disk_full_at_ok() {
    begin disk-full-at-ok
    if ! mount -t tmpfs -o size=4m tmpfs "$folder" 2>/dev/null; then
        echo "  skipped: cannot mount a small tmpfs here (needs root)"
        return
    fi
    cp "$exe" "$folder/k318.exe"
    selection >"$folder/JWC_TEMP.TXT"
    cp "$folder/JWC_TEMP.TXT" "$out/work/disk-full-at-ok.original"
    launch
    dd if=/dev/zero of="$folder/filler" bs=4k 2>/dev/null || true
    click_ok
    save_failure_is_told
    check "the exchange file is byte-identical" same_file "$folder/JWC_TEMP.TXT" "$out/work/disk-full-at-ok.original"
    check "no temporary file is left" no_temporary_file
    umount -l "$folder"
}

# The Linux process of the program that Wine runs from this folder: the one
# whose own name is k318.exe, not the desktop that started it.
program_process() {
    local proc name
    for proc in /proc/[0-9]*; do
        [ "$(readlink "$proc/cwd" 2>/dev/null)" = "$folder" ] || continue
        name=$(tr '\0' '\n' <"$proc/cmdline" 2>/dev/null | head -n1)
        [[ $name == *k318.exe ]] || continue
        basename "$proc"
        return
    done
}

selection_or_answer() {
    same_file "$folder/JWC_TEMP.TXT" "$out/work/held-selection.txt" ||
        same_file "$folder/JWC_TEMP.TXT" "$out/work/held-answer.txt"
}

# Another program holds the file with read and write sharing but without
# delete sharing, so that the answer cannot replace it, and the program is
# killed at a random moment of its save, ten times: the file is the host's
# selection or the whole answer, never a part.
case_held_and_killed_during_the_save() {
    begin held-and-killed
    "$jwc_generate" --entities 100000 --seed 19 -o "$out/work/held-selection.txt"
    "$native_convert" -o "$out/work/held-answer.txt" "$out/work/held-selection.txt" >/dev/null 2>&1
    local round program
    for round in $(seq 10); do
        cp "$out/work/held-selection.txt" "$folder/JWC_TEMP.TXT"
        launch
        hold_exchange_file rw
        click_ok
        sleep "$(awk -v r="$RANDOM" 'BEGIN { printf "%.2f", r % 300 / 100 }')"
        program=$(program_process)
        [ -n "$program" ] && kill -9 "$program" 2>/dev/null
        wait_for_exit || { kill "$pid" 2>/dev/null || true; pid=""; }
        release_exchange_file
        check "round $round: the file is the selection or the whole answer" selection_or_answer
    done
    # Each save removes what the killed one before it left.
    check "at most the last round's temporary file is left" at_most_one_temporary_file
}

# ---------------------------------------------------------------------------

cases=("${@:2}")
[ ${#cases[@]} -gt 0 ] || mapfile -t cases < <(declare -F | awk '$3 ~ /^case_/ {print $3}')
start_x_server
prepare_prefix
for case_function in "${cases[@]}"; do "$case_function"; done

echo "e2e: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

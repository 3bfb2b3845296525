# Shared by the project's scripts: installing what is missing, and Wine.

repo_root() { cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd; }

# apt-get install the packages whose command or file is missing.
# Arguments: pairs of "path-or-command package".
ensure_packages() {
    local missing=()
    while [ $# -ge 2 ]; do
        local probe=$1 package=$2
        shift 2
        if [[ $probe == /* ]]; then [ -e "$probe" ] && continue
        else command -v "$probe" >/dev/null 2>&1 && continue; fi
        missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "== installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

ensure_japanese_locale() {
    locale -a 2>/dev/null | grep -qi '^ja_JP.utf8$' && return 0
    echo "== generating the ja_JP.UTF-8 locale"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    ensure_packages locale-gen locales
    $sudo sed -i 's/^# *ja_JP.UTF-8/ja_JP.UTF-8/' /etc/locale.gen
    grep -q '^ja_JP.UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
    $sudo locale-gen >/dev/null
}

# Wine as on the tool's users' machines: a Japanese locale (ANSI code page
# 932), no Wine debug chatter, and a 64-bit prefix of the project's own.
# The programs are 64-bit: the 64-bit loader, when it is there, needs no
# 32-bit support from the kernel, which some machines lack.
wine_env() {
    export LC_ALL=ja_JP.UTF-8 WINEDEBUG=-all WINEARCH=win64
    export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-k318}"
    export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
    if [ -x /usr/lib/wine/wine64 ]; then export WINELOADER=/usr/lib/wine/wine64; fi
}

# The 64-bit server when it is there: it needs no 32-bit support from the
# kernel.
wineserver_cmd() {
    if [ -x /usr/lib/wine/wineserver64 ]; then /usr/lib/wine/wineserver64 "$@"
    else wineserver "$@"; fi
}

# A running wineserver and a warm prefix make each Windows test start in a
# tenth of a second instead of several.
wine_start() {
    wine_env
    mkdir -p "$WINEPREFIX"
    # Fails harmlessly when a server for this prefix is already running.
    wineserver_cmd -p 2>/dev/null || true
    "$(repo_root)/scripts/wine-run" cmd /c exit >/dev/null 2>&1 || true
}

# Wine's own Tahoma and Marlett in the prefix, and a Japanese font linked to
# Tahoma as a Japanese Windows links its own, so that the dialog reads as it
# does there.
wine_japanese_fonts() {
    wine_env
    local fonts="$WINEPREFIX/drive_c/windows/Fonts"
    mkdir -p "$fonts"
    for font in tahoma.ttf marlett.ttf; do
        [ -e "$fonts/$font" ] || cp "/usr/share/wine/fonts/$font" "$fonts/"
    done
    "$(repo_root)/scripts/wine-run" reg add \
        'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
        /v Tahoma /t REG_MULTI_SZ /d 'ipag.ttf,IPAGothic\0MSGOTHIC.TTC,MS UI Gothic' /f \
        >/dev/null 2>&1
}

wine_stop() {
    wine_env
    wineserver_cmd -k 2>/dev/null || true
}

#!/usr/bin/env bash
# Puts a launcher for a Tolvar2 document on the user's desktop.
#
#   shortcut.sh EXECUTABLE LAUNCHER-NAME DOCUMENT
#
# Writes a freedesktop desktop entry named LAUNCHER-NAME (".desktop" is added
# when missing) into the desktop folder (xdg-user-dir DESKTOP, else
# ~/Desktop) that starts EXECUTABLE with DOCUMENT. An empty DOCUMENT (a
# document never saved) gives a launcher that starts the program alone. Each
# value arrives as one argument and is quoted for the Exec key, so spaces,
# quotes, dollars, backslashes and percent signs in paths survive.
set -euo pipefail

if [[ $# -ne 3 ]]; then
    echo "usage: ${0##*/} EXECUTABLE LAUNCHER-NAME DOCUMENT" >&2
    exit 2
fi
executable=$1
launcher=$2
document=$3

if [[ -z $executable ]]; then
    echo "${0##*/}: no executable given" >&2
    exit 2
fi
# The launcher name is a file name inside the desktop folder, never a path.
if [[ -z $launcher || $launcher == . || $launcher == .. || $launcher == */* ]]; then
    echo "${0##*/}: not a launcher file name: $launcher" >&2
    exit 2
fi
[[ $launcher == *.desktop ]] || launcher+=.desktop

# The escapes of a string value: backslash, line breaks, tabs, and a
# leading blank that would otherwise be dropped.
escape_value() {
    local text=$1
    text=${text//\\/\\\\}
    text=${text//$'\n'/\\n}
    text=${text//$'\t'/\\t}
    text=${text//$'\r'/\\r}
    [[ $text == ' '* ]] && text="\\s${text:1}"
    printf '%s' "$text"
}

# One argument of the Exec key: percent signs doubled (they start field
# codes), then double quotes around it with ", `, $ and \ escaped inside.
# The string escapes of escape_value apply on top of this.
quote_argument() {
    local text=$1
    text=${text//%/%%}
    text=${text//\\/\\\\}
    text=${text//\"/\\\"}
    text=${text//\`/\\\`}
    text=${text//\$/\\\$}
    printf '"%s"' "$text"
}

desktop=
if command -v xdg-user-dir >/dev/null 2>&1; then
    desktop=$(xdg-user-dir DESKTOP 2>/dev/null || true)
fi
# xdg-user-dir answers the home folder itself when no desktop is configured.
home=${HOME:?HOME is not set}
if [[ -z $desktop || ${desktop%/} == "${home%/}" ]]; then
    desktop=$home/Desktop
fi
mkdir -p -- "$desktop"

exec_line=$(quote_argument "$executable")
if [[ -n $document ]]; then
    exec_line+=" $(quote_argument "$document")"
    title=${document##*/}
else
    title=Tolvar2
fi

target=$desktop/$launcher
temporary=$(mktemp -- "$desktop/.${launcher}.XXXXXX")
trap 'rm -f -- "$temporary"' EXIT
{
    printf '[Desktop Entry]\n'
    printf 'Type=Application\n'
    printf 'Version=1.0\n'
    printf 'Name=%s\n' "$(escape_value "$title")"
    printf 'Comment=%s\n' "$(escape_value "Tolvar2")"
    printf 'Exec=%s\n' "$(escape_value "$exec_line")"
    printf 'Terminal=false\n'
    printf 'StartupNotify=true\n'
} >"$temporary"
# Desktops start only launchers marked executable.
chmod 755 -- "$temporary"
mv -f -- "$temporary" "$target"
trap - EXIT

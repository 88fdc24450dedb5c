#!/bin/bash
# Checks the Debian package that cpack made in the build tree, without installing
# it: each check unpacks the package into a throw-away root of its own.
#
#   package_test.sh make PACKAGE_DIR CPACK_CONFIG
#   package_test.sh contents|validators|run PACKAGE_DIR APP_ID VERSION ICON_SIZES
set -u -o pipefail

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
die() { echo "FAIL: $*" >&2; exit 1; }
failures=0

mode=$1 package_dir=$2

if [ "$mode" = make ]; then
    # A fresh directory, so a package left over from another version cannot be picked up.
    rm -rf "$package_dir"
    exec cpack --config "$3" -B "$package_dir"
fi

app_id=$3 version=$4 icon_sizes=$5
arch=$(dpkg --print-architecture)
deb=$package_dir/smoothing_${version}_${arch}.deb
[ -f "$deb" ] || die "no package $deb; found: $(ls "$package_dir" 2>&1)"

work=$(mktemp -d)
cleanup_pids=()
cleanup() {
    for pid in "${cleanup_pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${cleanup_pids[@]}"; do wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

root=$work/root
dpkg -x "$deb" "$root" || die "dpkg -x $deb"
desktop=$root/usr/share/applications/$app_id.desktop
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml

# Prints the width and height stored in a PNG's header, or nothing for a file that is not a PNG.
png_size() {
    [ "$(od -An -tx1 -N8 "$1" | tr -d ' \n')" = 89504e470d0a1a0a ] || return
    local bytes
    read -r -a bytes <<<"$(od -An -tu1 -j16 -N8 "$1")"
    echo "$(((bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3]))x$(((bytes[4] << 24) | (bytes[5] << 16) | (bytes[6] << 8) | bytes[7]))"
}

check_contents() {
    local expected=(
        ./usr/bin/smoothing
        ./usr/share/doc/smoothing/copyright
        "./usr/share/applications/$app_id.desktop"
        "./usr/share/metainfo/$app_id.metainfo.xml"
    )
    local size
    for size in $icon_sizes; do
        expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
    done

    # Exactly these files: a stray one (a build path, a test binary) is as wrong as a missing one.
    local listed unexpected missing
    listed=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort)
    unexpected=$(comm -23 <(echo "$listed") <(printf '%s\n' "${expected[@]}" | sort))
    missing=$(comm -13 <(echo "$listed") <(printf '%s\n' "${expected[@]}" | sort))
    [ -z "$unexpected" ] || fail "files the package should not hold: $unexpected"
    [ -z "$missing" ] || fail "files missing from the package: $missing"

    [ -x "$root/usr/bin/smoothing" ] || fail "usr/bin/smoothing is not executable"
    for size in $icon_sizes; do
        local icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png
        [ -f "$icon" ] || continue
        local actual
        actual=$(png_size "$icon")
        [ "$actual" = "${size}x${size}" ] \
            || fail "$icon is ${actual:-not a PNG}, expected ${size}x${size}"
    done

    local field expected_value
    for field in Package:smoothing Version:"$version" Architecture:"$arch" Section:graphics; do
        expected_value=${field#*:}
        field=${field%%:*}
        [ "$(dpkg-deb -f "$deb" "$field")" = "$expected_value" ] \
            || fail "$field is '$(dpkg-deb -f "$deb" "$field")', expected '$expected_value'"
    done
    for field in Maintainer Description; do
        [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "$field is empty"
    done

    local depends
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "Depends: $depends"
    local library
    for library in libqt6widgets6 libqt6core6 libc6; do
        [[ ", $depends," =~ ", $library"( \(|,) ]] || fail "Depends does not name $library"
    done

    # Resolves the dependencies against this system's package lists; simulation only.
    apt-get install --simulate --no-install-recommends "$(realpath "$deb")" >"$work/apt.log" 2>&1 \
        || fail "apt-get cannot resolve the package's dependencies: $(cat "$work/apt.log")"
}

check_validators() {
    desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate $metainfo"
    # The tree check also follows the metainfo's launchable to the desktop entry.
    appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"

    local icon exec_line
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    [ "$icon" = "$app_id" ] || fail "the desktop entry's Icon is '$icon', expected '$app_id'"
    exec_line=$(sed -n 's/^Exec=//p' "$desktop")
    [ -x "$root/usr/bin/${exec_line%% *}" ] \
        || fail "the desktop entry runs '$exec_line', which the package does not hold in usr/bin"
}

# Starts Xvfb and openbox and waits until the window manager manages the screen.
start_x_session() {
    mkfifo "$work/display" "$work/wm-ready"
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" 2>"$work/xvfb.log" &
    cleanup_pids+=($!)
    local display
    read -r display <"$work/display" || die "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=:$display

    export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
    mkdir -p "$XDG_CONFIG_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
    openbox --sm-disable --startup "sh -c 'echo ready >\"$work/wm-ready\"'" >"$work/openbox.log" 2>&1 &
    cleanup_pids+=($!)
    local ready
    read -r ready <"$work/wm-ready" || die "openbox did not start: $(cat "$work/openbox.log")"
}

check_run() {
    start_x_session

    # Started the way a desktop starts it: the entry's Exec line, found on the PATH.
    local exec_line
    exec_line=$(sed -n 's/^Exec=//p' "$desktop")
    unset QT_QPA_PLATFORM
    PATH=$root/usr/bin:$PATH $exec_line >"$work/program.log" 2>&1 &
    local program=$!
    cleanup_pids+=("$program")

    xdotool search --sync --onlyvisible --name '^Form1$' >"$work/window" 2>/dev/null &
    local search=$!
    cleanup_pids+=("$search")
    local first
    wait -n -p first "$program" "$search"
    if [ "$first" = "$program" ]; then
        die "the program ended before its window appeared: $(cat "$work/program.log")"
    fi
    local window
    window=$(head -n 1 "$work/window")
    [ -n "$window" ] || die "no window named Form1"
    echo "window Form1: $window"

    xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4 \
        || die "cannot send Alt+F4 to the window"
    local status=0
    wait "$program" || status=$?
    [ "$status" = 0 ] || fail "the program exited with $status after Alt+F4: $(cat "$work/program.log")"
}

case "$mode" in
    contents) check_contents ;;
    validators) check_validators ;;
    run) check_run ;;
    *) die "unknown mode $mode" ;;
esac

[ "$failures" = 0 ] || exit 1
echo "package $mode: ok"

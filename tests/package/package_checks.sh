#!/bin/bash
# Makes the Debian package from the build tree, and checks it without installing it:
# each check unpacks the package into a throw-away root of its own.
#
#   package_checks.sh make PACKAGE_DIR CPACK_CONFIG
#   package_checks.sh contents|validators|lintian PACKAGE_DIR APP_ID VERSION ICON_SIZES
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
trap 'rm -rf "$work"' EXIT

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
        ./usr/share/doc/smoothing/changelog.gz
        ./usr/share/man/man1/smoothing.1.gz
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
    for field in Package:smoothing Version:"$version" Architecture:"$arch" Section:graphics \
        Recommends:qt6-wayland; do
        expected_value=${field#*:}
        field=${field%%:*}
        [ "$(dpkg-deb -f "$deb" "$field")" = "$expected_value" ] \
            || fail "$field is '$(dpkg-deb -f "$deb" "$field")', expected '$expected_value'"
    done
    for field in Maintainer Description; do
        [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "$field is empty"
    done
    # The package and the metainfo point at the same site.
    local homepage
    homepage=$(sed -n 's|.*<url type="homepage">\([^<]*\)</url>.*|\1|p' "$metainfo")
    [ -n "$homepage" ] || fail "the metainfo names no homepage"
    [ "$(dpkg-deb -f "$deb" Homepage)" = "$homepage" ] \
        || fail "Homepage is '$(dpkg-deb -f "$deb" Homepage)', the metainfo's '$homepage'"

    # Each library the program links is named by the package this system ships it in, whatever
    # a release calls that package (Debian 13's t64 names, say).
    local depends
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "Depends: $depends"
    # Read whole first: grep -q ending a pipe early would fail objdump's write under pipefail.
    local soname path owner needed
    needed=$(objdump -p "$root/usr/bin/smoothing" | awk '$1 == "NEEDED" { print $2 }')
    for soname in libQt6Widgets.so.6 libQt6Core.so.6 libc.so.6; do
        grep -qx "$soname" <<<"$needed" || { fail "the program does not link $soname"; continue; }
        path=$(ldconfig -p | awk -v so="$soname" '$1 == so { print $NF; exit }')
        # dpkg knows a file by the name its package gave it: /lib or /usr/lib, link or target.
        owner=$(dpkg-query -S "$path" "/usr${path#/usr}" "$(realpath "$path")" 2>/dev/null \
            | sed -n '1s/:.*//p')
        [ -n "$owner" ] || { fail "no package on this system ships $soname ($path)"; continue; }
        [[ ", $depends," =~ ", $owner"( \(|,) ]] || fail "Depends does not name $owner, which ships $soname"
    done

    # Resolves the dependencies against this system's package lists; simulation only.
    apt-get install --simulate --no-install-recommends "$(realpath "$deb")" >"$work/apt.log" 2>&1 \
        || fail "apt-get cannot resolve the package's dependencies: $(cat "$work/apt.log")"
}

# Every place that names the release names the package's version and one date.
check_release() {
    local changelog=$root/usr/share/doc/smoothing/changelog.gz
    local manual=$root/usr/share/man/man1/smoothing.1.gz
    local changelog_version changelog_time changelog_date
    changelog_version=$(dpkg-parsechangelog -l "$changelog" -S Version)
    [ "$changelog_version" = "$version" ] \
        || fail "the changelog's latest entry is '$changelog_version', expected '$version'"
    changelog_time=$(dpkg-parsechangelog -l "$changelog" -S Date)
    changelog_date=$(date -u -d "$changelog_time" +%F) && [ -n "$changelog_time" ] \
        || fail "the changelog's latest entry has no date it can be read by: '$changelog_time'"

    # .TH NAME SECTION DATE SOURCE MANUAL
    local title
    title=$(zcat "$manual" | sed -n 's/^\.TH //p')
    [ "$title" = "SMOOTHING 1 \"$changelog_date\" \"smoothing $version\" \"User Commands\"" ] \
        || fail "the manual page's title line is '$title', expected the date $changelog_date and version $version"

    local releases
    releases=$(grep -o '<release [^>]*>' "$metainfo")
    [ "$releases" = "<release version=\"$version\" date=\"$changelog_date\">" ] \
        || fail "the metainfo's releases are '$releases', expected $version of $changelog_date alone"

    local screenshots
    screenshots=$(grep -o '<image[^>]*>[^<]*' "$metainfo" | sed 's/.*\///' | tr '\n' ' ')
    [ "$screenshots" = "before.png after.png " ] \
        || fail "the metainfo's screenshots are '$screenshots', expected before.png and after.png"
}

check_lintian() {
    # Errors and warnings fail; the info and pedantic tags it prints are for reading.
    lintian --fail-on error,warning --pedantic "$deb" || fail "lintian"
    # Debian 12's own start-up files (Scrt1.o, crti.o) carry no CET marking, so no program linked
    # here can be marked as protected, however it was compiled.
    # Branch protection (BTI, PAC) is AArch64's; newer hardening-check asks for it everywhere.
    local branch=()
    if [ "$arch" != arm64 ] && [[ $(hardening-check --help 2>&1) == *--nobranchprotection* ]]; then
        branch=(--nobranchprotection)
    fi
    hardening-check --nocfprotection "${branch[@]}" "$root/usr/bin/smoothing" || fail "hardening-check"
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

case "$mode" in
    contents) check_contents; check_release ;;
    validators) check_validators ;;
    lintian) check_lintian ;;
    *) die "unknown mode $mode" ;;
esac

[ "$failures" = 0 ] || exit 1
echo "package $mode: ok"

#!/bin/bash
# Tries the README's two commands on a brand-new Debian 12 and 13: builds a minimal root with
# debootstrap, installs only git, make and ca-certificates in it, clones this repository's HEAD and runs
# `make test`, then `make run`, as root. In a second copy of the same bare root it installs only the
# program's own build dependencies and builds and installs it as a packager would, without tests.
# Prints pass/fail, time, download and disk for each step.
#
#   sudo tools/fresh-machine.sh [--keep] [--jobs N] [--suite bookworm|trixie] [folder]
#
# --suite tries one release (default: bookworm, then trixie, each with its own table). The folder
# (default: a new /var/tmp/smoothing-fresh.XXXXXX) must be new or empty; it gets a folder per release
# with root/ and packager/ for the chroots, and the logs; warnings are errors (WERROR=1). The
# roots are deleted at the end unless --keep is given. --jobs N is passed to make as JOBS (default:
# every core). Needs root, network and a few GB of disk. Only committed work is tried: HEAD.
set -euo pipefail

# Read whole before it runs: a checkout or an edit during the long run cannot change it halfway.
# (Inside the block shellcheck takes the functions run by the trap for unreachable.)
# shellcheck disable=SC2317
{

keep=no
jobs=
suites="bookworm trixie"
folder=
while [ $# -gt 0 ]; do
    case $1 in
        --keep) keep=yes ;;
        --jobs)
            [[ ${2:-} =~ ^[1-9][0-9]*$ ]] || { echo "fresh-machine: --jobs needs a number" >&2; exit 2; }
            jobs=$2; shift ;;
        --suite)
            [[ ${2:-} =~ ^(bookworm|trixie)$ ]] || { echo "fresh-machine: --suite bookworm or trixie" >&2; exit 2; }
            suites=$2; shift ;;
        -h|--help) sed -n '2,14s/^# \{0,1\}//p' "$0"; exit 0 ;;
        -*) echo "fresh-machine: unknown option $1" >&2; exit 2 ;;
        *) [ -z "$folder" ] || { echo "fresh-machine: one folder only" >&2; exit 2; }; folder=$1 ;;
    esac
    shift
done

if [ "$(id -u)" != 0 ]; then
    echo "fresh-machine: needs root (debootstrap, mount, chroot); run it with sudo or su -c" >&2
    exit 1
fi

repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
commit=$(git -C "$repo" rev-parse HEAD)
if [ -n "$(git -C "$repo" status --porcelain --untracked-files=no)" ]; then
    echo "fresh-machine: uncommitted changes are not tried, only HEAD ($commit)" >&2
fi

if [ -z "$folder" ]; then
    folder=$(mktemp -d /var/tmp/smoothing-fresh.XXXXXX)
fi
folder=$(realpath -m "$folder")
case $folder/ in
    "$repo"/*) echo "fresh-machine: $folder is inside the work tree; give one outside it" >&2; exit 1 ;;
esac
mkdir -p "$folder"
if [ -n "$(ls -A "$folder")" ]; then
    echo "fresh-machine: $folder is not empty; give a new folder" >&2
    exit 1
fi
# Both releases: each in a folder of its own by a run of this script, then both tables.
if [ "$suites" != "${suites%% *}" ]; then
    status=0
    for suite in $suites; do
        again=(--suite "$suite")
        [ -z "$jobs" ] || again+=(--jobs "$jobs")
        [ "$keep" = no ] || again+=(--keep)
        "$0" "${again[@]}" "$folder/$suite" || status=1
    done
    for suite in $suites; do
        echo "== $suite ($folder/$suite/summary.txt)"
        cat "$folder/$suite/summary.txt" 2>/dev/null
    done
    exit "$status"
fi
suite=$suites

root=$folder/root
packager=$folder/packager
logs=$folder
mkdir "$root"

# --- The mirror: this machine's own Debian sources, read now, never stored in the project.

# Prints "<uri> <suite>" for each enabled Debian 12 binary source (its mirrors serve 13 too) with main, from both the one-line
# and the deb822 formats.
bookworm_sources() {
    local files=()
    [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
    for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && files+=("$f")
    done
    [ ${#files[@]} -gt 0 ] || return 0
    awk '
        function flush(   i, j, nu, ns, u, s) {
            if (types ~ /(^| )deb( |$)/ && comps ~ /(^| )main( |$)/ && enabled != "no") {
                nu = split(uris, u, " "); ns = split(suites, s, " ")
                for (i = 1; i <= nu; i++) for (j = 1; j <= ns; j++)
                    if (s[j] ~ /^bookworm(-updates|-security)?$/) print u[i], s[j]
            }
            types = uris = suites = comps = enabled = ""
        }
        FILENAME ~ /\.sources$/ {
            if (FILENAME != last) { flush(); last = FILENAME }
            if ($0 ~ /^[ \t]*$/) { flush(); next }
            if ($0 ~ /^#/) next
            key = tolower($1); sub(/^[^:]*:[ \t]*/, "")
            if (key == "types:") types = $0
            else if (key == "uris:") uris = $0
            else if (key == "suites:") suites = $0
            else if (key == "components:") comps = $0
            else if (key == "enabled:") enabled = tolower($0)
            next
        }
        /^[ \t]*deb[ \t]/ {
            flush()
            line = $0; sub(/\[[^]]*\]/, "", line); n = split(line, f, " ")
            types = "deb"; uris = f[2]; suites = f[3]
            for (i = 4; i <= n; i++) comps = comps " " f[i]
            flush()
        }
        END { flush() }
    ' "${files[@]}" | awk '!seen[$0]++'
}

# The same mirrors serve the release tried.
sources=$(bookworm_sources | sed "s/ bookworm/ $suite/")
mirror=$(awk -v s="$suite" '$2 == s { print $1; exit }' <<<"$sources")
if [ -z "$mirror" ]; then
    echo "fresh-machine: no Debian 12 (bookworm) main source in this machine's apt configuration" >&2
    exit 1
fi

if ! command -v debootstrap >/dev/null; then
    echo "fresh-machine: installing debootstrap on this machine"
    apt-get install -y --no-install-recommends debootstrap
fi

# --- Mounts, and the clean-up that undoes them on every exit.

# Each step runs in a process group of its own, so that an interrupted run can end all of it.
step_group=
stop_step() {
    local signal
    [ -n "$step_group" ] || return 0
    for signal in TERM KILL; do
        kill -s "$signal" -- -"$step_group" 2>/dev/null || return 0
        for _ in $(seq 50); do
            kill -0 -- -"$step_group" 2>/dev/null || return 0
            sleep 0.1
        done
    done
}

# Processes still running inside a root (a leftover X server, say) would keep its mounts busy.
stop_root_processes() {
    local signal pid pids
    for signal in TERM KILL; do
        pids=
        for pid in /proc/[0-9]*; do
            case $(readlink "$pid/root" 2>/dev/null) in
                "$root" | "$packager") pids="$pids ${pid#/proc/}" ;;
            esac
        done
        [ -n "$pids" ] || return 0
        # shellcheck disable=SC2086
        kill -s "$signal" $pids 2>/dev/null || true
        for _ in $(seq 50); do
            local alive=
            for pid in $pids; do [ -e "/proc/$pid" ] && alive=yes; done
            [ -n "$alive" ] || return 0
            sleep 0.1
        done
    done
}

# Every mount in the folder, deepest first: the ones we made and any a package made.
mounts_in_root() {
    awk -v f="$folder/" '{ gsub(/\\040/, " ", $5) } index($5, f) == 1 { print $5 }' \
        /proc/self/mountinfo | sort -r
}

unmount_all() {
    local m
    stop_root_processes
    for m in $(mounts_in_root); do
        umount "$m" 2>/dev/null || umount --lazy "$m"
    done
}

cleanup() {
    local status=$?
    trap - EXIT INT TERM HUP
    stop_step
    unmount_all
    if [ -n "$(mounts_in_root)" ]; then
        echo "fresh-machine: still mounted under $folder, left in place:" >&2
        mounts_in_root >&2
    elif [ "$keep" = no ]; then
        rm -rf --one-file-system "$root" "$packager"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# mount_root <root>
mount_root() {
    local m
    for m in /proc /sys /dev /dev/pts; do
        mount --bind "$m" "$1$m"
        # Nothing mounted inside the root may reach back into this machine's own tree.
        mount --make-private "$1$m"
    done
    mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$1/dev/shm"
}

# A login-like root shell: none of this machine's environment goes in.
login_shell=(/usr/bin/env -i HOME=/root USER=root LOGNAME=root SHELL=/bin/bash TERM=dumb
             PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
             ${jobs:+JOBS=$jobs} CMAKE_BUILD_PARALLEL_LEVEL="${jobs:-$(nproc)}" /bin/bash -c)
in_root=(chroot "$root" "${login_shell[@]}")
in_packager=(chroot "$packager" "${login_shell[@]}")

# --- Measures.

now() { date +%s; }
duration() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }
megabytes() { awk -v b="$1" 'BEGIN { printf "%.0f MB", b / 1e6 }'; }
# Sums in whole numbers: mawk prints any number past 2^31 in exponent form, which shell sums refuse.
disk() { du -sxb "$@" 2>/dev/null | awk '{ s += $1 } END { printf "%.0f\n", s }'; }
debs() { disk "$1"/var/cache/apt/archives/*.deb; }
# apt's own "Fetched 243 MB in 30s" lines, summed (apt counts in powers of 1000).
fetched() {
    awk '/^Fetched [0-9.,]+ [kMG]?B/ {
            n = $2; gsub(/,/, "", n); u = $3
            s += n * (u == "kB" ? 1e3 : u == "MB" ? 1e6 : u == "GB" ? 1e9 : 1)
         } END { printf "%.0f\n", s }' "$1"
}

# apt's "0 upgraded, 288 newly installed, ..." lines, summed.
installed() { awk '/ newly installed/ { s += $3 } END { print s + 0 }' "$1"; }

# How long the last apt-get run in a root took, from apt's own history.
last_install() {
    local dates
    dates=$(awk '/^Start-Date:/ { s = $2 " " $3 } /^End-Date:/ { e = $2 " " $3 } END { print s "|" e }' \
        "$1/var/log/apt/history.log" 2>/dev/null) || return 0
    [ "${dates%|*}" != "" ] && [ "${dates#*|}" != "" ] || return 0
    duration $(($(date -d "${dates#*|}" +%s) - $(date -d "${dates%|*}" +%s)))
}

summary=$logs/summary.txt
: >"$summary"
failed=no
report() { printf '%-34s %-5s %8s  %s\n' "$@" | tee -a "$summary"; }

# Runs one step with its output in logs/<name>.log; on failure shows the end of the log.
step() {
    local name=$1; shift
    local start status=0
    start=$(now)
    # In the background, because a trapped signal ends `wait` at once but not a foreground command.
    setsid --wait "$@" >"$logs/$name.log" 2>&1 </dev/null &
    step_group=$!
    wait "$step_group" || status=$?
    step_group=
    step_seconds=$(($(now) - start))
    if [ $status = 0 ]; then
        step_result=pass
    else
        step_result=FAIL
        failed=yes
        echo "--- $name failed (exit $status); the end of $logs/$name.log:" >&2
        tail -n 40 "$logs/$name.log" >&2
    fi
}

echo "fresh-machine: $commit on $suite in $root; logs in $logs"

# --- The machine.

step debootstrap debootstrap --variant=minbase "$suite" "$root" "$mirror"
report "debootstrap --variant=minbase" "$step_result" "$(duration "$step_seconds")" \
    "packages $(megabytes "$(debs "$root")"), root $(megabytes "$(disk "$root")")"
[ "$step_result" = pass ] || exit 1

# The machine's own sources, as a Debian installer would write them, and the same tolerance of an
# archive snapshot's expired Release files that this machine's apt has.
while read -r uri suite; do
    echo "deb $uri $suite main"
done <<<"$sources" >"$root/etc/apt/sources.list"
for option in Acquire::Check-Valid-Until Acquire::Check-Date; do
    if apt-config dump | grep -qx "$option \"false\";"; then
        echo "$option \"false\";" >>"$root/etc/apt/apt.conf.d/99fresh-machine"
    fi
done
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
# A chroot starts no services: a daemon left running would hold the mounts.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
# The packager's machine: the same bare root, before anything else goes in.
cp -a "$root" "$packager"

mount_root "$root"

before=$(disk "$root")
step base-packages "${in_root[@]}" 'apt-get update && DEBIAN_FRONTEND=noninteractive
    apt-get install -y --no-install-recommends git make ca-certificates'
report "apt-get install git make ca-certs" "$step_result" "$(duration "$step_seconds")" \
    "downloaded $(megabytes "$(fetched "$logs/base-packages.log")"), root +$(megabytes $(($(disk "$root") - before)))"
[ "$step_result" = pass ] || exit 1

git -C "$repo" bundle create "$root/root/smoothing.bundle" HEAD 2>"$logs/bundle.log"
step clone "${in_root[@]}" 'git -c advice.detachedHead=false clone -q /root/smoothing.bundle /root/smoothing'
[ "$step_result" = pass ] || { report "git clone" FAIL "$(duration "$step_seconds")" ""; exit 1; }

clone=$root/root/smoothing
before=$(disk "$root")
step make-test "${in_root[@]}" 'cd /root/smoothing && make test WERROR=1'
builds=$(disk "$clone"/build*)
report "make test" "$step_result" "$(duration "$step_seconds")" \
    "$(installed "$logs/make-test.log") packages, downloaded $(megabytes "$(fetched "$logs/make-test.log")"), installed in $(last_install "$root"), root besides builds +$(megabytes $(($(disk "$root") - before - builds)))"
# The root goes at the end, and with it what shows why a test failed: ctest's logs and the inputs
# a fuzz run found are kept beside the logs.
if [ "$step_result" = FAIL ]; then
    (cd "$clone" && find build* \( -path '*/crashes/*' -o -path '*/Testing/Temporary/*' \) -type f \
        -print0 | tar -c --null -T - -f "$logs/make-test-findings.tar")
    echo "fresh-machine: ctest's logs and any fuzz findings kept in $logs/make-test-findings.tar" >&2
fi

step make-run "${in_root[@]}" 'cd /root/smoothing && make run WERROR=1'
report "make run" "$step_result" "$(duration "$step_seconds")" \
    "downloaded $(megabytes "$(fetched "$logs/make-run.log")")"

for b in "$clone"/build*/; do
    report "  disk: $(basename "$b")" "" "" "$(megabytes "$(disk "$b")")"
done
report "  disk: all builds" "" "" "$(megabytes "$(disk "$clone"/build*)")"
report "  disk: root in all" "" "" "$(megabytes "$(disk "$root")")"

# --- A packager's build: only the program's own build dependencies, no tests, from the sources
# alone (no git), installed under /usr/local.

mkdir "$packager/root/smoothing"
git -C "$repo" archive HEAD | tar -x -C "$packager/root/smoothing"
build_depends=$(make -s -C "$packager/root/smoothing" build-depends)
mount_root "$packager"
before=$(disk "$packager")
step packager-depends "${in_packager[@]}" "apt-get update && DEBIAN_FRONTEND=noninteractive
    apt-get install -y --no-install-recommends $build_depends"
report "packager: install build depends" "$step_result" "$(duration "$step_seconds")" \
    "$(installed "$logs/packager-depends.log") packages, downloaded $(megabytes "$(fetched "$logs/packager-depends.log")"), root +$(megabytes $(($(disk "$packager") - before)))"
if [ "$step_result" = pass ]; then
    step packager-build "${in_packager[@]}" 'cd /root/smoothing &&
        cmake -S . -B b -DBUILD_TESTING=OFF && cmake --build b && cmake --install b &&
        ls -l /usr/local/bin/smoothing'
    report "packager: cmake build, install" "$step_result" "$(duration "$step_seconds")" \
        "b/ $(megabytes "$(disk "$packager/root/smoothing/b")")"
fi

[ "$failed" = no ]
}; exit

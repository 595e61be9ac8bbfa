#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The README's run command and the packing of the .deb on a fresh Debian 12. A minimal system (debootstrap --variant=minbase
# bookworm, from the mirror of this machine's own apt sources) gets an ordinary user with sudo
# and git and a clone of the repository's HEAD; as that user, scripts/run must build the program
# and show the sample's 500 players on a virtual X server, and scripts/package must pack the .deb.
# In a second fresh system the user installs that .deb with apt and starts the installed Mercat.
#
# Usage: FreshMachineTest.sh REPOSITORY WORK_DIR
# Needs root (or passwordless sudo), mounts and chroot; exits 77 (skipped) where the machine
# has none of them. The downloaded packages are kept in ${MERCAT_FRESH_CACHE:-~/.cache/mercat-fresh}
# between runs, never an installed system. WORK_DIR keeps the logs and pictures; the systems
# themselves are removed, and every mount made here is undone, whatever happens.
set -eu

[ $# -eq 2 ] || { echo "Usage: $0 REPOSITORY WORK_DIR" >&2; exit 2; }
repo=$(cd "$1" && pwd -P)
mkdir -p "$2"
work=$(cd "$2" && pwd -P)
home=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
cache=${MERCAT_FRESH_CACHE:-$home/.cache/mercat-fresh}
script=$(cd "$(dirname "$0")" && pwd -P)/$(basename "$0")

skip() {
    echo "SKIP: $*"
    exit 77
}

# debootstrap, mount and chroot need root: passwordless sudo stands in for it.
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
        exec sudo -n env MERCAT_FRESH_CACHE="$cache" MERCAT_FRESH_OWNER="$(id -u):$(id -g)" \
            ${MERCAT_FRESH_TIMEOUT:+MERCAT_FRESH_TIMEOUT="$MERCAT_FRESH_TIMEOUT"} sh "$script" "$repo" "$work"
    fi
    skip "debootstrap and chroot need root: run as root or with passwordless sudo"
fi

# In a mount namespace of its own where the machine allows one, so that no mount made here can
# outlive the test even if it is killed; the clean-up below undoes them all the same.
if [ -z "${MERCAT_FRESH_NAMESPACE:-}" ] && unshare --mount --propagation private true 2>/dev/null; then
    MERCAT_FRESH_NAMESPACE=1 exec unshare --mount --propagation private sh "$script" "$repo" "$work"
fi

# The tools on the host side of the test (scripts/install-deps test installs them).
for tool in debootstrap chroot mount umount git Xvfb xdotool xdpyinfo xprop import identify convert \
    flock timeout; do
    command -v "$tool" >/dev/null 2>&1 ||
        { echo "FAIL: $tool is not installed (scripts/install-deps test installs it)"; exit 1; }
done
# xprop shows the window's Cyrillic name as it is only in a UTF-8 locale.
export LC_ALL=C.UTF-8
unset LANGUAGE

probe="$work/mount-probe"
mkdir -p "$probe"
mount -t tmpfs fresh-probe "$probe" 2>/dev/null || { rmdir "$probe"; skip "this machine does not let us mount"; }
umount "$probe"
rmdir "$probe"
chroot / true 2>/dev/null || skip "this machine does not let us chroot"
# debootstrap makes device files (in a user namespace, for one, it cannot).
mknod "$work/null-probe" c 1 3 2>/dev/null || skip "this machine does not let us make device files for debootstrap"
rm -f "$work/null-probe"

mkdir -p "$cache/debootstrap" "$cache/apt"
exec 9>"$cache/lock"

# The whole test ends by itself well before CTest's TIMEOUT: each step may take what is left.
started=$(date +%s)
deadline=$((started + ${MERCAT_FRESH_TIMEOUT:-3300}))
left() {
    seconds=$((deadline - $(date +%s)))
    [ "$seconds" -gt 0 ] || seconds=1
    echo "$seconds"
}
# What the test did and how long each step took, also kept in WORK_DIR/steps.log.
say() {
    echo "$*" | tee -a "$work/steps.log"
}
step_started=$started
step() {
    now=$(date +%s)
    say "[$((now - started)) s] $*"
    step_started=$now
}
took() {
    say "    took $(($(date +%s) - step_started)) s"
}

# ---- Clean-up: every process in the systems, the X server, every mount, then the systems.

# Mount points at or under $1, the last mounted first (unescaping the spaces mountinfo escapes).
mountsUnder() {
    awk -v dir="$1" '{ p = $5; gsub(/\\040/, " ", p); if (p == dir || index(p, dir "/") == 1) print p }' \
        /proc/self/mountinfo | tac
}

# Processes whose root directory is a system under $work.
processesIn() {
    for dir in /proc/[0-9]*; do
        root=$(readlink "$dir/root" 2>/dev/null) || continue
        case $root in
        "$work"/*) echo "${dir#/proc/}" ;;
        esac
    done
}

endProcesses() {
    pids=$(processesIn)
    [ -n "$pids" ] || return 0
    kill $pids 2>/dev/null || true
    tries=0
    while [ -n "$(processesIn)" ] && [ "$tries" -lt 50 ]; do
        tries=$((tries + 1))
        sleep 0.1
    done
    pids=$(processesIn)
    [ -z "$pids" ] || kill -9 $pids 2>/dev/null || true
}

unmountAll() {
    # Unmounted one at a time from the last, listed anew each time: a mount may hide another.
    rounds=0
    while [ -n "$(mountsUnder "$work")" ] && [ "$rounds" -lt 100 ]; do
        rounds=$((rounds + 1))
        point=$(mountsUnder "$work" | head -n 1)
        umount "$point" 2>/dev/null || { sleep 0.2; umount "$point" 2>/dev/null; } ||
            umount --lazy "$point" 2>/dev/null || true
    done
    remaining=$(mountsUnder "$work")
    [ -z "$remaining" ] || { echo "still mounted: $remaining"; return 1; }
}

# Removes a system's folder, only once nothing at all is mounted under $work: a bind still
# mounted there would let rm reach through it.
removeSystem() {
    [ -e "$1" ] || return 0
    if [ -n "$(mountsUnder "$work")" ]; then
        echo "not removing $1: something is still mounted under $work"
        return 1
    fi
    rm -rf --one-file-system "$1"
}

# Runs a command, logging to $1, within the time left, in the background: a signal to the test
# is then handled at once instead of when the command ends.
child=""
logged() {
    log=$1
    shift
    timeout -k 30 "$(left)" "$@" >"$log" 2>&1 </dev/null &
    child=$!
    code=0
    wait "$child" || code=$?
    child=""
    return "$code"
}

xvfb=""
cleanup() {
    status=$?
    trap - EXIT INT TERM HUP
    set +e
    # A command still running (debootstrap, say) ends first: timeout passes the signal on.
    if [ -n "$child" ]; then
        kill "$child" 2>/dev/null
        wait "$child" 2>/dev/null
    fi
    endProcesses
    [ -z "$xvfb" ] || { kill "$xvfb" 2>/dev/null; rm -f "$work/xvfb.pid"; }
    # What a system downloaded stays in the cache, also when the test failed.
    for system in "$work/run" "$work/deb"; do
        [ ! -d "$system/var/cache/apt/archives" ] || keepPackages "$system"
    done
    unmountAll || status=1
    for system in "$work/run" "$work/deb"; do
        removeSystem "$system" || status=1
    done
    rm -rf "$work/debootstrap-cache"
    # Under the caller's own sudo, the logs, pictures and cache stay the caller's.
    [ -z "${MERCAT_FRESH_OWNER:-}" ] || [ -n "$(mountsUnder "$work")" ] ||
        chown -R "$MERCAT_FRESH_OWNER" "$work" "$cache"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

fail() {
    say "FAIL: $*"
    exit 1
}

# Shows the end of a log and fails.
failWithLog() {
    log=$1
    shift
    echo "---- the end of $log:"
    tail -n 40 "$log" | sed 's/^/    /'
    fail "$@"
}

# What an earlier run that was killed may have left.
if [ -f "$work/xvfb.pid" ]; then
    pid=$(cat "$work/xvfb.pid")
    case $(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline") in
    "Xvfb -displayfd 3 "*) kill "$pid" 2>/dev/null || true ;;
    esac
    rm -f "$work/xvfb.pid"
fi
endProcesses
unmountAll || fail "cannot undo what an earlier run mounted under $work"
removeSystem "$work/run" && removeSystem "$work/deb" || fail "cannot remove the systems of an earlier run"
rm -rf "$work/debootstrap-cache" "$work"/*.log "$work"/*.png "$work"/*.deb "$work/display"

# ---- The mirror: the Debian sources of this machine's own apt configuration.

# Prints "URI SUITE" for each source of binary packages with the component main, from the
# one-line format (sources.list, *.list) and the deb822 format (*.sources), as apt reads them.
aptSources() {
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        sed -e 's/#.*//' -e 's/\[[^]]*\]//g' "$file" |
            awk '$1 == "deb" && NF >= 4 { for (i = 4; i <= NF; i++) if ($i == "main") { print $2, $3; break } }'
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk '
            function flush() {
                if (types ~ /(^| )deb( |$)/ && components ~ /(^| )main( |$)/ && tolower(enabled) != "no") {
                    n = split(uris, u, " "); m = split(suites, s, " ")
                    for (i = 1; i <= n; i++) for (j = 1; j <= m; j++) print u[i], s[j]
                }
                types = uris = suites = components = enabled = ""; field = ""
            }
            /^#/ { next }
            /^[ \t]*$/ { flush(); next }
            /^[ \t]/ { value = $0; sub(/^[ \t]+/, "", value); append(field, value); next }
            {
                field = tolower($0); sub(/:.*/, "", field)
                value = $0; sub(/^[^:]*:[ \t]*/, "", value)
                append(field, value)
            }
            function append(f, v) {
                if (f == "types") types = types " " v
                else if (f == "uris") uris = uris " " v
                else if (f == "suites") suites = suites " " v
                else if (f == "components") components = components " " v
                else if (f == "enabled") enabled = v
            }
            END { flush() }
        ' "$file"
    done
}

sources=$(aptSources | awk '$2 == "bookworm" || $2 == "bookworm-updates" || $2 == "bookworm-security"' |
    sed 's|/*  *| |' | awk '!seen[$0]++')
mirror=$(echo "$sources" | awk '$2 == "bookworm" { print $1; exit }')
[ -n "$mirror" ] || fail "this machine's apt sources name no source of Debian 12 (bookworm) main"
case $mirror in
http://* | https://*) ;;
*) fail "debootstrap cannot use the mirror $mirror" ;;
esac
say "mirror: $mirror"
say "$(echo "$sources" | sed 's/^/    source: /')"
include=sudo,git
case $sources in
*https://*) include=$include,ca-certificates ;;
esac

# ---- The package cache, shared with other runs of this test that may run at the same time:
# each system gets its own hard links to the cached packages, and what it downloaded is linked
# back into the cache under a lock. Packages unused for 30 days go.

# Links (or where that fails, copies) the packages of folder $1 into $2, keeping those there.
linkPackages() {
    mkdir -p "$2"
    find "$1" -maxdepth 1 -name '*.deb' -type f -exec cp -l -n -t "$2" {} + 2>/dev/null ||
        find "$1" -maxdepth 1 -name '*.deb' -type f -exec cp -n -t "$2" {} +
}
intoCache() {
    flock -w 600 9 || { echo "the package cache $cache stayed locked for ten minutes"; return 1; }
    linkPackages "$1" "$2" || { flock -u 9; return 1; }
    find "$2" -maxdepth 1 -name '*.deb' -type f -atime +30 -delete
    flock -u 9
}

# ---- The X server, on this machine; its socket's folder is bound into the systems.
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
echo "$xvfb" >"$work/xvfb.pid"
tries=0
until [ -s "$work/display" ] && DISPLAY=":$(cat "$work/display")" xdpyinfo >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || failWithLog "$work/xvfb.log" "Xvfb did not start"
    sleep 0.1
done
display=":$(cat "$work/display")"
export DISPLAY="$display"

# ---- A fresh system: debootstrap, this machine's network settings, the user.

# Makes the system $1 (logging to $2): a minimal Debian 12 with sudo and git, and the user tester.
freshSystem() {
    root=$1
    log=$2
    mkdir -p "$work/debootstrap-cache"
    linkPackages "$cache/debootstrap" "$work/debootstrap-cache"
    logged "$log" debootstrap --variant=minbase --include="$include" \
        --cache-dir="$work/debootstrap-cache" bookworm "$root" "$mirror" ||
        failWithLog "$log" "debootstrap"
    intoCache "$work/debootstrap-cache" "$cache/debootstrap" || fail "cannot keep the packages"
    rm -rf "$work/debootstrap-cache"
    # debootstrap leaves copies of the packages it installed: a fresh system has none.
    find "$root/var/cache/apt/archives" -maxdepth 1 -name '*.deb' -delete

    # The same sources, resolver and host names as this machine: a fresh machine on its network.
    echo "$sources" | awk '{ print "deb", $1, $2, "main" }' >"$root/etc/apt/sources.list"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    cp /etc/hosts "$root/etc/hosts"
    # apt keeps what it downloads, for the cache (the apt command would delete it).
    echo 'Binary::apt::APT::Keep-Downloaded-Packages "true";' >"$root/etc/apt/apt.conf.d/99keep-packages"
    # No service starts in the system (there is no init to stop it again).
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
    chmod 755 "$root/usr/sbin/policy-rc.d"

    chroot "$root" useradd --create-home --shell /bin/bash --groups sudo tester
    echo 'tester ALL=(ALL:ALL) NOPASSWD: ALL' >"$root/etc/sudoers.d/tester"
    chmod 440 "$root/etc/sudoers.d/tester"

    mount -t proc proc "$root/proc"
    mount -t sysfs -o ro sysfs "$root/sys"
    mkdir -p "$root/dev/shm"
    mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
    mkdir -p "$root/tmp/.X11-unix"
    mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"

    # The packages already downloaded, linked into apt's own folder.
    linkPackages "$cache/apt" "$root/var/cache/apt/archives"
}

# What apt downloaded into system $1 goes into the cache.
keepPackages() {
    intoCache "$1/var/cache/apt/archives" "$cache/apt" || echo "the packages of $1 were not kept"
}

# Runs a command line as the user tester in system $1, with a login shell as su - gives it.
asTester() {
    chroot "$1" su - tester -c "$2"
}

# The sizes apt announced in log $1.
aptSizes() {
    say "$(grep -E '^(Need to get|After this operation)' "$1" | sed 's/^/    /')"
}

# The program's main window, named "Меркат". The name is read as a window manager reads it, from
# _NET_WM_NAME: xdotool's --name reads WM_NAME, which Qt writes in the program's locale, and
# a fresh minimal system has none.
findWindow() {
    for window in $(xdotool search --onlyvisible --class '^Mercat$' 2>/dev/null); do
        [ "$(xprop -id "$window" _NET_WM_NAME 2>/dev/null)" != '_NET_WM_NAME(UTF8_STRING) = "Меркат"' ] ||
            { echo "$window"; return; }
    done
}

# Waits for the window of the program that command $2 (in the background, logging to $3) started
# in system $1, for at most $4 seconds, checks that it shows the players as tests/xvfb/SmokeTest.sh
# does (F2, a 1042x788 picture of more than 100 colours), and keeps the picture as $5.
checkWindow() {
    root=$1
    log=$3
    limit=$4
    picture=$5
    asTester "$root" "$2" >"$log" 2>&1 </dev/null &
    launcher=$!
    [ "$limit" -le "$(left)" ] || limit=$(left)
    until=$(($(date +%s) + limit))
    window=""
    until [ -n "$window" ]; do
        window=$(findWindow)
        [ -z "$window" ] || break
        kill -0 "$launcher" 2>/dev/null || failWithLog "$log" "ended before the window showed"
        [ "$(date +%s)" -lt "$until" ] || failWithLog "$log" "no window within $limit s"
        sleep 1
    done
    # Rows 3 to 9 of the flag column stay blank until a list with players is shown.
    tries=0
    until [ "$(import -window "$window" png:- | convert png:- -crop 26x140+240+252 -format '%k' info:)" -gt 10 ]; do
        tries=$((tries + 1))
        [ "$tries" -lt 240 ] || failWithLog "$log" "the window shows no players"
        sleep 0.25
    done
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    sleep 1
    xdotool key --window "$window" F2
    sleep 0.5
    kill -0 "$launcher" 2>/dev/null || failWithLog "$log" "the program ended"
    import -window "$window" "$picture"
    size=$(identify -format '%wx%h' "$picture")
    [ "$size" = "1042x788" ] || failWithLog "$log" "the window's picture $picture is $size, not 1042x788"
    colours=$(identify -format '%k' "$picture")
    [ "$colours" -gt 100 ] || failWithLog "$log" "the window's picture $picture holds only $colours colours"
    say "    the window shows the players: $picture"
    endProcesses
    wait "$launcher" 2>/dev/null || true
}

# ---- The first system: the README's first command, then the package command.
# Root may read a repository that another user owns (as under sudo): it is the one under test.
commit=$(git -c safe.directory="$repo" -C "$repo" rev-parse HEAD)
say "commit under test: $commit (uncommitted changes are not part of it)"

step "first system: debootstrap --variant=minbase bookworm"
run=$work/run
freshSystem "$run" "$work/run-debootstrap.log"
took

git -c safe.directory="$repo" clone --quiet --no-local "$repo" "$run/home/tester/mercat"
[ "$(git -C "$run/home/tester/mercat" rev-parse HEAD)" = "$commit" ] ||
    git -C "$run/home/tester/mercat" checkout --quiet --detach "$commit"
chroot "$run" chown -R tester:tester /home/tester/mercat

step "first system: scripts/run as the user, until the window shows the sample"
checkWindow "$run" "cd mercat && DISPLAY=$display scripts/run" "$work/run.log" 2400 "$work/run.png"
aptSizes "$work/run.log"
took

step "first system: scripts/package as the user"
logged "$work/package.log" chroot "$run" su - tester -c "cd mercat && scripts/package" ||
    failWithLog "$work/package.log" "scripts/package"
aptSizes "$work/package.log"
deb=$(ls "$run/home/tester/mercat/build/"mercat_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || failWithLog "$work/package.log" "scripts/package made no .deb in build/"
cp "$deb" "$work/"
deb=$work/$(basename "$deb")
took
keepPackages "$run"
endProcesses
unmountAll || fail "cannot undo the first system's mounts"
removeSystem "$run" || fail "cannot remove the first system"

# ---- The second system: the .deb installed with apt, the installed Mercat started.
step "second system: debootstrap --variant=minbase bookworm"
second=$work/deb
freshSystem "$second" "$work/deb-debootstrap.log"
cp "$deb" "$repo/examples/sample.mkl" "$second/home/tester/"
chroot "$second" chown tester:tester "/home/tester/$(basename "$deb")" /home/tester/sample.mkl
took

step "second system: sudo apt install ./$(basename "$deb") as the user"
logged "$work/deb-install.log" chroot "$second" su - tester -c \
    "sudo apt-get update && sudo DEBIAN_FRONTEND=noninteractive apt install -y ./$(basename "$deb")" ||
    failWithLog "$work/deb-install.log" "apt install ./$(basename "$deb")"
aptSizes "$work/deb-install.log"
took

step "second system: the installed Mercat on the sample"
checkWindow "$second" "DISPLAY=$display Mercat sample.mkl" "$work/deb.log" 120 "$work/deb.png"
took
keepPackages "$second"

step "PASS: scripts/run and the .deb on fresh Debian 12 systems"

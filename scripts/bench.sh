#!/usr/bin/env bash
# Measures planning, copying and verifying against the shell tools an operator would use instead.
# Generates its data in a temporary folder under /tmp and removes it at the end. Each round runs
# the reference and ours one after the other; the medians are compared. A round in which either
# side failed is reported and left out of the medians. It never fails on a figure: it measures.
#
#   scripts/bench.sh [--quick] [--busy] [--rounds N] [--cases "1 2 3 4 5 6 7"] [--keep]
#
# --quick uses a tenth of the data (and three rounds) for a fast look while developing.
# --busy runs every case beside two loads the bench starts and stops itself: one core kept busy
# and a stream of writes to a file of its own on the same disk.
# Output: one line per case: case, our median, reference median, ratio (ours / reference,
# lower is better) and the goal; indented lines carry the extra figures of a case.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
cli="$build/bin/dnxcopy-cli"
probe="$build/bin/jobs_probe"

quick=0
busy=0
rounds=""
cases="1 2 3 4 5 6 7"
keep=0
while [ $# -gt 0 ]; do
    case "$1" in
    --quick) quick=1 ;;
    --busy) busy=1 ;;
    --rounds) rounds="$2"; shift ;;
    --cases) cases="$2"; shift ;;
    --keep) keep=1 ;;
    *) echo "usage: $0 [--quick] [--busy] [--rounds N] [--cases \"1 2 3 4 5 6 7\"] [--keep]" >&2; exit 2 ;;
    esac
    shift
done
if [ "$quick" = 1 ]; then
    : "${rounds:=3}"
    plan_big=10000 plan_small=1000 plan_folders=200
    big_files=20 small_files=200 tiny_files=2000
else
    : "${rounds:=5}"
    plan_big=100000 plan_small=10000 plan_folders=2000
    big_files=200 small_files=2000 tiny_files=20000
fi

for tool in "$cli" "$probe"; do
    [ -x "$tool" ] || { echo "build first: $tool is missing" >&2; exit 2; }
done
for tool in xxhsum md5sum /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/deps.sh installs it)" >&2; exit 2; }
done

work="$(mktemp -d /tmp/dnxbench.XXXXXX)"
loads=()
images=()
finish() {
    [ ${#loads[@]} -eq 0 ] || { kill "${loads[@]}" 2>/dev/null; wait "${loads[@]}" 2>/dev/null; }
    unmake_images
    [ "$keep" = 1 ] || rm -rf "$work"
}
trap finish EXIT
export DNXCOPY_USER_DIR="$work/user" DNXCOPY_SHARED_DIR="$work/shared"
mkdir -p "$DNXCOPY_USER_DIR" "$DNXCOPY_SHARED_DIR"

# ---- helpers

now() { date +%s.%N; }
calc() { awk "BEGIN { print $* }"; }
load() { uptime | sed 's/.*load average: /load /'; }

# Runs a command, output discarded; its standard error is kept only when it fails, and the round
# it belongs to is marked failed.
round_ok=1
run() {
    "$@" >/dev/null 2>"$work/stderr" && return 0
    { echo "failed: $*" && tail -n 20 "$work/stderr"; } >>"$work/errors.log"
    round_ok=0
    return 1
}

# Seconds a command takes, kept for the named list until its round ends.
timed() {
    local list="$1"; shift
    local start end
    start=$(now)
    run "$@"
    end=$(now)
    calc "$end - $start" >>"$work/$list.try"
}

# Like timed, through /usr/bin/time -v: peak memory (KB) and file system inputs (512-byte
# blocks read from storage) go to LIST.rss and LIST.inputs.
timed_v() {
    local list="$1"; shift
    timed "$list" /usr/bin/time -v -o "$work/time.out" "$@"
    sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.out" >>"$work/$list.rss.try"
    sed -n 's/.*File system inputs: //p' "$work/time.out" >>"$work/$list.inputs.try"
    sed -n 's/.*Minor (reclaiming a frame) page faults: //p' "$work/time.out" >>"$work/$list.faults.try"
}

# A probe's line for this round (exit 0 only when every destination ended Complete); its named
# figures go to lists of their own names.
probed() { # figure names, probe command...
    local names="$1"; shift
    local name
    "$@" >"$work/probe.out" 2>"$work/stderr" || {
        { echo "failed: $*" && tail -n 5 "$work/probe.out" "$work/stderr"; } >>"$work/errors.log"
        round_ok=0
    }
    for name in $names; do
        sed -n "s/.*\b$name=\([0-9.]*\).*/\1/p" "$work/probe.out" >>"$work/$name.try"
    done
}

# Ends a round of a case: its figures count only when every run in it succeeded.
end_round() { # case name, round
    local try
    for try in "$work"/*.try; do
        [ -e "$try" ] || continue
        if [ "$round_ok" = 1 ]; then cat "$try" >>"${try%.try}"; fi
        rm -f "$try"
    done
    if [ "$round_ok" = 0 ]; then
        echo "  $1: round $(($2 + 1)) failed, not counted (see the end)"
        echo "$1" >>"$work/failed"
    fi
    round_ok=1
}

median() {
    [ -s "$work/$1" ] || { echo 0; return; }
    sort -g "$work/$1" | awk '{v[NR]=$1} END {if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'
}
maximum() { [ -s "$work/$1" ] && sort -g "$work/$1" | tail -n 1 || echo 0; }

report() { # case, ours list, reference list, goal
    local ours ref
    if [ ! -s "$work/$2" ] || [ ! -s "$work/$3" ]; then
        echo "$1  no round succeeded"
        return
    fi
    ours=$(median "$2") ref=$(median "$3")
    printf '%-34s ours %9.3f s  ref %9.3f s  ratio %6.2f  (goal <= %s)  %s\n' "$1" "$ours" "$ref" \
        "$(calc "$ours / $ref")" "$4" "$(load)"
}

# Drops the cached pages of every file under the folders, so the next read comes from storage;
# pages not yet written cannot be dropped, so the files are written out first.
evict() {
    find "$@" -type f -exec sync {} +
    find "$@" -type f -exec dd iflag=nocache count=0 status=none if={} \;
}

settings() { printf '[DNXCopy Options]\r\nHashMethod=%s\r\n' "$1" >"$DNXCOPY_USER_DIR/DNXCopy.ini"; }

# A project that plans a source tree onto the destination as it stands.
project() { # file, source folder, VerifyFileMD5
    printf '\xEF\xBB\xBF[VelmoCopy Project Options]\r\nProjectTitle=Bench\r\nMultiLevelFolders=4\r\nInitializeDrive=0\r\n' >"$1"
    printf 'TestDestinationDrive=0\r\nVerifyFileMD5=%s\r\n\r\n' "$3" >>"$1"
    printf '[VelmoCopy Project Files]\r\n%s/*.* | \\\r\n' "$2" >>"$1"
}

fresh() { rm -rf "$@"; mkdir -p "$@"; }

# ---- data

# FILES empty tracks in FOLDERS album folders, 50 albums to an artist.
make_plan_tree() { # folder, files, folders
    local per=$(($2 / $3))
    (
        cd "$1" || exit 1
        for ((a = 0; a < $3; a++)); do printf 'Artist %03d/Album %04d\n' $((a / 50)) "$a"; done |
            xargs -d '\n' mkdir -p
        for ((a = 0; a < $3; a++)); do
            for ((t = 0; t < per; t++)); do printf 'Artist %03d/Album %04d/%02d Track.mp3\n' $((a / 50)) "$a" "$t"; done
        done | xargs -d '\n' touch
    )
}

# The realistic mix: big tracks of 4 to 5.6 MiB and small files of 4 to 64 KiB, ten albums.
make_copy_tree() { # folder, big files, small files
    local i size
    for ((i = 0; i < 10; i++)); do mkdir -p "$1/Album $i"; done
    for ((i = 0; i < $2; i++)); do
        size=$((4194304 + (i * 7919 % 200) * 8389))
        head -c "$size" /dev/urandom >"$1/Album $((i % 10))/Track $i.mp3"
    done
    for ((i = 0; i < $3; i++)); do
        size=$((4096 + (i * 7919 % 61) * 1024))
        head -c "$size" /dev/urandom >"$1/Album $((i % 10))/Clip $i.mp3"
    done
}

# FILES files of 4 KiB, a hundred to a folder, cut from one random stream.
make_tiny_tree() { # folder, files
    local f
    mkdir -p "$1/all"
    head -c $(($2 * 4096)) /dev/urandom | (cd "$1/all" && split -a 6 -d -b 4096 --additional-suffix=.mp3 - t)
    for ((f = 0; f < $2 / 100; f++)); do
        mkdir -p "$1/Folder $f"
        mv "$1/all/t$(printf '%04d' "$f")"??.mp3 "$1/Folder $f"
    done
    rmdir "$1/all"
}

# Fails when any of the jobs failed. Each is waited for by its own id: `wait` with all of them
# answers for the last only, and `wait -n` can miss a job that ended before it was called and
# answer 127, a failure that never happened.
wait_each() { # job ids...
    local pid failed=0
    for pid in "$@"; do wait "$pid" || failed=1; done
    return $failed
}

# Waits for its own copies only: the loads of --busy are children of the same shell.
cp_parallel() { # source, destinations...
    local src="$1" d pids=() failed=0
    shift
    for d in "$@"; do
        cp -r "$src/." "$d" &
        pids+=($!)
    done
    wait_each "${pids[@]}" || failed=1
    sync
    return $failed
}

cp_one() { cp -r "$1/." "$2" && sync; }
export -f wait_each cp_parallel cp_one

# The reference of the verify case: each hash method's own tool over the source and the
# destination.
hash_tool() { # hash method
    case "$1" in
    0) echo "xxhsum -H0" ;;
    1) echo "xxhsum -H1" ;;
    2) echo "xxhsum -H2" ;;
    *) echo "md5sum" ;;
    esac
}
hash_trees() { # tool, folders...
    local tool="$1"; shift
    find "$@" -type f -print0 | xargs -0 $tool
}
export -f hash_trees

# Four ext4 images on loop devices, mounted on img/m1 to m4; the loop devices read their images
# without the cache, so what leaves a mounted file system's cache comes from the medium.
make_images() { # bytes each
    local i dev
    mkdir -p "$work/img"
    for i in 1 2 3 4; do
        truncate -s "$1" "$work/img/i$i" && mkfs.ext4 -q -F "$work/img/i$i" || return 1
        dev=$(losetup --direct-io=on -f --show "$work/img/i$i") || return 1
        images+=("$dev")
        mkdir -p "$work/img/m$i"
        mount "$dev" "$work/img/m$i" || return 1
    done
}
unmake_images() {
    local i
    for i in 1 2 3 4; do mountpoint -q "$work/img/m$i" 2>/dev/null && umount "$work/img/m$i"; done
    for i in "${images[@]}"; do losetup -d "$i" 2>/dev/null; done
    images=()
}
# Empties the mounted images and drops everything cached of them: mounted again, each file
# system starts with nothing of it in memory.
fresh_images() {
    local i
    for i in 1 2 3 4; do
        find "$work/img/m$i" -mindepth 1 -maxdepth 1 ! -name lost+found -exec rm -rf {} +
        umount "$work/img/m$i" && mount "${images[$((i - 1))]}" "$work/img/m$i" || return 1
    done
}
# The reference of case 7: four copies, written out, the images' caches dropped, and each copy
# checked against the source's sums from the medium.
ref_images() { # source, sums file, devices and mount points...
    local src="$1" sums="$2" i
    shift 2
    local devs=("$1" "$2" "$3" "$4") mounts=("$5" "$6" "$7" "$8")
    (cd "$src" && find . -type f -print0 | xargs -0 xxhsum -H1) >"$sums" || return 1
    cp_parallel "$src" "${mounts[@]}" || return 1
    for i in 0 1 2 3; do umount "${mounts[$i]}" && mount "${devs[$i]}" "${mounts[$i]}" || return 1; done
    # Only complaints are printed (-q): on the error output, they reach the failed round's report.
    local pids=()
    for i in 0 1 2 3; do
        (cd "${mounts[$i]}" && xxhsum -H1 -q -c "$sums" >&2) &
        pids+=($!)
    done
    wait_each "${pids[@]}"
}
export -f ref_images

# The loads of --busy: one core kept busy, and a stream of writes past the cache to a file of the
# bench's own on the same disk.
start_loads() {
    bash -c 'while :; do :; done' &
    loads+=($!)
    bash -c 'while :; do dd if=/dev/zero of="$1" bs=1M count=256 oflag=direct status=none || exit 1; done' - \
        "$work/busy.out" &
    loads+=($!)
}

echo "DNXCopy benchmarks: $(nproc) cores, $(free -m | awk '/Mem:/ {print $2}') MiB memory," \
    "/tmp on $(df -T /tmp | awk 'NR==2 {print $2, $1}'), $rounds rounds$([ "$quick" = 1 ] && echo ", quick")"
if [ "$busy" = 1 ]; then
    start_loads
    echo "busy: one core kept busy by a shell loop, 1 MiB writes streaming to $work/busy.out (direct, 256 MiB over and over)"
fi
echo "start: $(load)"
settings 1

# ---- 1. plan
if [[ " $cases " == *" 1 "* ]]; then
    mkdir -p "$work/plan/big" "$work/plan/small"
    make_plan_tree "$work/plan/big" "$plan_big" "$plan_folders"
    make_plan_tree "$work/plan/small" "$plan_small" $((plan_folders / 10))
    project "$work/plan/big.dnxcopy" big 0
    project "$work/plan/small.dnxcopy" small 0
    "$cli" plan "$work/plan/big.dnxcopy" >"$work/plan/out.txt" 2>>"$work/errors.log"
    planned=$(grep -c 'Track.mp3' "$work/plan/out.txt")
    for ((r = 0; r < rounds; r++)); do
        timed plan.ref bash -c "find '$work/plan/big' -printf '%s %T@ %p\n' | sort"
        timed_v plan.ours "$cli" plan "$work/plan/big.dnxcopy"
        timed plan.small "$cli" plan "$work/plan/small.dnxcopy"
        end_round "case 1" "$r"
    done
    report "1 plan $plan_big files" plan.ours plan.ref 2.0
    printf '  %d entries planned; %d files take %.2f x the time of %d (goal <= 10); peak memory %d MB (goal <= 150), %.0f page faults\n' \
        "$planned" "$plan_big" "$(calc "$(median plan.ours) / $(median plan.small)")" "$plan_small" \
        $(($(maximum plan.ours.rss) / 1024)) "$(median plan.ours.faults)"
    rm -rf "$work/plan"
fi

# ---- copy data, shared by cases 2 to 4 and 7
if [[ " $cases " == *" 2 "* || " $cases " == *" 3 "* || " $cases " == *" 4 "* || " $cases " == *" 7 "* ]]; then
    mkdir -p "$work/copy/src"
    make_copy_tree "$work/copy/src" "$big_files" "$small_files"
    src_bytes=$(du -sb "$work/copy/src" | cut -f1)
    src_files=$(find "$work/copy/src" -type f | wc -l)
    project "$work/copy/plain.dnxcopy" src 0
    project "$work/copy/whole.dnxcopy" src 3
    echo "  copy data: $src_files files, $((src_bytes / 1048576)) MiB"
fi
dests8=()
for i in 1 2 3 4 5 6 7 8; do dests8+=("$work/copy/d$i"); done

# ---- 2. copy onto one destination
if [[ " $cases " == *" 2 "* ]]; then
    for ((r = 0; r < rounds; r++)); do
        fresh "$work/copy/d1"
        timed copy1.ref cp_one "$work/copy/src" "$work/copy/d1"
        fresh "$work/copy/d1"
        timed_v copy1.ours "$cli" copy --log "$work/main.log" "$work/copy/plain.dnxcopy" "$work/copy/d1"
        end_round "case 2" "$r"
    done
    report "2 copy, 1 destination" copy1.ours copy1.ref 1.10
fi

# ---- 3. copy onto eight destinations; the source comes from storage for both
if [[ " $cases " == *" 3 "* ]]; then
    for ((r = 0; r < rounds; r++)); do
        fresh "${dests8[@]}"
        evict "$work/copy/src"
        timed_v copy8.ref bash -c 'cp_parallel "$@"' - "$work/copy/src" "${dests8[@]}"
        fresh "${dests8[@]}"
        evict "$work/copy/src"
        timed_v copy8.ours "$cli" copy --log "$work/main.log" "$work/copy/plain.dnxcopy" "${dests8[@]}"
        end_round "case 3" "$r"
    done
    report "3 copy, 8 destinations" copy8.ours copy8.ref 0.95
    printf '  read from storage per run (median): ours %.0f MiB, reference %.0f MiB, source %d MiB\n' \
        "$(calc "$(median copy8.ours.inputs) / 2048")" "$(calc "$(median copy8.ref.inputs) / 2048")" $((src_bytes / 1048576))
fi

# ---- 4. verify the whole file content; each destination is read from storage by both
if [[ " $cases " == *" 4 "* ]]; then
    if [ ! -e "$work/copy/d1/Album 0" ]; then
        fresh "$work/copy/d1"
        run "$cli" copy --log "$work/main.log" "$work/copy/plain.dnxcopy" "$work/copy/d1"
        round_ok=1
    fi
    for method in 0 1 2 3; do
        settings "$method"
        for ((r = 0; r < rounds; r++)); do
            evict "$work/copy/d1"
            timed verify$method.ref hash_trees "$(hash_tool "$method")" "$work/copy/src" "$work/copy/d1"
            evict "$work/copy/d1"
            timed verify$method.ours "$cli" verify --log "$work/main.log" "$work/copy/whole.dnxcopy" "$work/copy/d1"
            end_round "case 4, hash method $method" "$r"
        done
        report "4 verify, hash method $method" verify$method.ours verify$method.ref 0.80
        echo "  reference: $(hash_tool "$method") of the source and the destination"
    done
    settings 1
    if [ ! -e "$work/copy/d8/Album 0" ]; then
        fresh "${dests8[@]}"
        run "$cli" copy --log "$work/main.log" "$work/copy/plain.dnxcopy" "${dests8[@]}"
        round_ok=1
    fi
    probed "" "$probe" verify "$work/copy/whole.dnxcopy" "${dests8[@]}"
    echo "  8 destinations verified: $(tail -n 1 "$work/probe.out")"
    round_ok=1
fi
rm -rf "${dests8[@]}"

# ---- 5. many small files onto four destinations, and the main thread's longest stall
if [[ " $cases " == *" 5 "* ]]; then
    mkdir -p "$work/tiny"
    make_tiny_tree "$work/tiny/src" "$tiny_files"
    project "$work/tiny/plain.dnxcopy" src 0
    dests4=("$work/tiny/d1" "$work/tiny/d2" "$work/tiny/d3" "$work/tiny/d4")
    for ((r = 0; r < rounds; r++)); do
        fresh "${dests4[@]}"
        timed tiny.ref cp_parallel "$work/tiny/src" "${dests4[@]}"
        fresh "${dests4[@]}"
        timed tiny.ours "$cli" copy --log "$work/main.log" "$work/tiny/plain.dnxcopy" "${dests4[@]}"
        fresh "${dests4[@]}"
        probed "longest_stall_ms idle_thread_gap_ms" "$probe" copy "$work/tiny/plain.dnxcopy" "${dests4[@]}"
        end_round "case 5" "$r"
    done
    report "5 copy $tiny_files small files x 4" tiny.ours tiny.ref 1.20
    printf '  files per second: ours %.0f, reference %.0f; longest main-thread stall: median %.0f ms, worst %d ms (goal < 50); idle thread woken late by up to %d ms\n' \
        "$(calc "4 * $tiny_files / $(median tiny.ours)")" "$(calc "4 * $tiny_files / $(median tiny.ref)")" \
        "$(median longest_stall_ms)" "$(maximum longest_stall_ms)" "$(maximum idle_thread_gap_ms)"
    rm -f "$work/longest_stall_ms" "$work/idle_thread_gap_ms"
    rm -rf "$work/tiny"
fi

# ---- 6. the window offscreen: 16 folder rows, Copy All with whole-content verify, against the
# command-line tool doing the same copy; the main thread's longest stall of every round counts
if [[ " $cases " == *" 6 "* ]]; then
    window="$build/bin/window_probe"
    window_folders=$([ "$quick" = 1 ] && echo 5 || echo 50)
    if [ -x "$window" ]; then
        mkdir -p "$work/window/src"
        (
            cd "$work/window/src" || exit 1
            for ((f = 0; f < window_folders; f++)); do
                mkdir -p "Folder $f"
                for ((i = 0; i < 100; i++)); do
                    head -c $((100 + (f * 100 + i) * 7919 % 5900)) /dev/urandom >"Folder $f/File $i.mp3"
                done
            done
        )
        project "$work/window/whole.dnxcopy" src 3
        dests16=()
        for ((i = 1; i <= 16; i++)); do dests16+=("$work/window/d$i"); done
        for ((r = 0; r < rounds; r++)); do
            fresh "${dests16[@]}"
            timed window.ref "$cli" copy --yes --log "$work/main.log" "$work/window/whole.dnxcopy" "${dests16[@]}"
            fresh "${dests16[@]}"
            timed window.ours probed "longest_stall_ms idle_thread_gap_ms main_waiting_ms" \
                env QT_QPA_PLATFORM=offscreen "$window" "$work/window/whole.dnxcopy" "${dests16[@]}"
            end_round "case 6" "$r"
        done
        report "6 window, 16 rows x $((window_folders * 100)) files" window.ours window.ref 1.10
        printf '  longest main-thread stall: median %.0f ms, worst %d ms (goal < 50); idle thread woken late by up to %d ms; main thread waiting for a CPU: median %.0f ms\n' \
            "$(median longest_stall_ms)" "$(maximum longest_stall_ms)" "$(maximum idle_thread_gap_ms)" "$(median main_waiting_ms)"
        rm -f "$work/longest_stall_ms" "$work/idle_thread_gap_ms" "$work/main_waiting_ms"
        rm -rf "$work/window"
    else
        echo "6 window                           skipped: $window is not built"
    fi
fi

# ---- 7. four ext4 images on loop devices: copy, then the whole content checked from the medium
if [[ " $cases " == *" 7 "* ]]; then
    if [ "$(id -u)" != 0 ]; then
        echo "7 images on loop devices             skipped: attaching and mounting images needs root"
    elif ! command -v losetup >/dev/null || ! command -v mkfs.ext4 >/dev/null; then
        echo "7 images on loop devices             skipped: losetup or mkfs.ext4 is missing"
    elif ! make_images $(((src_bytes * 5 / 4 / 1048576 + 64) * 1048576)); then
        echo "7 images on loop devices             skipped: the images could not be attached and mounted here"
        unmake_images
    else
        mounts=("$work/img/m1" "$work/img/m2" "$work/img/m3" "$work/img/m4")
        for ((r = 0; r < rounds; r++)); do
            run fresh_images
            timed images.ref bash -c 'ref_images "$@"' - "$work/copy/src" "$work/img/sums" "${images[@]}" "${mounts[@]}"
            run fresh_images
            timed images.ours "$cli" copy --log "$work/main.log" "$work/copy/whole.dnxcopy" "${mounts[@]}"
            end_round "case 7" "$r"
        done
        report "7 4 images, copy + verify" images.ours images.ref 1.10
        echo "  ext4 images on loop devices (direct I/O to their files); ours checks the whole content, 64-bit hash"
        unmake_images
    fi
fi
rm -rf "$work/copy"

echo "end: $(load)"
if [ -s "$work/failed" ]; then
    echo "failed rounds, not counted: $(sort "$work/failed" | uniq -c | awk '{c=$1; $1=""; printf "%s%s x %d", sep, substr($0, 2), c; sep="; "}')"
fi
if [ -s "$work/errors.log" ]; then
    echo "some runs failed or complained; first lines:"
    head -n 20 "$work/errors.log"
fi
exit 0

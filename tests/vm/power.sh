#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# power.sh MACHINE VERSION INIT KORRIN CUT...: power cuts on a real kernel
# under QEMU, and what its data disk receives. For each CUT a guest of its
# own, all of them side by side, boots with a second disk (an ext2 image
# made here, holding a file "old"), mounts and syncs it, starts korrin as
# CUT says, and a second later begins its workload. QEMU is killed (SIGKILL:
# no shutdown, no sync) a fixed time after the guest says it has begun, and
# the disk is read back here.
#
# A CUT is one of
#   [WORKLOAD:]SETTING@T=NEW/OLD     WORKLOAD "write" (the default): 4 kB
#       to a new file "new" and over "old", without a sync; "stream": the
#       same while the guest streams data to a third file, far more than
#       its buffer cache holds, made anew at every 32 MB; "record": the
#       same while the guest writes one file for good, 64 kB every tenth of
#       a second, and the host says how much of it the disk holds, and how
#       much of that is whole; "fill": the same, for a new file larger than
#       the guest's memory, and korrin's update process must still be there,
#       titled, after the write; "closed": the same, after the guest has
#       written 8 MB to the recorded file and closed it, as a long writer
#       ends. The power is cut T s after the write. NEW "whole" or "lost"
#       (not whole), OLD "whole" (the new text), "old" (still the old) or
#       "any"; "/MIN-MAXkB" after them (MAX may be left out), for "record"
#       and "closed": from MIN to MAX kB of the recorded file, from its
#       start, whole on disk.
#   SAVE:SETTING@T=FOUND     SAVE "save": 4 kB of new text written to
#       "old.tmp" and renamed over "old", without fsync, as most programs
#       save a file; "save-fsync": with an fsync of "old.tmp" before the
#       rename; "stream-save", "stream-save-fsync": either while the guest
#       streams. The power is cut T s after the rename, and "old" is found
#       "old" (the old text whole), "new" (the new text whole) or "neither"
#       (no file, an empty one, zeros or a mixture), and e2fsck -fn says
#       whether the file system is clean. FOUND "old", "new", "kept" (either
#       of them), "neither" or "any". A save that failed in the guest fails
#       the cut.
#   WORKLOAD:SETTING@FROM+SPAN<=WRITES     WORKLOAD "idle" (nothing is
#       written), "rewrite" (4 kB over "old" every second), "append" (512
#       bytes at the end of a log every second), "resave" or "resave-fsync"
#       (a save as above every second): the disk receives at most
#       WRITES write operations (or "any") in the SPAN s that begin FROM s
#       after the workload's start, as QEMU counts them (query-blockstats
#       over its QMP socket).
# SETTING is korrin's arguments with commas for spaces and HZ for a second
# in the kernel's clock ticks, 5HZ for five (none: korrin with its
# defaults), or "-" for no korrin (on Debian's kernel, after "share," for a
# disk with its share of the dirty limit).
#
# MACHINE VERSION is an old kernel of the shared kernels (INIT is the
# tests' init, old-init.cpp), or "debian SUITE": that suite's i386 686-pae
# kernel with a busybox initramfs and its own virtio disk (INIT is ignored).
# KORRIN_POWER_SIZE sets the new file's size (4 kB by default), and
# KORRIN_POWER_MEMORY the guest's memory in MB; with KORRIN_POWER_WATCH set
# a cut also says from when on the new file was whole on disk (watch_new).
set -uo pipefail
here=$(dirname "$(readlink -f "$0")")
. "$here/common.sh"
. "$here/machines.sh"
machine=$1 version=$2 init=$3 korrin=$4
shift 4
cuts=("$@")
[ ${#cuts[@]} -gt 0 ] || fail "no cut asked for"
size=${KORRIN_POWER_SIZE:-4096}

need_commands debugfs mke2fs timeout python3
work=$(mktemp -d)
pids=()
# Every QEMU is killed by its PID, whatever happens.
stop_guests()
{
    local pid
    for pid in "${pids[@]}" $(cat "$work"/*/pid 2>/dev/null); do
        kill -KILL "$pid" 2>/dev/null
    done
    wait
}
trap 'stop_guests; rm -rf "$work"' EXIT

# What the guest writes and what was there, as the init makes them.
alphabet() { yes "$1" | tr -d '\n' | head -c "$2"; }
alphabet abcdefghijklmnopqrstuvwxyz $size >"$work/new.wanted"
alphabet ABCDEFGHIJKLMNOPQRSTUVWXYZ 4096 >"$work/old.wanted"
mkdir "$work/data"
alphabet 0123456789 4096 >"$work/data/old"

if [ "$machine" = debian ]; then
    . "$here/power-debian.sh"
    hz=100 nic=(-nic none)
else
    old_machine "$machine" "$version"
    [ -n "$data_disk" ] || fail "$machine $version has no IDE disk here"
    append=${append/ hdb=noprobe/}
    disk=(-drive "file=DATA,format=raw,if=ide,index=$data_index,id=data")
fi
memory=${KORRIN_POWER_MEMORY:-$memory}

# guest N WORKLOAD SETTING: the guest's directory $work/N, with its root
# and data images, and in qemu_run the QEMU command line. A streaming guest
# gets 40 MB more, for its file of up to 32 MB, a recording one for a
# minute of its file, and one that closes its file 8 MB.
guest()
{
    local dir=$work/$1 workload=$2 setting=${3//,/ } kb=$((size / 1024 + 4096))
    mkdir -p "$dir"
    [[ $workload == stream* || $workload == record ]] && kb=$((kb + 40960))
    [ "$workload" = closed ] && kb=$((kb + 8192))
    mke2fs -q -t ext2 -r 0 -b 1024 -m 0 -d "$work/data" "$dir/data" $kb >/dev/null ||
        fail "cannot make the data disk"
    if [ "$machine" = debian ]; then
        debian_guest "$dir" "$setting" "$workload"
    else
        old_root "$dir/root" "$init" "$korrin"
        echo "$workload $size $data_disk $setting" >"$dir/root/etc/korrin-power"
        old_image "$dir/root" "$dir/root.img"
    fi
    qemu_run=("$qemu" -m "$memory" -smp 1 -display none -monitor none "${nic[@]}" -serial "file:$dir/console"
        -qmp "unix:$dir/qmp,server=on,wait=off" -no-reboot -accel tcg -kernel "$kernel" "${boot[@]}"
        "${disk[@]/DATA/$dir/data}")
}

# qmp N COMMAND [ARGUMENTS]: asks guest N's QEMU over its QMP socket, and
# prints the answer's "return" as JSON; or what went wrong, and 1.
qmp()
{
    python3 - "$work/$1/qmp" "$2" "${3:-{\}}" <<'QMP'
import json, socket, sys
try:
    qmp = socket.socket(socket.AF_UNIX)
    qmp.settimeout(10)
    qmp.connect(sys.argv[1])
    stream = qmp.makefile("rw")
    json.loads(stream.readline())
    for command, arguments in (("qmp_capabilities", {}), (sys.argv[2], json.loads(sys.argv[3]))):
        stream.write(json.dumps({"execute": command, "arguments": arguments}) + "\n")
        stream.flush()
        answer = {"event": None}
        while "event" in answer:
            line = stream.readline()
            if not line:
                raise RuntimeError(f"QEMU closed its QMP socket after {command}")
            answer = json.loads(line)
        if "return" not in answer:
            raise RuntimeError(f"{command}: {answer}")
    print(json.dumps(answer["return"]))
except Exception as error:
    print(f"qmp: {error}".replace("\n", " "))
    sys.exit(1)
QMP
}

# disk_writes N: "OPERATIONS BYTES HIGHEST" that guest N's data disk has
# received, as QEMU counts them (HIGHEST: the end of the highest write, 2048
# for ext2's superblock); or what went wrong, and 1.
disk_writes()
{
    local answer
    answer=$(qmp "$1" query-blockstats) || { echo "$answer"; return 1; }
    python3 -c '
import json, sys
for drive in json.loads(sys.argv[1]):
    if drive.get("device") == "data":
        stats = drive["stats"]
        print(stats["wr_operations"], stats["wr_bytes"], stats["wr_highest_offset"])
        break
else:
    print("qmp: no drive \"data\" in", sys.argv[1][:200])
    sys.exit(1)' "$answer"
}

# log_buffer N: the last lines of the kernel's log buffer in guest N's
# memory, where the kernel's symbol map beside the shared kernels gives
# its address (i386's 2.2.1: its log_buf, 16 kB, at c017a840): what a
# kernel said that stopped before its console started.
log_buffer()
{
    local map address
    map=$(dirname "$kernel")/source/System.map-$version-$machine
    address=$(awk '$3 == "log_buf" { print $1 }' "$map" 2>/dev/null)
    [ -n "$address" ] || return 1
    qmp "$1" pmemsave "{\"val\": $((0x$address - 0xc0000000)), \"size\": 16384, \"filename\": \"$work/$1/log_buf\"}" >/dev/null &&
        [ -s "$work/$1/log_buf" ] || return 1
    tr -c '[:print:]\n' '\n' <"$work/$1/log_buf" | sed 's/^<[0-7]>//' | grep -a . | tail -n 4 | tr '\n' '|' | cut -c 1-400
}

# The marker: on the console, or, where the report is a file on the root
# disk, the synced line before the write, read from the image as it runs.
marked()
{
    case $console in
    /dev/*) [ -f "$1/console" ] && tr -d '\r' <"$1/console" | grep -aqE '^korrin-vm: ((written|measuring) at|cannot save)' ;;
    *) debugfs -R "cat $console" "$1/root.img" 2>/dev/null | grep -aq '^korrin-vm: ready' ;;
    esac
}

# watch_new N T: T s of guest N's data disk read as it runs, every 0.2 s
# (QEMU writes what the guest's disk receives straight into the image, so
# a read finds what a power cut at that moment would): from when on, till
# T, the new file was whole there, if it was, to $work/N/watched.
watch_new()
{
    local dir=$work/$1 start=${EPOCHREALTIME//[!0-9]/} now from=""
    while now=${EPOCHREALTIME//[!0-9]/}; [ $((now - start)) -lt $(($2 * 1000000)) ]; do
        if debugfs -R "cat /new" "$dir/data" 2>/dev/null | cmp -s - "$work/new.wanted"; then
            [ -n "$from" ] || from=$(((now - start) / 100000))
        else
            from=""
        fi
        sleep 0.2
    done
    if [ -n "$from" ]; then
        echo "the new file whole on disk from $((from / 10)).$((from % 10)) s on" >"$dir/watched"
    else
        echo "the new file not whole on disk at the end" >"$dir/watched"
    fi
}

# power_cut N T [SPAN]: boots guest N, cuts its power T s after the marker,
# and writes "new" and "old" as found on its disk to $work/N/result; with a
# SPAN, what its disk received in the SPAN s after those T instead.
power_cut()
{
    local dir=$work/$1 t=$2 span=${3:-} pid tenths started boots=0
    while :; do
        boots=$((boots + 1))
        "${qemu_run[@]}" </dev/null >"$dir/qemu.log" 2>&1 &
        # Two minutes for the boot and the workload's start, and two seconds
        # more for every MB of a large write.
        pid=$! tenths=$((1200 + size / 1048576 * 20)) started=$SECONDS
        echo "$pid" >"$dir/pid"
        until marked "$dir"; do
            tenths=$((tenths - 1))
            if ! kill -0 $pid 2>/dev/null; then
                wait $pid
                local status=$?
                # A kernel that panicked in its own boot, before the init
                # said a word (now and then Debian's 6.1 on a busy host:
                # "IO-APIC + timer doesn't work!"): korrin never ran there,
                # so the guest boots once more, and says so.
                if [ $boots = 1 ] && [ -f "$dir/console" ] && grep -aq 'Kernel panic' "$dir/console" &&
                    ! grep -aq '^korrin-vm: ' "$dir/console"; then
                    echo "booted again: the kernel panicked in its boot: $(grep -a -m 1 'Kernel panic' "$dir/console" | tr -d '\r' | cut -c 1-120)" >"$dir/boots"
                    continue 2
                fi
                echo "no marker: QEMU ended with status $status after $((SECONDS - started)) s " >"$dir/result"
                return
            elif [ $tenths = 0 ]; then
                kill -KILL $pid 2>/dev/null
                echo "no marker within $((SECONDS - started)) s " >"$dir/result"
                return
            elif [ $boots = 1 ] && [ $((SECONDS - started)) -ge 40 ] && [[ ${append:-} == *console=* ]] && [ ! -s "$dir/console" ]; then
                # On a busy host i386's 2.2.1 now and then panics before its
                # console starts: time_init divides 10^6 * 2^32 by the TSC's
                # calibration quotient for cpu_hz, and the result overflows
                # (a divide error in the idle task: "Kernel panic: Attempted
                # to kill the idle task!") where the TSC seemed faster than
                # 4.29 GHz over the 50 ms calibration. Under TCG the TSC is
                # the host's, and a guest kept from its processor for some
                # 33 ms at the end of that window (a 2.6 GHz host) measures
                # that much more: 2 of the first 24 guests booted at once on
                # 2 processors did. The host's load brings it on. korrin never
                # ran there, so the guest boots once more, and says so, with
                # the end of the kernel's log buffer, read from its memory.
                local said
                said=$(log_buffer "$1")
                kill -KILL $pid 2>/dev/null
                wait $pid 2>/dev/null
                echo "booted again: the kernel had printed nothing in $((SECONDS - started)) s${said:+; its log buffer ends: $said}" >"$dir/boots"
                continue 2
            fi
            sleep 0.1
        done
        break
    done
    if [ -n "${KORRIN_POWER_WATCH:-}" ] && [ -z "$span" ] && [[ ${workloads[$1]} != *save* ]]; then
        watch_new "$1" "$t"
    else
        sleep "$t"
    fi
    if [ -n "$span" ]; then
        local first="" second=""
        first=$(disk_writes "$1") && sleep "$span" && second=$(disk_writes "$1")
        kill -KILL $pid
        wait $pid 2>/dev/null
        if [ -z "$second" ] || [[ $second == qmp:* ]]; then
            echo "${second:-$first}" >"$dir/result"
        else
            read -r -a first <<<"$first"
            read -r -a second <<<"$second"
            echo "writes=$((second[0] - first[0])) bytes=$((second[1] - first[1])) highest=${second[2]} " >"$dir/result"
        fi
        return
    fi
    kill -KILL $pid
    wait $pid 2>/dev/null
    if ! debugfs -R 'ls /' "$dir/data" 2>"$dir/debugfs.log" | grep -q lost+found; then
        echo "unreadable: $(head -c 300 "$dir/debugfs.log" | tr '\n' ' ')" >"$dir/result"
        return
    fi
    local file found
    if [[ ${workloads[$1]} == *save* ]]; then
        # The saved file, by its name: a text whole, or neither, and why.
        debugfs -R "cat /old" "$dir/data" 2>/dev/null >"$dir/old"
        if cmp -s "$dir/old" "$work/old.wanted"; then
            found=new
        elif cmp -s "$dir/old" "$work/data/old"; then
            found=old
        elif ! debugfs -R 'ls /' "$dir/data" 2>/dev/null | grep -qw old; then
            found="neither(no file)"
        elif [ ! -s "$dir/old" ]; then
            found="neither(empty)"
        elif ! tr -d '\0' <"$dir/old" | grep -q .; then
            found="neither(zeros)"
        else
            found="neither(mixed)"
        fi
        # What e2fsck finds: nothing, only leaks (an inode or blocks in
        # use that no name reaches, counts behind: space lost, no file
        # harmed), or errors.
        e2fsck -fn "$dir/data" >"$dir/fsck.log" 2>&1
        local status=$?
        case $status in
        0) found="$found fsck=clean" ;;
        4) found="$found fsck=$(awk '/\? no$/ { problem = $0 ~ /^(Fix|Clear|Connect to \/lost\+found)\? no$/ ? before : $0
                    if (problem !~ /^(Unattached (zero-length )?inode|(Block|Inode) bitmap differences|(Free (blocks|inodes)|Directories) count wrong|Padding at end of)/) bad++ }
                /./ { before = $0 } END { print bad ? "errors" : "leaks" }' "$dir/fsck.log")" ;;
        *) found="$found fsck=failed(status $status: $(grep -a -v '^e2fsck [0-9]' "$dir/fsck.log" | grep -a . | head -n 3 | tr '\n' ' ' | cut -c 1-200))" ;;
        esac
        echo "save=$found " >"$dir/result"
        return
    fi
    for file in new old; do
        debugfs -R "cat /$file" "$dir/data" 2>/dev/null >"$dir/$file"
        if cmp -s "$dir/$file" "$work/$file.wanted"; then
            found=whole
        elif [ "$file" = old ] && cmp -s "$dir/$file" "$work/data/old"; then
            found=old
        elif [ ! -s "$dir/$file" ]; then
            found=empty
        elif ! tr -d '\0' <"$dir/$file" | grep -q .; then
            found=zeros
        else
            found="partial"
        fi
        echo -n "$file=$found " >>"$dir/result"
    done
    # How much of the streamed file reached the disk.
    local streamed
    streamed=$(debugfs -R 'stat /stream' "$dir/data" 2>/dev/null | sed -n 's/.*Size: \([0-9]*\).*/\1/p' | head -n 1)
    [ -n "$streamed" ] && echo -n "stream=$((streamed / 1024))kB " >>"$dir/result"
    # The recorded file: its size on disk, and how much of it, from its
    # start, holds what was written.
    local recorded whole
    recorded=$(debugfs -R 'stat /record' "$dir/data" 2>/dev/null | sed -n 's/.*Size: \([0-9]*\).*/\1/p' | head -n 1)
    if [ -n "$recorded" ]; then
        debugfs -R 'cat /record' "$dir/data" 2>/dev/null >"$dir/record"
        whole=$(cmp "$dir/record" <(alphabet abcdefghijklmnopqrstuvwxyz "$recorded") 2>/dev/null |
            sed -n 's/.* differ: byte \([0-9]*\),.*/\1/p')
        whole=${whole:+$((whole - 1))}
        echo -n "record=$((recorded / 1024))kB,whole=$((${whole:-$recorded} / 1024))kB " >>"$dir/result"
    fi
}

i=0
workloads=() settings=() times=() spans=() wants=() records=()
for one in "${cuts[@]}"; do
    [[ $one =~ ^(([a-z-]+):)?([^@:]*)@([0-9]+)(\+([0-9]+)<=([0-9]+|any)|=(whole|lost)/(whole|old|any)(/([0-9]+)-([0-9]*)kB)?|=(new|old|kept|neither|any))$ ]] ||
        fail "not a cut: $one"
    i=$((i + 1))
    workloads[i]=${BASH_REMATCH[2]:-write} times[i]=${BASH_REMATCH[4]}
    spans[i]=${BASH_REMATCH[6]} wants[i]=${BASH_REMATCH[7]:-${BASH_REMATCH[8]}/${BASH_REMATCH[9]}}
    records[i]=${BASH_REMATCH[11]:+${BASH_REMATCH[11]}-${BASH_REMATCH[12]}}
    [ -n "${BASH_REMATCH[13]}" ] && wants[i]=${BASH_REMATCH[13]}
    case ${workloads[i]}:${spans[i]:+span}:${records[i]:+record}:${BASH_REMATCH[13]:+save} in
    write::: | stream::: | record::: | record::record: | closed::: | closed::record: | fill::: | idle:span:: | rewrite:span:: | append:span::) ;;
    resave:span:: | resave-fsync:span::) ;;
    save:::save | save-fsync:::save | stream-save:::save | stream-save-fsync:::save) ;;
    *) fail "not a cut: $one (${workloads[i]} with ${spans[i]:-no} span${BASH_REMATCH[13]:+, wanting a save})" ;;
    esac
    # NHZ: N seconds in the kernel's ticks.
    settings[i]=${BASH_REMATCH[3]}
    while [[ ${settings[i]} =~ (^|,)([0-9]+)HZ ]]; do
        settings[i]=${settings[i]/${BASH_REMATCH[2]}HZ/$((BASH_REMATCH[2] * hz))}
    done
    settings[i]=${settings[i]//HZ/$hz}
    guest $i "${workloads[i]}" "${settings[i]}"
    power_cut $i "${times[i]}" "${spans[i]}" &
    pids+=($!)
    sleep 1
done
wait "${pids[@]}"
pids=()

failed=0
for ((i = 1; i <= ${#cuts[@]}; i++)); do
    setting=${settings[i]//,/ } t=${times[i]} span=${spans[i]} want=${wants[i]}
    share=""
    [[ $setting == share* ]] && share=", the disk with its share" setting=${setting#share} setting=${setting# }
    case $setting in
    -) setting="without korrin$share" ;;
    "") setting="korrin$share" ;;
    *) setting="korrin $setting$share" ;;
    esac
    result=$(cat "$work/$i/result" 2>/dev/null)
    console_text=$(case $console in
        /dev/*) tr -d '\r' <"$work/$i/console" ;;
        *) debugfs -R "cat $console" "$work/$i/root.img" 2>/dev/null ;;
        esac)
    ok=1
    load=""
    [[ ${workloads[i]} == stream* ]] && load=", streaming"
    [ "${workloads[i]}" = record ] && load=", recording"
    [ "${workloads[i]}" = closed ] && load=", 8 MB written and closed"
    took=$(awk '/^korrin-vm: writing at/ { from = $4 } /^korrin-vm: written at/ && from != "" { printf "%.2f", $4 - from }' <<<"$console_text")
    # A save that failed in the guest is no result.
    refused=$(grep -a -m 1 '^korrin-vm: cannot' <<<"$console_text")
    if [[ ${workloads[i]} == *save* && -z $span ]]; then
        found=$(sed -n 's/^save=\([a-z]*\).*/\1/p' <<<"$result")
        case $want in
        kept) [ "$found" = old ] || [ "$found" = new ] || ok="" ;;
        any) [ -n "$found" ] || ok="" ;;
        *) [ "$found" = "$want" ] || ok="" ;;
        esac
        [ -z "$refused" ] || ok="" result="${refused#korrin-vm: } "
        echo "$machine $version$load, $setting, power cut ${t} s after the ${workloads[i]#stream-} (which took ${took:-?} s): $result(wanted save=$want)"
    elif [ -n "$span" ]; then
        [[ $result =~ ^writes=([0-9]+)\  ]] || ok=""
        [ -z "$ok" ] || [ "$want" = any ] || [ "${BASH_REMATCH[1]}" -le "$want" ] || ok=""
        [ -z "$refused" ] || ok="" result="${refused#korrin-vm: } "
        echo "$machine $version, ${workloads[i]}, $setting, the data disk from ${t} s to $((t + span)) s after the start: $result(wanted writes<=$want)"
    else
        new=${want%/*} old=${want#*/}
        [[ $result == new=* ]] || ok=""
        found_new=$(sed -n 's/.*new=\([a-z]*\).*/\1/p' <<<"$result")
        found_old=$(sed -n 's/.*old=\([a-z]*\).*/\1/p' <<<"$result")
        case $new in
        whole) [ "$found_new" = whole ] || ok="" ;;
        lost) [ -n "$found_new" ] && [ "$found_new" != whole ] || ok="" ;;
        esac
        [ "$old" = any ] || [ "$found_old" = "$old" ] || ok=""
        # The recorded file: from MIN to MAX kB of it whole on disk.
        if [ -n "${records[i]}" ]; then
            whole_kb=$(sed -n 's/.*record=[0-9]*kB,whole=\([0-9]*\)kB.*/\1/p' <<<"$result")
            least=${records[i]%-*} most=${records[i]#*-}
            [ -n "$whole_kb" ] && [ "$whole_kb" -ge "$least" ] && { [ -z "$most" ] || [ "$whole_kb" -le "$most" ]; } || ok=""
            want="$want, recorded file ${least} to ${most:-any} kB whole"
        fi
        daemons=$(sed -n 's/^korrin-vm: after the write, //p' <<<"$console_text")
        watched=$(cat "$work/$i/watched" 2>/dev/null)
        # A writer that fills the memory must not have cost korrin its update process.
        if [ "${workloads[i]}" = fill ] && [ "${settings[i]}" != - ] && [[ $daemons != 1\ update* && $daemons != *", 1 update (sync)"* ]]; then
            ok=""
        fi
        echo "$machine $version$load, $setting, power cut ${t} s after the write (which took ${took:-?} s${daemons:+; then $daemons}${watched:+; $watched}): $result(wanted new=$new old=${want#*/})"
    fi
    [ -s "$work/$i/boots" ] && echo "  ($(cat "$work/$i/boots"))"
    [ -n "$ok" ] || failed=$((failed + 1))
    if [ -z "$ok" ] || [ -n "${KORRIN_POWER_CONSOLE:-}" ]; then
        echo "--- console of the guest, its last lines"
        tail -n 25 <<<"$console_text"
        [ -s "$work/$i/qemu.log" ] && { echo "--- QEMU said"; tail -n 10 "$work/$i/qemu.log"; }
    fi
done
[ $failed = 0 ] || fail "$failed of ${#cuts[@]} power cuts on $machine $version did not find what they wanted"
echo "power cuts on $machine $version: ${#cuts[@]} passed"

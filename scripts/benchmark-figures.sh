#!/usr/bin/env bash
# Prints the performance figures that the README shows: one markdown table, with the machine it
# came from, from ONE run of the benchmarks (every ratio in it is measured within that run).
# Builds the benchmarks first if needed.
#
#   scripts/benchmark-figures.sh [build-dir]     (default: build, the README's build folder)
#
# The benchmarks run under real-time scheduling (chrt -f 10) where that is permitted, so that
# other processes do not preempt the timed thread; elsewhere they run as usual. Absolute times
# vary between machines; quote the ratios.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${1:-build}"

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    scripts/setup.sh >&2
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >&2
fi
cmake --build "$build_dir" --parallel "$(nproc)" --target skyrail_processor_benchmarks >&2

# Debian's interpreter: the one setup.sh installs, whatever else is first on the PATH.
python=/usr/bin/python3
[ -x "$python" ] || python=python3

results="$(mktemp)"
trap 'rm -f "$results"' EXIT

# The processor's executable holds the engine's benchmarks too, so one run gives every figure.
run=("$build_dir/benchmarks/skyrail_processor_benchmarks" --benchmark_format=json)
scheduling="normal scheduling"
if chrt -f 10 true 2>/dev/null; then
    run=(chrt -f 10 "${run[@]}")
    scheduling="real-time scheduling (SCHED_FIFO 10)"
fi

# How busy the whole machine was while the benchmarks ran, from the kernel's CPU counters: the
# load average lags by minutes, so it says more about the minutes before the run than about it.
cpu_counters() { head -n 1 /proc/stat; }
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
counters_before="$(cpu_counters)"
echo "Running the benchmarks (about two minutes)..." >&2
"${run[@]}" >"$results"
counters_after="$(cpu_counters)"
load_after="$(cut -d' ' -f1-3 /proc/loadavg)"

cpu_model="$(lscpu | sed -n 's/^Model name: *//p' | head -n 1)"
cpu_count="$(lscpu | sed -n 's/^CPU(s): *//p' | head -n 1)"

"$python" - "$results" "$cpu_model" "$cpu_count" "$(date -u '+%Y-%m-%d %H:%M UTC')" \
    "$load_before" "$load_after" "$counters_before" "$counters_after" "$scheduling" <<'PYTHON'
import json
import re
import sys

path, cpu_model, cpu_count, date, load_before, load_after, counters_before, counters_after, scheduling = sys.argv[1:]

def busy_cpus():
    # /proc/stat: "cpu user nice system idle iowait irq softirq steal ..." in clock ticks.
    before, after = ([int(n) for n in line.split()[1:]] for line in (counters_before, counters_after))
    delta = [a - b for a, b in zip(after, before)]
    idle = delta[3] + delta[4]
    return (sum(delta) - idle) / sum(delta) * int(cpu_count)

with open(path) as f:
    runs = json.load(f)["benchmarks"]

def key(run):
    # "Processor/64/repeats:5" and "EngineVsReference/64/min_time:2.000" become "Processor/64" ...
    return "/".join(re.split("/", run["run_name"])[:2])

figures = {}
for run in runs:
    if run.get("error_occurred"):
        continue
    if run["run_type"] == "aggregate" and run["aggregate_name"] != "median":
        continue
    figures[key(run)] = run

def figure(name, counter):
    return figures[name][counter]

def met(ok):
    return "yes" if ok else "**no**"

def times(x):
    return f"{x:.2f}x" if x < 10 else f"{x:.0f}x"

def microseconds(ns):
    return f"{ns / 1000:.1f} µs" if ns < 1e6 else f"{ns / 1e6:.2f} ms"

rows = []

for size in (64, 512):
    percent = figure(f"Processor/{size}", "cpu_percent_of_core")
    factor = figure(f"Processor/{size}", "realtime_factor")
    rows.append((f"CPU per stereo instance at 48 kHz, `processBlock`, {size}-sample blocks",
                 f"{percent:.3f} % of one core ({factor:.0f}x real time)",
                 "≤ 0.25 % (≥ 400x)", met(factor >= 400)))

spread = figures["ProcessorBlockSpread/64"]
ratio = spread["max_over_median"]
rows.append(("Median and slowest 64-sample block of `processBlock` over 60 s of audio",
             f"{microseconds(spread['median_ns'])} and {microseconds(spread['max_ns'])}: slowest {times(ratio)} the median",
             "slowest ≤ 3x median", met(ratio <= 3)))
repeatable = spread["repeatable_max_over_median"]
rows.append(("The same, slowest block that was slow in all of 3 runs (the code's own worst case; "
             "a block slowed once by the machine does not count)",
             f"{microseconds(spread['repeatable_max_ns'])}: {times(repeatable)} the median",
             "slowest ≤ 3x median", met(repeatable <= 3)))

allocations = max(figure(f"ProcessorAllocations/{size}", "allocations") for size in (64, 512))
rows.append(("Heap allocations inside `processBlock` (60 s of audio from the first block, 64 and 512 samples)",
             f"{allocations:.0f}", "0", met(allocations == 0)))

for size in (64, 512):
    ratio = figure(f"EngineVsReference/{size}", "engine_over_reference")
    rows.append((f"Engine against the hand-written reference loop, {size}-sample blocks (CPU time, interleaved)",
                 times(ratio), "≤ 1.3x", met(ratio <= 1.3)))

for size in (64, 512):
    rows.append((f"For comparison, {size}-sample blocks: engine alone; the processor's reference loop "
                 "(reference loop plus the two gains)",
                 f"{figure(f'Engine/{size}', 'realtime_factor'):.0f}x and "
                 f"{figure(f'ProcessorReference/{size}', 'realtime_factor'):.0f}x real time; "
                 f"`processBlock` is {times(figure(f'ProcessorVsEngine/{size}', 'processor_over_engine'))} "
                 f"the engine and {times(figure(f'ProcessorVsReference/{size}', 'processor_over_reference'))} "
                 "its reference loop",
                 "", ""))

print(f"Measured on {cpu_model}, {cpu_count} cores, {date}, with {scheduling}. While the benchmarks ran, "
      f"{busy_cpus():.1f} of the {cpu_count} cores were busy on average, the benchmark's own included; "
      f"load average {load_before} before the run and {load_after} after it.")
print()
print("| Figure | Measured | Goal | Met? |")
print("|---|---|---|---|")
for row in rows:
    print("| " + " | ".join(row) + " |")
PYTHON

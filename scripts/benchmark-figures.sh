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
    # /proc/stat: "cpu user nice system idle iowait irq softirq steal guest ..." in clock ticks;
    # guest time is already counted in user time.
    before, after = ([int(n) for n in line.split()[1:9]] for line in (counters_before, counters_after))
    delta = [a - b for a, b in zip(after, before)]
    idle = delta[3] + delta[4]
    return (sum(delta) - idle) / sum(delta) * int(cpu_count)

with open(path) as f:
    runs = json.load(f)["benchmarks"]

def key(run):
    # "Processor/64/repeats:5" and "EngineVsReference/64/min_time:2.000" become "Processor/64" ...
    return "/".join(re.split("/", run["run_name"])[:2])

figures = {}
aggregates = {}
for run in runs:
    if run.get("error_occurred"):
        continue
    if run["run_type"] == "aggregate":
        aggregates[(key(run), run["aggregate_name"])] = run
        if run["aggregate_name"] != "median":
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

# The machine's speed wanders (other virtual machines share its host), so the typical block of a
# minute of audio gives the steadier figure; the mean of the timed runs, slower spells included,
# stands beside it.
for size in (64, 512):
    block_ns = 1.0e9 * size / 48000.0
    median_percent = 100.0 * figure(f"ProcessorBlockSpread/{size}", "median_ns") / block_ns
    mean_percent = figure(f"Processor/{size}", "cpu_percent_of_core")
    variation = aggregates[(f"Processor/{size}", "cv")]["cpu_percent_of_core"]
    rows.append((f"CPU per stereo instance at 48 kHz, `processBlock`, {size}-sample blocks",
                 f"{median_percent:.3f} % of one core ({100 / median_percent:.0f}x real time) in the median block "
                 f"of 60 s of audio; {mean_percent:.3f} % ({100 / mean_percent:.0f}x) as the median of 9 timed "
                 f"runs, which varied by {100 * variation:.0f} %",
                 "≤ 0.25 % (≥ 400x)", met(median_percent <= 0.25)))

spread = figures["ProcessorBlockSpread/64"]
ratio = spread["max_over_median"]
rows.append(("Median and slowest 64-sample block of `processBlock` over 60 s of audio",
             f"median {microseconds(spread['median_ns'])}, slowest {microseconds(spread['max_ns'])}: "
             f"{times(ratio)} the median (99th percentile {times(spread['p99_ns'] / spread['median_ns'])})",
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

def realtime_factor(ns_per_frame):
    return 1.0e9 / (ns_per_frame * 48000.0)

# Each pair below was timed in alternating runs, so both sides saw the same machine.
for size in (64, 512):
    versus_engine = figures[f"ProcessorVsEngine/{size}"]
    versus_reference = figures[f"ProcessorVsReference/{size}"]
    rows.append((f"For comparison, {size}-sample blocks: `processBlock` against the engine alone, and against "
                 "its own reference loop (the engine's reference loop plus the two per-sample gains)",
                 f"{times(versus_engine['processor_over_engine'])} the engine "
                 f"({realtime_factor(versus_engine['engine_ns_per_frame']):.0f}x real time); "
                 f"{times(versus_reference['processor_over_reference'])} its reference loop "
                 f"({realtime_factor(versus_reference['reference_ns_per_frame']):.0f}x real time)",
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

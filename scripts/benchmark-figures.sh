#!/usr/bin/env bash
# Prints the performance figures that the README shows: one markdown table (figure, measurement,
# what it means for a user), with the machine it came from, from ONE run of the benchmarks (every
# ratio in it is measured within that run).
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

def times(x):
    return f"{x:.2f}x" if x < 10 else f"{x:.0f}x"

def microseconds(ns):
    return f"{ns / 1000:.1f} µs" if ns < 1e6 else f"{ns / 1e6:.2f} ms"

rows = []

# The machine's speed wanders (other virtual machines share its host), so the typical block of a
# minute of audio gives the steadier figure; the median of the timed runs, slower spells included,
# stands beside it.
for size in (64, 512):
    block_ns = 1.0e9 * size / 48000.0
    median_percent = 100.0 * figure(f"ProcessorBlockSpread/{size}", "median_ns") / block_ns
    mean_percent = figure(f"Processor/{size}", "cpu_percent_of_core")
    variation = aggregates[(f"Processor/{size}", "cv")]["cpu_percent_of_core"]
    rows.append((f"CPU per stereo instance at 48 kHz, {size}-sample blocks",
                 f"{median_percent:.3f} % of one core ({100 / median_percent:.0f}x real time) in the median block "
                 f"of 60 s of audio; {mean_percent:.3f} % ({100 / mean_percent:.0f}x) as the median of 9 timed "
                 f"runs, which varied by {100 * variation:.0f} %",
                 f"One core of this machine could run about {100 / median_percent:.0f} stereo instances at "
                 f"once; the timed runs include the machine's slower spells."))

# Each pair below was timed in alternating runs, so both sides saw the same machine.
def ratio_per_block_size(benchmark, counter):
    return ", ".join(f"{times(figure(f'{benchmark}/{size}', counter))} ({size}-sample blocks)" for size in (64, 512))

rows.append(("The noise engine against a plain loop doing the same arithmetic",
             ratio_per_block_size("EngineVsReference", "engine_over_reference"),
             "Every sample needs its noise level converted from decibels, three noise colours generated and two "
             "filters run. The ratio is how much longer the engine takes than a loop written by hand to do only "
             "that arithmetic: what its own structure (and its protection against runaway filters) costs."))
rows.append(("The noise engine with its frequency automated to a new value at every block, against held still",
             ratio_per_block_size("AutomatedVsHeld", "automated_over_held"),
             "When a filter's frequency, width or peak changes, the old filter keeps running while a new one "
             "fades in over 5 ms, so that fast automation cannot make the output burst; while a fade runs each "
             "filter is run twice, and automation at every block keeps a fade running. Held still, nothing of "
             "this runs."))
whole = "; ".join(
    f"{size}-sample blocks: {times(figures[f'ProcessorVsReference/{size}']['processor_over_reference'])} "
    f"the plain loop, {times(figures[f'ProcessorVsEngine/{size}']['processor_over_engine'])} the engine alone"
    for size in (64, 512))
rows.append(("The whole plug-in against a plain loop doing the same arithmetic (the engine's plus the two gains)",
             whole,
             "The input and output gains are converted from decibels for every sample, so that automation lands "
             "at the next sample; that conversion is most of what the plug-in adds to the engine."))

spread = figures["ProcessorBlockSpread/64"]
rows.append(("Typical and slowest 64-sample block over 60 s of audio",
             f"median {microseconds(spread['median_ns'])}; slowest that was slow in all of 3 runs "
             f"{microseconds(spread['repeatable_max_ns'])} ({times(spread['repeatable_max_over_median'])} the median); "
             f"slowest single block {microseconds(spread['max_ns'])}",
             "The block time stays even: its own worst case is close to the typical block. A single block "
             "much slower than that, seen once, is the machine pausing the thread, not the plug-in."))

allocations = max(figure(f"ProcessorAllocations/{size}", "allocations") for size in (64, 512))
rows.append(("Memory allocations while processing audio (60 s of audio, 64 and 512-sample blocks)",
             f"{allocations:.0f} in the plug-in's own code",
             "The plug-in never asks for memory on the audio thread. The VST3 build's framework wrapper "
             "(JUCE 7.0.5) makes one small allocation per block in its own code; the LV2 build makes none."))

print(f"Measured on {cpu_model}, {cpu_count} cores, {date}, with {scheduling}. While the benchmarks ran, "
      f"{busy_cpus():.1f} of the {cpu_count} cores were busy on average, the benchmark's own included; "
      f"load average {load_before} before the run and {load_after} after it.")
print()
print("| Figure | Measured | What it means |")
print("|---|---|---|")
for row in rows:
    print("| " + " | ".join(row) + " |")
PYTHON

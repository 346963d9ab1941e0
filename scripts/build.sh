#!/usr/bin/env bash
# Sets up the machine, configures and builds everything in Release (the engine, the plug-in in
# VST3, LV2 and Standalone form, the tests and the benchmarks), then installs the VST3 and LV2
# bundles into ~/.vst3 and ~/.lv2 so that any host on this machine finds them.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$(nproc)"
if [ -x scripts/install-plugins.sh ]; then scripts/install-plugins.sh build; fi

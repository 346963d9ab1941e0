#!/usr/bin/env bash
# Installs the built VST3 and LV2 bundles into the user's plug-in folders (~/.vst3, ~/.lv2), where
# every host on this machine looks. An older copy is removed first, so no stale file survives.
# Usage: scripts/install-plugins.sh <build-dir>
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 <build-dir>" >&2
    exit 2
fi

artefacts="$1/Skyrail_artefacts/Release"

install_bundle() {
    local bundle="$1" destination="$2"

    if [ ! -d "$bundle" ]; then
        echo "install-plugins: $bundle is missing; build the plug-in first" >&2
        exit 1
    fi

    mkdir -p "$destination"
    local target="$destination/$(basename "$bundle")"
    rm -rf "$target"
    cp -R "$bundle" "$target"
    echo "install-plugins: $target"
}

install_bundle "$artefacts/VST3/Skyrail.vst3" "$HOME/.vst3"
install_bundle "$artefacts/LV2/Skyrail.lv2" "$HOME/.lv2"

# Shared by the scripts: package installation, the CMake build and the display.
# Sourced, not run.

ARMATON_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# Packages the viewer needs to build and run.
# (libtinygltf-dev with nlohmann-json3-dev and libstb-dev: the glTF writer;
# libpng-dev: PNG pictures and the glTF's embedded textures.)
ARMATON_RUN_PACKAGES=(build-essential cmake libfltk1.3-dev libglu1-mesa-dev libgl-dev
                      libgl1-mesa-dri xvfb xauth libtinygltf-dev nlohmann-json3-dev
                      libstb-dev libpng-dev)
# Packages the tests, benchmarks and fuzzers need on top (libc6-dbg: the C
# library's symbols, so the leak checker's reports name its functions;
# dpkg-dev, desktop-file-utils, man-db and lintian: the Debian package's test
# builds it with cpack, whose dependency list comes from dpkg-shlibdeps,
# validates its menu entry, renders its manual pages and checks it with
# Debian's lintian; nodejs runs the Khronos glTF
# validator, which ensure_gltf_validator installs with npm; blender, with
# python3-numpy for its glTF importer, opens our glTF files in the gltf tests
# and is the renderer's reference; libembree-dev: Embree, the peer of the
# renderer's BVH in bench_render; slurm-wlm and munge: the farm's tests start
# a Slurm cluster of one node, parallel runs its documented GNU parallel
# line, ffmpeg makes and reads back its videos).
ARMATON_TEST_PACKAGES=(googletest libgtest-dev libbenchmark-dev xdotool xclip imagemagick
                       clang libclang-rt-14-dev libstb-dev x11-utils python3
                       libc6-dbg dpkg-dev desktop-file-utils man-db lintian binutils
                       nodejs blender python3-numpy libembree-dev
                       slurm-wlm munge parallel ffmpeg)

log() { printf '[armaton] %s\n' "$*" >&2; }

# Installs the Debian packages that are not installed yet (sudo when not root).
ensure_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { log "need root or sudo to install: ${missing[*]}"; return 1; }
        sudo=(sudo)
    fi
    log "installing: ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Configures and builds into the given folder; extra arguments go to CMake.
# ARMATON_BUILD_TARGET, when set, builds that target only.
build_into() {
    local dir="$1"; shift
    cmake -S "$ARMATON_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    if [ -n "${ARMATON_BUILD_TARGET:-}" ]; then
        cmake --build "$dir" -j "$(nproc)" --target "$ARMATON_BUILD_TARGET"
    else
        cmake --build "$dir" -j "$(nproc)"
    fi
}

have_display() {
    [ -n "${DISPLAY:-}" ] && command -v xdpyinfo >/dev/null 2>&1 && xdpyinfo >/dev/null 2>&1 && return 0
    [ -n "${DISPLAY:-}" ] && ! command -v xdpyinfo >/dev/null 2>&1 && return 0
    return 1
}

# -noreset: the server must outlive its clients, or it resets between two
# parallel tests and the next one to connect fails.
XVFB_SERVER_ARGS="-screen 0 1280x1024x24 -noreset"

# Runs every GoogleTest binary of a build whole, in one process each, with
# its cases shuffled, each on an X server of its own: the tests must not
# depend on running one per process (as CTest runs them with
# -DARMATON_TEST_PER_CASE=ON) nor on their order (scripts/test --full). The
# soak, which CTest has just run on its own, is left out. Extra arguments go
# to each binary.
run_test_binaries_whole() {
    local dir="$1"; shift
    local binary workdir status=0
    for binary in "$dir"/tests/test_* "$dir"/tests/*/test_*; do
        [ -f "$binary" ] && [ -x "$binary" ] || continue
        workdir="$dir/test-work"
        [ "$(basename "$binary")" = test_hardening ] && workdir="$dir/test-work-hardening"
        log "whole and shuffled: $(basename "$binary")"
        if ! (cd "$workdir" && python3 "$ARMATON_ROOT/tests/support/own_display.py" \
                  "$binary" --gtest_shuffle --gtest_brief=1 --gtest_filter=-Soak.* "$@"); then
            log "FAILED run whole: $binary (rerun with the seed it printed: --gtest_shuffle --gtest_random_seed=N)"
            status=1
        fi
    done
    return "$status"
}

# The Khronos glTF validator (npm package, run with Node), pinned, into
# <build>/tools/node_modules: the gltf test label runs it on our files.
GLTF_VALIDATOR_VERSION=2.0.0-dev.3.10
ensure_gltf_validator() {
    local tools="$1/tools"
    if [ -f "$tools/node_modules/gltf-validator/package.json" ] &&
        grep -q "\"version\": \"$GLTF_VALIDATOR_VERSION\"" "$tools/node_modules/gltf-validator/package.json"; then
        return 0
    fi
    # Debian's npm conflicts with a nodejs that brings its own npm: install it only when missing.
    command -v npm >/dev/null || ensure_packages npm
    log "installing gltf-validator@$GLTF_VALIDATOR_VERSION into $tools"
    mkdir -p "$tools"
    npm install --prefix "$tools" --no-audit --no-fund --loglevel=error "gltf-validator@$GLTF_VALIDATOR_VERSION"
}

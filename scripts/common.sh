# Shared by scripts/test and scripts/run: install what is missing, then build.
set -euo pipefail

KEYLOOM_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KEYLOOM_BUILD="${KEYLOOM_BUILD:-$KEYLOOM_ROOT/build}"

# Debian packages the build, the tests and the program need.
KEYLOOM_PACKAGES=(
    cmake g++ make pkg-config
    qtbase5-dev qtbase5-dev-tools libqt5svg5-dev libqt5sql5-sqlite
    libssl-dev openssl libzip-dev
    python3 python3-fonttools fonts-lohit-deva
    libbenchmark-dev
    xvfb xauth x11-utils fonts-dejavu-core libx11-dev fonts-noto-color-emoji
)

keyloom_install_missing() {
    local missing=()
    local pkg
    for pkg in "${KEYLOOM_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Configures build/ and builds the given targets, or everything when none are given.
# A build folder already configured is configured again by the build itself
# when a CMakeLists.txt or a source list changed.
keyloom_build() {
    if [ ! -f "$KEYLOOM_BUILD/CMakeCache.txt" ]; then
        cmake -S "$KEYLOOM_ROOT" -B "$KEYLOOM_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    fi
    local targets=()
    [ $# -eq 0 ] || targets=(--target "$@")
    cmake --build "$KEYLOOM_BUILD" --parallel "$(nproc)" "${targets[@]}"
}

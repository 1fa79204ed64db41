# Shared by scripts/run, scripts/test and scripts/bench: install what is
# missing, then configure and build into build/.
set -euo pipefail

VELMORA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
VELMORA_BUILD=${VELMORA_BUILD:-$VELMORA_ROOT/build}

# Debian 12 packages: the toolchain, Qt 6 and its Spanish texts, Qt's
# translation tools (lrelease at build, lupdate for the translation test), FFmpeg with
# the extra encoders the converter maps old codec names onto, a virtual
# display for headless runs, metric-compatible fonts for "Arial", the
# accessibility bus and its Python client for the screen-reader test, a
# private session bus for that test and for the fake login manager and
# notification server of the desktop test (Qt D-Bus comes with qt6-base-dev),
# GNU parallel for the README's scheduler recipes (run by a test and a
# benchmark), the benchmark tools, and the validators and Debian tools of the
# packaging tests (lintian checks the package, and brings man to read its
# manual pages).
VELMORA_PACKAGES=(
    cmake g++ ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
    qt6-tools-dev qt6-l10n-tools
    ffmpeg libavcodec-extra
    xvfb xauth x11-utils imagemagick
    fonts-liberation2
    at-spi2-core python3-pyatspi dbus-daemon dbus-bin
    parallel libbenchmark-dev hyperfine ccache
    desktop-file-utils appstream dpkg-dev file lintian
)

velmora_install_missing() {
    local missing=()
    local pkg
    for pkg in "${VELMORA_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo=sudo
    fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

velmora_build() {
    local jobs
    # Another clone or work tree of the project reuses what ccache compiled for
    # this one: paths inside the project are hashed relative to it.
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$VELMORA_ROOT} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
    jobs=$(nproc 2>/dev/null || echo 2)
    cmake -S "$VELMORA_ROOT" -B "$VELMORA_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$VELMORA_BUILD" -j "$jobs"
}

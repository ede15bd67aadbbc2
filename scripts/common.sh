# Shared set-up of run.sh and test.sh: installing what is missing and configuring the build.
# Sourced, not run.

VYK_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
VYK_BUILD_DIR=${VYK_BUILD_DIR:-$VYK_ROOT/build}

# Debian packages the build, the tests and the tools need.
VYK_PACKAGES=(
    cmake ninja-build g++ pkg-config
    juce-modules-source lv2-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    lilv-utils liblilv-dev libsndfile1-dev
    xvfb xauth sox espeak-ng
    fonts-dejavu-core
    ardour python3-numpy python3-soundfile x11-utils
)

vyk_log() { printf '\033[1m==> %s\033[0m\n' "$*" >&2; }

# Installs the Debian packages named in the arguments that are not installed yet.
vyk_install_packages() {
    local missing=()
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    vyk_log "Installing ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "error: need root or sudo to install ${missing[*]}" >&2; return 1; }
        sudo=(sudo)
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

vyk_install_dependencies() { vyk_install_packages "${VYK_PACKAGES[@]}"; }

vyk_configure() {
    local args=(-S "$VYK_ROOT" -B "$VYK_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@")
    # ccache only when asked for: a clean build must not depend on an earlier one.
    if [ "${VYK_USE_CCACHE:-0}" = 1 ] && command -v ccache >/dev/null; then
        args+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    vyk_log "Configuring in $VYK_BUILD_DIR"
    cmake "${args[@]}" >/dev/null
}

vyk_build() {
    vyk_log "Building (Release)"
    cmake --build "$VYK_BUILD_DIR" --parallel "$(nproc)" "$@"
}

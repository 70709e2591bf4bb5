# Shared by run.sh and test.sh: install what is missing, then configure and build.
# Sourced, not run: expects ROOT to be the repository root.

# Debian 12 packages the build, the tests and the stand-in service need.
LUMAROQ_PACKAGES=(
    cmake ninja-build g++ pkg-config ccache lld
    qt6-base-dev libgl-dev qt6-declarative-dev qt6-svg-dev qcoro-qt6-dev nlohmann-json3-dev libcpp-httplib-dev qtkeychain-qt6-dev libsecret-1-0
    libgtest-dev libgmock-dev libbenchmark-dev
    libmd4c-dev libmd4c-html0-dev libcmark-gfm-dev libcmark-gfm-extensions-dev
    nodejs
    fonttools python3-brotli
    dbus gnome-keyring xvfb xauth dunst
    qt6-multimedia-dev pulseaudio pulseaudio-utils
    qt6-translations-l10n
    qt6-image-formats-plugins
    qt6-speech-dev qt6-speech-speechd-plugin speech-dispatcher speech-dispatcher-espeak-ng espeak-ng
    qt6-webengine-dev
    osslsigncode openssl
    xdg-utils
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64
)
# Packages wanted only when their command is missing: npm ci and the MCP client's reference server need node
# and npm, and a node from another source often brings an npm of its own that Debian's npm package conflicts with.
LUMAROQ_COMMAND_PACKAGES=(node:nodejs npm:npm)

lumaroq_as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

lumaroq_install() {
    local missing=()
    local p
    for p in "${LUMAROQ_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    for p in "${LUMAROQ_COMMAND_PACKAGES[@]}"; do
        command -v "${p%%:*}" >/dev/null || missing+=("${p#*:}")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        lumaroq_as_root apt-get update -qq
        lumaroq_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
    # Some builds of nodejs bring npm with them; Debian's own comes as a package of its own.
    if ! command -v npm >/dev/null 2>&1; then
        lumaroq_as_root apt-get update -qq
        lumaroq_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends npm
    fi
    if [ -f "$ROOT/js/package-lock.json" ]; then
        # npm ci only when the lock file changed since the last install.
        local stamp="$ROOT/js/node_modules/.lumaroq-lock"
        if [ ! -f "$stamp" ] || ! cmp -s "$ROOT/js/package-lock.json" "$stamp"; then
            (cd "$ROOT/js" && npm ci --no-audit --no-fund)
            cp "$ROOT/js/package-lock.json" "$stamp"
        fi
    fi
}

# lumaroq_build DIR [CMAKE-OPTIONS...] [-- TARGETS...]: everything unless targets are named.
lumaroq_build() {
    local build_dir="$1"
    shift
    local options=() targets=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
        options+=("$1")
        shift
    done
    [ $# -gt 0 ] && shift
    targets=("$@")
    export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    # CI builds a fresh clone in another folder: paths relative to the root keep the cache hitting there.
    export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
    cmake -S "$ROOT" -B "$build_dir" -G Ninja "${options[@]}"
    if [ ${#targets[@]} -gt 0 ]; then
        cmake --build "$build_dir" --target "${targets[@]}"
    else
        cmake --build "$build_dir"
    fi
}

# Debian packages the project needs to build, test and run. Sourced by scripts/run and scripts/test.
SOLVISTA_PACKAGES=(
    build-essential cmake ninja-build pkg-config python3
    libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev libgl-dev
    libsqlite3-dev sqlite3
    libpng-dev
    poppler-utils
    zlib1g-dev
    liberfa-dev
    xvfb xauth
    clang clang-format libclang-rt-14-dev ccache
    desktop-file-utils appstream shared-mime-info libxml2-utils groff-base dpkg-dev lintian x11-utils
    fonts-urw-base35
)

# Installs whatever is missing; says nothing when all is there.
solvista_install_deps() {
    local missing=()
    local p
    for p in "${SOLVISTA_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Configures and builds the tree in build/ (Release).
solvista_build() {
    local root="$1"
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
    cmake --build "$root/build"
}

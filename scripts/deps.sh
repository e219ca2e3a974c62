# Installs the Debian packages named in its arguments that are missing.
# Sourced by ./play and ./check.
tarvelo_install_missing() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "These Debian packages are missing and sudo is not available: ${missing[*]}" >&2
            return 1
        fi
        sudo=(sudo)
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}

# What building and running the game needs.
TARVELO_BUILD_PACKAGES=(cmake make g++ pkg-config qt6-base-dev qt6-base-dev-tools
                        qt6-qpa-plugins fonts-liberation libbenchmark-dev)
# What the checks need on top: the fuzzing compiler, the formatter, the
# validators of the desktop entry and the package, and an X server for the
# real-display test.
TARVELO_CHECK_PACKAGES=(clang clang-format libclang-rt-14-dev desktop-file-utils appstream dpkg-dev
                        xvfb xauth libxcb1-dev)

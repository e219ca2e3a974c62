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

# What building and running the game needs: a player's build (./play and the
# README's install), with Qt's translation tools, which compile the
# catalogues, Qt's own catalogues of its standard texts, and SQLite, which
# keeps the matches.
TARVELO_BUILD_PACKAGES=(cmake make g++ pkg-config qt6-base-dev qt6-base-dev-tools
                        qt6-qpa-plugins qt6-wayland fonts-liberation libfontconfig-dev
                        qt6-tools-dev qt6-l10n-tools qt6-translations-l10n libsqlite3-dev)
# What the checks need on top: the benchmark library, the fuzzing compiler,
# the formatter, the validators of the desktop entry and of the package
# (lintian) and the tools that pack it, an X server and its client library
# for the real-display tests (with its DAMAGE extension for the benchmarks),
# twm, a small window manager, and libpng for the picture generator, and
# GLib's Python binding that reads the desktop entry as the desktop does;
# weston, a Wayland compositor, with the session bus, the accessibility
# registry and its Python binding, through which the checks choose menu
# items as a screen reader does.
TARVELO_CHECK_PACKAGES=(libbenchmark-dev clang clang-format libclang-rt-14-dev desktop-file-utils
                        appstream dpkg-dev file lintian xvfb xauth libxcb1-dev libxcb-xtest0-dev
                        libxcb-damage0-dev twm libpng-dev python3-gi weston dbus-daemon
                        at-spi2-core gir1.2-atspi-2.0)

# The maintainer named in the package that the checks build: the builder's
# own (TARVELO_MAINTAINER, or Debian's DEBFULLNAME and DEBEMAIL), else a
# name that says it was made by the checks.
tarvelo_check_maintainer() {
    if [ -n "${TARVELO_MAINTAINER:-}" ]; then
        echo "$TARVELO_MAINTAINER"
    elif [ -n "${DEBFULLNAME:-}" ] && [ -n "${DEBEMAIL:-}" ]; then
        echo "$DEBFULLNAME <$DEBEMAIL>"
    else
        echo "Tarvelo checks <checks@tarvelo.invalid>"
    fi
}

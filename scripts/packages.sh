# The Debian packages the builds and tests need; sourced by the other scripts.
ZINTREL_BUILD_PACKAGES=(
  cmake ninja-build g++ ccache python3 pkg-config git ca-certificates clang-format
  nlohmann-json3-dev libasio-dev unicode-data
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libbrotli-dev libsodium-dev libsqlite3-dev libcurl4-openssl-dev libminizip-dev zlib1g-dev
  libcpp-httplib-dev chromium sqlite3
  libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev xvfb xauth webkit2gtk-driver
)
# The cross build also builds its libraries from Debian's source packages (scripts/windows-deps.sh):
# apt-get source unpacks with dpkg-dev, libsodium regenerates its configure, SQLite's amalgamation
# is made with Tcl.
ZINTREL_WINDOWS_PACKAGES=(
  g++-mingw-w64-x86-64-posix
  dpkg-dev autoconf automake libtool tcl
)

# Whether this machine can run the Windows build's x86-64 programs under Wine: only an x86-64
# processor can. ZINTREL_WINE_TESTS=yes or =no forces the answer.
zintrel_runs_windows_programs() {
  case "${ZINTREL_WINE_TESTS:-}" in
    yes) return 0 ;;
    no) return 1 ;;
  esac
  [[ "$(uname -m)" == x86_64 ]]
}
if zintrel_runs_windows_programs; then ZINTREL_WINDOWS_PACKAGES+=(wine wine64); fi

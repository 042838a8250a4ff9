#!/usr/bin/env bash
# Cross-builds the Windows build's third-party libraries as static libraries from Debian's own
# source packages, at the versions of the Linux build's -dev packages (the installed ones, or
# else the ones apt offers), into a cache per machine that every checkout shares:
#
#   ${ZINTREL_WINDOWS_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/zintrel/windows-deps}/
#     <package>-<version>/{include,lib,.ok}   one prefix per library; .ok holds the recipe's hash
#     sources/<package>-<version>/            the unpacked source package
#     apt/                                    the private apt configuration that fetched them
#     nuget/microsoft.web.webview2/<version>/ the WebView2 SDK, restored with dotnet
#
# A library is rebuilt only when its version or its recipe changes, and the source archive is
# reached only when a source package is missing, so a warm machine fetches and builds nothing.
#
# Usage: scripts/windows-deps.sh            fetch and build what is missing
#        scripts/windows-deps.sh --prefixes print each library's prefix; fails when one is
#                                           missing or stale (read by cmake/windows-deps.cmake)
set -euo pipefail

cache="${ZINTREL_WINDOWS_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/zintrel/windows-deps}"
host=x86_64-w64-mingw32
cc="$host-gcc-posix"
parallel="$(nproc)"

# source package : the Linux build's -dev package whose version the cross build takes
packages=(
  zlib:zlib1g-dev
  brotli:libbrotli-dev
  sqlite3:libsqlite3-dev
  libsodium:libsodium-dev
  minizip:libminizip-dev
  curl:libcurl4-openssl-dev
)

# --- The recipes: each runs in the unpacked source tree and installs into $prefix. ----------

cflags="-O2 -g0"
# Third-party code is not held to our warnings.
hand_cflags="$cflags -w"

# Both lib/ and include/ are filled by hand where the package's own build system is large and
# only a few of its files are needed.
compile_into() {  # <library name> <source files...>
  local name="$1"; shift
  mkdir -p obj "$prefix/lib"
  printf '%s\n' "$@" | CC="$cc" FLAGS="$hand_cflags $defines" xargs -P "$parallel" -I{} \
    sh -c '$CC $FLAGS -c "$1" -o "obj/$(echo "$1" | tr / _).o"' - {}
  rm -f "$prefix/lib/lib$name.a"
  "$host-ar" rcs "$prefix/lib/lib$name.a" $(printf 'obj/%s.o ' $(printf '%s\n' "$@" | tr / _))
}

recipe_zlib() {
  defines=""
  compile_into z adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c gzwrite.c \
    infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c
  mkdir -p "$prefix/include"
  cp zlib.h zconf.h "$prefix/include/"
}

# The decoder and the common part only: the encoder runs at build time, natively.
recipe_brotli() {
  defines="-Ic/include"
  compile_into brotlicommon c/common/*.c
  compile_into brotlidec c/dec/*.c
  mkdir -p "$prefix/include/brotli"
  cp c/include/brotli/decode.h c/include/brotli/port.h c/include/brotli/types.h \
    "$prefix/include/brotli/"
}

# The amalgamation with the compile options of Debian's package that the code relies on:
# thread-safe (serialised), write-ahead logging available, URI file names.
recipe_sqlite3() {
  # Generating the amalgamation runs the package's own tools natively.
  mkdir -p bld
  (cd bld; ../configure >/dev/null; make -s sqlite3.c >/dev/null)
  defines="-DSQLITE_THREADSAFE=1 -DSQLITE_USE_URI=1 -DSQLITE_ENABLE_COLUMN_METADATA=1
    -DSQLITE_SECURE_DELETE=1 -DSQLITE_MAX_SCHEMA_RETRY=25"
  compile_into sqlite3 bld/sqlite3.c
  mkdir -p "$prefix/include"
  cp bld/sqlite3.h src/sqlite3ext.h "$prefix/include/"
}

recipe_libsodium() {
  autoreconf -fi >/dev/null 2>&1
  ./configure --host="$host" CC="$cc" CFLAGS="$cflags" --prefix="$prefix" --disable-shared \
    --enable-static --disable-dependency-tracking >/dev/null
  make -s -j"$parallel" >/dev/null
  make -s install >/dev/null
}

# zlib's zip and unzip, with the Windows file functions for wide-character paths; the headers
# go where Debian puts them (include/minizip).
recipe_minizip() {
  defines="-I$cache/$(prefix_name zlib)/include"
  compile_into minizip ioapi.c unzip.c zip.c iowin32.c
  mkdir -p "$prefix/include/minizip"
  cp ioapi.h unzip.h zip.h iowin32.h "$prefix/include/minizip/"
}

# HTTP and HTTPS only, through Schannel (the Windows TLS stack) and no other TLS library, with
# the system's own resolver on a thread; no compression or other protocol libraries.
recipe_curl() {
  ./configure --host="$host" CC="$cc" CFLAGS="$cflags" --prefix="$prefix" --disable-shared \
    --enable-static --disable-dependency-tracking --with-schannel --without-openssl \
    --disable-ares --enable-threaded-resolver --without-zlib --without-brotli --without-zstd \
    --without-libpsl --without-libidn2 --without-nghttp2 --without-librtmp --without-libssh2 \
    --disable-ldap --disable-ldaps --disable-rtsp --disable-dict --disable-telnet \
    --disable-tftp --disable-pop3 --disable-imap --disable-smb --disable-smtp --disable-gopher \
    --disable-mqtt --disable-ftp --disable-file --disable-manual --disable-ntlm-wb \
    >/dev/null
  make -s -j"$parallel" -C lib >/dev/null
  make -s -C lib install >/dev/null
  make -s -C include install >/dev/null
}

# --- The WebView2 SDK of the Windows window host. -----------------------------------------------

# Its headers and the loader DLL that ships beside the program come as a NuGet package, restored
# at one version with the .NET SDK's own client and the machine's NuGet configuration. Without
# dotnet the Windows build is made without its window host.
webview2_version=1.0.3719.77
webview2_prefix="$cache/nuget/microsoft.web.webview2/$webview2_version"
webview2_files=(build/native/include/WebView2.h build/native/x64/WebView2Loader.dll)
export DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1

webview2_restored() {
  local file
  for file in "${webview2_files[@]}"; do [[ -f "$webview2_prefix/$file" ]] || return 1; done
}

restore_webview2() {
  if ! command -v dotnet >/dev/null; then
    echo "windows-deps: dotnet is missing: the Windows build is made without its window host"
    return
  fi
  webview2_restored && return
  echo "windows-deps: restoring Microsoft.Web.WebView2 $webview2_version"
  # A throw-away project whose only item is the download; its framework is the SDK's own, so
  # restoring it fetches nothing else.
  local project="$cache/nuget/.restore" framework
  framework="net$(dotnet --version | cut -d. -f1).0"
  rm -rf "$project" && mkdir -p "$project"
  cat > "$project/restore.csproj" <<EOF
<Project Sdk="Microsoft.NET.Sdk">
  <PropertyGroup><TargetFramework>$framework</TargetFramework></PropertyGroup>
  <ItemGroup>
    <PackageDownload Include="Microsoft.Web.WebView2" Version="[$webview2_version]" />
  </ItemGroup>
</Project>
EOF
  dotnet restore "$project/restore.csproj" --packages "$cache/nuget" --verbosity quiet
  rm -rf "$project"
  if ! webview2_restored; then
    echo "windows-deps: Microsoft.Web.WebView2 $webview2_version lacks ${webview2_files[*]}" >&2
    return 1
  fi
}

# --- Versions, the private apt configuration and the cache. ----------------------------------

# The source version of a binary package: of the installed one, which the Linux build links,
# or else of the candidate apt offers.
source_version() {  # <binary package>
  local installed
  installed="$(dpkg-query -W -f='${db:Status-Status} ${source:Version}' "$1" 2>/dev/null || true)"
  if [[ "$installed" == installed\ * ]]; then
    echo "${installed#installed }"
    return
  fi
  apt-cache show --no-all-versions "$1" 2>/dev/null | awk '
    /^Source:/ && $3 != "" { gsub(/[()]/, "", $3); source = $3 }
    /^Version:/ { version = $2 }
    END { print (source != "" ? source : version) }'
}

prefix_name() {  # <source package>
  local entry
  for entry in "${packages[@]}"; do
    if [[ "${entry%%:*}" == "$1" ]]; then
      local version; version="$(source_version "${entry#*:}")"
      echo "$1-${version#*:}"
      return
    fi
  done
}

# What .ok records: the recipe's text, the compiler it ran with and the libraries it builds on.
recipe_hash() {  # <source package>
  {
    declare -f "recipe_$1" compile_into
    echo "$cflags $hand_cflags"
    "$cc" -dumpfullversion
    local dependency
    for dependency in $(declare -f "recipe_$1" | sed -n 's/.*prefix_name \([a-z0-9]*\).*/\1/p'); do
      prefix_name "$dependency"
    done
  } | sha256sum | cut -d' ' -f1
}

# The machine's deb entries as deb-src entries, in a configuration of our own: the machine's
# sources stay as they were, and no archive address is written anywhere but the cache.
apt_dir="$cache/apt"
apt_options=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
  -o "Debug::NoLocking=true"
  -o "APT::Sandbox::User=$(id -un)"
)

derive_source_entries() {
  rm -rf "$apt_dir" && mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" \
    "$apt_dir/cache/archives/partial"
  local etc
  etc="$(apt-config shell etc Dir::Etc/d | sed -n "s/^etc='\(.*\)'$/\1/p")"
  etc="${etc:-/etc/apt/}"
  # One-line form: "deb [options] uri suite components" becomes "deb-src ...".
  cat "$etc/sources.list" "$etc"/sources.list.d/*.list 2>/dev/null |
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' > "$apt_dir/sources.list" || true
  # deb822 form: every enabled stanza whose Types holds deb, with Types: deb-src.
  local file
  for file in "$etc"/sources.list.d/*.sources; do
    [[ -f "$file" ]] || continue
    awk '
      function flush() {
        if (stanza != "" && has_deb && !disabled) printf "Types: deb-src\n%s\n", stanza
        stanza = ""; has_deb = 0; disabled = 0
      }
      /^#/ { next }
      /^[[:space:]]*$/ { flush(); next }
      /^Types:/ { for (i = 2; i <= NF; i++) if ($i == "deb") has_deb = 1; next }
      /^Enabled:[[:space:]]*no/ { disabled = 1 }
      { stanza = stanza $0 "\n" }
      END { flush() }' "$file" > "$apt_dir/sources.list.d/$(basename "$file")"
  done
  echo "windows-deps: reading Debian's source archive (deb-src entries derived from apt's)"
  apt-get "${apt_options[@]}" update -qq
}

fetch_source() {  # <source package> <version>
  local name="$1" version="$2" dir="$cache/sources/$1-${2#*:}"
  [[ -f "$dir/.unpacked" ]] && return
  if [[ ! -f "$apt_dir/.updated" ]]; then derive_source_entries && touch "$apt_dir/.updated"; fi
  local work="$cache/sources/.fetch-$name"
  rm -rf "$work" "$dir" && mkdir -p "$work"
  (cd "$work" && apt-get "${apt_options[@]}" source -qq --only-source "$name=$version" >/dev/null)
  local unpacked
  unpacked="$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n1)"
  mv "$unpacked" "$dir"
  rm -rf "$work"
  touch "$dir/.unpacked"
}

# The source version a library is built at; ends the run when apt offers none.
package_version() {  # <dev package>
  local version
  version="$(source_version "$1")"
  if [[ -z "$version" ]]; then
    echo "windows-deps: apt offers no $1 (run apt-get update)" >&2
    exit 1
  fi
  echo "$version"
}

build_package() {  # <source package> <version> <recipe hash>
  local name="$1" version="$2" hash="$3" prefix="$cache/$1-${2#*:}"
  echo "windows-deps: building $name $version for Windows"
  local start=$SECONDS tree="$cache/sources/.build-$name"
  rm -rf "$prefix" "$tree" && cp -a "$cache/sources/$name-${version#*:}" "$tree"
  (cd "$tree"; "recipe_$name")
  rm -rf "$tree"
  echo "$hash" > "$prefix/.ok"
  echo "windows-deps: $name built in $((SECONDS - start)) s"
}

if [[ "${1:-}" == "--prefixes" ]]; then
  for entry in "${packages[@]}"; do
    name="${entry%%:*}"
    prefix="$cache/$(prefix_name "$name")"
    if [[ "$(cat "$prefix/.ok" 2>/dev/null)" != "$(recipe_hash "$name")" ]]; then
      echo "windows-deps: $name is not built in $cache (run scripts/setup.sh --windows)" >&2
      exit 1
    fi
    echo "$name=$prefix"
  done
  if command -v dotnet >/dev/null; then
    if ! webview2_restored; then
      echo "windows-deps: Microsoft.Web.WebView2 $webview2_version is not restored in $cache" \
        "(run scripts/setup.sh --windows)" >&2
      exit 1
    fi
    echo "webview2=$webview2_prefix"
  fi
  exit 0
fi

mkdir -p "$cache/sources"
# Two checkouts set up at once build each library once.
exec 9> "$cache/.lock"
flock 9
rm -f "$apt_dir/.updated"
# The sources are fetched one by one (they share the private apt lists); the libraries then build
# side by side, since much of each build is a configure script or one large file, which keep a
# single processor busy. minizip compiles against zlib's headers: zlib leads the list and is
# built first.
stale=()  # "<name> <version> <hash>" of each library to build
for entry in "${packages[@]}"; do
  name="${entry%%:*}"
  version="$(package_version "${entry#*:}")"
  hash="$(recipe_hash "$name")"
  [[ "$(cat "$cache/$name-${version#*:}/.ok" 2>/dev/null)" == "$hash" ]] && continue
  fetch_source "$name" "$version"
  stale+=("$name $version $hash")
done
pids=()
for library in "${stale[@]}"; do
  read -r name version hash <<< "$library"
  if [[ "$name" == zlib ]]; then
    build_package "$name" "$version" "$hash"
  else
    build_package "$name" "$version" "$hash" &
    pids+=($!)
  fi
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
if ((failed)); then
  echo "windows-deps: a library failed to build" >&2
  exit 1
fi
restore_webview2

#!/usr/bin/env bash
# Installs everything the build and the tests need on a fresh Debian 12 machine.
# Idempotent and non-interactive: packages already present are left as they are.
# Usage: install-deps.sh [PACKAGE...]   (named packages instead of the build's own list)
set -euo pipefail

usage() {
  cat <<'EOF2'
usage: scripts/install-deps.sh [PACKAGE...]

Installs the Debian packages the build and the tests need (or the named packages instead),
with apt-get, as root or through sudo. Packages already installed are left as they are.
When another apt or dpkg is running (a desktop that updates itself), waits for it up to
10 minutes.
EOF2
}
for arg in "$@"; do
  case $arg in
    -h|--help) usage; exit 0 ;;
    -*) echo "install-deps: unknown option $arg (see --help)" >&2; exit 2 ;;
  esac
done

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git lld util-linux
  # the sanitized test builds' compiler and its runtimes (AddressSanitizer, UBSan,
  # ThreadSanitizer; libFuzzer for the fuzz build)
  clang libclang-rt-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev python3
  # the locale sources and localedef: the tests generate a locale with a decimal comma
  locales
  # core runtime: text, identifiers, property lists
  libicu-dev uuid-dev libplist-dev libplist-utils
  # XML, storage and packing
  libxerces-c-dev libxml2-dev libxslt1-dev libxml2-utils xsltproc
  # C++ bindings generated from the XML schemas at build time
  xsdcxx
  libsqlcipher-dev sqlite3 libssl-dev zlib1g-dev libminizip-dev
  # the name-search benchmarks' full-text reference (FTS5), in a program of its own
  libsqlite3-dev
  libboost-dev libboost-graph-dev libjsoncpp-dev
  # the online service's messages: schemas compiled at build time, and the tests' encoder and decoder
  protobuf-compiler libprotobuf-dev
  # HTTP transport (TLS through OpenSSL); the openssl tool makes the certificates of the
  # tests' https servers
  libcurl4-openssl-dev openssl
  # drawing: Cairo, Pango over fontconfig, PNG and JPEG decoding, and the fonts the tests draw with
  libcairo2-dev libpango1.0-dev libfontconfig-dev libpng-dev libjpeg62-turbo-dev
  fonts-dejavu-core fonts-liberation2
  # the CJK face that stands in for the Japanese, Chinese and Korean base fonts of the drawing layer
  fonts-noto-cjk
  # outside oracles of the drawing layer's image tests: pngcheck and ImageMagick's identify
  pngcheck imagemagick
  # djpeg, the outside oracle that decodes the tiles of the JNX raster-map tests
  libjpeg-turbo-progs
  # the symbols of the music panel's player buttons (back, play/pause, forward)
  fonts-symbola
  # photo metadata: the orientation of photos made into thumbnails, and the GPS tags of photos;
  # exiftool and exiv2 read and write photo tags as independent oracles of the tests
  libexiv2-dev libimage-exiftool-perl exiv2
  # link-protocol GPS units on USB
  libusb-1.0-0-dev
  # user interface: Qt 6 Widgets; Xvfb and xauth for the screenshot smoke tests (xvfb-run)
  qt6-base-dev xvfb xauth
  # Qt's SVG image reader: the designer's element icons are vector drawings
  libqt6svg6
  # pdftoppm turns the designer's reference document into pictures to look at
  poppler-utils
  # the system's type registry (file name extensions to media types) that Qt reads
  shared-mime-info
  # the editor asks the X server whether it can be reached before it starts, and its start-up
  # test closes its window as a window manager would (X protocol)
  libxcb1-dev
  # a private session bus for the test of showing files in the file manager, and its monitor
  dbus-daemon dbus-bin
  # the web view: Qt 6 WebEngine (Chromium) with its script bridge
  qt6-webengine-dev qt6-webchannel-dev
  # the keychain: the Secret Service client, and the keyring daemon its real-keyring test starts
  libsecret-1-dev gnome-keyring
  # secret-tool: the credentials test reads the keyring's items as a desktop user would
  libsecret-tools
  # sound output: Qt 6 Multimedia (QAudioSink); PulseAudio for the player's test with a null sink
  qt6-multimedia-dev pulseaudio
  # media: probing, decoding and scaling movies; ffmpeg/ffprobe make and check test movies
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev ffmpeg
  # independent oracles used by the tests
  zip unzip sharutils gzip python3-shapely python3-geographiclib
  # the compiled zone files that the time-zone map's generator and its oracle test read (zdump
  # comes with libc-bin, zoneinfo with python3)
  tzdata
)
if [ $# -gt 0 ]; then PACKAGES=("$@"); fi

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
own_list=$(( $# == 0 ))

# The tests' locale with a decimal comma (de_DE.UTF-8), made once from the locale sources of
# the "locales" package; a machine where it cannot be made runs those tests as skipped.
comma_locale() {
  [ "$own_list" -eq 1 ] || return 0
  locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8' && return 0
  command -v localedef >/dev/null || return 0
  if $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8 >/dev/null 2>&1 || locale -a | grep -qix 'de_DE\.utf-\?8'; then
    echo "install-deps: generated the locale de_DE.UTF-8"
  else
    echo "install-deps: could not generate the locale de_DE.UTF-8; the tests that need it are skipped" >&2
  fi
}

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  echo "install-deps: all packages present"
  comma_locale
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Another apt or dpkg (a desktop's automatic updates, say) holds the package locks for a while:
# wait for them, up to ten minutes, instead of giving up at once, and say so. apt itself waits
# for dpkg's lock (DPkg::Lock::Timeout); the package lists' lock, which `apt-get update` takes,
# has no such setting, so the update is tried again while another apt holds that one.
lock_timeout=600
lock_wait=(-o "DPkg::Lock::Timeout=$lock_timeout")
# A lock's holder: a package tool by its name, or (root only sees other users' open files)
# whatever process has a lock file open.
holder() {
  pgrep -x 'apt|apt-get|aptitude|dpkg|unattended-upgr' >/dev/null 2>&1 && return 0
  [ -z "$SUDO" ] && command -v fuser >/dev/null &&
    fuser /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock \
      /var/cache/apt/archives/lock >/dev/null 2>&1
}
if holder; then
  echo "install-deps: another apt or dpkg is running; waiting for it to finish (at most $((lock_timeout / 60)) minutes)"
fi
update_lists() {
  local waited=0 output
  while :; do
    if output=$($SUDO env LC_ALL=C apt-get "${lock_wait[@]}" update -q 2>&1); then
      echo "$output"
      return 0
    fi
    if ! grep -q "Could not get lock" <<<"$output" || [ $waited -ge $lock_timeout ]; then
      echo "$output" >&2
      return 1
    fi
    if [ $waited -eq 0 ]; then
      echo "install-deps: another apt is updating the package lists; waiting for it (at most $((lock_timeout / 60)) minutes)"
    fi
    sleep 5
    waited=$((waited + 5))
  done
}
update_lists
$SUDO apt-get "${lock_wait[@]}" install -y -q --no-install-recommends "${missing[@]}"
comma_locale

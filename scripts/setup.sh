#!/usr/bin/env bash
# Installs what is missing: what building and running the programs needs, and with --tests
# also what the whole build, the tests, the fuzzing and the Debian package need. Each need
# is checked by asking the tool itself (a version, a compile of one line), so that it is
# found wherever it is installed. Safe to run again. As root it installs with apt-get;
# otherwise it names the packages.
set -euo pipefail

# Each need: the Debian package that meets it, and the check that shows it is met.
build_needs=(
  "g++ g++ --version"
  "cmake cmake --version"
  "make make --version"
  "zip zip -v"
  "unzip unzip -v"
  "python3 python3 --version"
  "libcups2-dev compiles cups/cups.h"
  "libtinfo-dev compiles term.h"
  "libasound2-dev compiles alsa/asoundlib.h"
  "zlib1g-dev compiles zlib.h"
  "libsdl2-dev compiles SDL2/SDL.h"
)
test_needs=(
  "libgtest-dev compiles gtest/gtest.h"
  "libgmock-dev compiles gmock/gmock.h"
  "clang clang++ --version"
  "libclang-rt-dev links_a_fuzz_target"
  "tmux tmux -V"
  "cups /usr/sbin/cupsd -h"
  "sox sox --version"
  "pkgconf pkg-config --version"
  "dpkg-dev dpkg-shlibdeps --version"
  "lintian lintian --version"
  "console-data test -e /usr/share/consolefonts/default8x16.psf.gz"
  "groff-base groff --version"
  "libncurses-dev compiles ncursesw/curses.h"
  "qemu-system-x86 qemu-system-x86_64 --version"
  "linux-image-amd64 has_a_kernel_image"
  "busybox-static busybox_is_static"
  "x11-apps command -v xwd"
  "ncurses-term test -e /usr/share/terminfo/x/xterm-16color"
  "python3-pyte test -d /usr/lib/python3/dist-packages/pyte"
  "screen screen -v"
  "xvfb test -x /usr/bin/Xvfb"
  "xdotool test -x /usr/bin/xdotool"
  "xterm test -x /usr/bin/xterm"
  "rxvt-unicode test -x /usr/bin/urxvt"
  "mlterm test -x /usr/bin/mlterm"
  "stterm test -x /usr/bin/stterm"
  "xfce4-terminal test -x /usr/bin/xfce4-terminal"
  "imagemagick test -x /usr/bin/import"
  "strace strace -V"
  "dialog dialog --version"
  "whiptail whiptail --version"
)

case ${1:-} in
  "") needs=("${build_needs[@]}") ;;
  --tests) needs=("${build_needs[@]}" "${test_needs[@]}") ;;
  *)
    echo "usage: $0 [--tests]" >&2
    exit 2
    ;;
esac

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Whether the C++ compiler finds the header.
compiles() {
  printf '#include <%s>\n' "$1" | g++ -std=c++20 -fsyntax-only -x c++ -
}

# Whether clang links a fuzz target with libFuzzer.
links_a_fuzz_target() {
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }\n' |
    clang++ -fsanitize=fuzzer -x c++ - -o "$scratch/fuzz_target"
}

# Whether /boot holds a kernel image with its modules, for the console tests' machine.
has_a_kernel_image() {
  local image
  for image in /boot/vmlinuz-*; do
    [[ -r $image && -d /lib/modules/${image#/boot/vmlinuz-} ]] && return 0
  done
  return 1
}

# Whether /bin/busybox runs without shared libraries, as the machine's initramfs needs.
busybox_is_static() {
  /bin/busybox true && ! ldd /bin/busybox
}

# The packages of the needs that are not met.
unmet() {
  local need package check
  for need in "${needs[@]}"; do
    read -r package check <<<"$need"
    # shellcheck disable=SC2086 # the check is a command and its words
    $check >/dev/null 2>&1 || echo "$package"
  done
}

mapfile -t missing < <(unmet)
if ((${#missing[@]} == 0)); then
  exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
  echo "Please install these Debian packages first: ${missing[*]}" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi

# apt-get's own progress shows, since the test tools take minutes on a fresh machine.
echo "setup.sh: installing with apt-get: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}" </dev/null
mapfile -t missing < <(unmet)
if ((${#missing[@]} != 0)); then
  echo "Installed, but still not working: ${missing[*]}" >&2
  exit 1
fi

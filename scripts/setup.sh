#!/usr/bin/env bash
# Installs what the build, the tests and the sample package need, when it is missing.
# Safe to run again. As root it installs with apt-get; otherwise it names the packages.
set -euo pipefail

# package:command-or-file that shows it is there
required=(
  g++:g++
  cmake:cmake
  make:make
  libgtest-dev:/usr/include/gtest/gtest.h
  libgmock-dev:/usr/include/gmock/gmock.h
  libbenchmark-dev:/usr/include/benchmark/benchmark.h
  clang:clang++
  libclang-rt-dev:/usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a
  zip:zip
  unzip:unzip
  tmux:tmux
  python3:python3
  console-data:/usr/share/consolefonts/default8x16.psf.gz
  cups:/usr/sbin/cupsd
  libcups2-dev:/usr/include/cups/cups.h
  libasound2-dev:/usr/include/alsa/asoundlib.h
  sox:sox
)

missing=()
for entry in "${required[@]}"; do
  package=${entry%%:*}
  probe=${entry#*:}
  if [[ $probe == /* ]]; then
    [[ -e $probe ]] || missing+=("$package")
  else
    command -v "$probe" >/dev/null 2>&1 || missing+=("$package")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

if [[ $(id -u) -eq 0 ]]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "Please install these Debian packages first: ${missing[*]}" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi

#!/bin/sh
# Makes sure the tools a make target needs are on this machine.
#
#   tools/need-packages.sh run      a C++ compiler, CMake and make
#   tools/need-packages.sh test     the same, and GoogleTest, tmux, ninja, python3
#   tools/need-packages.sh fuzz     clang and its sanitizer and libFuzzer runtimes
#   tools/need-packages.sh format   clang-format
#   tools/need-packages.sh package  dpkg-shlibdeps, which finds the package's dependencies
#
# What is missing is installed on Debian or Ubuntu (apt-get, through sudo
# when not root), saying which packages; elsewhere the packages are named
# and the script fails, so the target stops before it starts.
set -eu

have() { command -v "$1" >/dev/null 2>&1; }

have_gtest() {
    for dir in /usr/include /usr/local/include; do
        [ -f "$dir/gtest/gtest.h" ] && return 0
    done
    return 1
}

missing=""
need() { # need PACKAGE PROBE...
    package=$1
    shift
    "$@" || missing="$missing $package"
}

# What a Debian package stands for, for a machine of another kind.
what() {
    case "$1" in
    cmake) echo "CMake 3.22 or later" ;;
    g++) echo "a C++20 compiler (g++ 10 or clang++ 12 or later)" ;;
    ninja-build) echo "ninja" ;;
    libgtest-dev) echo "GoogleTest, headers and libraries" ;;
    dpkg-dev) echo "dpkg-shlibdeps" ;;
    libclang-rt-14-dev) echo "clang's sanitizer and libFuzzer runtime libraries" ;;
    *) echo "$1" ;;
    esac
}

have_compiler() { have c++ || have g++ || have clang++; }

have_fuzzer_runtime() {
    have clang++ || return 1
    for lib in "$(clang++ -print-runtime-dir 2>/dev/null)"/libclang_rt.fuzzer-*.a; do
        [ -f "$lib" ] && return 0
    done
    return 1
}

case "${1:-}" in
run)
    need cmake have cmake
    need g++ have_compiler
    need make have make
    ;;
test)
    need cmake have cmake
    need g++ have_compiler
    need make have make
    need ninja-build have ninja
    need libgtest-dev have_gtest
    need tmux have tmux
    need python3 have python3
    ;;
fuzz)
    need clang have clang++
    need libclang-rt-14-dev have_fuzzer_runtime
    ;;
format)
    need clang-format have clang-format
    ;;
package)
    need dpkg-dev have dpkg-shlibdeps
    ;;
*)
    echo "usage: $0 run|test|fuzz|format|package" >&2
    exit 2
    ;;
esac

[ -z "$missing" ] && exit 0
missing=${missing# }

if ! have apt-get; then
    echo "Missing, to be installed with this system's package manager:"
    for package in $missing; do
        echo "  $(what "$package") (Debian: $package)"
    done
    exit 1
fi

if [ "$(id -u)" -eq 0 ]; then
    sudo=""
    how="apt-get"
elif have sudo; then
    sudo="sudo"
    how="sudo apt-get"
else
    echo "Missing: $missing. Install them as root: apt-get install $missing"
    exit 1
fi

echo "Installing the missing packages with $how: $missing"
# shellcheck disable=SC2086 # the package list is split on purpose
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -y -q
# shellcheck disable=SC2086
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing

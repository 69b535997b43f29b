#!/bin/sh
# Configures the build folder when it holds no generated build system, so
# that a configure that failed is simply run again next time.  Ninja is
# used when it is there, else make; a folder configured for a generator
# that has gone is configured afresh.
#
#   tools/configure.sh BUILD          configure when needed
#   tools/configure.sh BUILD tests    configure again (to find a GoogleTest
#                                     installed since) and fail, naming the
#                                     package, when the tests are left out
#
# CMAKE_FLAGS in the environment are passed on to the configure.
set -eu
build=$1
mode=${2:-}
cache="$build/CMakeCache.txt"

cached_generator() { sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$cache" 2>/dev/null; }

if [ -f "$cache" ] && [ "$(cached_generator)" = "Ninja" ] && ! command -v ninja >/dev/null 2>&1; then
    echo "ninja is gone: $build is configured afresh for make"
    rm -rf "$cache" "$build/CMakeFiles" "$build/build.ninja"
fi

generator=""
if [ ! -f "$cache" ]; then
    if command -v ninja >/dev/null 2>&1; then generator="Ninja"; else generator="Unix Makefiles"; fi
fi

configure() {
    # shellcheck disable=SC2086 # CMAKE_FLAGS holds several words
    if [ -n "$generator" ]; then
        cmake -S . -B "$build" -G "$generator" -DCMAKE_BUILD_TYPE=Release ${CMAKE_FLAGS:-}
    else
        cmake -S . -B "$build" ${CMAKE_FLAGS:-}
    fi
}

if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
    # A first configure that fails leaves no cache behind either: what it
    # found (or did not find) is looked for again next time.
    if ! configure; then
        rm -rf "$cache" "$build/CMakeFiles"
        echo "Configuring $build failed; the next make configures it afresh."
        exit 1
    fi
elif [ "$mode" = "tests" ]; then
    configure
fi

if [ "$mode" = "tests" ]; then
    case "$(sed -n 's/^KOVA_TESTS_BUILT:INTERNAL=//p' "$cache")" in
    ON) ;;
    NO_GTEST)
        echo "The tests are left out: GoogleTest was not found. Install it (Debian and Ubuntu:"
        echo "apt-get install libgtest-dev; elsewhere the GoogleTest development package) and run make test again."
        exit 1
        ;;
    *)
        echo "The tests are left out of $build (KOVA_BUILD_TESTS is OFF): configure it with -DKOVA_BUILD_TESTS=ON."
        exit 1
        ;;
    esac
fi
exit 0

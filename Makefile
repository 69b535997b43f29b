# Thin wrapper over CMake: `make run` starts the dictionary program on a demo
# dictionary, `make test` builds and runs every test.  Both install what
# they need on Debian or Ubuntu when it is missing (tools/need-packages.sh).
# CMAKE_FLAGS (for example -DCMAKE_CXX_COMPILER=clang++) go to the configure.
# `make sanitize-test` runs every test again in a clang build with the
# address and undefined-behaviour sanitizers, `make fuzz` runs every fuzz
# target of that build at once for FUZZ_SECONDS seconds.
BUILD ?= BUILD
SANITIZE_BUILD ?= BUILD-sanitize
FUZZ_SECONDS ?= 60
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
export CMAKE_FLAGS
MAKEFLAGS += --no-print-directory

.PHONY: all build run demo-files test sanitize-build sanitize-test fuzz bench package format format-check clean

all: build

build:
	@sh tools/need-packages.sh run
	@sh tools/configure.sh $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)

run:
	@sh tools/need-packages.sh run
	@sh tools/configure.sh $(BUILD)
	cmake --build $(BUILD) -j $(JOBS) --target programs
	@sh tools/run-demo.sh $(BUILD)/bin

# The files of a small older installation, written afresh into
# BUILD/demo/older, and the programs that convert and read them: the
# README's first steps with ptoz.
demo-files:
	@sh tools/need-packages.sh run
	@sh tools/configure.sh $(BUILD)
	cmake --build $(BUILD) -j $(JOBS) --target programs demo-files

test:
	@sh tools/need-packages.sh test
	@sh tools/configure.sh $(BUILD) tests
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure --timeout 300 -j $(JOBS)

# The sanitized build is made with clang, which also builds the fuzz targets.
SANITIZE_FLAGS = -DCMAKE_CXX_COMPILER=clang++ -DKOVA_SANITIZE=ON -DKOVA_FUZZ=ON -DKOVA_BUILD_BENCH=OFF

sanitize-build:
	@sh tools/need-packages.sh test
	@sh tools/need-packages.sh fuzz
	@CMAKE_FLAGS="$(SANITIZE_FLAGS) $(CMAKE_FLAGS)" sh tools/configure.sh $(SANITIZE_BUILD) tests
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)

# Every sanitizer report, also one of a program a test starts, lands in
# sanitizer-reports/; any report fails the run.
sanitize-test: sanitize-build
	@sh tools/sanitized-test.sh $(SANITIZE_BUILD) $(JOBS)

fuzz: sanitize-build
	@sh tests/fuzz/run-fuzzers.sh $(SANITIZE_BUILD) $(FUZZ_SECONDS)

bench: build
	@for b in $(BUILD)/bin/bench_*; do [ -x "$$b" ] && "$$b"; done; true

# A Debian package of the programs, companion files, manual pages, README,
# copyright file and changelog.  Only what it holds is built (`programs`),
# none of the tests and benchmarks.
package:
	@sh tools/need-packages.sh run
	@sh tools/need-packages.sh package
	@sh tools/configure.sh $(BUILD)
	cmake --build $(BUILD) -j $(JOBS) --target programs
	cd $(BUILD) && cpack -G DEB

# One style for the whole tree (.clang-format).
SOURCES = $(shell git ls-files '*.cpp' '*.h')

format:
	@sh tools/need-packages.sh format
	clang-format -i $(SOURCES)

format-check:
	@sh tools/need-packages.sh format
	@clang-format --dry-run -Werror $(SOURCES) && echo "style: clean"

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)

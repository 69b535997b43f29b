# Thin wrapper over CMake: `make run` starts the dictionary program on a demo
# dictionary, `make test` builds and runs every test.  Both install what
# they need on Debian or Ubuntu when it is missing (tools/need-packages.sh).
# CMAKE_FLAGS (for example -DCMAKE_CXX_COMPILER=clang++) go to the configure.
BUILD ?= BUILD
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
export CMAKE_FLAGS
MAKEFLAGS += --no-print-directory

.PHONY: all build run test bench package format format-check clean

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

test:
	@sh tools/need-packages.sh test
	@sh tools/configure.sh $(BUILD) tests
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure --timeout 300 -j $(JOBS)

bench: build
	@for b in $(BUILD)/bin/bench_*; do [ -x "$$b" ] && "$$b"; done; true

# A Debian package of the programs, companion files, manual pages and README.
package: build
	@sh tools/need-packages.sh package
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
	rm -rf $(BUILD)

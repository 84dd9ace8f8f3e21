# Rovane: `make demo` runs the main job, `make test` builds and runs every test
# and the gates; `make check` runs the suites alone.
BUILD ?= build/release
DEBUG_BUILD ?= build/debug
JOBS ?= $(shell nproc)

.PHONY: all setup configure build debug check test gates format demo bench fuzz clean

all: build

setup:
	@./scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

debug: setup
	@cmake -S . -B $(DEBUG_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug > /dev/null
	@cmake --build $(DEBUG_BUILD) -j $(JOBS)

# The suites alone: what a change is checked with while it is made.
check: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

# Everything CI runs: the suites, then the gates.
test: check
	@$(MAKE) --no-print-directory gates

# The format and commit checks, the sanitizer suites and bounded fuzz runs
# (scripts/gates.sh).
gates: setup
	@JOBS=$(JOBS) ./scripts/gates.sh

# Formats every C++ file with .clang-format (the gates check it).
format: setup
	@git ls-files -- '*.h' '*.cpp' | xargs -P $(JOBS) -n 20 clang-format -i --style=file

demo: configure
	@cmake --build $(BUILD) -j $(JOBS) --target demo

bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b; done

fuzz: setup
	@CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DROVANE_FUZZ=ON -DROVANE_TESTS=OFF -DROVANE_BENCH=OFF > /dev/null
	@cmake --build build/fuzz -j $(JOBS)

clean:
	@rm -rf build

# The two commands of the README:
#   make run   installs what is missing, builds the program, and starts it
#   make test  installs what is missing, builds, and runs every test
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)

.PHONY: run test deps configure program build unit-tests sanitizer-tests js-tests e2e-tests bench

# Where the program keeps its data, decided as the program does: $XDG_DATA_HOME
# when that is an absolute path, else ~/.local/share.
DATA_HOME = $(if $(filter /%,$(XDG_DATA_HOME)),$(XDG_DATA_HOME),$(HOME)/.local/share)
DATA_LINE = VesperLumen keeps its songs, events, media and log in $(DATA_HOME)/vesperlumen

run: program
	./$(BUILD)/vesperlumen

test: build unit-tests sanitizer-tests js-tests e2e-tests

deps:
	./scripts/install-deps
	@if [ -x scripts/vendor-assets ]; then ./scripts/vendor-assets; fi

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

# Only the program and what it needs beside it: no test suites, no benchmarks.
program: configure
	cmake --build $(BUILD) -j $(JOBS) --target vesperlumen
	@echo "$(DATA_LINE)"

build: configure
	cmake --build $(BUILD) -j $(JOBS)
	@echo "$(DATA_LINE)"

unit-tests: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The headless core under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitizer-tests: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVL_SANITIZE=ON -DVL_DESKTOP=OFF -DVL_BENCHMARKS=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

js-tests: deps
	node --test tests/js/

e2e-tests: build
	@if ls tests/e2e/*.test.js >/dev/null 2>&1; then node --test --test-concurrency=1 tests/e2e/; else echo "no end-to-end tests yet"; fi

bench: build
	@for b in $(BUILD)/*_bench; do [ -x "$$b" ] && "$$b"; done; true

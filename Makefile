# The two commands of the README:
#   make run   installs what is missing, builds, and starts the program
#   make test  installs what is missing, builds, and runs every test
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)

.PHONY: run test deps build unit-tests sanitizer-tests js-tests e2e-tests bench

run: build
	./$(BUILD)/vesperlumen

test: build unit-tests sanitizer-tests js-tests e2e-tests

deps:
	./scripts/install-deps
	@if [ -x scripts/vendor-assets ]; then ./scripts/vendor-assets; fi

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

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

# The two commands of the README:
#   make run   installs what is missing, builds the program, and starts it
#   make test  installs what is missing, builds, and runs every test
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)

# The suites of make test, in the order they run. The sanitizer suite, mostly
# compiling, runs beside the others at the lowest priority: the end-to-end
# suite leaves much of the processor idle while it waits on the screen.
SUITES = unit js e2e
BACKGROUND_SUITE = sanitizer
BACKGROUND_LOG = $(ASAN_BUILD)/suite.log

.PHONY: run test deps configure program build unit-tests sanitizer-tests js-tests e2e-tests bench \
	$(SUITES:%=run-%-tests) run-$(BACKGROUND_SUITE)-tests

# Where the program keeps its data, decided as the program does: $XDG_DATA_HOME
# when that is an absolute path, else ~/.local/share.
DATA_HOME = $(if $(filter /%,$(XDG_DATA_HOME)),$(XDG_DATA_HOME),$(HOME)/.local/share)
DATA_LINE = VesperLumen keeps its songs, events, media and log in $(DATA_HOME)/vesperlumen

run: program
	./$(BUILD)/vesperlumen

# Every suite runs even when one before it fails; a summary names those that
# failed and the exit status is non-zero if any did. Only a failed build stops it.
# The background suite gets a session of its own so that, where the kernel
# groups processes by session, its low priority still counts against the
# program's processes the end-to-end tests start. Once the others are done it
# gets the usual priority back (where the user may raise it), so that other
# work on the machine cannot starve it.
test: build
	@failed=; \
	mkdir -p $(ASAN_BUILD); \
	setsid -w sh -c 'echo 19 > /proc/self/autogroup 2>/dev/null; exec nice -n 19 $(MAKE) --no-print-directory run-$(BACKGROUND_SUITE)-tests' \
	  > $(BACKGROUND_LOG) 2>&1 < /dev/null & background=$$!; \
	background_start=$$(date +%s); \
	echo "=== $(BACKGROUND_SUITE) tests started beside the others; their output: $(BACKGROUND_LOG)"; \
	for suite in $(SUITES); do \
	  start=$$(date +%s); \
	  if $(MAKE) --no-print-directory run-$$suite-tests; then result=passed; else result=FAILED; failed="$$failed $$suite"; fi; \
	  echo "=== $$suite tests $$result in $$(( $$(date +%s) - start )) s"; \
	done; \
	ps -o pid= -s $$background | xargs -r renice -n 0 -p > /dev/null 2>&1; \
	echo 0 > /proc/$$background/autogroup 2>/dev/null; \
	if wait $$background; then result=passed; else result=FAILED; failed="$$failed $(BACKGROUND_SUITE)"; fi; \
	echo "=== $(BACKGROUND_SUITE) tests' output:"; cat $(BACKGROUND_LOG); \
	echo "=== $(BACKGROUND_SUITE) tests $$result in $$(( $$(date +%s) - background_start )) s"; \
	if [ -n "$$failed" ]; then echo "=== failed:$$failed"; exit 1; fi; \
	echo "=== every suite passed"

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

# One suite: its steps before it first, then run-NAME-tests, the suite alone.
unit-tests: build
	@$(MAKE) --no-print-directory run-unit-tests
sanitizer-tests: deps
	@$(MAKE) --no-print-directory run-sanitizer-tests
js-tests: deps
	@$(MAKE) --no-print-directory run-js-tests
e2e-tests: build
	@$(MAKE) --no-print-directory run-e2e-tests

run-unit-tests:
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The headless core under AddressSanitizer and UndefinedBehaviorSanitizer.
run-sanitizer-tests:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVL_SANITIZE=ON -DVL_DESKTOP=OFF -DVL_BENCHMARKS=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

run-js-tests:
	node --test tests/js/

# A test file that hangs fails after 15 minutes instead of holding up the whole run.
run-e2e-tests:
	@if ls tests/e2e/*.test.js >/dev/null 2>&1; then node --test --test-concurrency=1 --test-timeout=900000 tests/e2e/; else echo "no end-to-end tests yet"; fi

bench: build
	@for b in $(BUILD)/*_bench; do [ -x "$$b" ] && "$$b"; done; true

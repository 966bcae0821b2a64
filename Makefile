# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Kanetoki: the two commands a new machine needs are `make run` and `make test`.
BUILD_DIR ?= build
ASAN_DIR  ?= build-asan
FUZZ_DIR  ?= build-fuzz
PREFIX    ?= /usr/local
JOBS      ?= $(shell nproc)
CMAKE_GEN := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: all deps configure build run yoteicho test test-dates test-install asan e2e bench fuzz format format-check install deb translations \
        screenshots clean

all: build

deps:
	@bash scripts/install-deps

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX)

configure: $(BUILD_DIR)/CMakeCache.txt

build: deps configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Starts Kotodoke in the tray of the current desktop session.
run: build
	$(BUILD_DIR)/bin/kotodoke

yoteicho: build
	$(BUILD_DIR)/bin/yoteicho

# The whole suite: unit and GUI tests (offscreen), the end-to-end and soak tests, which start their
# own X server, tray host and sound server, the install checks into a scratch prefix and a short
# run of each fuzz target. Nothing is installed into the system: that is `make test-install`.
# The end-to-end and soak tests time real windows, sound and faked clocks on a busy machine: a test
# that fails is run once more (its first failure stays in the output), so one slow second fails
# nothing, while a fault that shows every time still does.
RETRY := --repeat until-pass:2
test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) $(RETRY) -LE '^system$$'

# The tests of rules and windows again with their clocks moved to other days (a year's last seconds,
# a 29 February, a holiday, a day past and one years ahead; tests/run-at-dates): part of `make test`.
test-dates: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -L '^dates$$'

# The install checks, the Debian package among them: built, installed on this machine with apt,
# run and purged again. Changes the system (as root only); CI runs it.
test-install: build
	cd $(BUILD_DIR) && KANETOKI_SYSTEM_INSTALL=1 ctest --output-on-failure -L '^install$$'

# The unit tests and the end-to-end tests again, with every program built with AddressSanitizer
# and UndefinedBehaviorSanitizer; a sanitizer report from any program fails its test. Left out: the
# long alarm's test, which times the first sound of a 4 096-character text, far slower unoptimised.
asan: deps
	cmake -S . -B $(ASAN_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DKANETOKI_SANITIZE=ON -DKANETOKI_BUILD_BENCH=OFF
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS) $(RETRY) -L '^(unit|e2e)$$' \
	    -E '^e2e_kotodoke_long_alarm$$'

e2e: build
	cd $(BUILD_DIR) && ctest --output-on-failure -L e2e

bench: build
	cd $(BUILD_DIR) && for b in bin/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done; true
	@if [ -x scripts/bench-e2e ]; then bash scripts/bench-e2e $(BUILD_DIR); fi
	@if [ -x scripts/bench-idle ]; then bash scripts/bench-idle $(BUILD_DIR); fi

# Every fuzz target at once for FUZZ_SECONDS (ten minutes each unless told), in its own clang build.
FUZZ_SECONDS ?= 600
fuzz:
	bash bench/fuzz/run-fuzz.sh $(FUZZ_SECONDS) $(CURDIR)/$(FUZZ_DIR)

# The .ts files in translations/ brought up to date with the sources (lupdate); then translate what
# came in unfinished (linguist, or by hand) until tst_translations passes.
translations: configure
	cmake --build $(BUILD_DIR) --target update_translations

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Fails when a C++ file is not as clang-format (.clang-format) would write it; CI runs it.
format-check:
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# The Debian package, $(BUILD_DIR)/kanetoki_<version>_<arch>.deb: apt install ./kanetoki_*.deb
deb: build
	cd $(BUILD_DIR) && cpack -G DEB

# PNG screenshots of the message screen, the editor and the tray menu into docs/, made under Xvfb.
screenshots: build
	bash scripts/screenshots $(BUILD_DIR) docs

# Every build folder the targets above make (the short fuzz runs of `make test` build inside
# $(BUILD_DIR)).
clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR)

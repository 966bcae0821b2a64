# Kanetoki: the two commands a new machine needs are `make run` and `make test`.
BUILD_DIR ?= build
ASAN_DIR  ?= build-asan
PREFIX    ?= /usr/local
JOBS      ?= $(shell nproc)
CMAKE_GEN := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: all deps configure build run yoteicho test asan e2e bench fuzz format install deb screenshots clean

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

# The whole suite: unit tests, GUI tests (offscreen) and the end-to-end tests, which start their
# own X server, tray host and sound server.
test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The unit tests and the end-to-end tests again, with every program built with AddressSanitizer
# and UndefinedBehaviorSanitizer; a sanitizer report from any program fails its test.
asan: deps
	cmake -S . -B $(ASAN_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DKANETOKI_SANITIZE=ON -DKANETOKI_BUILD_BENCH=OFF
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS) -L '^(unit|e2e)$$'

e2e: build
	cd $(BUILD_DIR) && ctest --output-on-failure -L e2e

bench: build
	cd $(BUILD_DIR) && for b in bin/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done; true
	@if [ -x scripts/bench-e2e ]; then bash scripts/bench-e2e $(BUILD_DIR); fi

# Every fuzz target at once for FUZZ_SECONDS (ten minutes each unless told), in its own clang build.
FUZZ_SECONDS ?= 600
fuzz:
	bash bench/fuzz/run-fuzz.sh $(FUZZ_SECONDS) $(CURDIR)/build-fuzz

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# The Debian package, $(BUILD_DIR)/kanetoki_<version>_<arch>.deb: apt install ./kanetoki_*.deb
deb: build
	cd $(BUILD_DIR) && cpack -G DEB

# PNG screenshots of the message screen, the editor and the tray menu into docs/, made under Xvfb.
screenshots: build
	bash scripts/screenshots $(BUILD_DIR) docs

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR)

# Entry points named in the README. Each target installs what it needs first.
JOBS ?= $(shell nproc)
TEST_DIR  := build-test
TSAN_DIR  := build-tsan
BENCH_DIR := build-bench
APP_DIR   := build

# Passed through the environment so filters with | or ( ) reach the program untouched.
export BENCH_ARGS

.PHONY: deps run app install test test-tsan bench clean

deps:
	./tools/install-deps

app: deps
	cmake -S . -B $(APP_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMORA_TESTS=OFF
	cmake --build $(APP_DIR) -j $(JOBS)

# Starts the editor; pass an image with `make run FILE=shot.png`.
run: app
	$(APP_DIR)/pelmora $(FILE)

# Installs the program, its desktop entry and its tray icon; PREFIX=/usr/local for every user.
PREFIX ?= $(HOME)/.local
install: app
	cmake --install $(APP_DIR) --prefix $(PREFIX)
	-update-desktop-database $(PREFIX)/share/applications 2>/dev/null

# Debug build with AddressSanitizer and UndefinedBehaviorSanitizer; every test runs in parallel.
test: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPELMORA_SANITIZE=ON -DPELMORA_WERROR=ON \
	  -DCMAKE_UNITY_BUILD=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --no-tests=error -j $(JOBS)

# Every test again under ThreadSanitizer, optimised a little so it stays quick. Qt's own
# libraries are not instrumented: what they synchronise is invisible to the sanitizer, and
# tools/tsan.supp names the reports that come only from that.
test-tsan: deps
	cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
	  -DPELMORA_THREAD_SANITIZER=ON -DPELMORA_WERROR=ON -DCMAKE_UNITY_BUILD=ON
	cmake --build $(TSAN_DIR) -j $(JOBS)
	cd $(TSAN_DIR) && QT_QPA_PLATFORM=offscreen \
	  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tools/tsan.supp" \
	  ctest --output-on-failure --no-tests=error -j $(JOBS)

# Release build without native tuning, so figures compare between machines.
bench: deps
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O3 -DNDEBUG" \
	  -DPELMORA_TESTS=OFF -DPELMORA_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS) --target pelmora_bench
	QT_QPA_PLATFORM=offscreen $(BENCH_DIR)/pelmora_bench $$BENCH_ARGS

clean:
	rm -rf $(APP_DIR) $(TEST_DIR) $(TSAN_DIR) $(BENCH_DIR)

# Halvo: `make run` builds and shows the demonstration, `make test` builds and runs every test.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TEST_SECONDS ?= 8

.PHONY: run test build deps sanitize bench gallery clean fuzz fuzz-build

run: build
	./$(BUILD)/halvo

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DHALVO_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)

test: build sanitize fuzz-build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure
	# The sanitizer build runs every unit test; the end-to-end scripts drive the plain build's
	# binaries through X and tmux, whose libraries the leak checker cannot vouch for.
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(SANITIZE_BUILD) -j $(JOBS) --output-on-failure -LE script
	# Each fuzz target briefly, from the committed seeds, so that a regression is caught.
	bash tests/fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_TEST_SECONDS) $(JOBS)

# The libFuzzer targets (clang, with ASan + UBSan), in their own build folder.
fuzz-build: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
	  -DHALVO_WERROR=ON -DHALVO_FUZZ=ON -DHALVO_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target halvo_fuzzers

# Every fuzz target for FUZZ_SECONDS (default 60) each.
fuzz: fuzz-build
	bash tests/fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(JOBS)

sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) $(CMAKE_FLAGS) -DHALVO_WERROR=ON -DHALVO_SANITIZE=ON -DHALVO_BENCH=OFF
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)

bench: build
	./$(BUILD)/halvo_bench

gallery: build
	bash tools/gallery.sh $(BUILD) docs/gallery

deps:
	@bash scripts/deps.sh

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)

# Halvo: `make run` builds and shows the demonstration, `make test` builds and runs every test.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: run test build deps sanitize bench gallery clean

run: build
	./$(BUILD)/halvo

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DHALVO_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)

test: build sanitize
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure
	# The sanitizer build runs every unit test; the end-to-end scripts drive the plain build's
	# binaries through X and tmux, whose libraries the leak checker cannot vouch for.
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(SANITIZE_BUILD) -j $(JOBS) --output-on-failure -LE script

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
	rm -rf $(BUILD) $(SANITIZE_BUILD)

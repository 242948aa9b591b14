# Halvo: `make run` builds and shows the demonstration, `make test` builds and runs every test.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: run test build deps sanitize bench gallery clean web web-serve web-test
WEB ?= build-web
WEB_BUILD ?= build-emscripten
WEB_PORT ?= 8000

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
	$(MAKE) --no-print-directory web-test

sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) $(CMAKE_FLAGS) -DHALVO_WERROR=ON -DHALVO_SANITIZE=ON -DHALVO_BENCH=OFF
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)

bench: build
	./$(BUILD)/halvo_bench

gallery: build
	bash tools/gallery.sh $(BUILD) docs/gallery

# The browser build: emscripten offline, with its library cache in the build tree.
web web-test: export NODE_PATH = /usr/share/nodejs
web web-test: export EM_CACHE = $(CURDIR)/$(WEB_BUILD)/cache
web web-test: export EM_FROZEN_CACHE =
web: deps
	emcmake cmake -S host/web -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVO_WEB_OUTPUT=$(CURDIR)/$(WEB)
	cmake --build $(WEB_BUILD) -j $(JOBS)

web-serve: web
	@echo "Halvo in a browser: http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C stops the server)"
	cd $(WEB) && python3 -m http.server $(WEB_PORT) --bind 127.0.0.1

web-test: build web
	bash tests/web/run.sh $(WEB) $(BUILD)

deps:
	@bash scripts/deps.sh

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(WEB) $(WEB_BUILD)

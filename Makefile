# make play: set up, build and run the game.  make test: set up, build and run every test.
BUILD ?= build
TYPE ?= Release
JOBS ?= $(shell nproc)

.PHONY: play test build setup bench clean asan web web-test

setup:
	@bash scripts/setup.sh

build: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(TYPE) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/vantrel $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

asan:
	$(MAKE) test BUILD=build-asan TYPE=Asan

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

# The browser build (build-web/): Emscripten over libraries built from Debian's source
# packages (cached in build-web/deps), then the end-to-end test in headless Chromium.
WEB_BUILD ?= build-web
web web-test: export NODE_PATH := /usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH))

web: setup
	@bash scripts/setup-web.sh
	@bash scripts/web-deps.sh $(WEB_BUILD) $(JOBS)
	@emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(WEB_BUILD) -j $(JOBS)

web-test: web
	@[ web/node_modules/.package-lock.json -nt web/package-lock.json ] || (cd web && npm ci --no-audit --no-fund)
	node web/e2e.mjs $(WEB_BUILD)

clean:
	rm -rf $(BUILD) build-asan $(WEB_BUILD)

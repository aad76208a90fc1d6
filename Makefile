# make play: set up, build and run the game.  make test: set up, build and run every test.
BUILD ?= build
TYPE ?= Release
JOBS ?= $(shell nproc)

.PHONY: play test build setup bench clean asan tsan-ads fuzz fuzz-check web web-test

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

# The ad layer's tests under the thread sanitizer: SDK events cross threads there.
ADS_TESTS = test_ads test_engine_sdk test_services test_ads_play
tsan-ads: setup
	@cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Tsan -DVANTREL_BENCH=OFF >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target $(ADS_TESTS)
	@for t in ads/test_ads engine/sdk/test_engine_sdk services/test_services ads/test_ads_play; do \
	  echo "== $$t"; VANTREL_ASSETS=$(CURDIR)/assets TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
	  ./build-tsan/$$t --gtest_brief=1 || exit 1; done

# libFuzzer targets with clang in build-fuzz (see tools/fuzz/README.md).
fuzz:
	@cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Fuzz \
		-DVANTREL_TESTS=OFF -DVANTREL_BENCH=OFF >/dev/null
	@cmake --build build-fuzz --target fuzz -j $(JOBS)

# Each target over its seed corpus for FUZZ_SECONDS (what CI runs).
FUZZ_SECONDS ?= 15
fuzz-check: fuzz
	@bash tools/fuzz/run.sh $(FUZZ_SECONDS)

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
	rm -rf $(BUILD) build-asan build-tsan build-fuzz $(WEB_BUILD)

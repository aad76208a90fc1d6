# make play: set up, build and run the game.  make test: set up, build and run every test.
BUILD ?= build
TYPE ?= Release
JOBS ?= $(shell nproc)

.PHONY: play test build setup bench clean asan tsan-ads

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

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD) build-asan build-tsan

# Two entry points for a fresh Debian 12 machine: `make run` and `make test`.
BUILD ?= build
JOBS ?= 2

.PHONY: all bootstrap ui build run test lint serve bench fuzz package clean

all: build

bootstrap:
	@scripts/bootstrap

ui: bootstrap
	cd ui && npm run build

build: ui
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j$(JOBS)

run: build
	@scripts/run-desktop $(BUILD)

serve: build
	@scripts/serve $(BUILD)

test: build
	@scripts/test-all $(BUILD)

lint: bootstrap
	cd ui && npx tsc --noEmit -p . && npm run lint
	@find host server -name '*.cpp' -o -name '*.h' 2>/dev/null | xargs -r clang-format --dry-run -Werror

# The Debian package and the relocatable archive, in $(BUILD)/packages.
package: build
	cd $(BUILD) && cpack -G DEB
	cmake --build $(BUILD) --target release_archive

bench: build
	@scripts/bench $(BUILD)

fuzz: bootstrap
	@scripts/fuzz

clean:
	rm -rf $(BUILD) ui/dist

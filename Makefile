# Two entry points for a fresh Debian 12 machine: `make run` and `make test`.
BUILD ?= build
JOBS ?= 2

# scripts/bootstrap puts a Node.js here when the system's is missing or too old for the
# interface's build; it comes first for every command below.
export PATH := $(CURDIR)/.cache/tools/node/bin:$(PATH)

# Builds for tests and benchmarks point the desktop's public companion-server address at a
# closed loopback port; the program a user runs keeps its real address.
LOOPBACK_SERVER_URL ?= http://127.0.0.1:9
test bench: UI_BUILD_ENV = VITE_PUBLIC_SERVER_URL=$(LOOPBACK_SERVER_URL)

.PHONY: all bootstrap ui build run test lint serve bench fuzz package clean

all: build

bootstrap:
	@scripts/bootstrap

ui: bootstrap
	cd ui && $(UI_BUILD_ENV) npm run build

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

# The two commands of the README. Both install what is missing first, so they work on a fresh clone.
.PHONY: run test build-release build-test deps bench

deps:
	bash scripts/install-deps

build-release: deps
	cmake --preset release
	cmake --build --preset release

run: build-release
	./build/release/Sources/Veltrip/veltrip

build-test: deps
	cmake --preset test
	cmake --build --preset test

test: build-test
	ctest --preset test

bench: deps
	cmake --preset release
	cmake --build --preset release --target veltrip-bench-fileops
	./build/release/bench/veltrip-bench-fileops

# The two commands of the README. Both install what is missing first, so they work on a fresh clone:
# make run only what building and running need, make test the desktop-test rig as well.
.PHONY: run test install uninstall deb build-release build-test deps deps-test deps-bench bench install-integration uninstall-integration bench-extension bench-archives bench-compare bench-duplicates bench-shelf bench-rename bench-images bench-smartselect bench-shelf-card bench-shelf-follow

deps:
	bash scripts/install-deps run

deps-test:
	bash scripts/install-deps test

deps-bench:
	bash scripts/install-deps bench

build-release: deps
	cmake --preset release
	cmake --build --preset release

# The app and the menu program (with the pop-up it shows menus through), not the benchmarks.
run: deps
	cmake --preset release
	cmake --build --preset release --target veltrip veltrip-extension veltrip-extension-popup
	./build/release/bin/veltrip

# make install puts the programs, the launcher, the icons, the AppStream metadata and the documents
# under PREFIX (GNU layout: bin/, libexec/veltrip/, share/); PREFIX=$HOME/.local needs no root.
# make uninstall removes what make install from this folder installed: its files and the folders it
# made, as scripts/install recorded them.
PREFIX ?= /usr/local
# What an install carries: the release preset builds the benchmarks as well, which it leaves out.
installed_programs = --target veltrip veltrip-extension veltrip-extension-popup
install_manifest = build/installed-files.txt

install: deps
	cmake --preset release -DCMAKE_INSTALL_PREFIX="$(PREFIX)"
	cmake --build --preset release $(installed_programs)
	bash scripts/install build/release $(install_manifest)

uninstall:
	bash scripts/uninstall $(install_manifest)

# The Debian package veltrip_<version>_<arch>.deb, in this folder: apt install ./veltrip_*.deb
deb: deps
	cmake --preset release -DCMAKE_INSTALL_PREFIX=/usr
	cmake --build --preset release $(installed_programs)
	rm -f veltrip_*.deb build/release/veltrip_*.deb
	cd build/release && cpack -G DEB
	mv build/release/veltrip_*.deb .

build-test: deps-test
	cmake --preset test
	cmake --build --preset test

test: build-test
	ctest --preset test

bench: deps-bench
	cmake --preset release
	cmake --build --preset release --target veltrip-bench-fileops veltrip-bench-jobs
	./build/release/bench/veltrip-bench-jobs
	./build/release/bench/veltrip-bench-fileops

# A Compare Folders refresh of two folders of 100,000 files against rsync's dry run; see bench/README.md.
bench-compare: deps-bench
	cmake --preset release
	cmake --build --preset release --target veltrip-bench-compare
	./build/release/bench/veltrip-bench-compare

# The file-manager entries of integration/ for the current user, running the release menu program.
install-integration: build-release
	./build/release/bin/veltrip-extension --install-integration

uninstall-integration: build-release
	./build/release/bin/veltrip-extension --uninstall-integration

# The menu program's time for --print against stat on the same paths, and with a lived-in home; see
# bench/README.md.
bench-extension: build-release
	bash bench/extension-print.sh "$(CURDIR)/build/release/bin/veltrip-extension" "$(CURDIR)/build/release/bench/veltrip-bench-lived-in-home"

# The compress and extract jobs against zip and unzip on 20,000 files; see bench/README.md.
bench-archives: deps-bench
	cmake --preset release
	cmake --build --preset release --target veltrip-bench-archives
	./build/release/bench/veltrip-bench-archives

# The duplicate scan against jdupes on one folder of about 20,000 files; see bench/README.md.
bench-duplicates: deps-bench
	cmake --preset release
	cmake --build --preset release --target veltrip-bench-duplicates
	./build/release/bench/veltrip-bench-duplicates

# The Shelf model over 10,000 items against parsing shelf.json and stat; see bench/README.md.
bench-shelf: deps-bench
	cmake --preset release
	cmake --build --preset release --target veltrip-bench-shelf
	./build/release/bench/veltrip-bench-shelf

# The Batch Rename window over 10,000 files against stat and a bare renameat2 loop; see bench/README.md.
bench-rename: deps-bench
	cmake --preset release
	cmake --build --preset release --target veltrip-bench-rename
	./build/release/bench/veltrip-bench-rename

# The image job resizing 200 photos against vipsthumbnail and ImageMagick's convert; see bench/README.md.
bench-images: deps-bench
	cmake --preset release
	cmake --build --preset release --target veltrip-bench-images
	./build/release/bench/veltrip-bench-images

# Select Matching and Tidy Folder over one folder of 100,000 files against find; see bench/README.md.
bench-smartselect: deps-bench
	cmake --preset release
	cmake --build --preset release --target veltrip-bench-smartselect
	./build/release/bench/veltrip-bench-smartselect

# The Shelf card over 10,000 items against a bare QListView, offscreen; see bench/README.md.
bench-shelf-card: deps-bench
	cmake --preset release
	cmake --build --preset release --target veltrip-bench-shelf-card
	./build/release/bench/veltrip-bench-shelf-card

# The docked Shelf following a dragged GNOME Files window on Xvfb and openbox; see bench/README.md.
bench-shelf-follow: deps-bench
	cmake --preset release
	cmake --build --preset release --target veltrip-bench-shelf-follow
	bash bench/shelf-follow.sh ./build/release/bench/veltrip-bench-shelf-follow

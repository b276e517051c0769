# The Debian packages each command needs (sourced by the scripts).
# libxft-dev gives the headers of smooth text, which is loaded with dlopen:
# the program links neither libXft nor fontconfig.
BUILD_PACKAGES="cmake make g++ libx11-dev libx11-xcb-dev libpng-dev libxft-dev"
# The fuzz targets need clang with its libFuzzer and sanitizer runtimes.
FUZZ_PACKAGES="$BUILD_PACKAGES clang libclang-rt-dev libgtest-dev"
TEST_PACKAGES="$BUILD_PACKAGES fonts-dejavu-core libxtst-dev libxfixes-dev libxres-dev x11-xserver-utils libgtest-dev xvfb xauth xfonts-base xfonts-75dpi xfonts-scalable fonts-urw-base35 xdotool xclip x11-utils x11-xkb-utils openbox strace groff-base man-db mandoc desktop-file-utils appstream clang libclang-rt-dev clang-tidy clang-format"
BENCH_PACKAGES="$TEST_PACKAGES x11-apps xtrace"
# The package test builds the Debian package with its tests, lints it and
# runs its autopkgtests (read with autopkgtest's parser).  dpkg-buildpackage
# wants build-essential besides debian/control's list; scripts/test checks
# that list with dpkg-checkbuilddeps before anything is built.
PACKAGE_PACKAGES="$TEST_PACKAGES build-essential dpkg-dev debhelper lintian autopkgtest"

# The Debian packages each command needs (sourced by the scripts).
BUILD_PACKAGES="cmake make g++ libx11-dev libx11-xcb-dev libpng-dev"
TEST_PACKAGES="$BUILD_PACKAGES libxtst-dev libxfixes-dev libgtest-dev xvfb xauth xfonts-base xfonts-75dpi xclip x11-utils groff-base man-db desktop-file-utils"
BENCH_PACKAGES="$TEST_PACKAGES x11-apps xtrace"

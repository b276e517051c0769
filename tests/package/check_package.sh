#!/bin/sh
# check_package.sh SOURCE_DIR WORK_DIR FIRST_DISPLAY: builds the Debian
# package twice from copies of the sources, with its tests (which must pass,
# their servers above FIRST_DISPLAY) and with nocheck (no test, the same
# files); checks it with lintian, unpacks it with dpkg -x and runs its
# autopkgtests by hand on a fresh copy of the sources, as autopkgtest would,
# with the package's files at their installed places through
# in_package_root.sh: nothing is installed on this machine.
set -eu
source_dir=$1
work=$2
first_display=$3
here=$(cd "$(dirname "$0")" && pwd)

fail() {
  echo "$*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work"
version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)

# ---- Build: with the tests, and with nocheck ----
# copy FOLDER: the sources as an unpacked source package has them.
copy() {
  mkdir -p "$1"
  (cd "$source_dir" && tar --exclude='./build*' --exclude=./.git --exclude=./Testing \
    --exclude='./obj-*' -cf - .) | tar -C "$1" -xf -
}

# build NAME DEB_BUILD_OPTIONS [PROFILE]: the package of a fresh copy, in
# $work/NAME.
build() {
  copy=$work/$1/abacor-$version
  copy "$copy"
  (cd "$copy" && ABACOR_X_FIRST_DISPLAY=$first_display DEB_BUILD_OPTIONS="$2" \
    dpkg-buildpackage -us -uc -b ${3:-}) \
    >"$work/$1/build.log" 2>&1 || { tail -n 60 "$work/$1/build.log"; fail "dpkg-buildpackage failed ($1)"; }
  [ -f "$work/$1/abacor_${version}_$arch.deb" ] || fail "no abacor_${version}_$arch.deb was built ($1)"
}
jobs=$(nproc)
build checked "parallel=$jobs"
build nocheck "nocheck parallel=$jobs" -Pnocheck

log=$work/checked/build.log
grep -q '100% tests passed' "$log" || fail "the package's tests did not all pass"
numbers=$(sed -n 's/.*Xvfb on :\([0-9][0-9]*\),.*/\1/p' "$log")
[ -n "$numbers" ] || fail "the package's tests started no X server"
for n in $numbers; do
  [ "$n" -ge "$first_display" ] || fail "a test server of the package build took :$n"
done
! grep -Eq 'tests passed|Xvfb on' "$work/nocheck/build.log" ||
  fail "the package build ran its tests despite nocheck"
deb=$work/checked/abacor_${version}_$arch.deb
contents() { dpkg-deb -c "$1" | awk '{ print $1, $NF }'; }
[ "$(contents "$deb")" = "$(contents "$work/nocheck/abacor_${version}_$arch.deb")" ] ||
  fail "the packages built with and without nocheck hold different files"

# ---- lintian: no error and no warning ----
lintian --info --fail-on error,warning "$work/checked/abacor_${version}_$arch.changes" ||
  fail "lintian found errors or warnings"

# ---- The files at their places ----
root=$work/root
dpkg -x "$deb" "$root"
[ "$(ls "$root")" = usr ] || fail "the package installs outside /usr: $(ls "$root")"
for file in /usr/bin/abacor /usr/share/abacor/abacor.help /usr/share/man/man1/abacor.1.gz \
  /usr/share/applications/abacor.desktop /usr/share/metainfo/abacor.metainfo.xml \
  /usr/share/icons/hicolor/64x64/apps/abacor.png /usr/share/icons/hicolor/scalable/apps/abacor.svg \
  /usr/share/doc/abacor/copyright \
  /usr/share/doc/abacor/examples/abacorrc.sample \
  /usr/share/doc/abacor/examples/abacor.Xresources.sample; do
  [ -f "$root$file" ] || fail "the package has no $file"
done
cmp -s "$source_dir/abacor.help" "$root/usr/share/abacor/abacor.help" ||
  fail "the packaged help file is not abacor.help"
gzip -dc "$root/usr/share/man/man1/abacor.1.gz" | grep -q /usr/share/abacor/abacor.help ||
  fail "the packaged manual page does not name /usr/share/abacor/abacor.help"

# ---- The installed program: its version, its help on a private server ----
# Display :4095 has no server: the program prints its version and stops there.
out=$("$here/in_package_root.sh" "$root" /usr/bin/abacor -v -d :4095 2>&1) && status=0 || status=$?
[ "$status" -eq 1 ] || fail "the installed program should stop at the display ($status): $out"
printf '%s\n' "$out" | grep -qx "/usr/bin/abacor version $version" ||
  fail "the installed program does not say it is version $version: $out"

# ---- The autopkgtests, by hand ----
tests=$work/autopkgtest
copy "$tests/src"
/usr/bin/python3 - "$tests/src" "$arch" >"$tests/list" <<'PYTHON' || fail "debian/tests/control is not valid"
import sys
sys.path.insert(0, "/usr/share/autopkgtest/lib")
import testdesc
tests, skipped = testdesc.parse_debian_source(sys.argv[1], [], sys.argv[2])
if skipped or not tests:
    sys.exit("autopkgtest would skip a test, or there is none")
for test in tests:
    if test.command is not None or not test.path:
        sys.exit(f"{test.name}: only Tests: scripts are run here")
    print(test.name, test.path)
PYTHON
while read -r name path; do
  mkdir -p "$tests/$name/tmp" "$tests/$name/artifacts"
  "$here/in_package_root.sh" "$root" env -C "$tests/src" \
    AUTOPKGTEST_TMP="$tests/$name/tmp" AUTOPKGTEST_ARTIFACTS="$tests/$name/artifacts" \
    ABACOR_X_FIRST_DISPLAY="$first_display" "$tests/src/$path" >"$tests/$name/log" 2>&1 ||
    { tail -n 40 "$tests/$name/log"; fail "the autopkgtest $name failed"; }
  echo "autopkgtest $name: passed"
done <"$tests/list"
rm -rf "$work"

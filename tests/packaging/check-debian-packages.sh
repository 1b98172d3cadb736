#!/usr/bin/env bash
# Checks the Debian packages that packaging/build-debian-packages.sh left in
# DIR:
#   tests/packaging/check-debian-packages.sh DIR
#
# - lintian, with every tag shown (-I -E --pedantic), finds no error and no
#   warning in the source package or either binary package;
# - the source package holds the front end's production npm packages, whose
#   code ends up in the programs, and none of the tools that build the page;
# - both carry the program's version and library dependencies worked out
#   from the programs (${shlibs:Depends});
# - the package build left updates to the package manager;
# - `pelko` installs into a throwaway root (dpkg --root, apart from this
#   machine's own packages) with exactly its files: a valid desktop entry,
#   the icon it names in every size, a valid AppStream description naming
#   that entry, the manual page; the installed program answers --version;
# - installing it again (an upgrade's path), removing and purging it leave a
#   user's vault and device secret as they were, and nothing else behind;
# - `pelko-server` holds its program, manual page, systemd unit and the
#   example nginx site; installed into another throwaway root it makes its
#   system user, leaves the service disabled and keeps the example settings
#   as a configuration file in /etc/pelko, which removal keeps and purging
#   takes away with every other file of the package; its maintainer scripts
#   never start the service, restart it on an upgrade only when it runs, and
#   stop it when the package is removed.
set -euo pipefail
ROOT=$(cd "$(dirname "$(readlink -f "$0")")/../.." && pwd)
DIR=$(cd "${1:?usage: $0 DIR}" && pwd)

version=$(node -p "require('$ROOT/web/package.json').version")
arch=$(dpkg --print-architecture)
app="$DIR/pelko_${version}_${arch}.deb"
server="$DIR/pelko-server_${version}_${arch}.deb"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Files (not folders) below a root, as sorted absolute paths within it.
files_below() { (cd "$1" && find . \( -type f -o -type l \) -printf '/%P\n' | LC_ALL=C sort); }
# The data files a package holds, as sorted absolute paths.
package_files() { dpkg-deb --fsys-tarfile "$1" | tar -t | grep -v '/$' | sed 's|^\./|/|' | LC_ALL=C sort; }

# An empty system for dpkg --root: a package database and nothing installed.
new_root() {
  mkdir -p "$1/var/lib/dpkg/info" "$1/var/lib/dpkg/updates"
  touch "$1/var/lib/dpkg/status"
}
# dpkg on a throwaway root; its output is shown when it fails. Library
# dependencies are this machine's, not the root's.
dpkg_in() {
  local target=$1
  shift
  dpkg --root="$target" --force-depends --force-unsafe-io "$@" >"$scratch/dpkg.log" 2>&1 || {
    cat "$scratch/dpkg.log" >&2
    return 1
  }
}

expect_files() {  # what, expected list, actual list
  if [ "$2" != "$3" ]; then
    fail "$1:"
    diff <(echo "$2") <(echo "$3") | sed -n 's/^</  missing:/p; s/^>/  unexpected:/p' >&2 || true
  fi
}

# --- lintian -----------------------------------------------------------------
echo "lintian"
if ! lintian -I -E --pedantic --fail-on error,warning "$DIR"/pelko_"${version}"_"${arch}".changes; then
  fail "lintian reports errors or warnings (above)"
fi

# --- the source package -----------------------------------------------------
echo "source package"
source_files=$(tar -tJf "$DIR/pelko_${version}.tar.xz" 2>/dev/null | sed -n 's|^[^/]*/web/node_modules/||p')
# Package folders as npm names them: "preact", "@scope/name".
packages_in() { sed -n 's|^\(@[^/]*/[^/]*\)/.*|\1|p; s|^\([^@/][^/]*\)/.*|\1|p' | LC_ALL=C sort -u; }
production=$(cd "$ROOT/web" && npm ls --omit=dev --all --parseable | tail -n +2 | sed "s|^$ROOT/web/node_modules/||" | LC_ALL=C sort -u)
expect_files "npm packages in the source package" "$production" "$(echo "$source_files" | packages_in)"

# --- control fields ----------------------------------------------------------
for deb in "$app" "$server"; do
  name=$(basename "$deb")
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$name has version $(dpkg-deb -f "$deb" Version), not $version"
done
dpkg-deb -f "$app" Depends | grep -q 'libwebkit2gtk-4\.1-0' ||
  fail "pelko does not depend on the WebKitGTK library it links: $(dpkg-deb -f "$app" Depends)"
dpkg-deb -f "$server" Depends | grep -q 'libpqxx' ||
  fail "pelko-server does not depend on the libpqxx it links: $(dpkg-deb -f "$server" Depends)"
grep -qx 'PELKO_UPDATES_FROM_PACKAGE_MANAGER:BOOL=ON' "$DIR/CMakeCache.txt" ||
  fail "the package build did not leave updates to the package manager (PELKO_UPDATES_FROM_PACKAGE_MANAGER)"

# --- pelko in a throwaway root -----------------------------------------------
echo "pelko: install, run, reinstall, remove, purge"
root="$scratch/root"
new_root "$root"
# A user's data, where the program keeps it.
home="$root/home/kullanici"
mkdir -p "$home/.local/share/app.tesmaron.desktop" "$home/.config/app.tesmaron.desktop"
head -c 4096 /dev/urandom >"$home/.local/share/app.tesmaron.desktop/tesmaron.db"
head -c 32 /dev/urandom >"$home/.config/app.tesmaron.desktop/device.key"
user_data=$(cd "$home" && find . -type f -exec sha256sum {} + | LC_ALL=C sort)

dpkg_in "$root" -i "$app" || fail "dpkg -i pelko"

expected_app="/usr/bin/pelko
/usr/share/applications/app.tesmaron.desktop.desktop
/usr/share/doc/pelko/changelog.gz
/usr/share/doc/pelko/copyright
/usr/share/icons/hicolor/128x128/apps/app.tesmaron.desktop.png
/usr/share/icons/hicolor/256x256/apps/app.tesmaron.desktop.png
/usr/share/icons/hicolor/48x48/apps/app.tesmaron.desktop.png
/usr/share/icons/hicolor/64x64/apps/app.tesmaron.desktop.png
/usr/share/icons/hicolor/96x96/apps/app.tesmaron.desktop.png
/usr/share/icons/hicolor/scalable/apps/app.tesmaron.desktop.svg
/usr/share/man/man1/pelko.1.gz
/usr/share/metainfo/app.tesmaron.desktop.metainfo.xml"
expect_files "files pelko installed" "$expected_app" "$(files_below "$root" | grep -v -e '^/var/lib/dpkg/' -e '^/home/')"

entry="$root/usr/share/applications/app.tesmaron.desktop.desktop"
if [ -f "$entry" ]; then
  desktop-file-validate "$entry" || fail "the installed desktop entry is not valid (above)"
  grep -qx 'Exec=pelko' "$entry" || fail "the desktop entry does not start the installed program: $(grep '^Exec=' "$entry")"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  for size in 48x48 64x64 96x96 128x128 256x256; do
    [ -f "$root/usr/share/icons/hicolor/$size/apps/$icon.png" ] || fail "no $size icon named $icon, as the desktop entry gives"
  done
fi
metainfo="$root/usr/share/metainfo/app.tesmaron.desktop.metainfo.xml"
if [ -f "$metainfo" ]; then
  appstreamcli validate --no-net "$metainfo" >"$scratch/appstream.log" 2>&1 || {
    cat "$scratch/appstream.log" >&2
    fail "the installed AppStream description is not valid (above)"
  }
  launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
  [ -f "$root/usr/share/applications/$launchable" ] ||
    fail "the AppStream description launches $launchable, which the package does not install"
  for lang in '' ' xml:lang="tr"'; do
    grep -q "<summary$lang>" "$metainfo" || fail "the AppStream description has no summary${lang:- in English}"
  done
fi
printed=$("$root/usr/bin/pelko" --version 2>&1) || fail "the installed pelko --version failed: $printed"
[ "$printed" = "pelko $version" ] || fail "the installed pelko --version printed: $printed"

dpkg_in "$root" -i "$app" || fail "dpkg -i pelko, a second time"
dpkg_in "$root" -r pelko || fail "dpkg -r pelko"
dpkg_in "$root" -P pelko || fail "dpkg -P pelko"
[ "$(cd "$home" && find . -type f -exec sha256sum {} + | LC_ALL=C sort)" = "$user_data" ] ||
  fail "the user's vault or device secret changed across install, reinstall, removal and purge"
left=$(cd "$root" && find . -mindepth 1 -not -path './var' -not -path './var/lib' -not -path './var/lib/dpkg' \
  -not -path './var/lib/dpkg/*' -not -path './home' -not -path './home/*' -printf '/%P\n')
[ -z "$left" ] || fail "purging pelko left: $left"
ls "$root/var/lib/dpkg/info" | grep -q '^pelko\.' && fail "dpkg still holds records of pelko after the purge"

# --- pelko-server in a throwaway root ----------------------------------------
# Its maintainer scripts (debhelper's, for the system user and the unit) run
# on this machine with DPKG_ROOT naming the throwaway root, which
# systemd-sysusers and deb-systemd-helper work in instead of the machine's.
echo "pelko-server: install, remove, purge"
server_root="$scratch/server-root"
new_root "$server_root"
mkdir "$server_root/etc"
dpkg_in "$server_root" --force-script-chrootless -i "$server" || fail "dpkg -i pelko-server"
expected_server="/etc/pelko/server.json
/lib/systemd/system/pelko-server.service
/usr/bin/pelko-server
/usr/lib/sysusers.d/pelko-server.conf
/usr/share/doc/pelko-server/README.Debian.gz
/usr/share/doc/pelko-server/changelog.gz
/usr/share/doc/pelko-server/copyright
/usr/share/doc/pelko-server/examples/nginx/pelko-server.conf
/usr/share/man/man8/pelko-server.8.gz"
expect_files "files in pelko-server" "$expected_server" "$(package_files "$server")"
grep -q '^pelko:.*:/usr/sbin/nologin$' "$server_root/etc/passwd" 2>/dev/null ||
  fail "installing pelko-server made no system user pelko without a login shell: $(cat "$server_root/etc/passwd" 2>&1)"
wants="$server_root/etc/systemd/system/multi-user.target.wants/pelko-server.service"
[ ! -e "$wants" ] && [ ! -L "$wants" ] || fail "installing pelko-server enabled the service before it is configured"
grep -qx /etc/pelko/server.json "$server_root/var/lib/dpkg/info/pelko-server.conffiles" 2>/dev/null ||
  fail "pelko-server does not keep /etc/pelko/server.json as a configuration file"
exec_start=$(sed -n 's/^ExecStart=\([^ ]*\) .*/\1/p' "$server_root/lib/systemd/system/pelko-server.service")
# What the maintainer scripts ask of systemd: no start on the first install,
# a restart on an upgrade only of a service that runs, a stop on removal.
scripts="$server_root/var/lib/dpkg/info/pelko-server"
grep -q 'deb-systemd-invoke start\|_dh_action=start' "$scripts.postinst" &&
  fail "the postinst starts the service"
grep -q 'deb-systemd-invoke try-restart' "$scripts.postinst" ||
  fail "the postinst does not restart a running service on an upgrade"
grep -q 'deb-systemd-invoke stop pelko-server.service' "$scripts.prerm" 2>/dev/null ||
  fail "the prerm does not stop the service when the package is removed"
[ -x "$server_root$exec_start" ] || fail "the unit starts $exec_start, which the package does not install"
echo '{"changed": true}' >"$server_root/etc/pelko/server.json"
dpkg_in "$server_root" --force-script-chrootless -r pelko-server || fail "dpkg -r pelko-server"
[ "$(cat "$server_root/etc/pelko/server.json" 2>&1)" = '{"changed": true}' ] ||
  fail "removing pelko-server did not keep the operator's settings"
dpkg_in "$server_root" --force-script-chrootless -P pelko-server || fail "dpkg -P pelko-server"
# The system user stays, as Debian keeps users (files and roles may still be
# its), with the user database's lock file; so does systemd's state folder,
# which deb-systemd-helper made and a real system has anyway.
left=$(cd "$server_root" && find . -mindepth 1 -printf '/%P\n' |
  grep -v -e '^/var$' -e '^/var/lib$' -e '^/var/lib/dpkg' -e '^/var/lib/systemd$' -e '^/etc$' \
    -e '^/etc/\(passwd\|group\|shadow\|gshadow\)-\?$' -e '^/etc/\.pwd\.lock$' || true)
[ -z "$left" ] || fail "purging pelko-server left: $left"

if [ "$failures" -gt 0 ]; then
  echo "$failures package check(s) failed" >&2
  exit 1
fi
echo "Both packages passed their checks"

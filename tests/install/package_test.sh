#!/usr/bin/env bash
# Makes the Debian package as scripts/package.sh does, checks what it holds and says about itself,
# validates its desktop entry, AppStream metadata and file type, unpacks it into a temporary root
# and runs the installed programs from there.
#   package_test.sh BUILD_DIR CLI
# BUILD_DIR is the Release build the package is made from (kept between runs, so a second run only
# builds what changed); CLI is the test build's quillmere-cli, whose output the installed one must
# repeat. Exits 77 (skipped) where dpkg-deb is missing.
set -uo pipefail
root_dir="$(cd "$(dirname "$0")/../.." && pwd)"
build="$1"
test_cli="$2"

if ! command -v dpkg-deb >/dev/null 2>&1; then
  echo "SKIPPED: dpkg-deb is not installed; the Debian package can only be made and checked on Debian"
  exit 77
fi

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
need() {
  command -v "$1" >/dev/null 2>&1 || { fail "$1 is not installed (scripts/packages.sh installs it)"; }
}
need desktop-file-validate
need appstreamcli
need update-mime-database
need lintian

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# The nested build is the longest of all tests; the others are short and soon leave it every core.
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
# The package is built without sanitizers; the test build's options are not for it.
unset ASAN_OPTIONS UBSAN_OPTIONS
# The output folder is given relative to the caller's folder, as a user may give it.
if ! (cd "$tmp" && "$root_dir/scripts/package.sh" "$build" out) >"$tmp/package.log" 2>&1; then
  cat "$tmp/package.log"
  echo "FAILED: scripts/package.sh"
  exit 1
fi
deb="$(tail -n 1 "$tmp/package.log")"
[ -f "$deb" ] || { cat "$tmp/package.log"; echo "FAILED: no package at '$deb'"; exit 1; }
case "$(basename "$deb")" in
  quillmere_*_*.deb) ;;
  *) fail "package name $(basename "$deb") is not quillmere_VERSION_ARCH.deb" ;;
esac

# The version is the one the program prints.
version="$("$test_cli" --version | sed -n 's/^quillmere-cli //p')"
[ -n "$version" ] || fail "quillmere-cli --version printed no version"

# The control fields.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = quillmere ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version '$(field Version)' is not '$version'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] ||
  fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = editors ] || fail "Section is '$(field Section)'"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] ||
  fail "Maintainer '$(field Maintainer)' is not 'Name <address>'"
description="$(field Description)"
[ "$(printf '%s\n' "$description" | wc -l)" -ge 3 ] || fail "Description has no long text"
depends="$(field Depends)"
# Named by the programs' libraries (dpkg-shlibdeps), and loaded at run time by the editor.
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 \
  qt6-qpa-plugins fonts-ipafont-gothic fonts-noto-cjk qt6-translations-l10n; do
  [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] ||
    fail "Depends does not name $package: $depends"
done
dpkg-deb --info "$deb" >"$tmp/info" || fail "dpkg-deb --info"
grep -qw md5sums "$tmp/info" || fail "the package has no md5sums"

# The files, by their place in the installed system.
dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|; s|/$||' | sort >"$tmp/contents"
app_id=org.quillmere.Quillmere
expected=(
  /usr/bin/quillmere /usr/bin/quillmere-cli
  "/usr/share/applications/$app_id.desktop"
  "/usr/share/metainfo/$app_id.metainfo.xml"
  /usr/share/mime/packages/quillmere.xml
  /usr/share/man/man1/quillmere.1.gz /usr/share/man/man1/quillmere-cli.1.gz
  /usr/share/doc/quillmere/README.md /usr/share/doc/quillmere/stage-json.md
  /usr/share/doc/quillmere/query.md
  /usr/share/doc/quillmere/zoom.md
  /usr/share/doc/quillmere/journal.md
  /usr/share/doc/quillmere/copyright
  /usr/share/doc/quillmere/changelog.gz
  /usr/share/doc/quillmere/examples/demo.dat
)
for size in 16 24 32 48 64 128 256; do
  expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/quillmere.png")
done
for path in "${expected[@]}"; do
  grep -qxF "$path" "$tmp/contents" || fail "the package does not hold $path"
done
outside="$(grep -v -e '^/usr$' -e '^/usr/' -e '^/$' -e '^$' "$tmp/contents")"
[ -z "$outside" ] || fail "files outside /usr: $outside"

# Unpacked as the system would have it.
dest="$tmp/root"
dpkg-deb -x "$deb" "$dest" || { echo "FAILED: dpkg-deb -x"; exit 1; }

# The tests' scripted dialogs and message boxes are no part of the installed editor.
if grep -qaF ScriptedServices "$dest/usr/bin/quillmere"; then
  fail "the installed editor holds the tests' ScriptedServices"
fi

for size in 16 24 32 48 64 128 256; do
  icon="$dest/usr/share/icons/hicolor/${size}x${size}/apps/quillmere.png"
  # A PNG's width and height are the big-endian words at bytes 16 and 20.
  dims="$(od -An -tu1 -j16 -N8 "$icon" 2>/dev/null | tr -s ' ')"
  want="$(printf ' 0 0 %d %d 0 0 %d %d' $((size / 256)) $((size % 256)) $((size / 256)) $((size % 256)))"
  [ "$dims" = "$want" ] || fail "icon $size is not ${size}x${size} pixels:$dims"
done

desktop="$dest/usr/share/applications/$app_id.desktop"
if ! desktop-file-validate "$desktop" >"$tmp/desktop.log" 2>&1 || [ -s "$tmp/desktop.log" ]; then
  fail "desktop-file-validate: $(cat "$tmp/desktop.log")"
fi
key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key Exec)" = "/usr/bin/quillmere %f" ] || fail "Exec is '$(key Exec)'"
[ -x "$dest$(key TryExec)" ] || fail "TryExec '$(key TryExec)' is not in the package"
[ -f "$dest/usr/share/icons/hicolor/48x48/apps/$(key Icon).png" ] ||
  fail "Icon '$(key Icon)' is not in the package"
mime_type="$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$dest/usr/share/mime/packages/quillmere.xml")"
[ "$(key MimeType)" = "$mime_type;" ] || fail "MimeType '$(key MimeType)' is not '$mime_type;'"

metainfo="$dest/usr/share/metainfo/$app_id.metainfo.xml"
if ! appstreamcli validate --no-net "$metainfo" >"$tmp/appstream.log" 2>&1; then
  fail "appstreamcli validate: $(cat "$tmp/appstream.log")"
fi
grep -qF "<id>$app_id</id>" "$metainfo" || fail "the AppStream id is not $app_id"
grep -qF "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
  fail "the AppStream launchable is not the desktop entry"
grep -qF "<release version=\"$version\"" "$metainfo" || fail "the AppStream release is not $version"
grep -qE '<image>https?://[^<]*/docs/window\.png</image>' "$metainfo" ||
  fail "the AppStream screenshot is not docs/window.png"
[ -f "$root_dir/docs/window.png" ] || fail "docs/window.png, which the metadata names, is missing"
grep -qF "<mediatype>$mime_type</mediatype>" "$metainfo" || fail "the AppStream file type is not $mime_type"
for binary in $(sed -n 's/.*<binary>\([^<]*\)<\/binary>.*/\1/p' "$metainfo"); do
  [ -x "$dest/usr/bin/$binary" ] || fail "the AppStream metadata provides $binary, not in the package"
done

# The file type: a stage is recognised by its first four bytes, and nothing claims every .dat file.
mime="$tmp/share/mime"
mkdir -p "$mime/packages"
cp "$dest/usr/share/mime/packages/quillmere.xml" "$mime/packages/"
if ! XDG_DATA_DIRS="$tmp/share" update-mime-database "$mime" >"$tmp/mime.log" 2>&1 ||
  [ -s "$tmp/mime.log" ]; then
  fail "update-mime-database: $(cat "$tmp/mime.log")"
fi
grep -qF "$mime_type" "$mime/types" 2>/dev/null || fail "the file type is not in the database"
grep -qa 'XBIN' "$mime/magic" 2>/dev/null || fail "the file type has no XBIN magic"
if grep -q "$mime_type" "$mime/globs2" 2>/dev/null; then
  fail "the file type is matched by its name: $(grep "$mime_type" "$mime/globs2")"
fi

# The manual pages, as man shows them, carry the program's version; they render without a
# warning in the caller's locale, with none at all (a fresh minimal Debian sets none), in C and in
# UTF-8.
for locale in caller none LANG=C LC_ALL=C.UTF-8; do
  case "$locale" in
    caller) run=(env) ;;
    none) run=(env -i "PATH=$PATH") ;;
    *) run=(env -i "PATH=$PATH" "$locale") ;;
  esac
  for page in quillmere quillmere-cli; do
    file="$dest/usr/share/man/man1/$page.1.gz"
    if ! "${run[@]}" MANWIDTH=80 man --warnings -l "$file" >"$tmp/$page.txt" \
      2>"$tmp/$page.warnings" || [ -s "$tmp/$page.warnings" ]; then
      fail "man $page (locale: $locale): $(cat "$tmp/$page.warnings")"
    fi
    grep -q "Quillmere $version" "$tmp/$page.txt" ||
      fail "man $page (locale: $locale) does not name version $version"
    grep -qF "/usr/share/doc/quillmere/examples/demo.dat" "$tmp/$page.txt" ||
      fail "man $page (locale: $locale) does not name the demo stage"
  done
done
zcat "$dest/usr/share/doc/quillmere/changelog.gz" | head -n 1 | grep -qF "quillmere ($version)" ||
  fail "the changelog does not start with version $version"
grep -qF "Quillmere contributors" "$dest/usr/share/doc/quillmere/copyright" ||
  fail "the copyright file does not name Quillmere contributors"
grep -qF "Permission is hereby granted, free of charge" "$dest/usr/share/doc/quillmere/copyright" ||
  fail "the copyright file does not hold the MIT licence"

# The demo stage, to try the programs on.
demo="$dest/usr/share/doc/quillmere/examples/demo.dat"
cmp -s "$demo" "$root_dir/samples/demo.dat" || fail "the installed demo stage is not samples/demo.dat"

# The installed programs run from the unpacked tree.
cli="$dest/usr/bin/quillmere-cli"
for program in "$cli" "$dest/usr/bin/quillmere"; do
  missing="$(ldd "$program" | grep 'not found')"
  [ -z "$missing" ] || fail "$program needs libraries that are missing: $missing"
done
[ "$("$cli" --version)" = "quillmere-cli $version" ] || fail "installed --version: $("$cli" --version)"
if ! "$cli" log "$demo" >"$tmp/log.installed" 2>&1; then
  fail "installed quillmere-cli log failed: $(cat "$tmp/log.installed")"
fi
ASAN_OPTIONS=detect_leaks=0 "$test_cli" log "$root_dir/samples/demo.dat" >"$tmp/log.expected" 2>&1
[ -s "$tmp/log.expected" ] || fail "the test build's quillmere-cli printed no log"
cmp -s "$tmp/log.installed" "$tmp/log.expected" ||
  fail "the installed log differs: $(diff "$tmp/log.expected" "$tmp/log.installed" | head -n 5)"
editor="$dest/usr/bin/quillmere"
editor_version="$(QT_QPA_PLATFORM=offscreen "$editor" --version 2>/dev/null)"
[ "$editor_version" = "Quillmere $version" ] || fail "installed editor --version: $editor_version"
# The editor opens the demo stage and keeps its window open until it is stopped.
QT_QPA_PLATFORM=offscreen timeout 3 "$editor" "$demo" >"$tmp/editor.log" 2>&1
status=$?
[ "$status" -eq 124 ] || fail "the installed editor ended by itself ($status): $(cat "$tmp/editor.log")"

# apt can install it here: every dependency is installed or to be had from the archive (a
# simulation, which changes nothing).
if command -v apt-get >/dev/null 2>&1; then
  if ! apt-get -s --no-install-recommends install "$deb" >"$tmp/apt.log" 2>&1 ||
    ! grep -q '^Conf quillmere ' "$tmp/apt.log"; then
    fail "apt-get cannot install the package: $(grep -E '^(E|W):|Depends' "$tmp/apt.log")"
  fi
fi

# Debian's own checks: no error and no warning (notes below those are shown, not counted).
if command -v lintian >/dev/null 2>&1; then
  lintian --tag-display-limit 0 --display-level '>=info' "$deb" >"$tmp/lintian.log" 2>&1
  grep -v '^running with root' "$tmp/lintian.log" || true
  if grep -qE '^(E|W): ' "$tmp/lintian.log"; then
    fail "lintian reports errors or warnings"
  fi
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed for $(basename "$deb")"
  exit 1
fi
echo "$(basename "$deb"): every check passed"

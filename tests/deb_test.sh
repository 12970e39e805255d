#!/usr/bin/env bash
# Builds the .deb with CPack and checks its declared relationships and files.
set -euo pipefail
build_dir="$1"
app_id="$2"
version="$3"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

(cd "$build_dir" && cpack -G DEB -B "$out" >/dev/null)
deb="$(ls "$out"/velmora_*.deb)"

depends="$(dpkg-deb -f "$deb" Depends)"
for package in libqt6widgets6 libqt6gui6 qt6-qpa-plugins libqt6svg6 qt6-translations-l10n; do
  grep -q "$package" <<<"$depends" || { echo "Depends lacks $package: $depends" >&2; exit 1; }
done
[ "$(dpkg-deb -f "$deb" Recommends)" = "fonts-noto-cjk" ]
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ]

contents="$(dpkg-deb -c "$deb")"
for file in ./usr/bin/velmora ./usr/bin/velmora-query "./usr/share/applications/$app_id.desktop" \
    "./usr/share/icons/hicolor/scalable/apps/$app_id.svg" "./usr/share/metainfo/$app_id.metainfo.xml" \
    ./usr/share/man/man1/velmora-query.1.gz ./usr/share/man/man1/velmora.1.gz \
    ./usr/share/doc/velmora/changelog.gz ./usr/share/doc/velmora/copyright \
    ./usr/share/doc/velmora/json.md.gz ./usr/share/doc/velmora/calendar.md.gz \
    ./usr/share/lintian/overrides/velmora; do
  grep -q " $file\$" <<<"$contents" || { echo "not in the package: $file" >&2; exit 1; }
done

# Debian's own package checks: no error and no warning (overrides included).
if command -v lintian >/dev/null; then
  complaints="$(lintian --no-tag-display-limit "$deb" 2>/dev/null | grep -E '^[EW]: ' || true)"
  [ -z "$complaints" ] || { echo "lintian: $complaints" >&2; exit 1; }
fi
echo "$(basename "$deb"): Depends: $depends"

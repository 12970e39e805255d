#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop and a
# shell find there: the programs, the menu entry, the icon, the metainfo and
# the man page; then runs the installed velmora-query on the worked example.
set -euo pipefail
build_dir="$1"
app_id="$2"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build_dir" --prefix "$prefix" >/dev/null

for file in bin/velmora bin/velmora-query \
    "share/applications/$app_id.desktop" \
    "share/icons/hicolor/scalable/apps/$app_id.svg" \
    "share/metainfo/$app_id.metainfo.xml" \
    share/man/man1/velmora-query.1.gz share/man/man1/velmora.1.gz; do
  [ -f "$prefix/$file" ] || { echo "not installed: $file" >&2; exit 1; }
done
[ -x "$prefix/bin/velmora" ] && [ -x "$prefix/bin/velmora-query" ]

expected='查询结果：
公历：1985年2月23日（星期六）15点
农历：乙丑年正月初四日申时
五行缺：什么都不缺
春节：2月20日 节前：甲子年 节后：乙丑年
八字：乙丑　戊寅　癸巳　庚申
五行：木土　土木　水火　金金
方位：东中　中东　北南　西西
生肖：牛'
actual="$(cd / && "$prefix/bin/velmora-query" 1985 2 23 15)"
[ "$actual" = "$expected" ] || { echo "installed velmora-query printed:"; echo "$actual"; exit 1; } >&2

# The man pages render without warnings, under a UTF-8 locale that Debian
# always has, whatever the caller's locale is.
if command -v man >/dev/null; then
  for page in velmora-query.1.gz velmora.1.gz; do
    warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page" 2>&1 >/dev/null)"
    [ -z "$warnings" ] || { echo "$page warnings: $warnings" >&2; exit 1; }
  done
fi
echo "installed into a temporary prefix; velmora-query printed the worked example"

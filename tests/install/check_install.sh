#!/usr/bin/env bash
# Installs a build into a scratch folder as a package would (prefix /usr) and
# checks what lands there: exactly the expected files, a launcher and AppStream
# metadata that validate, icons of the sizes their folders say, compressed manual
# pages that render without warnings, a Debian changelog and copyright file that
# agree with CHANGELOG.md, LICENSE and the metainfo, and programs that run from
# where they went.
#
#   tests/install/check_install.sh BUILD_DIR [PROJECT_DIR]
#
# Needs desktop-file-utils, appstream, man-db, groff-base, gzip and dpkg-dev.
set -uo pipefail

if (($# < 1 || $# > 2)); then
    echo "usage: $0 BUILD_DIR [PROJECT_DIR]" >&2
    exit 64
fi
build_dir=$1
project_dir=${2:-$(cd "$(dirname "$0")/../.." && pwd)}
cmake=${CMAKE:-cmake}  # ctest passes the cmake that configured the build
version=$(sed -n 's/^project(Hoofmark VERSION \([0-9.]*\).*/\1/p' "$project_dir/CMakeLists.txt")

# What an install with the window (HOOFMARK_BUILD_APP=ON) puts under the prefix,
# and nothing more: no libraries, headers, tests or hoofmark-screenshot.
expected_files="usr/bin/hoofmark
usr/bin/hoofmark-cli
usr/bin/hoofmark-gameserver
usr/share/applications/io.github.hoofmark.Hoofmark.desktop
usr/share/icons/hicolor/128x128/apps/hoofmark.png
usr/share/icons/hicolor/16x16/apps/hoofmark.png
usr/share/icons/hicolor/24x24/apps/hoofmark.png
usr/share/icons/hicolor/256x256/apps/hoofmark.png
usr/share/icons/hicolor/32x32/apps/hoofmark.png
usr/share/icons/hicolor/48x48/apps/hoofmark.png
usr/share/icons/hicolor/64x64/apps/hoofmark.png
usr/share/icons/hicolor/scalable/apps/hoofmark.svg
usr/share/doc/hoofmark/changelog.gz
usr/share/doc/hoofmark/copyright
usr/share/man/man1/hoofmark-cli.1.gz
usr/share/man/man1/hoofmark-gameserver.1.gz
usr/share/man/man1/hoofmark.1.gz
usr/share/metainfo/io.github.hoofmark.Hoofmark.metainfo.xml"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

[[ -n $version ]] || fail "no project(Hoofmark VERSION ...) in $project_dir/CMakeLists.txt"

for tool in "$cmake" desktop-file-validate appstreamcli man groff gzip dpkg-parsechangelog; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: $tool is missing (Debian packages: cmake desktop-file-utils appstream" \
            "man-db groff-base gzip dpkg-dev)" >&2
        exit 1
    fi
done

dest=$(mktemp -d "${TMPDIR:-/tmp}/hoofmark-install.XXXXXX")
trap 'rm -rf "$dest"' EXIT

if ! install_log=$(DESTDIR=$dest "$cmake" --install "$build_dir" --prefix /usr 2>&1); then
    echo "$install_log" >&2
    echo "FAIL: $cmake --install $build_dir failed" >&2
    exit 1
fi
pass "cmake --install into $dest"

# The installed files, exactly.
actual_files=$(cd "$dest" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
sorted_expected=$(LC_ALL=C sort <<<"$expected_files")
if [[ $actual_files == "$sorted_expected" ]]; then
    pass "the $(wc -l <<<"$actual_files") expected files, no others"
else
    fail "installed files differ from the expected list (- expected, + installed):"
    diff <(echo "$sorted_expected") <(echo "$actual_files") | grep '^[<>]' |
        sed 's/^</  -/; s/^>/  +/' >&2
fi

# Programs executable by all, everything else read-only to all but the owner.
while IFS= read -r file; do
    mode=$(stat -c %a "$dest/$file")
    case $file in
        usr/bin/*) want=755 ;;
        *) want=644 ;;
    esac
    [[ $mode == "$want" ]] || fail "$file has mode $mode, not $want"
done <<<"$actual_files"

desktop=$dest/usr/share/applications/io.github.hoofmark.Hoofmark.desktop
if [[ -f $desktop ]]; then
    if out=$(desktop-file-validate "$desktop" 2>&1) && [[ -z $out ]]; then
        pass "desktop-file-validate"
    else
        fail "desktop-file-validate:"$'\n'"$out"
    fi
    # The launcher must name the installed program and icon.
    exec_line=$(grep '^Exec=' "$desktop")
    icon_line=$(grep '^Icon=' "$desktop")
    [[ -x $dest/usr/bin/${exec_line#Exec=} ]] || fail "the launcher's $exec_line is not installed"
    [[ -f $dest/usr/share/icons/hicolor/scalable/apps/${icon_line#Icon=}.svg ]] ||
        fail "the launcher's $icon_line has no icon in hicolor/scalable/apps"
fi

metainfo=$dest/usr/share/metainfo/io.github.hoofmark.Hoofmark.metainfo.xml
if [[ -f $metainfo ]]; then
    # --strict: a warning fails too; validate-tree also finds the launcher it names.
    if out=$(appstreamcli validate --no-net --strict "$metainfo" 2>&1); then
        pass "appstreamcli validate"
    else
        fail "appstreamcli validate:"$'\n'"$out"
    fi
    if out=$(appstreamcli validate-tree --no-net --strict "$dest/usr" 2>&1); then
        pass "appstreamcli validate-tree"
    else
        fail "appstreamcli validate-tree:"$'\n'"$out"
    fi
    if [[ -n $version ]] && ! grep -q "<release version=\"$version\"" "$metainfo"; then
        fail "the metainfo has no release of version $version (top-level CMakeLists.txt)"
    fi
fi

# A PNG's width and height are the big-endian words at bytes 16 and 20.
for png in "$dest"/usr/share/icons/hicolor/*x*/apps/hoofmark.png; do
    [[ -f $png ]] || continue
    folder=$(basename "$(dirname "$(dirname "$png")")")
    read -r w1 w2 w3 w4 h1 h2 h3 h4 < <(od -An -tu1 -j16 -N8 "$png")
    size="$(((w1 << 24) | (w2 << 16) | (w3 << 8) | w4))x$(((h1 << 24) | (h2 << 16) | (h3 << 8) | h4))"
    [[ $size == "$folder" ]] || fail "${png#"$dest"/} is $size, not $folder"
done

# Whether a file is gzip data made as `gzip -9n` makes it: no file name and no
# time stamp in the header, so that the same source always gives the same bytes.
reproducible_gzip() {
    local flags mtime
    gzip -t "$1" 2>/dev/null || return 1
    read -r flags < <(od -An -tu1 -j3 -N1 "$1")
    read -r mtime < <(od -An -tu4 -j4 -N4 "$1")
    ((flags == 0 && mtime == 0))
}

# Manual pages: compressed, found under the installed man folder, rendered
# without a warning.
for page in hoofmark hoofmark-cli hoofmark-gameserver; do
    file=$dest/usr/share/man/man1/$page.1.gz
    [[ -f $file ]] || continue
    reproducible_gzip "$file" || fail "$page.1.gz is not gzip -9n data"
    found=$(MANPATH=$dest/usr/share/man man -w "$page" 2>/dev/null)
    [[ $found == "$file" ]] || fail "man -w $page finds '$found', not the installed page"
    warnings=$( { MANWIDTH=80 man --warnings=w -l "$file" >"$dest/rendered"; } 2>&1
        gzip -dc "$file" | groff -man -ww -z 2>&1)
    if [[ -n $warnings ]]; then
        fail "$page.1 renders with warnings:"$'\n'"$warnings"
    elif ! grep -q "^NAME" "$dest/rendered" || ! grep -q "$page" "$dest/rendered"; then
        fail "$page.1 renders without its NAME section"
    else
        pass "$page.1 renders"
    fi
    rm -f "$dest/rendered"
done

# The Debian changelog: made from CHANGELOG.md, readable by dpkg, its newest
# entry the project's version and the metainfo's newest release.
changelog=$dest/usr/share/doc/hoofmark/changelog.gz
if [[ -f $changelog ]]; then
    failures_before=$failures
    reproducible_gzip "$changelog" || fail "changelog.gz is not gzip -9n data"
    gzip -dc "$changelog" >"$dest/changelog"
    if ! fields=$(dpkg-parsechangelog -l "$dest/changelog" 2>&1); then
        fail "dpkg-parsechangelog cannot read the changelog:"$'\n'"$fields"
    else
        field() { sed -n "s/^$1: //p" <<<"$fields"; }
        [[ $(field Source) == hoofmark ]] || fail "the changelog is of '$(field Source)'"
        [[ $(field Version) == "$version" ]] ||
            fail "the changelog's newest entry is '$(field Version)', not $version"
        [[ $(field Maintainer) == *@*.* && $(field Maintainer) != *localhost* ]] ||
            fail "the changelog is signed by '$(field Maintainer)'"
        date=$(date -u -d "$(field Date)" +%F 2>/dev/null)
        newest=$(sed -n 's/^## \([^ ]*\) (\([0-9-]*\))$/\1 \2/p' "$project_dir/CHANGELOG.md" | head -1)
        [[ "$(field Version) $date" == "$newest" ]] || fail "the changelog's newest entry" \
            "($(field Version) $date) is not CHANGELOG.md's ($newest)"
        release="<release version=\"$(field Version)\" date=\"$date\""
        if [[ -f $metainfo ]] && ! grep -q "$release" "$metainfo"; then
            fail "the metainfo has no release $(field Version) of $date, the changelog's newest"
        fi
        # Every item of CHANGELOG.md's newest release is in the entry.
        entries=$(gzip -dc "$changelog" | awk '/^[^ ]/{n++} n==1 && /^  \* /{c++} END{print c+0}')
        items=$(awk '/^## /{n++} n==1 && /^- /{c++} END{print c+0}' "$project_dir/CHANGELOG.md")
        ((entries == items)) ||
            fail "the changelog has $entries items, CHANGELOG.md's newest release $items"
        long=$(awk '/^  / && length($0) > 80' "$dest/changelog")
        [[ -z $long ]] || fail "changelog lines longer than 80 characters:"$'\n'"$long"
        ((failures > failures_before)) || pass "changelog.gz"
    fi
    rm -f "$dest/changelog"
fi

# The copyright file: machine-readable, its Expat paragraph LICENSE's own text.
copyright=$dest/usr/share/doc/hoofmark/copyright
if [[ -f $copyright ]]; then
    failures_before=$failures
    head -1 "$copyright" |
        grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "the copyright file does not start with the copyright format's Format line"
    notice=$(sed -n 's/^Copyright (c) //p' "$project_dir/LICENSE")
    grep -qx "Copyright: $notice" "$copyright" || fail "the copyright file lacks 'Copyright: $notice'"
    # LICENSE's text under its notice, as the copyright format wants it: each line
    # indented by a blank, an empty line a lone full stop.
    expat=$(awk -v RS= '/^License: Expat\n/' "$copyright" | sed 1d)
    licence=$(sed '1,/^Copyright (c) /d' "$project_dir/LICENSE" | sed '/./,$!d; s/^$/./; s/^/ /')
    [[ -n $expat && $expat == "$licence" ]] ||
        fail "the copyright file's Expat paragraph is not the text of LICENSE"
    ((failures > failures_before)) || pass "copyright"
fi

# The installed programs run from where they went.
for program in hoofmark-cli hoofmark-gameserver; do
    [[ -x $dest/usr/bin/$program ]] || continue
    out=$("$dest/usr/bin/$program" --help 2>&1)
    status=$?
    if ((status != 0)); then
        fail "$program --help exited with $status:"$'\n'"$out"
    elif [[ $out != *Usage* ]]; then
        fail "$program --help printed no Usage line:"$'\n'"$out"
    else
        pass "$program --help"
    fi
done
if [[ -x $dest/usr/bin/hoofmark-cli && -n $version ]]; then
    out=$("$dest/usr/bin/hoofmark-cli" --version 2>&1)
    if [[ $out == "hoofmark-cli $version" ]]; then
        pass "hoofmark-cli --version"
    else
        fail "hoofmark-cli --version printed '$out', not 'hoofmark-cli $version'"
    fi
fi

if ((failures > 0)); then
    echo "install check: $failures failed" >&2
    exit 1
fi
echo "install check: all passed"

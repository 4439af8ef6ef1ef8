#!/usr/bin/env bash
# Makes the Debian package of a build (cpack -G DEB) and checks it with lintian.
# An error or a warning fails the check, and so does an informational tag unless
# it is one of those explained below.
#
#   scripts/check-package.sh BUILD_DIR
set -euo pipefail
if (($# != 1)); then
  echo "usage: $0 BUILD_DIR" >&2
  exit 64
fi
build_dir=$(cd "$1" && pwd)
cd "$(dirname "$0")/.."
scripts/install-packages.sh lintian gzip dpkg-dev

rm -f "$build_dir"/hoofmark_*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
packages=("$build_dir"/hoofmark_*.deb)
echo "lintian ${packages[*]}"

# Informational tags that stay, matched with what they point at:
# - binary-has-unneeded-section .comment: CPack's strip leaves the .comment
#   section, a few dozen bytes naming the compiler that built each program.
# - hardening-no-bindnow, hardening-no-fortify-functions: the programs are built
#   with the project's own flags, not those of dpkg-buildflags that a build in
#   Debian's tools would add (-Wl,-z,now and -D_FORTIFY_SOURCE=2).
# - spelling-error-in-binary Nam Name: not a word of ours. The compiler stores the
#   column header "Race Name" as immediate values, and lintian reads its first
#   eight bytes, "Race Nam", as a string of their own.
explained='^I: hoofmark: (binary-has-unneeded-section \.comment|hardening-no-bindnow|hardening-no-fortify-functions|spelling-error-in-binary Nam Name) \[usr/bin/hoofmark(-cli|-gameserver)?\]$'

status=0
report=$(lintian --fail-on error,warning --display-info "${packages[@]}" 2>&1) || status=$?
# lintian says so on standard error when it runs as root; that is no finding.
report=$(grep -v '^running with root privileges is not recommended!$' <<<"$report" || true)
unexplained=$(grep -v -E "$explained" <<<"$report" | grep -v '^$' || true)
if ((status != 0)) || [[ -n $unexplained ]]; then
  echo "$report"
  echo "FAIL: lintian found errors, warnings or unexplained informational tags" \
    "(exit status $status):" >&2
  echo "$unexplained" >&2
  exit 1
fi
echo "lintian: no errors or warnings; informational tags, all explained:"
sed 's/^/  /' <<<"$report"

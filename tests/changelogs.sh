#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Checks that the Debian changelog and the RPM changelog each have an entry
# for VERSION, the version in project().
#
#   changelogs.sh VERSION DEBIAN_CHANGELOG RPM_CHANGELOG
set -eu
version=$1
pattern=$(printf '%s' "$version" | sed 's/\./\\./g')
status=0
grep -q "^altsum ($pattern) " "$2" ||
    { echo "changelogs: $2 has no entry for version $version" >&2; status=1; }
grep -qE "^\* .* - $pattern-[0-9]+\$" "$3" ||
    { echo "changelogs: $3 has no entry for version $version" >&2; status=1; }
exit "$status"

#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""Makes the Debian changelog and the RPM's %changelog from NEWS.md, the
release notes, which are their one home. NEWS.md holds an entry for each
release, the newest first: a heading that names the version and the day,
then its changes, each an item of a list whose lines may go on indented:

    ## 1.1 (2027-03-01)

    - What changed, in a sentence or
      more.

Each entry is dated at noon UTC of its day, which is that day in nearly
every time zone. A heading or a line that is not of this form stops it,
naming the line.

    changelogs.py NEWS.md MAINTAINER RPM_RELEASE DEBIAN_CHANGELOG RPM_CHANGELOG
"""
import datetime
import re
import sys
import textwrap

HEADING = re.compile(r"## (?P<version>[0-9][0-9A-Za-z.+~]*) \((?P<day>\d{4}-\d{2}-\d{2})\)")
WIDTH = 78


class Malformed(Exception):
    pass


def entries(path):
    """Each release of NEWS.md, the newest first: (version, day, changes),
    each change one paragraph."""
    found = []
    with open(path, encoding="utf-8") as news:
        lines = news.read().splitlines()
    for number, line in enumerate(lines, 1):
        where = f"{path}:{number}"
        if line.startswith("## "):
            heading = HEADING.fullmatch(line)
            if not heading:
                raise Malformed(f"{where}: a release's heading is '## VERSION (YYYY-MM-DD)', not {line!r}")
            try:
                day = datetime.date.fromisoformat(heading["day"])
            except ValueError as fault:
                raise Malformed(f"{where}: {fault}") from None
            found.append((heading["version"], day, []))
        elif not found or line == "":
            continue
        elif line.startswith("- "):
            found[-1][2].append(line[2:].strip())
        elif line.startswith("  ") and found[-1][2]:
            found[-1][2][-1] += " " + line.strip()
        else:
            raise Malformed(f"{where}: a release's changes are items of a list ('- '), "
                            f"their lines going on indented, not {line!r}")
    if not found:
        raise Malformed(f"{path} has no release ('## VERSION (YYYY-MM-DD)')")
    for version, _, changes in found:
        if not changes:
            raise Malformed(f"{path}: the release {version} lists no change")
    return found


def noon(day):
    """The entry's time. Its day's and month's names are English whatever
    the environment: Python leaves strftime in the C locale."""
    return datetime.datetime(day.year, day.month, day.day, 12, tzinfo=datetime.timezone.utc)


def debian(releases, maintainer):
    blocks = []
    for version, day, changes in releases:
        items = "".join(textwrap.fill(change, WIDTH, initial_indent="  * ", subsequent_indent="    ") + "\n"
                        for change in changes)
        blocks.append(f"altsum ({version}) unstable; urgency=medium\n\n{items}\n"
                      f" -- {maintainer}  {noon(day).strftime('%a, %d %b %Y %H:%M:%S +0000')}\n")
    return "\n".join(blocks)


def rpm(releases, maintainer, release):
    blocks = []
    for version, day, changes in releases:
        items = "".join(textwrap.fill(change, WIDTH, initial_indent="- ", subsequent_indent="  ") + "\n"
                        for change in changes)
        blocks.append(f"* {noon(day).strftime('%a %b %d %Y')} {maintainer} - {version}-{release}\n{items}")
    return "\n".join(blocks)


def main(argv):
    if len(argv) != 5:
        print(__doc__.rsplit("\n\n", 1)[1], file=sys.stderr)
        return 2
    news, maintainer, release, debian_path, rpm_path = argv
    try:
        releases = entries(news)
    except Malformed as fault:
        print(f"changelogs: {fault}", file=sys.stderr)
        return 1
    with open(debian_path, "w", encoding="utf-8") as out:
        out.write(debian(releases, maintainer))
    with open(rpm_path, "w", encoding="utf-8") as out:
        out.write(rpm(releases, maintainer, release))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

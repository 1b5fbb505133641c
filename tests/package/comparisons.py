# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""The comparisons that the packaging check makes of a release, each a
function that raises a Fault naming what it expected and what it found, so
that the fixture tests (test_fixture_*) can hold each to its verdicts."""
import datetime
import filecmp
import hashlib
import re
import stat
import struct
import subprocess
from pathlib import Path

from package.release import Fault, output, run


def same_listing(what, found, expected):
    """The listing FOUND (of WHAT) holds exactly the names EXPECTED."""
    missing = sorted(set(expected) - set(found))
    extra = sorted(set(found) - set(expected))
    if missing or extra:
        raise Fault(f"{what} holds other files than expected: it lacks {missing or 'nothing'}, "
                    f"and holds {extra or 'nothing'} besides")


def symbolic_mode(mode, kind="-"):
    """The mode that ls and tar show for an octal one: 0755 is -rwxr-xr-x."""
    return kind + stat.filemode(int(mode, 8))[1:]


def mode_is(what, found, mode):
    """WHAT, a file whose mode a listing (tar, dpkg-deb, rpm) gives as
    FOUND, has the octal MODE."""
    if found != symbolic_mode(mode):
        raise Fault(f"{what} has the mode {found or '(none)'}, not {symbolic_mode(mode)}")


def stripped(program):
    """A program that ships is stripped, with no .comment either."""
    if re.search(r" \.(symtab|comment) ", output(["readelf", "-SW", program])):
        raise Fault(f"{program} is not stripped")


PLACEHOLDER = re.compile(r"example|humanity|unknown|todo|fixme|changeme", re.IGNORECASE)


def no_placeholder(package, fields, maintainer):
    """A package's FIELDS, the maintainer's own lines left out, hold no
    placeholder: a reserved example domain, or a tool's default value."""
    found = [line for line in fields.splitlines() if maintainer not in line and PLACEHOLDER.search(line)]
    if found:
        raise Fault(f"{package} has a placeholder: {' '.join(found)}")


def notice_for_a_copy(download, notice):
    """A download's notice opens with what a copy must carry
    ("Redistributing", in a .deb's copyright file its Comment), and one
    outside a .deb (a NOTICE) points at nothing that only Debian has."""
    text = Path(notice).read_text(encoding="utf-8")
    if not re.search(r"^(Comment: +)?Redistributing$", text, re.MULTILINE):
        raise Fault(f"{download}'s notice does not say what a copy must carry")
    if Path(notice).name in ("NOTICE", "NOTICE.txt"):
        debian = [f"{n}:{line}" for n, line in enumerate(text.splitlines(), 1)
                  if "/usr/share/common-licenses" in line]
        if debian:
            raise Fault(f"{download}'s notice points at what only Debian has: {' '.join(debian)}")


# What a Windows user's README must not hold: the commands that build
# altsum, which are the source's.
BUILD_COMMANDS = re.compile(r"\bcmake\b|--preset|\bninja\b|\bmake\b", re.IGNORECASE)


def first_release_notes(news):
    """The version and the day of the first entry of NEWS (a heading "##
    VERSION (YYYY-MM-DD)")."""
    found = re.search(r"^## (\S+) \(([0-9]{4}-[0-9]{2}-[0-9]{2})\)$", Path(news).read_text(encoding="utf-8"),
                      re.MULTILINE)
    if not found:
        raise Fault(f"{news} has no entry headed '## VERSION (YYYY-MM-DD)'")
    return found.group(1), datetime.date.fromisoformat(found.group(2))


def windows_texts(download, folder, licence):
    """The texts of a Windows download, in FOLDER, read on Windows: each
    ends its every line with CR LF; LICENSE.txt is altsum's LICENCE; the
    notice names LICENSE.txt and NOTICE.txt; README.txt holds no command
    that builds altsum."""
    for name in ("LICENSE.txt", "NOTICE.txt", "README.txt"):
        data = (Path(folder) / name).read_bytes()
        bare = data.replace(b"\r\n", b"")
        if b"\n" in bare or b"\r" in bare or not data.endswith(b"\r\n"):
            raise Fault(f"{download}'s {name} has a line that does not end with CR LF")
    if (Path(folder) / "LICENSE.txt").read_bytes() != Path(licence).read_bytes().replace(b"\n", b"\r\n"):
        raise Fault(f"{download}'s LICENSE.txt is not {licence}")
    notice = (Path(folder) / "NOTICE.txt").read_text(encoding="utf-8")
    if "LICENSE.txt and this NOTICE.txt" not in notice:
        raise Fault(f"{download}'s NOTICE.txt does not name LICENSE.txt and NOTICE.txt as what a copy carries")
    readme = (Path(folder) / "README.txt").read_text(encoding="utf-8")
    building = [line.strip() for line in readme.splitlines() if BUILD_COMMANDS.search(line)]
    if building:
        raise Fault(f"{download}'s README.txt tells how to build altsum: {' | '.join(building)}")


def names_musl_alone(download, notice, version):
    """The notice of a download whose program links musl names musl at
    VERSION, and no part of glibc."""
    lines = Path(notice).read_text(encoding="utf-8").splitlines()
    if f"musl {version}" not in lines:
        raise Fault(f"{download}'s notice does not name musl {version}")
    if any(line.startswith("GNU C Library") for line in lines):
        raise Fault(f"{download}'s notice names a part of glibc")


def same_as_tested(shipped, tested):
    """The program that ships is, byte for byte, the one that the test
    matrix ran."""
    if not Path(tested).is_file() or not filecmp.cmp(shipped, tested, shallow=False):
        raise Fault(f"{shipped} is not the program that the test matrix ran, {tested}")


def sums(folder):
    """SHA256SUMS of FOLDER, as {name: sum}."""
    listed = {}
    for line in (Path(folder) / "SHA256SUMS").read_text(encoding="utf-8").splitlines():
        digest, name = line.split(maxsplit=1)
        listed[name.lstrip("*")] = digest
    return listed


def sums_list_exactly(folder, expected):
    """FOLDER/SHA256SUMS holds the right sums, and names exactly the files
    EXPECTED, which are the files in FOLDER but for it and the provenance
    beside it."""
    folder = Path(folder)
    listed = sums(folder)
    wrong = [name for name, digest in listed.items()
             if not (folder / name).is_file()
             or hashlib.sha256((folder / name).read_bytes()).hexdigest() != digest]
    if wrong:
        raise Fault(f"{folder}/SHA256SUMS does not match {', '.join(wrong)}")
    if set(listed) != set(expected):
        raise Fault(f"{folder}/SHA256SUMS does not list the release: it leaves out "
                    f"{sorted(set(expected) - set(listed)) or 'nothing'}, and lists "
                    f"{sorted(set(listed) - set(expected)) or 'nothing'} besides")
    present = {p.name for p in folder.iterdir()} - {"SHA256SUMS"} - {p.name for p in folder.glob("*.intoto.jsonl")}
    if present != set(listed):
        raise Fault(f"{folder}/SHA256SUMS and {folder} differ: the folder holds "
                    f"{sorted(present - set(listed)) or 'nothing'} besides")


# The kinds of download that the packaging check has a module for (the
# bills of materials are checked with their downloads).
CHECKED_KINDS = (r"altsum_[^_]+_[^_]+\.deb", r"altsum-.+\.rpm", r"altsum-.+-linux\.tar\.gz",
                 r"altsum-.+-windows\.zip", r"altsum-.+-windows\.msi", r".+\.cdx\.json")


def each_has_its_check(names, source_archive):
    """Each of the release's files NAMES is the source archive or a download
    of a kind that the check has a module for."""
    unchecked = [name for name in names if name != source_archive
                 and not any(re.fullmatch(kind, name) for kind in CHECKED_KINDS)]
    if unchecked:
        raise Fault(f"no check for {', '.join(unchecked)}")


def no_symbol_relocations(program):
    """musl's start-up code for a static PIE applies relative relocations
    alone: one against a symbol (readelf names it after its value) would
    stay unapplied."""
    against = [line.strip() for line in output(["readelf", "-rW", program]).splitlines()
               if len(line.split()) >= 5 and line.split()[2].startswith("R_")]
    if against:
        raise Fault(f"{program} has relocations against symbols, which musl's start-up code "
                    f"leaves unapplied: {'; '.join(against)}")


def no_relro(program):
    """A static program that links musl has no RELRO segment: musl makes its
    relocated data read-only only in its dynamic linker, so a static
    program's segment would claim a protection that it lacks."""
    if "GNU_RELRO" in output(["readelf", "-lW", program]):
        raise Fault(f"{program} has a RELRO segment, which musl never applies to a static program")


def links_no_iconv(link_map):
    """The link whose map is LINK_MAP took nothing of musl's iconv, whose
    Debian 12 version has an unfixed fault (CVE-2025-26519)."""
    taken = sorted(set(re.findall(r"/libc\.a\(iconv[^)]*\)", Path(link_map).read_text())))
    if taken:
        raise Fault(f"the program of {link_map} links musl's iconv: {' '.join(taken)}")


def overrides_limited(package, overrides, listing):
    """Each lintian override (the text OVERRIDES) is limited to what it is
    about: it names, after its tag, the context that lintian gives, and a
    file in brackets must be one that the package (whose LISTING is given)
    holds."""
    for line in overrides.splitlines():
        if not line or line.startswith("#"):
            continue
        _, tag, *context = line.split(maxsplit=2)
        if not context:
            raise Fault(f"{package} overrides {tag} everywhere: its override names no file or context")
        file = re.fullmatch(r"\[(.*)\]", context[0])
        if file and f"./{file.group(1)}" not in listing:
            raise Fault(f"{package} overrides {tag} for {file.group(1)}, which it does not hold")


README_GLIBC = re.compile(r"`libc6 \(>= ([0-9.]+)\)`")


def glibc_of_depends(package, depends):
    """The oldest glibc that a .deb's Depends (dpkg-shlibdeps's) asks for."""
    found = re.fullmatch(r"libc6 \(>= ([0-9.]+)\)", depends)
    if not found:
        raise Fault(f"{package} depends on {depends!r}, not on glibc alone (libc6 (>= VERSION))")
    return found.group(1)


def readme_promises(readme, package, glibc):
    """The README's promise of the oldest glibc that the packages run with
    is GLIBC, the one that the .deb's Depends names."""
    promised = README_GLIBC.findall(Path(readme).read_text(encoding="utf-8"))
    if promised != [glibc]:
        raise Fault(f"{readme} says the packages run with libc6 (>= {', '.join(promised) or 'nothing'}); "
                    f"{package}'s Depends, from dpkg-shlibdeps, says libc6 (>= {glibc})")


def newest_glibc_required(requires):
    """The newest GLIBC_ version among an RPM's requirements."""
    versions = re.findall(r"^libc\.so\.6\(GLIBC_([0-9.]+)\)(?:\(64bit\))?$", requires, re.MULTILINE)
    return max(versions, key=lambda v: [int(p) for p in v.split(".")], default=None)


def licence_is(package, found, expected):
    """A package's licence is the whole expression EXPECTED, altsum's own
    MIT first: not one that merely starts the same."""
    if not expected.startswith("MIT"):
        raise Fault(f"the expected licence of {package}, {expected}, leaves out altsum's own, MIT")
    if found != expected:
        raise Fault(f"{package}'s License is {found!r}, not {expected!r}")


def msi_table(msi, table):
    """The rows of an installer's table, each a dict by the names of its
    columns (msiinfo export's first line); none where it has no such
    table."""
    tables = output(["msiinfo", "tables", msi]).replace("\r", "").split("\n")
    if table not in tables:
        return []
    lines = output(["msiinfo", "export", msi, table]).replace("\r", "").split("\n")
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line]


def msi_rows(msi, table):
    """The rows of an installer's table, as lists of columns."""
    return [list(row.values()) for row in msi_table(msi, table)]


def long_name(name):
    """A DefaultDir's or a FileName's long name: "short|long" names the long,
    and what follows a colon is the source's."""
    return name.split(":")[0].split("|")[-1]


def msi_listing(msi):
    """Each file of the installer by its folder, from the property of the
    root it is under (a DefaultDir of "." is that root itself)."""
    parent, name = {}, {}
    for row in msi_rows(msi, "Directory"):
        parent[row[0]], name[row[0]] = row[1], long_name(row[2])

    def path(folder):
        if parent.get(folder, "") in ("", "TARGETDIR"):
            return folder
        return path(parent[folder]) + ("" if name[folder] == "." else "\\" + name[folder])

    folder_of = {row[0]: row[2] for row in msi_rows(msi, "Component")}
    return sorted(path(folder_of[row[1]]) + "\\" + long_name(row[2]) for row in msi_rows(msi, "File"))


# Each scope's tree: by the tables, and as msiextract lays it out.
MSI_TREES = {"LocalAppDataFolder\\Programs\\altsum": "Programs/altsum", "ProgramFiles64Folder\\altsum": "altsum"}


def trees_hold(msi, extracted, files):
    """Each scope's tree, as msiextract laid it out in EXTRACTED, holds the
    folder FILES, byte for byte."""
    for folder in MSI_TREES.values():
        tree = Path(extracted) / folder
        if not tree.is_dir():
            raise Fault(f"{msi} has no tree {folder}")
        comparison = filecmp.dircmp(files, tree)
        differ = comparison.left_only + comparison.right_only + comparison.diff_files + comparison.funny_files
        _, mismatch, errors = filecmp.cmpfiles(files, tree, comparison.common_files, shallow=False)
        if differ or mismatch or errors:
            raise Fault(f"{msi}'s files in {folder} differ from the .zip's: "
                        f"{', '.join(sorted(set(differ + mismatch + errors)))}")


def msi_holds_the_files(msi, files, work):
    """Each scope's tree in the installer MSI holds exactly the files of the
    folder FILES, the .zip's, with the same bytes: the user's in
    %LOCALAPPDATA%\\Programs\\altsum, and every user's in
    Program Files\\altsum."""
    expected = sorted(f"{root}\\{p.name}" for root in MSI_TREES for p in Path(files).iterdir())
    found = msi_listing(msi)
    if found != expected:
        raise Fault(f"{msi} holds other files than the .zip: it lacks "
                    f"{sorted(set(expected) - set(found)) or 'nothing'}, and holds "
                    f"{sorted(set(found) - set(expected)) or 'nothing'} besides")
    extracted = Path(work) / "msi-extracted"
    if run(["msiextract", "-C", extracted, msi], check=False).returncode != 0:
        raise Fault(f"msiextract cannot read {msi}")
    trees_hold(msi, extracted, files)


def icon_images(data, what):
    """The images of an icon (an .ico file's bytes, DATA), each as its
    width, height, bits per pixel and bytes; WHAT names it in a Fault."""
    if len(data) < 6 or struct.unpack_from("<HHH", data)[:2] != (0, 1):
        raise Fault(f"{what} is no icon")
    count = struct.unpack_from("<H", data, 4)[0]
    if len(data) < 6 + 16 * count:
        raise Fault(f"{what} ends within its list of images")
    images = []
    for index in range(count):
        width, height, _, _, _, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * index)
        if offset + size > len(data):
            raise Fault(f"{what} ends within its image {index + 1}")
        images.append((width or 256, height or 256, bits, data[offset:offset + size]))
    if not images:
        raise Fault(f"{what} has no image")
    return images


def same_icon(shown, program, what):
    """The icon SHOWN (an .ico's bytes) has the images, in their order, of
    the icon that PROGRAM (another's bytes) carries; WHAT says where SHOWN
    is shown."""
    ours, carried = icon_images(shown, what), icon_images(program, "the .exe's icon")
    if ours != carried:
        def sizes(images):
            return " ".join(f"{width}x{height}x{bits}" for width, height, bits, _ in images)
        raise Fault(f"{what} is not the .exe's icon: its images {sizes(ours)}, the .exe's {sizes(carried)}, differ")


def msi_shows_icon_and_size(msi, exe, files):
    """What Installed apps shows of the installer MSI's product: its icon
    (ARPPRODUCTICON names a row of the Icon table) is the .exe's, and its
    size (ARPSIZE, in kilobytes) is that of the files, the .zip's, in FILES,
    rounded up."""
    properties = {row[0]: row[1] for row in msi_rows(msi, "Property")}
    icon = properties.get("ARPPRODUCTICON")
    # The Icon table's data are the streams Icon.NAME (msiinfo export would
    # write them out as files).
    if f"Icon.{icon}" not in output(["msiinfo", "streams", msi]).split():
        raise Fault(f"{msi}'s ARPPRODUCTICON, {icon}, names no icon of its Icon table")
    shown = subprocess.run(["msiinfo", "extract", msi, f"Icon.{icon}"], capture_output=True, check=True).stdout
    carried = subprocess.run(["wrestool", "-x", "--type=14", exe], capture_output=True, check=True).stdout
    same_icon(shown, carried, f"{msi}'s icon for Installed apps")
    size = (sum(path.stat().st_size for path in Path(files).iterdir()) + 1023) // 1024
    if properties.get("ARPSIZE") != str(size):
        raise Fault(f"{msi}'s ARPSIZE is {properties.get('ARPSIZE') or 'missing'}, not {size}, the kilobytes of "
                    f"its files")


def msi_is(msi, version, upgrade_code):
    """The installer MSI is altsum's, of VERSION, known to Windows by
    UPGRADE_CODE, for 64-bit Windows (its template is x64)."""
    properties = {row[0]: row[1] for row in msi_rows(msi, "Property")}
    for name, expected in (("ProductName", "altsum"), ("ProductVersion", version),
                           ("UpgradeCode", "{" + upgrade_code + "}")):
        if properties.get(name) != expected:
            raise Fault(f"{msi}'s {name} is {properties.get(name) or 'missing'}, not {expected}")
    template = re.search(r"^Template: (.*)$", output(["msiinfo", "suminfo", msi]).replace("\r", ""),
                         re.MULTILINE)
    if not template or template.group(1) != "x64;1033":
        raise Fault(f"{msi}'s template is {template.group(1) if template else 'missing'}, not x64;1033")


def package_code(msi):
    """The installer's package code, which Windows Installer takes for the
    package itself: two packages of other contents must not share one."""
    found = re.search(r"^Revision number \(UUID\): (.*)$",
                      output(["msiinfo", "suminfo", msi]).replace("\r", ""), re.MULTILINE)
    if not found:
        raise Fault(f"{msi} has no package code")
    return found.group(1)


def msi_runs_nothing_of_ours(msi):
    """The installer MSI has no custom action: installing it runs Windows
    Installer's own actions alone."""
    actions = [row[0] for row in msi_rows(msi, "CustomAction")]
    if actions:
        raise Fault(f"{msi} has custom actions: {' '.join(actions)}")


def msi_appends_to_path(msi):
    """The installer MSI appends to PATH and never sets it: each of its PATH
    entries has the value "[~];FOLDER" (what PATH held, then one folder),
    and there is one."""
    entries = [row for row in msi_rows(msi, "Environment") if re.fullmatch(r"[=+!*-]*PATH", row[1].upper())]
    if not entries:
        raise Fault(f"{msi} puts nothing on PATH")
    setting = [f"{row[1]}={row[2]}" for row in entries
               if not re.fullmatch(r"\[~\];[^;]+", row[2]) or "[~]" in row[2][4:]]
    if setting:
        raise Fault(f"{msi} sets PATH rather than append to it: {' '.join(setting)}")


def msi_refuses_downgrades(msi, version, upgrade_code):
    """Installed over a newer version, the installer MSI stops, with a
    message: its Upgrade table finds versions newer than VERSION, only to
    know of them, and a launch condition fails when it has. Returns the
    message."""
    # Attributes: 2 only detects; 256 would take VersionMin itself in.
    found = [row[6] for row in msi_rows(msi, "Upgrade")
             if row[0] == "{" + upgrade_code + "}" and row[1] == version and row[2] == ""
             and int(row[4]) & 2 and not int(row[4]) & 256]
    if not found:
        raise Fault(f"{msi} does not look for versions newer than {version}")
    messages = [row[1] for row in msi_rows(msi, "LaunchCondition") if row[0] == f"NOT {found[0]}"]
    if not messages:
        raise Fault(f"{msi} has no launch condition that refuses a newer version found ({found[0]})")
    return messages[0]

# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""What a person who double-clicks the Windows installer sees, under Wine
and Xvfb.

- Its pages, read from its own tables: the first says what it installs and
  where, and on which PATH, with Install, Options and Cancel; run again, a
  page offers Repair and Remove; the pages of progress have a bar that
  follows SetProgress, a line that follows ActionText and a Cancel that
  asks first, on a page whose Yes ends the installation and whose No,
  which Enter and Esc press, goes back to it; the last says that altsum is installed and that a new console finds it, or
  that it is repaired, or removed.
- The install, as a double-click runs it (msiexec /i at the full UI level):
  each page comes, by its window's title, and is kept as a screenshot in
  build/installer-screenshots/; the keys a person would press move on; then
  a new console runs altsum from PATH; Installed apps has its icon and
  size. The removal, from Installed apps (Wine's uninstaller), shows its
  progress and its end, and leaves no altsum behind.
- Run again, its page repairs a deleted altsum.exe, then removes it all.
- Its options install into another folder, without PATH; so do
  INSTALLFOLDER and ADDTOPATH=0 with /qn.
- Cancel on the page of progress asks first; No lets the install go on.
- /qn shows no page at all, and installs and removes as before.

The installer is the one that `cmake --workflow --preset windows` makes
(build/windows, whose altsum-facts.sh names it); ALTSUM_SCREENSHOTS names
another folder for the screenshots. Each test has a Wine prefix and an X
display of its own, both ended however it ends. The reading of the pages
is installer_pages.py's.
"""
import contextlib
import os
import re
import select
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

from package import release
from package.comparisons import msi_table
from package.installer_pages import (FIRST_RUN, INSTALL_PAGES, REMOVAL, REMOVAL_PAGES, REPAIR, REPAIR_PAGES,
                                     SECOND_RUN, SECOND_RUN_PAGES, Pages)
from package.wine import Prefix
from wine_retry import made_again_if_wine_failed, msiexec_showed_nothing

WINDOWS_BUILD = release.TOP / "build" / "windows"
SCREENSHOTS = release.in_environment("ALTSUM_SCREENSHOTS", release.TOP / "build" / "installer-screenshots")

# The longest that any one step may take: a page comes within seconds.
STEP_WAIT = 120
# How long a page may take to close once its key is pressed.
PRESS_WAIT = 10

def the_msi():
    """The installer that build/windows made, or None."""
    try:
        known = release.facts("windows")
    except release.Fault:
        return None
    names = [name for name in known["downloads"].split() if name.endswith(".msi")]
    path = WINDOWS_BUILD / names[0] if len(names) == 1 else None
    return path if path and path.exists() else None


class WindowsInstaller(unittest.TestCase):
    """A test of the installer that build/windows made, skipped where there
    is none, or where a tool that it runs is missing."""
    TOOLS = ("msiinfo",)

    def setUp(self):
        self.msi = the_msi()
        if self.msi is None:
            self.skipTest(f"no installer in {WINDOWS_BUILD} (cmake --workflow --preset windows)")
        release.need(self, *self.TOOLS)


class InstallerPages(WindowsInstaller):
    """Each page that the installer shows says what a person needs there."""

    def setUp(self):
        super().setUp()
        self.pages = Pages.of(self.msi)

    def test_each_page_says_what_it_must(self):
        self.assertEqual(self.pages.all_problems(), [])

    def test_each_step_of_progress_has_its_words(self):
        # Every action of the installation that changes something shows a
        # line of its own, not Windows Installer's name for it.
        steps = {"InstallFiles", "RemoveFiles", "WriteEnvironmentStrings",
                 "RemoveEnvironmentStrings", "PublishProduct", "UnpublishFeatures"}
        self.assertEqual(sorted(steps - set(self.pages.action_texts)), [])
        self.assertEqual(sorted(step for step in steps if not self.pages.action_texts[step].strip()), [])


class Display:
    """An Xvfb of its own, on a display number that it chose free."""

    def __init__(self):
        reading, writing = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(writing), "-nolisten", "tcp", "-screen", "0", "1024x768x24"],
            pass_fds=(writing,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(writing)
        # Xvfb writes the number, then a line end, in two writes, and ends
        # itself if the second finds the pipe closed: the pipe is read up to
        # the line end, however long the machine makes it wait between them.
        told = b""
        deadline = time.monotonic() + STEP_WAIT
        while not told.endswith(b"\n") and time.monotonic() < deadline:
            ready, _, _ = select.select([reading], [], [], max(deadline - time.monotonic(), 0))
            more = os.read(reading, 16) if ready else b""
            if not more:
                break
            told += more
        os.close(reading)
        number = told.decode().strip()
        if not told.endswith(b"\n") or not number.isdigit():
            self.end()
            raise AssertionError(f"Xvfb told no display number within {STEP_WAIT} s: it wrote {told!r}")
        self.name = f":{number}"

    def end(self):
        self.server.terminate()
        self.server.wait(timeout=STEP_WAIT)


class RootEvents:
    """What xev tells of the root window of DISPLAY, an event at a time: a
    window mapped on it, or unmapped, or a property of its own changed. Xev
    tells each at once, as a paragraph whose first line names it."""

    def __init__(self, display):
        self.watch = subprocess.Popen(["xev", "-display", display, "-root", "-event", "substructure",
                                       "-event", "property"],
                                      stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.told = b""

    def next(self, wait):
        """The first line of the next event, or None if none comes within
        WAIT seconds."""
        deadline = time.monotonic() + wait
        while True:
            lines = self.told.split(b"\n")
            for index, line in enumerate(lines[:-1]):
                if line.strip() and not line.startswith(b" "):
                    self.told = b"\n".join(lines[index + 1:])
                    return line
            self.told = lines[-1]
            left = deadline - time.monotonic()
            ready, _, _ = select.select([self.watch.stdout], [], [], max(left, 0))
            more = os.read(self.watch.stdout.fileno(), 65536) if ready else b""
            if not more:
                return None
            self.told += more

    def end(self):
        self.watch.terminate()
        self.watch.wait(timeout=STEP_WAIT)


class DoubleClicked(WindowsInstaller):
    """The installer, used as a person would under Wine, with its pages."""
    TOOLS = ("wine", "wineboot", "wineserver", "msiinfo", "Xvfb", "xdotool", "xev", "xprop", "import", "identify")

    def setUp(self):
        super().setUp()
        # Only this run's screenshots, in a folder for each test, which
        # CTest runs side by side: those of an older run would pass for
        # pages that this one never showed.
        self.screenshots = os.path.join(SCREENSHOTS, self._testMethodName.removeprefix("test_"))
        shutil.rmtree(self.screenshots, ignore_errors=True)
        os.makedirs(self.screenshots)
        self.pages = Pages.of(self.msi)
        self.product_code = next(row["Value"] for row in msi_table(self.msi, "Property")
                                 if row["Property"] == "ProductCode")
        work = tempfile.TemporaryDirectory(prefix="installer-ui-", dir=WINDOWS_BUILD.parent)
        self.addCleanup(work.cleanup)
        self.work = work.name
        self.display = Display()
        self.addCleanup(self.display.end)
        self.prefix = self.enterContext(Prefix(os.path.join(self.work, "prefix"), DISPLAY=self.display.name))
        self.user_folder = self.prefix.user_folder()
        # Where Windows Installer keeps the icon of a program installed for
        # the user, which Installed apps shows.
        self.icon_folder = self.prefix.users_installer_folder() / self.product_code
        self.machine_folder = self.prefix.machine_folder()

    def run_quietly(self, command, wait=STEP_WAIT, **options):
        """A run of COMMAND, one of the display's tools, its output taken
        through pipes (a Wine program's is taken in files: Prefix.wine)."""
        if "input" not in options:
            options["stdin"] = subprocess.DEVNULL
        return subprocess.run(command, env=self.prefix.environment, capture_output=True, timeout=wait, **options)

    def start(self, command, log, environment=None):
        with open(os.path.join(self.work, log), "wb") as output:
            process = subprocess.Popen(command, env=environment or self.prefix.environment, cwd=self.msi.parent,
                                       stdin=subprocess.DEVNULL, stdout=output, stderr=output)
        process.log = output.name
        self.addCleanup(self.end, process)
        return process

    def end(self, process):
        """Ends what a failed step left running: the prefix's every process."""
        if process.poll() is None:
            self.run_quietly(["wineserver", "-k"])
        process.wait(timeout=STEP_WAIT)

    def finished(self, process, what):
        try:
            status = process.wait(timeout=STEP_WAIT)
        except subprocess.TimeoutExpired:
            self.fail(f"waited {STEP_WAIT} s for {what} to end")
        self.assertEqual(status, 0, f"{what} exited {status}")

    def windows(self):
        """The titles of the display's visible windows."""
        found = self.run_quietly(["xdotool", "search", "--onlyvisible", "--name", ".", "getwindowname", "%@"],
                                 text=True).stdout.splitlines()
        return {title for title in found if title not in ("", "Default IME")}

    def showing(self, title):
        """The visible windows whose title is TITLE, by one quick look, as
        a page of progress may show for a second only."""
        found = self.run_quietly(["xdotool", "search", "--onlyvisible", "--name", f"^{re.escape(title)}$"],
                                 text=True).stdout.split()
        return found

    def page(self, title, process, may_end=False):
        """The window whose title is TITLE, once PROCESS shows it; with
        may_end, None if PROCESS ends first."""
        deadline = time.monotonic() + STEP_WAIT
        while time.monotonic() < deadline:
            found = self.showing(title)
            if found:
                return found[0]
            if process.poll() is not None:
                if may_end:
                    return None
                # Without its display, Wine's msiexec shows no page and goes on.
                ended = self.display.server.poll()
                display = "" if ended is None else f" (its display, Xvfb {self.display.name}, had ended: {ended})"
                self.fail(f"{shlex.join(process.args)} exited {process.returncode} before it showed the page "
                          f"{title!r}{display}, saying: {self.said(process)!r}")
            time.sleep(0.02)
        self.fail(f"waited {STEP_WAIT} s for the page {title!r}; windows showing: {sorted(self.windows())}")

    def first_page(self, command, log, title):
        """msiexec COMMAND, started, and the window of its first page,
        TITLE. A run that Wine failed is made once more (wine_retry.py): one
        that it ended at once, or for whose pages it made no window, saying
        so. Before the second, Wine's session ends (its desktop may have no
        display driver behind it), and what the first installed is removed,
        with PATH as it was (Wine leaves an empty entry where it takes one
        off, at which its cmd stops looking), so that the second starts
        where the first did. One that installed without its page, or that
        fails so twice, fails."""
        logs = iter((log, f"again-{log}"))
        installed_before = self.installed()
        paths_before = {} if installed_before else {scope: self.prefix.path(scope) for scope in ("user", "machine")}
        # Wine's word when it can make no window, and nothing else of its.
        environment = dict(self.prefix.environment, WINEDEBUG="-all,err+winediag")

        def run_once():
            name = next(logs)
            if name != log:
                self.run_quietly(["wineserver", "-k"])
                self.run_quietly(["wineserver", "-w"])
                if self.installed() and not installed_before:
                    self.quietly("/x", os.path.basename(self.msi))
                    for scope, value in paths_before.items():
                        if self.prefix.path(scope) != value:
                            self.prefix.set_path(scope, value)
            process = self.start(command, name, environment)
            return process, self.page(title, process, may_end=True)

        def say(line):
            print(f"{shlex.join(command)}: {line}", flush=True)
        process, window = made_again_if_wine_failed(
            run_once, lambda started: msiexec_showed_nothing(started[1], self.installed(), self.said(started[0])),
            say)
        return process, window or self.page(title, process)

    @contextlib.contextmanager
    def held_when_shown(self, held, window, key, title, process):
        """Presses KEY on WINDOW, then holds the process HELD (SIGSTOP) as
        soon as a window TITLE is mapped, and focuses that window; HELD goes
        on once the block is done."""
        events = RootEvents(self.display.name)
        self.addCleanup(events.end)
        # A property of the root window, set until xev tells of it, shows
        # that xev is listening.
        deadline = time.monotonic() + STEP_WAIT
        while time.monotonic() < deadline:
            self.run_quietly(["xprop", "-display", self.display.name, "-root", "-f", "ALTSUM_LISTENING", "8s",
                              "-set", "ALTSUM_LISTENING", "yes"], check=True)
            if (events.next(0.2) or b"").startswith(b"PropertyNotify"):
                break
        else:
            self.fail(f"xev told of no event on {self.display.name} within {STEP_WAIT} s")
        self.run_quietly(["xdotool", "windowfocus", "--sync", window], check=True)
        self.run_quietly(["xdotool", "key", key], check=True)
        deadline = time.monotonic() + STEP_WAIT
        found = []
        while not found:
            event = events.next(0.5)
            if process.poll() is not None or time.monotonic() > deadline:
                self.fail(f"waited for {title!r} to be shown, in vain: {shlex.join(process.args)} "
                          f"{'has ended' if process.poll() is not None else 'runs still'}")
            if event and event.startswith(b"MapNotify"):
                os.kill(held, signal.SIGSTOP)
                found = self.showing(title)
                if not found:
                    os.kill(held, signal.SIGCONT)
        try:
            self.run_quietly(["xdotool", "windowfocus", "--sync", found[0]], check=True)
            yield
        finally:
            os.kill(held, signal.SIGCONT)

    def wine_process(self, program):
        """The process id of PROGRAM (msiexec.exe, say), running in this
        test's prefix: Wine starts it apart from the process that runs wine
        (start.exe), whose child it is not."""
        found = []
        for entry in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{entry}/cmdline", "rb") as file:
                    command = file.read().split(b"\0")[0]
                with open(f"/proc/{entry}/environ", "rb") as file:
                    environment = file.read().split(b"\0")
            except OSError:
                continue
            if (command.lower().endswith(b"\\" + program.encode())
                    and f"WINEPREFIX={self.prefix.folder}".encode() in environment):
                found.append(int(entry))
        self.assertEqual(len(found), 1, f"the processes of {program} in {self.prefix.folder}: {found}")
        return found[0]

    def installed(self):
        return self.user_folder.exists() or self.machine_folder.exists()

    def said(self, process):
        with open(process.log, encoding="utf-8", errors="replace") as log:
            return log.read()[-2000:]

    def screenshot(self, name):
        path = os.path.join(self.screenshots, f"{name}.png")
        self.run_quietly(["import", "-display", self.display.name, "-window", "root", path], check=True)
        return path

    def drawn(self, name):
        """A screenshot of a page that waits for a key, once Wine has drawn
        it whole: more colours than the black screen and an empty window,
        and the same as a moment before, as Wine draws a page's controls one
        after another."""
        deadline = time.monotonic() + STEP_WAIT
        before = None
        while time.monotonic() < deadline:
            shot = self.screenshot(name)
            colours = self.run_quietly(["identify", "-format", "%k", shot], text=True, check=True).stdout
            with open(shot, "rb") as file:
                now = file.read()
            if int(colours) > 2 and now == before:
                return
            before = now
            time.sleep(0.2)
        self.fail(f"waited {STEP_WAIT} s for the page of {name} to be drawn")

    def press(self, window, key):
        """Presses KEY on the page, which then closes. Wine, rarely, drops
        a key that comes as its window takes the focus: a page still open
        seconds later is given the key once more, saying so."""
        title = self.run_quietly(["xdotool", "getwindowname", window], text=True).stdout.strip()
        for attempt in ("first", "last"):
            self.run_quietly(["xdotool", "windowfocus", "--sync", window], check=True)
            self.run_quietly(["xdotool", "key", key], check=True)
            deadline = time.monotonic() + PRESS_WAIT
            while time.monotonic() < deadline:
                if window not in self.showing(title):
                    return
                time.sleep(0.1)
            if attempt == "first":
                print(f"installer UI: the page {title!r} is still open {PRESS_WAIT} s after {key}: "
                      "pressing it once more", file=sys.stderr)
        self.fail(f"the page {title!r} stayed open after {key}, pressed twice")

    def progress(self, dialog, name, process):
        """The page of progress: screenshots while it shows, each kept, in
        their order (a shot taken as it closed is not)."""
        title = self.pages.title(dialog)
        window = self.page(title, process)
        shots = 0
        deadline = time.monotonic() + STEP_WAIT
        while time.monotonic() < deadline:
            shot = self.screenshot(f"{name}-{shots + 1:02}")
            if window not in self.showing(title):
                break
            shots += 1
        else:
            self.fail(f"waited {STEP_WAIT} s for the page {title!r} to close")
        os.remove(shot)
        self.assertGreater(shots, 0, f"the page {title!r} closed before a screenshot showed it")

    def console_runs_altsum(self):
        """A new console finds altsum on PATH; given 5, it sums 1-2+3-4+5."""
        return self.prefix.wine("cmd", "/c", "altsum", input=b"5\n").stdout.decode(errors="replace")

    def shown(self, condition, expected):
        shown = self.pages.shown(condition)
        self.assertEqual(len(shown), len(expected), f"the pages shown when {condition}: {shown}")
        return shown

    def test_install_run_and_remove(self):
        self.assertNotRegex(self.console_runs_altsum(), r"= *3\s*$", "a console finds altsum before the install")
        first, progress, last = self.shown(FIRST_RUN, INSTALL_PAGES)
        # First for every user, read, and cancelled: Esc presses Cancel.
        cancelled, window = self.first_page(
            ["wine", "msiexec", "/i", os.path.basename(self.msi), "ALLUSERS=1"], "cancelled.log",
            self.pages.title(first))
        self.drawn("0-first-page-for-every-user")
        self.press(window, "Escape")
        try:
            status = cancelled.wait(timeout=STEP_WAIT)
        except subprocess.TimeoutExpired:
            self.fail(f"waited {STEP_WAIT} s for msiexec /i to end once cancelled")
        # 1602, the user cancelled, of which Wine passes on the low 8 bits.
        self.assertEqual(status, 1602 & 0xFF, "msiexec /i, cancelled on its first page")
        self.assertFalse(os.path.exists(self.machine_folder), f"the cancelled install made {self.machine_folder}")

        install, window = self.first_page(["wine", "msiexec", "/i", os.path.basename(self.msi)],
                                          "install.log", self.pages.title(first))
        self.drawn("1-first-page")
        self.press(window, "Return")
        self.progress(progress, "2-progress", install)
        self.last_page(last, install, "3-last-page", "msiexec /i")
        self.assertTrue(os.path.exists(os.path.join(self.user_folder, "altsum.exe")),
                        f"no altsum.exe in {self.user_folder}")
        self.assertRegex(self.console_runs_altsum(), r"= *3\s*$", "a new console, given 5, does not sum it")
        self.installed_apps_shows_icon_and_size()

        removing, removed = self.shown(REMOVAL, REMOVAL_PAGES)
        removal = self.start(["wine", "uninstaller", "--remove", self.product_code], "remove.log")
        self.progress(removing, "4-removal-progress", removal)
        self.last_page(removed, removal, "5-removal-last-page", "the uninstaller")
        self.nothing_left(self.user_folder)

    def last_page(self, dialog, process, name, what):
        """The last page, DIALOG, once PROCESS shows it: kept as the
        screenshot NAME, and closed with Enter; then PROCESS, which WHAT
        names, ends with 0."""
        window = self.page(self.pages.title(dialog), process)
        self.drawn(name)
        self.press(window, "Return")
        self.finished(process, what)

    def msiexec(self, *args, log):
        return self.start(["wine", "msiexec", *args], log)

    def quietly(self, *args):
        """msiexec ARGS /qn, which must end with 0."""
        done = self.msiexec(*args, "/qn", log=f"quiet-{len(os.listdir(self.work))}.log")
        self.finished(done, f"msiexec {shlex.join(args)} /qn")

    def registry(self, key):
        """What reg query /s says of KEY and under it."""
        return self.prefix.wine("reg", "query", key, "/s").stdout.decode(errors="replace").replace("\r", "")

    def installed_apps_shows_icon_and_size(self):
        """What Installed apps shows of altsum: the icon that the product
        registered (ProductIcon, the installer's copy of the Icon table's
        altsum.ico), which is the .exe's; and a size above 0 (Wine writes
        ARPSIZE as Size, and 0 as EstimatedSize, which it does not
        reckon)."""
        products = self.registry(r"HKCU\Software\Microsoft\Installer\Products")
        icon = re.search(r"^\s*ProductIcon\s+REG_SZ\s+(.*?)\s*$", products, re.M)
        self.assertIsNotNone(icon, f"altsum registered no icon: {products}")
        path = self.prefix.captured(["winepath", "-u", icon.group(1)]).stdout.decode().strip()
        with open(os.path.join(WINDOWS_BUILD, "altsum.ico"), "rb") as built:
            self.assertTrue(os.path.isfile(path) and Path(path).read_bytes() == built.read(),
                            f"the icon that Installed apps shows, {icon.group(1)}, is not altsum's")
        uninstall = self.registry(rf"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\{self.product_code}")
        size = re.search(r"^\s*Size\s+REG_SZ\s+(\d+)\s*$", uninstall, re.M)
        self.assertTrue(size and int(size.group(1)) > 0, f"Installed apps has no size for altsum: {uninstall}")

    def nothing_left(self, folder):
        """Nothing of altsum is left: not FOLDER, not the folder that kept its
        icon for Installed apps, no PATH entry, no entry in Installed apps."""
        self.assertFalse(os.path.exists(folder), f"{folder} is left")
        self.assertFalse(os.path.exists(self.icon_folder), f"{self.icon_folder}, which kept the icon, is left")
        self.assertEqual([entry for entry in self.prefix.path_entries("user") if "altsum" in entry.lower()], [],
                         "the user's PATH keeps altsum's folder")
        self.assertNotIn(self.product_code, self.prefix.installed_products(), "Installed apps still lists altsum")

    def test_second_run_repairs_then_removes(self):
        """Run again once installed, the installer offers Repair, which
        brings back a deleted altsum.exe, and Remove, which leaves nothing."""
        self.quietly("/i", os.path.basename(self.msi))
        program = os.path.join(self.user_folder, "altsum.exe")
        self.assertTrue(os.path.exists(program), f"no {program} after msiexec /i /qn")
        (second,) = self.shown(SECOND_RUN, SECOND_RUN_PAGES)
        repairing, repaired = self.shown(REPAIR, REPAIR_PAGES)
        os.remove(program)
        repair, window = self.first_page(["wine", "msiexec", "/i", os.path.basename(self.msi)], "repair.log",
                                         self.pages.title(second))
        self.drawn("1-second-run")
        self.press(window, "Return")
        self.progress(repairing, "2-repair-progress", repair)
        self.last_page(repaired, repair, "3-repaired", "msiexec /i, repairing")
        self.assertTrue(os.path.exists(program), f"Repair did not bring back {program}")
        self.assertRegex(self.console_runs_altsum(), r"= *3\s*$", "a console, given 5, after Repair")

        removing, removed = self.shown(REMOVAL, REMOVAL_PAGES)
        removal, window = self.first_page(["wine", "msiexec", "/i", os.path.basename(self.msi)], "remove.log",
                                          self.pages.title(second))
        self.press(window, "alt+m")
        self.progress(removing, "4-removal-progress", removal)
        self.last_page(removed, removal, "5-removed", "msiexec /i, removing")
        self.nothing_left(self.user_folder)

    def test_options_into_another_folder_without_path(self):
        """Options installs into another folder, leaving PATH as it was; so
        do INSTALLFOLDER and ADDTOPATH=0 with /qn. A removal from Installed
        apps then takes that folder."""
        parent = self.prefix.folder / "drive_c" / "Tools"
        os.makedirs(parent)
        path_before = self.prefix.path_entries("user")
        first, progress, last = self.shown(FIRST_RUN, INSTALL_PAGES)
        install, window = self.first_page(["wine", "msiexec", "/i", os.path.basename(self.msi)], "install.log",
                                          self.pages.title(first))
        self.press(window, "alt+o")
        window = self.page(self.pages.title("OptionsDlg"), install)
        self.drawn("1-options")
        # The folder's field has the focus: its text is replaced, then Tab
        # goes to the box of PATH, which space clears.
        self.run_quietly(["xdotool", "windowfocus", "--sync", window], check=True)
        self.run_quietly(["xdotool", "key", "End", "shift+Home"], check=True)
        self.run_quietly(["xdotool", "type", "--delay", "20", "C:\\Tools\\altsum"], check=True)
        self.run_quietly(["xdotool", "key", "Tab", "space"], check=True)
        self.drawn("2-options-chosen")
        self.press(window, "Return")
        self.progress(progress, "3-progress", install)
        self.last_page(last, install, "4-last-page", "msiexec /i")
        chosen = os.path.join(parent, "altsum")
        self.assertTrue(os.path.exists(os.path.join(chosen, "altsum.exe")), f"no altsum.exe in {chosen}")
        self.assertFalse(os.path.exists(self.user_folder), f"the install chose a folder, yet made {self.user_folder}")
        self.assertEqual(self.prefix.path_entries("user"), path_before, "the user's PATH, left out on the page of options")
        removal = self.start(["wine", "uninstaller", "--remove", self.product_code], "remove.log")
        removing, removed = self.shown(REMOVAL, REMOVAL_PAGES)
        self.progress(removing, "5-removal-progress", removal)
        self.last_page(removed, removal, "6-removal-last-page", "the uninstaller")
        self.nothing_left(chosen)

        quiet = os.path.join(parent, "quiet")
        self.quietly("/i", os.path.basename(self.msi), "INSTALLFOLDER=C:\\Tools\\quiet", "ADDTOPATH=0")
        self.assertTrue(os.path.exists(os.path.join(quiet, "altsum.exe")), f"no altsum.exe in {quiet}")
        self.assertFalse(os.path.exists(self.user_folder), f"INSTALLFOLDER was given, yet {self.user_folder} was made")
        self.assertEqual(self.prefix.path_entries("user"), path_before, "the user's PATH, with ADDTOPATH=0")
        self.quietly("/x", os.path.basename(self.msi))
        self.nothing_left(quiet)

    def test_cancel_during_progress_asks_first(self):
        """Cancel on the page of progress asks first, on a page of its own,
        and its No, which Enter presses, lets the install go on to its end.
        Its Yes is read from the tables (Pages): Windows Installer ends the
        installation and undoes it, while Wine's goes on installing, as the
        README says."""
        first, progress, last = self.shown(FIRST_RUN, INSTALL_PAGES)
        question = self.pages.question(progress)
        install, window = self.first_page(["wine", "msiexec", "/i", os.path.basename(self.msi)], "install.log",
                                          self.pages.title(first))
        # Under Wine the work takes a tenth of a second, less than a key
        # takes to reach the page: msiexec is held, as a slower machine would
        # hold it, from the moment its page of progress is shown, while
        # Cancel, which has the focus there, is pressed.
        held = self.wine_process("msiexec.exe")
        with self.held_when_shown(held, window, "Return", self.pages.title(progress), install):
            self.run_quietly(["xdotool", "key", "space"], check=True)
        asked = self.page(self.pages.title(question), install)
        self.drawn("1-cancel-asks")
        self.press(asked, "Return")
        self.last_page(last, install, "2-last-page", "msiexec /i, whose Cancel was answered No")
        self.assertTrue(os.path.exists(os.path.join(self.user_folder, "altsum.exe")),
                        f"no altsum.exe in {self.user_folder} once the install went on")

    def test_quiet_shows_nothing(self):
        titles = {self.pages.title(dialog) for dialog in self.pages.dialogs}
        for option, installed in (("/i", True), ("/x", False)):
            with self.subTest(option=option):
                quiet = self.start(["wine", "msiexec", option, os.path.basename(self.msi), "/qn"],
                                   f"quiet{option.replace('/', '-')}.log")
                shown = set()
                deadline = time.monotonic() + STEP_WAIT
                while not shown and quiet.poll() is None and time.monotonic() < deadline:
                    shown = titles & self.windows()
                self.assertEqual(sorted(shown), [], f"msiexec {option} /qn showed pages")
                self.finished(quiet, f"msiexec {option} /qn")
                self.assertEqual(os.path.exists(os.path.join(self.user_folder, "altsum.exe")), installed,
                                 f"after msiexec {option} /qn")


if __name__ == "__main__":
    unittest.main()

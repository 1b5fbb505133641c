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
(build/windows, whose altsum-facts.sh names it); ALTSUM_WINDOWS_BUILD and
ALTSUM_SCREENSHOTS name other folders. Each test has a Wine prefix and an
X display of its own, both ended however it ends.
"""
import contextlib
import os
import pwd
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

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
WINDOWS_BUILD = os.environ.get("ALTSUM_WINDOWS_BUILD", os.path.join(TOP, "build", "windows"))
SCREENSHOTS = os.environ.get("ALTSUM_SCREENSHOTS", os.path.join(TOP, "build", "installer-screenshots"))

# The longest that any one step may take: Wine makes a new prefix in about
# 20 s, and a page comes within seconds.
PREFIX_WAIT = 300
STEP_WAIT = 120
# How long a page may take to close once its key is pressed.
PRESS_WAIT = 10

TOOLS = {"wine": "wine", "wineserver": "wine", "msiinfo": "msitools", "Xvfb": "xvfb",
         "xdotool": "xdotool", "xev": "x11-utils", "xprop": "x11-utils", "import": "imagemagick",
         "identify": "imagemagick"}

# What each page must say, as a person reads it: phrases of the texts that
# it shows (the Control table's, without the access keys' &), and its
# buttons. The first page says where, in the scope that the install takes:
# the user's by default, every user's with ALLUSERS=1.
# The conditions that the pages show by: not installed, installed (a second
# run), a repair, a removal.
FIRST_RUN = "NOT Installed"
SECOND_RUN = "Installed AND NOT REMOVE AND NOT REINSTALL"
REPAIR = "Installed AND REINSTALL"
REMOVAL = 'REMOVE = "ALL"'
INSTALL_PAGES = (
    ("first", ("for you alone", "[INSTALLFOLDER]", "your PATH", "every user", "Options"),
     ("Install", "Options...", "Cancel")),
    ("progress", (), ("Cancel",)),
    ("last", ("is installed", "new console", "type altsum"), ("Close",)),
)
SECOND_RUN_PAGES = (
    ("maintenance", ("is installed", "puts back", "takes its files"), ("Repair", "Remove", "Cancel")),
)
REPAIR_PAGES = (
    ("progress", (), ("Cancel",)),
    ("last", ("is repaired",), ("Close",)),
)
REMOVAL_PAGES = (
    ("progress", (), ("Cancel",)),
    ("last", ("is removed", "PATH"), ("Close",)),
)
FIRST_PAGE_FOR_EVERY_USER = ("first", ("every user", "[MACHINEFOLDER]", "system PATH"),
                             ("Install", "Options...", "Cancel"))
# What a control's condition may ask, and its value in each scope: the
# scope, and whether the folder goes on PATH (by default it does).
CONDITION_TERMS = {"ALLUSERS = 1": "every_user", 'ADDTOPATH = "1"': "True"}


def facts():
    """The windows build's facts (cmake/packaging.cmake writes them)."""
    path = os.path.join(WINDOWS_BUILD, "altsum-facts.sh")
    with open(path, encoding="utf-8") as file:
        return {name: " ".join(shlex.split(value))
                for name, value in re.findall(r"^(\w+)=(.*)$", file.read(), re.M)}


def the_msi():
    try:
        known = facts()
    except FileNotFoundError:
        return None
    names = [name for name in known["downloads"].split() if name.endswith(".msi")]
    path = os.path.join(WINDOWS_BUILD, names[0]) if len(names) == 1 else None
    return path if path and os.path.exists(path) else None


def missing_tool():
    for tool, package in TOOLS.items():
        if shutil.which(tool) is None:
            return f"{tool} is missing (apt-get install {package})"
    return None


def table(msi, name):
    """The rows of a table, as dicts by column; none when it has no such
    table."""
    tables = subprocess.run(["msiinfo", "tables", msi], capture_output=True, text=True,
                            check=True).stdout.split()
    if name not in tables:
        return []
    lines = subprocess.run(["msiinfo", "export", msi, name], capture_output=True, text=True,
                           check=True).stdout.replace("\r", "").split("\n")
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line]


def plain(text):
    """A control's text as it shows: no style prefix, no access key's &."""
    return re.sub(r"&(.)", r"\1", re.sub(r"\{[\\&][^}]*\}", "", text))


class Pages:
    """The installer's pages, from its tables: those that the full UI
    shows when it installs and when it removes, in their order."""

    def __init__(self, rows):
        """ROWS gives a table's rows by its name."""
        self.dialogs = {row["Dialog"]: row for row in rows("Dialog")}
        self.controls = rows("Control")
        self.conditions = rows("ControlCondition")
        self.mappings = rows("EventMapping")
        self.events = rows("ControlEvent")
        self.action_texts = {row["Action"]: row["Description"] for row in rows("ActionText")}
        self.sequence = sorted(rows("InstallUISequence"), key=lambda row: int(row["Sequence"]))

    @classmethod
    def of(cls, msi):
        return cls(lambda name: table(msi, name))

    def all_problems(self):
        """What each page lacks, for an install and a removal and in each
        scope: the whole reading, as the tests below make it."""
        found = []
        for condition, expected in ((FIRST_RUN, INSTALL_PAGES), (SECOND_RUN, SECOND_RUN_PAGES),
                                    (REPAIR, REPAIR_PAGES), (REMOVAL, REMOVAL_PAGES)):
            shown = self.shown(condition)
            if len(shown) != len(expected):
                found.append(f"the pages shown when {condition}: {shown}, not a "
                             + ", ".join(role for role, _, _ in expected))
                continue
            found += [problem for dialog, page in zip(shown, expected)
                      for problem in self.problems(dialog, *page)]
            if condition == FIRST_RUN:
                found += self.problems(shown[0], *FIRST_PAGE_FOR_EVERY_USER, for_every_user=True)
                said = " ".join(self.texts(shown[0], for_every_user=True))
                found += [f"the first page for every user speaks of {phrase}"
                          for phrase in ("[INSTALLFOLDER]", "your PATH") if phrase in said]
        return found

    def shown(self, condition):
        return [row["Action"] for row in self.sequence
                if row["Action"] in self.dialogs and row["Condition"] == condition]

    def title(self, dialog):
        return self.dialogs[dialog]["Title"]

    @staticmethod
    def holds(condition, for_every_user):
        """Whether CONDITION holds in the scope, by default otherwise: it may
        ask only what CONDITION_TERMS knows, with NOT, AND, OR and
        brackets."""
        words = condition
        for term, value in CONDITION_TERMS.items():
            words = words.replace(term, f" {value} ")
        words = re.sub(r"\b(NOT|AND|OR)\b", lambda word: word.group(1).lower(), words)
        if not re.fullmatch(r"[\s()]*((not|and|or|every_user|True)[\s()]*)+", words):
            raise AssertionError(f"a condition that asks for more than the scope and PATH: {condition}")
        return eval(words, {"every_user": for_every_user, "True": True})

    def visible(self, control, for_every_user):
        """Whether a control shows: it is visible, unless a condition that
        holds hides it; or a condition that holds shows it."""
        shown = int(control["Attributes"] or 0) & 1 == 1
        for row in self.conditions:
            if (row["Dialog_"], row["Control_"]) != (control["Dialog_"], control["Control"]):
                continue
            if row["Action"] in ("Show", "Hide") and self.holds(row["Condition"], for_every_user):
                shown = row["Action"] == "Show"
        return shown

    def texts(self, dialog, kind="Text", for_every_user=False):
        return [plain(row["Text"]) for row in self.controls
                if row["Dialog_"] == dialog and row["Type"] == kind
                and self.visible(row, for_every_user)]

    def subscribed(self, dialog, kind, event, attribute):
        names = {row["Control"] for row in self.controls
                 if row["Dialog_"] == dialog and row["Type"] == kind}
        return any(row["Dialog_"] == dialog and row["Control_"] in names
                   and row["Event"] == event and row["Attribute"] == attribute
                   for row in self.mappings)

    def modeless(self, dialog):
        return int(self.dialogs[dialog]["Attributes"] or 0) & 2 == 0

    def button(self, dialog, text):
        """The name of the page's button that shows TEXT, or None."""
        return next((row["Control"] for row in self.controls if row["Dialog_"] == dialog
                     and row["Type"] == "PushButton" and plain(row["Text"]) == text), None)

    def pressed(self, dialog, text):
        """The events that the button showing TEXT sends, in their order."""
        name = self.button(dialog, text)
        return sorted((row for row in self.events if (row["Dialog_"], row["Control_"]) == (dialog, name)),
                      key=lambda row: int(row.get("Ordering") or 0))

    def question(self, dialog):
        """The page that the Cancel of DIALOG opens, or None."""
        asked = [row["Argument"] for row in self.pressed(dialog, "Cancel") if row["Event"] == "SpawnDialog"]
        return asked[0] if len(asked) == 1 and asked[0] in self.dialogs else None

    def cancel_asks_first(self, dialog):
        """What the Cancel of a page of progress lacks: it asks first, on a
        page of its own that waits for an answer, whose Yes ends the
        installation (EndDialog Exit: Windows Installer then undoes what it
        has done) and whose No, which Enter and Esc press, goes back to it
        (EndDialog Return)."""
        question = self.question(dialog)
        if question is None:
            return [f"has a Cancel that asks nothing first: {[row['Event'] for row in self.pressed(dialog, 'Cancel')]}"]
        found = []
        if self.modeless(question):
            found.append(f"asks on {question}, which is modeless")
        for answer, argument in (("Yes", "Exit"), ("No", "Return")):
            sent = [(row["Event"], row["Argument"]) for row in self.pressed(question, answer)]
            if sent != [("EndDialog", argument)]:
                found.append(f"asks on {question}, whose {answer} does not only end it with {argument}: {sent}")
        for column, key in (("Control_Default", "Enter"), ("Control_Cancel", "Esc")):
            if self.dialogs[question].get(column) != self.button(question, "No") or not self.button(question, "No"):
                found.append(f"asks on {question}, where {key} does not press No")
        return found

    def problems(self, dialog, role, phrases, buttons, for_every_user=False):
        """What the page lacks, one sentence each."""
        found = []
        said = " ".join(self.texts(dialog, for_every_user=for_every_user))
        found += [f"says nothing of {phrase!r}" for phrase in phrases if phrase not in said]
        found += [f"has no {button} button" for button in buttons
                  if button not in self.texts(dialog, "PushButton")]
        for button in buttons:
            if self.button(dialog, button) and not any(
                    row["Event"] in ("EndDialog", "NewDialog", "SpawnDialog")
                    for row in self.pressed(dialog, button)):
                found.append(f"has a {button} button that ends nothing")
        if role == "progress":
            if not self.modeless(dialog):
                found.append("waits for a button, as a page of progress must not")
            if not self.subscribed(dialog, "ProgressBar", "SetProgress", "Progress"):
                found.append("has no ProgressBar subscribed to SetProgress")
            if not self.subscribed(dialog, "Text", "ActionText", "Text"):
                found.append("has no line of text subscribed to ActionText")
            found += self.cancel_asks_first(dialog)
        elif self.modeless(dialog):
            found.append("is modeless: it would close before anyone read it")
        return [f"{role} page {dialog} ({self.title(dialog)!r}) {problem}" for problem in found]


def fixture_rows():
    """The tables of a small installer whose pages say all they must: a
    first page with its options, a page of a second run, and a page of
    progress and a last page for each of an install, a repair and a
    removal."""
    def dialog(name, attributes, title):
        return {"Dialog": name, "Attributes": attributes, "Title": title}

    def control(dialog, name, kind, text, attributes="3"):
        return {"Dialog_": dialog, "Control": name, "Type": kind, "Text": text, "Attributes": attributes}

    def sequence(action, condition, number):
        return {"Action": action, "Condition": condition, "Sequence": number}

    progress = ("Installing", "Repairing", "Removing")
    return {
        "Dialog": [dialog("First", "3", "Install"), dialog("Options", "3", "Options"),
                   dialog("Second", "3", "Installed already"), dialog("Installed", "3", "Installed"),
                   dialog("Repaired", "3", "Repaired"), dialog("Removed", "3", "Removed"),
                   dict(dialog("Sure", "3", "Cancel?"), Control_Default="No", Control_Cancel="No")]
                  + [dialog(name, "1", name) for name in progress],
        "Control": [
            control("First", "User", "Text", "Installs for you alone, into [INSTALLFOLDER], at the end of your PATH. "
                    "Options chooses. For every user: msiexec."),
            control("First", "Machine", "Text", "For every user, into [MACHINEFOLDER], on the system PATH.", "2"),
            control("First", "Install", "PushButton", "&Install"),
            control("First", "Options", "PushButton", "&Options..."),
            control("First", "Cancel", "PushButton", "Cancel"),
            control("Second", "Done", "Text", "altsum is installed: Repair puts back its files, Remove takes its files."),
            control("Second", "Repair", "PushButton", "&Repair"),
            control("Second", "Remove", "PushButton", "Re&move"),
            control("Second", "Cancel", "PushButton", "Cancel"),
            control("Installed", "Done", "Text", "{\\Heading}altsum is installed: open a new console "
                    "and type altsum."),
            control("Repaired", "Done", "Text", "altsum is repaired."),
            control("Removed", "Done", "Text", "altsum is removed, and its PATH entry."),
            control("Sure", "Yes", "PushButton", "&Yes"),
            control("Sure", "No", "PushButton", "&No"),
        ] + [control(name, "Close", "PushButton", "&Close") for name in ("Installed", "Repaired", "Removed")]
          + [row for name in progress for row in (
              control(name, "Action", "Text", ""), control(name, "Bar", "ProgressBar", "Progress"),
              control(name, "Cancel", "PushButton", "Cancel"))],
        "ControlCondition": [
            {"Dialog_": "First", "Control_": "User", "Action": "Hide", "Condition": "ALLUSERS = 1"},
            {"Dialog_": "First", "Control_": "Machine", "Action": "Show", "Condition": "ALLUSERS = 1"},
        ],
        "EventMapping": [row for name in progress for row in (
            {"Dialog_": name, "Control_": "Action", "Event": "ActionText", "Attribute": "Text"},
            {"Dialog_": name, "Control_": "Bar", "Event": "SetProgress", "Attribute": "Progress"})],
        "ControlEvent": [{"Dialog_": name, "Control_": button, "Event": event, "Argument": argument}
                         for name, button, event, argument in (
                             ("First", "Install", "EndDialog", "Return"), ("First", "Cancel", "EndDialog", "Exit"),
                             ("First", "Options", "NewDialog", "Options"),
                             ("Second", "Repair", "EndDialog", "Return"), ("Second", "Remove", "EndDialog", "Return"),
                             ("Second", "Cancel", "EndDialog", "Exit"),
                             ("Installed", "Close", "EndDialog", "Return"),
                             ("Repaired", "Close", "EndDialog", "Return"),
                             ("Removed", "Close", "EndDialog", "Return"),
                             ("Sure", "Yes", "EndDialog", "Exit"), ("Sure", "No", "EndDialog", "Return"))]
                        + [{"Dialog_": name, "Control_": "Cancel", "Event": "SpawnDialog", "Argument": "Sure"}
                           for name in progress],
        "InstallUISequence": [
            sequence("CostFinalize", "", "1000"), sequence("First", FIRST_RUN, "1250"),
            sequence("Second", SECOND_RUN, "1250"),
            sequence("Installing", FIRST_RUN, "1280"), sequence("Repairing", REPAIR, "1280"),
            sequence("Removing", REMOVAL, "1290"),
            sequence("ExecuteAction", "", "1300"), sequence("Installed", FIRST_RUN, "1400"),
            sequence("Repaired", REPAIR, "1400"), sequence("Removed", REMOVAL, "1410")],
    }


def without(rows, name, **match):
    """ROWS without the rows of table NAME that have each value of MATCH."""
    changed = dict(rows)
    changed[name] = [row for row in rows[name]
                     if any(row.get(column) != value for column, value in match.items())]
    return changed


def changed(rows, name, values, **match):
    """ROWS with VALUES set in the rows of table NAME that match MATCH."""
    edited = dict(rows)
    edited[name] = [dict(row, **values) if all(row.get(column) == value for column, value in match.items())
                    else row for row in rows[name]]
    return edited


class ReadingPages(unittest.TestCase):
    """The reading of the pages finds each thing that a page lacks, on a
    small installer's tables, and nothing in one that lacks nothing."""

    def test_a_page_that_lacks_nothing(self):
        self.assertEqual(Pages(lambda name: fixture_rows().get(name, [])).all_problems(), [])

    def test_what_a_page_lacks(self):
        rows = fixture_rows()
        cases = (
            ("the last page's text", without(rows, "Control", Dialog_="Installed", Control="Done"),
             "last page Installed ('Installed') says nothing of 'new console'"),
            ("the progress bar", without(rows, "Control", Dialog_="Installing", Control="Bar"),
             "progress page Installing ('Installing') has no ProgressBar subscribed to SetProgress"),
            ("the bar's subscription", without(rows, "EventMapping", Dialog_="Removing", Event="SetProgress"),
             "progress page Removing ('Removing') has no ProgressBar subscribed to SetProgress"),
            ("the line of progress", without(rows, "EventMapping", Dialog_="Installing", Event="ActionText"),
             "progress page Installing ('Installing') has no line of text subscribed to ActionText"),
            ("a modal page of progress", changed(rows, "Dialog", {"Attributes": "3"}, Dialog="Installing"),
             "progress page Installing ('Installing') waits for a button"),
            ("a modeless last page", changed(rows, "Dialog", {"Attributes": "1"}, Dialog="Removed"),
             "last page Removed ('Removed') is modeless"),
            ("the Cancel button", without(rows, "Control", Dialog_="First", Control="Cancel"),
             "first page First ('Install') has no Cancel button"),
            ("what Install does", without(rows, "ControlEvent", Dialog_="First", Control_="Install"),
             "first page First ('Install') has a Install button that ends nothing"),
            ("the text for every user", without(rows, "ControlCondition", Control_="Machine"),
             "first page First ('Install') says nothing of '[MACHINEFOLDER]'"),
            ("the user's text hidden for every user", without(rows, "ControlCondition", Control_="User"),
             "the first page for every user speaks of [INSTALLFOLDER]"),
            ("the last page of a removal", without(rows, "InstallUISequence", Action="Removed"),
             "the pages shown when REMOVE = \"ALL\": ['Removing'], not a progress, last"),
            ("the page of a second run", without(rows, "InstallUISequence", Action="Second"),
             "the pages shown when Installed AND NOT REMOVE AND NOT REINSTALL: [], not a maintenance"),
            ("Repair", without(rows, "Control", Dialog_="Second", Control="Repair"),
             "maintenance page Second ('Installed already') has no Repair button"),
            ("the last page of a repair", without(rows, "InstallUISequence", Action="Repaired"),
             "the pages shown when Installed AND REINSTALL: ['Repairing'], not a progress, last"),
            ("Cancel while it installs", without(rows, "Control", Dialog_="Installing", Control="Cancel"),
             "progress page Installing ('Installing') has no Cancel button"),
            ("what Options does", without(rows, "ControlEvent", Dialog_="First", Control_="Options"),
             "first page First ('Install') has a Options... button that ends nothing"),
            ("the question before Cancel", changed(rows, "ControlEvent", {"Event": "EndDialog", "Argument": "Exit"},
                                                   Dialog_="Repairing", Control_="Cancel"),
             "progress page Repairing ('Repairing') has a Cancel that asks nothing first"),
            ("a question that does not wait", changed(rows, "Dialog", {"Attributes": "1"}, Dialog="Sure"),
             "progress page Installing ('Installing') asks on Sure, which is modeless"),
            ("a Yes that does not cancel", changed(rows, "ControlEvent", {"Argument": "Return"},
                                                   Dialog_="Sure", Control_="Yes"),
             "progress page Installing ('Installing') asks on Sure, whose Yes does not only end it with Exit"),
            ("a No that cancels", changed(rows, "ControlEvent", {"Argument": "Exit"}, Dialog_="Sure", Control_="No"),
             "progress page Removing ('Removing') asks on Sure, whose No does not only end it with Return"),
            ("Enter on the question's Yes", changed(rows, "Dialog", {"Control_Default": "Yes"}, Dialog="Sure"),
             "progress page Installing ('Installing') asks on Sure, where Enter does not press No"),
            ("Esc on the question's Yes", changed(rows, "Dialog", {"Control_Cancel": "Yes"}, Dialog="Sure"),
             "progress page Installing ('Installing') asks on Sure, where Esc does not press No"),
        )
        for fault, faulty, problem in cases:
            with self.subTest(fault=fault):
                found = Pages(lambda name: faulty.get(name, [])).all_problems()
                self.assertTrue(any(one.startswith(problem) for one in found),
                                f"no problem that starts {problem!r} in {found}")

    def test_texts_as_they_show(self):
        for text, shown in (("{\\Heading}altsum is installed", "altsum is installed"),
                            ("&Install", "Install"), ("Apps && features", "Apps & features")):
            with self.subTest(text=text):
                self.assertEqual(plain(text), shown)


@unittest.skipIf(the_msi() is None, "no installer in build/windows (cmake --workflow --preset windows)")
@unittest.skipIf(shutil.which("msiinfo") is None, "msiinfo is missing (apt-get install msitools)")
class InstallerPages(unittest.TestCase):
    """Each page that the installer shows says what a person needs there."""

    def setUp(self):
        self.pages = Pages.of(the_msi())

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


@unittest.skipIf(the_msi() is None, "no installer in build/windows (cmake --workflow --preset windows)")
@unittest.skipIf(missing_tool() is not None, missing_tool())
class DoubleClicked(unittest.TestCase):
    """The installer, used as a person would under Wine, with its pages."""

    def setUp(self):
        # Only this run's screenshots, in a folder for each test, which
        # CTest runs side by side: those of an older run would pass for
        # pages that this one never showed.
        self.screenshots = os.path.join(SCREENSHOTS, self._testMethodName.removeprefix("test_"))
        shutil.rmtree(self.screenshots, ignore_errors=True)
        os.makedirs(self.screenshots)
        self.msi = the_msi()
        self.pages = Pages.of(self.msi)
        self.product_code = next(row["Value"] for row in table(self.msi, "Property")
                                 if row["Property"] == "ProductCode")
        work = tempfile.TemporaryDirectory(prefix="installer-ui-", dir=os.path.dirname(WINDOWS_BUILD))
        self.addCleanup(work.cleanup)
        self.work = work.name
        self.display = Display()
        self.addCleanup(self.display.end)
        self.env = dict(os.environ, WINEPREFIX=os.path.join(self.work, "prefix"), WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=", DISPLAY=self.display.name)
        self.addCleanup(self.run_quietly, ["wineserver", "-k"])
        self.run_quietly(["wineboot", "-i"], PREFIX_WAIT)
        self.run_quietly(["wineserver", "-w"], PREFIX_WAIT)
        profile = os.path.join(self.env["WINEPREFIX"], "drive_c", "users", pwd.getpwuid(os.getuid()).pw_name,
                               "AppData")
        self.user_folder = os.path.join(profile, "Local", "Programs", "altsum")
        # Where Windows Installer keeps the icon of a program installed for
        # the user, which Installed apps shows.
        self.icon_folder = os.path.join(profile, "Roaming", "Microsoft", "Installer", self.product_code)
        self.machine_folder = os.path.join(self.env["WINEPREFIX"], "drive_c", "Program Files", "altsum")

    def run_quietly(self, command, wait=STEP_WAIT, **options):
        if "input" not in options:
            options["stdin"] = subprocess.DEVNULL
        return subprocess.run(command, env=self.env, capture_output=True, timeout=wait, **options)

    def start(self, command, log):
        with open(os.path.join(self.work, log), "wb") as output:
            process = subprocess.Popen(command, env=self.env, cwd=os.path.dirname(self.msi),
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
        TITLE. Wine, rarely, ends msiexec at once, having shown nothing and
        installed nothing: such a run is made once more, saying so. One that
        installed without its page, or ends so twice, fails."""
        process = self.start(command, log)
        window = self.page(title, process, may_end=True)
        if window is None and not self.installed():
            print(f"{shlex.join(command)} ended at once, showing nothing and installing nothing, "
                  "as when Wine does not start it: running it once more", flush=True)
            process = self.start(command, f"again-{log}")
        if window is None:
            window = self.page(title, process)
        return process, window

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
                    and f"WINEPREFIX={self.env['WINEPREFIX']}".encode() in environment):
                found.append(int(entry))
        self.assertEqual(len(found), 1, f"the processes of {program} in {self.env['WINEPREFIX']}: {found}")
        return found[0]

    def installed(self):
        return os.path.exists(self.user_folder) or os.path.exists(self.machine_folder)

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
        return self.run_quietly(["wine", "cmd", "/c", "altsum"], input=b"5\n").stdout.decode(
            errors="replace")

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
        return self.run_quietly(["wine", "reg", "query", key, "/s"], text=True).stdout.replace("\r", "")

    def user_path(self):
        said = self.run_quietly(["wine", "reg", "query", r"HKCU\Environment", "/v", "PATH"], text=True).stdout
        found = re.search(r"^\s*PATH\s+REG_\w+\s+(.*?)\s*$", said, re.M)
        return [entry for entry in found.group(1).split(";") if entry] if found else []

    def installed_apps_shows_icon_and_size(self):
        """What Installed apps shows of altsum: the icon that the product
        registered (ProductIcon, the installer's copy of the Icon table's
        altsum.ico), which is the .exe's; and a size above 0 (Wine writes
        ARPSIZE as Size, and 0 as EstimatedSize, which it does not
        reckon)."""
        products = self.registry(r"HKCU\Software\Microsoft\Installer\Products")
        icon = re.search(r"^\s*ProductIcon\s+REG_SZ\s+(.*?)\s*$", products, re.M)
        self.assertIsNotNone(icon, f"altsum registered no icon: {products}")
        path = self.run_quietly(["winepath", "-u", icon.group(1)], text=True).stdout.strip()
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
        self.assertEqual([entry for entry in self.user_path() if "altsum" in entry.lower()], [],
                         "the user's PATH keeps altsum's folder")
        listed = self.run_quietly(["wine", "uninstaller", "--list"], text=True).stdout
        self.assertNotIn(self.product_code, listed, "Installed apps still lists altsum")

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
        parent = os.path.join(self.env["WINEPREFIX"], "drive_c", "Tools")
        os.makedirs(parent)
        path_before = self.user_path()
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
        self.assertEqual(self.user_path(), path_before, "the user's PATH, left out on the page of options")
        removal = self.start(["wine", "uninstaller", "--remove", self.product_code], "remove.log")
        removing, removed = self.shown(REMOVAL, REMOVAL_PAGES)
        self.progress(removing, "5-removal-progress", removal)
        self.last_page(removed, removal, "6-removal-last-page", "the uninstaller")
        self.nothing_left(chosen)

        quiet = os.path.join(parent, "quiet")
        self.quietly("/i", os.path.basename(self.msi), "INSTALLFOLDER=C:\\Tools\\quiet", "ADDTOPATH=0")
        self.assertTrue(os.path.exists(os.path.join(quiet, "altsum.exe")), f"no altsum.exe in {quiet}")
        self.assertFalse(os.path.exists(self.user_folder), f"INSTALLFOLDER was given, yet {self.user_folder} was made")
        self.assertEqual(self.user_path(), path_before, "the user's PATH, with ADDTOPATH=0")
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


class FirstPageMadeAgain(unittest.TestCase):
    """msiexec is started once more only when it ended before its first
    page, having installed nothing; and once only."""

    def first_page(self, pages, installed):
        """How often msiexec was started, and what first_page gave or the
        failure it raised, when each wait for the page gives the next of
        PAGES (None: msiexec ended first)."""
        test = DoubleClicked.__new__(DoubleClicked)
        started = []
        waits = iter(pages)

        def page(title, process, may_end=False):
            window = next(waits, None)
            if window is None and not may_end:
                raise AssertionError("msiexec ended before it showed its page")
            return window

        test.start = lambda command, log: started.append(log) or len(started)
        test.page = page
        test.installed = lambda: installed
        try:
            result = test.first_page(["msiexec"], "log", "Install altsum")
        except AssertionError as failure:
            result = str(failure)
        return len(started), result

    def test_made_again_only_when_it_ended_at_once_having_installed_nothing(self):
        ended = "msiexec ended before it showed its page"
        # pages, installed, starts, what first_page gives
        cases = [(["window"], False, 1, (1, "window")),
                 ([None, "window"], False, 2, (2, "window")),
                 ([None, None], False, 2, ended),
                 ([None, None], True, 1, ended)]
        for pages, installed, starts, given in cases:
            with self.subTest(pages=pages, installed=installed):
                self.assertEqual(self.first_page(pages, installed), (starts, given))


if __name__ == "__main__":
    unittest.main()

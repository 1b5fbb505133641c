# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""The Windows installer's pages, read from its own tables (the Dialog,
Control, ControlCondition, ControlEvent, EventMapping, ActionText and
InstallUISequence tables that cmake/msi-package.cmake writes): which pages
the full UI shows when it installs, runs again, repairs and removes, in
their order, and what each of them lacks of what a person needs there, in
each scope. test_fixture_pages.py holds the reading to its verdicts;
test_fixture_installer.py and test_installer_ui.py read the installers that
msi-package.cmake makes."""
import re

from package.comparisons import msi_table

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
# What a control's or a component's condition may ask, and its value in
# each scope: the scope, whether the folder goes on PATH (by default it
# does), and whether it is a removal (it is an install).
CONDITION_TERMS = {"ALLUSERS = 1": "every_user", 'ADDTOPATH = "1"': "True", 'REMOVE = "ALL"': "False"}
# A control's attribute that shows each & of its text as it is (NoPrefix):
# without it, an & gives the letter after it as the control's access key,
# underlined, and && shows one &.
NO_PREFIX = 131072


def unstyled(text):
    """A control's text without its style prefix ({\\Style} or {&Style})."""
    return re.sub(r"\{[\\&][^}]*\}", "", text)


def plain(text):
    """A control's text as it shows: no style prefix, no access key's &."""
    return re.sub(r"&(.)", r"\1", unstyled(text))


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
        return cls(lambda name: msi_table(msi, name))

    def all_problems(self):
        """What each page lacks, for an install and a removal and in each
        scope, and the texts of every page: the whole reading."""
        found = [problem for dialog in self.dialogs for problem in self.access_keys_in_texts(dialog)]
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

    def access_keys_in_texts(self, dialog):
        """The texts of DIALOG to which an & gives an access key: a text
        has none, so each & that it shows is written &&, unless the control
        shows its text as it is."""
        return [f"page {dialog} ({self.title(dialog)!r}) gives its text {row['Control']} an access key, "
                f"which shows no &: {row['Text']!r} (&& shows one)"
                for row in self.controls if row["Dialog_"] == dialog and row["Type"] == "Text"
                and not int(row["Attributes"] or 0) & NO_PREFIX and "&" in unstyled(row["Text"]).replace("&&", "")]

    def shown(self, condition):
        return [row["Action"] for row in self.sequence
                if row["Action"] in self.dialogs and row["Condition"] == condition]

    def title(self, dialog):
        return self.dialogs[dialog]["Title"]

    @staticmethod
    def holds(condition, for_every_user):
        """Whether CONDITION holds in the scope, by default otherwise: it may
        ask only what CONDITION_TERMS knows, with NOT, AND, OR and
        brackets; none, or 1, always holds."""
        if condition.strip() in ("", "1"):
            return True
        words = condition
        for term, value in CONDITION_TERMS.items():
            words = words.replace(term, f" {value} ")
        words = re.sub(r"\b(NOT|AND|OR)\b", lambda word: word.group(1).lower(), words)
        if not re.fullmatch(r"[\s()]*((not|and|or|every_user|True|False)[\s()]*)+", words):
            raise AssertionError(f"a condition that asks for more than the scope, PATH and a removal: {condition}")
        return eval(words, {"every_user": for_every_user, "True": True, "False": False})

    def folders_edited(self, dialog, control, for_every_user):
        """The folders (their properties) that the button CONTROL of DIALOG
        gives the next page to edit ([FolderProperty]), in the scope."""
        return {row["Argument"] for row in self.events
                if (row["Dialog_"], row["Control_"], row["Event"]) == (dialog, control, "[FolderProperty]")
                and self.holds(row["Condition"], for_every_user)}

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




def programs_folders(msi, for_every_user):
    """The folders (their properties) that altsum.exe goes to at an install
    in the scope: those of the components of the File table's altsum.exe
    whose condition holds."""
    components = {row["Component"]: row for row in msi_table(msi, "Component")}
    found = set()
    for row in msi_table(msi, "File"):
        component = components[row["Component_"]]
        if row["FileName"].split("|")[-1] == "altsum.exe" and Pages.holds(component["Condition"], for_every_user):
            found.add(component["Directory_"])
    return found


def options_folder_problems(msi):
    """In each scope, the folder that the first page's Options gives its
    page to edit is the one that the program goes to."""
    pages = Pages.of(msi)
    problems = []
    for for_every_user, scope in ((False, "for the user alone"), (True, "for every user")):
        edited = pages.folders_edited("InstallDlg", "Options", for_every_user)
        goes = programs_folders(msi, for_every_user)
        if edited != goes or len(goes) != 1:
            problems.append(f"installing {scope}, Options edits {sorted(edited)}, the program goes to {sorted(goes)}")
    return problems

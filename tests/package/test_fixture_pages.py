# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""The reading of the installer's pages (installer_pages.py) finds each
thing that a page lacks, on the tables of a small installer, and nothing in
one that lacks nothing. No installer is needed: the tables are given as
rows."""
import unittest

from package.installer_pages import FIRST_RUN, REMOVAL, REPAIR, SECOND_RUN, Pages, plain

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
            control("Removed", "Done", "Text", "altsum is removed, and its PATH entry, as Apps && features shows."),
            # A folder, which may hold an &, shown as it is (NoPrefix).
            control("Installed", "Folder", "Text", "C:\\Tools & Games\\altsum", "131075"),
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
            ("an access key in a text", changed(rows, "Control", {"Text": "altsum is removed, as Apps & features shows."},
                                                Dialog_="Removed", Control="Done"),
             "page Removed ('Removed') gives its text Done an access key"),
            ("a text shown as it is no longer", changed(rows, "Control", {"Attributes": "3"},
                                                        Dialog_="Installed", Control="Folder"),
             "page Installed ('Installed') gives its text Folder an access key"),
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


if __name__ == "__main__":
    unittest.main()

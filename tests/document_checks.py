# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""What the documents say of the program, checked against the program
itself or against the home of each fact. Each check returns the list of
what is wrong, each with what was expected and what was found; an empty
list is a pass.

- examples: the terminal examples of the documents (README, HACKING, the
  manual page) write what the program writes, byte for byte;
- texts: the prompt and the head of the result line are the same wherever
  they are written (the documents' console example, the manual page's
  description, the benchmark's copy), and the manual page gives the status
  of each signal that ends the program;
- diagnostics: every error message that the program writes, run on an input
  that causes it, has its entry in the manual page's DIAGNOSTICS;
- listed errors: the Windows download's README.txt lists those messages,
  each of them and no other;
- downloads: the README's table of downloads names the CPUs of the table of
  Linux CPUs, for the .deb, the RPM and the tarball;
- news: the release notes, from which the packages' changelogs are made,
  begin with the version's entry;
- security: the security policy gives the maintainer's address.
"""
import os
import re
import shlex
import signal
import subprocess
import tempfile

import linux_cpus

# The manual page's escapes, as a reader sees them.
MANUAL_ESCAPES = [("\\ ", " "), ("\\(aq", "'"), ("\\-", "-"), ("\\e", "\\")]


def plain(text):
    for escape, shown in MANUAL_ESCAPES:
        text = text.replace(escape, shown)
    return text


def is_manual_page(path):
    return path.endswith((".1", ".1.in"))


def example_lines(path):
    """The lines of a document's terminal examples, as a reader sees them:
    a Markdown block indented by four (empty lines kept, other text left
    out), or the .EX blocks of a manual page."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    if is_manual_page(path):
        shown, inside = [], False
        for line in lines:
            if line in (".EX", ".EE"):
                inside = line == ".EX"
            elif inside:
                shown.append(plain(line))
        return shown
    return [line[4:] if line.startswith("    ") else line
            for line in lines if line.startswith("    ") or line == ""]


def examples(path):
    """Each example that runs: (command, the lines it shows), the command
    being a line that begins with "$ ", its lines those up to an empty line
    or the next command. A bare "$ altsum", answered by a person at a
    console, is not among them (texts checks it)."""
    found, command, shown = [], None, []
    for line in example_lines(path) + [""]:
        if line.startswith("$ ") or line == "":
            if command is not None:
                found.append((command, shown))
            command, shown = None, []
            if line.startswith("$ ") and line != "$ altsum":
                command = line[2:]
        elif command is not None:
            shown.append(line)
    return found


def run_examples(program, documents):
    """Runs each example, with `altsum` the program and, for a Windows .exe,
    `wine altsum.exe` it (with the Wine of the environment): a Windows
    program runs only the examples that run `wine altsum.exe`, any other
    only the others. Returns (how many ran, what is wrong)."""
    program = os.path.abspath(program)
    windows = program.endswith(".exe")
    checked, problems = 0, []
    with tempfile.TemporaryDirectory() as work:
        bin_folder, run_folder = os.path.join(work, "bin"), os.path.join(work, "run")
        os.mkdir(bin_folder)
        os.mkdir(run_folder)
        wrapper = os.path.join(bin_folder, "altsum")
        with open(wrapper, "w", encoding="utf-8") as f:
            f.write(f'#!/bin/sh\nexec {shlex.quote(program)} "$@"\n')
        os.chmod(wrapper, 0o755)
        os.symlink(program, os.path.join(run_folder, "altsum.exe"))
        environment = dict(os.environ, PATH=bin_folder + os.pathsep + os.environ["PATH"])
        for document in documents:
            for command, expected in examples(document):
                if ("wine altsum.exe" in command) != windows or (
                        "wine" in command and "wine altsum.exe" not in command):
                    continue
                run = subprocess.run(["sh", "-c", command], cwd=run_folder, env=environment,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT)
                got = [line.rstrip(" \t") for line in
                       run.stdout.decode("utf-8", "replace").splitlines()]
                checked += 1
                if got != expected:
                    problems.append(f"{document}: $ {command}\nexpected:\n"
                                    + "".join(f"{line}\n" for line in expected)
                                    + "got:\n" + "".join(f"{line}\n" for line in got))
    if checked == 0:
        problems.append(f"no example to run in {' '.join(documents)}")
    return checked, problems


def program_texts(program):
    """The prompt and the head of the result line, as the program writes
    them for 5."""
    output = subprocess.run([program], input=b"5\n", capture_output=True).stdout.decode()
    prompt, newline, rest = output.partition("\n")
    if not newline or not rest.endswith("3"):
        raise AssertionError(f"{program} wrote no prompt and result line for 5: {output!r}")
    return prompt, rest[:-1]


def signal_status(name):
    """The status that a shell shows for a command that the signal ends."""
    return 128 + getattr(signal, "SIG" + name)


def texts(program, manual, bench, documents):
    prompt, result_head = program_texts(program)
    problems = []
    console = ["$ altsum", f"{prompt}5", "", f"{result_head}3$"]
    for document in list(documents) + [manual]:
        lines = example_lines(document)
        starts = [i for i, line in enumerate(lines) if line == "$ altsum"]
        if not starts:
            problems.append(f"{document} has no terminal example ($ altsum)")
        for start in starts:
            shown = lines[start:start + len(console)]
            if shown != console:
                problems.append(f"{document}: its terminal example shows\n" + "\n".join(shown)
                                + "\nwhere the program writes\n" + "\n".join(console))

    with open(manual, encoding="utf-8") as f:
        manual_text = plain(f.read())
    quoted = re.findall(r'^\.RB \\\(lq "(.*)" \\\(rq', manual_text, re.MULTILINE)
    for text in (prompt, result_head):
        if text not in quoted:
            problems.append(f'{manual} does not quote "{text}", which the program writes, '
                            f"in its description (it quotes {quoted})")

    with open(bench, encoding="utf-8") as f:
        bench_text = f.read()
    if f'printf("{prompt}")' not in bench_text:
        problems.append(f'{bench} does not write the prompt "{prompt}" that the program writes')
    if f'printf("\\n{result_head}%d"' not in bench_text:
        problems.append(f'{bench} does not write the result line "{result_head}" '
                        "that the program writes")

    # The signals that end the program, as the manual page has them:
    # Ctrl-C's, a reader gone from a pipe, a file-size limit.
    flowing = manual_text.replace("\n", " ")
    for name in ("INT", "PIPE", "XFSZ"):
        status = signal_status(name)
        if not re.search(rf"SIG{name} signal[^.]*status {status} in a shell", flowing):
            problems.append(f"{manual} does not say that the SIG{name} signal ends the program, "
                            f"with status {status} in a shell")
    return problems


# The inputs that cause each of the program's errors: what it reads, from
# where, and where it writes.
ERROR_CAUSES = [
    ("empty input", b"", None),
    ("a number beyond the 32-bit range", b"2147483648\n", None),
    ("a directory as its standard input", None, None),
    ("a full disk as its standard output", b"5\n", "/dev/full"),
]


def error_messages(program):
    """(cause, the line the program writes on its standard error), for each
    cause, or what is wrong where it writes no one line of error."""
    messages, problems = [], []
    for cause, given, output in ERROR_CAUSES:
        with tempfile.TemporaryDirectory() as folder, open(output or os.devnull, "wb") as stdout:
            if given is None:
                directory = os.open(folder, os.O_RDONLY)
                try:
                    run = subprocess.run([program], stdin=directory, stdout=stdout,
                                         stderr=subprocess.PIPE)
                finally:
                    os.close(directory)
            else:
                run = subprocess.run([program], input=given, stdout=stdout,
                                     stderr=subprocess.PIPE)
        lines = run.stderr.decode("utf-8", "replace").splitlines()
        if run.returncode != 1 or len(lines) != 1:
            problems.append(f"{program}, given {cause}, exited {run.returncode} writing "
                            f"{lines}, not one line of error and status 1")
        else:
            messages.append((cause, lines[0]))
    return messages, problems


def diagnostics_entries(manual):
    """The entries of the manual page's DIAGNOSTICS, each the tag of a .TP
    paragraph, as (the text in bold, whether an argument in italics
    follows it)."""
    with open(manual, encoding="utf-8") as f:
        text = f.read()
    section = re.search(r"^\.SH DIAGNOSTICS\n(.*?)^\.SH ", text, re.MULTILINE | re.DOTALL)
    lines = (section.group(1) if section else "").splitlines()
    entries = []
    for previous, line in zip(lines, lines[1:]):
        if previous != ".TP":
            continue
        macro, _, arguments = line.partition(" ")
        if macro == ".B":
            entries.append((plain(arguments.replace('"', "")), False))
        elif macro == ".BI":
            words = shlex.split(plain(arguments))
            entries.append((words[0], len(words) > 1))
    return entries


def gives(entry, message):
    """Whether an ENTRY of a list of errors, (its text, whether a reason
    follows it), is MESSAGE."""
    text, reason = entry
    return message == text or (reason and message.startswith(text) and len(message) > len(text))


def diagnostics(program, manual):
    messages, problems = error_messages(program)
    entries = diagnostics_entries(manual)
    for cause, message in messages:
        if not any(gives(entry, message) for entry in entries):
            shown = "".join(f"\n  {bold}{' REASON' if reason else ''}" for bold, reason in entries)
            problems.append(f'"{message}", which the program writes given {cause}, is not in '
                            f"the DIAGNOSTICS of {manual}, which has:{shown}")
    return problems


def listed_errors(program, readme):
    """The errors that README (the Windows download's README.txt) lists,
    each a line "altsum: ..." of its own, ending in REASON where the C
    library's text follows, are the messages that the program writes, each
    of them."""
    messages, problems = error_messages(program)
    with open(readme, encoding="utf-8") as f:
        listed = [line.strip() for line in f if line.strip().startswith("altsum: ")]
    entries = {line: (line.removesuffix("REASON"), line.endswith(" REASON")) for line in listed}
    for cause, message in messages:
        if not any(gives(entry, message) for entry in entries.values()):
            problems.append(f'"{message}", which the program writes given {cause}, is not among the errors '
                            f"that {readme} lists: {listed}")
    for line, entry in entries.items():
        if not any(gives(entry, message) for _, message in messages):
            problems.append(f'{readme} lists "{line}", which the program does not write')
    return problems


# The README's rows of downloads for Linux, by the start of their file's
# name, and the column of the table of Linux CPUs that each names.
DOWNLOAD_ROWS = [
    ("altsum_<version>_<arch>.deb", "deb"),
    ("altsum-<version>-1.<arch>.rpm", "rpm"),
    ("altsum-<version>-<cpu>-linux.tar.gz", "processor"),
]


def readme_cpus(readme_text, file_name):
    """The CPUs that the README's row of file_name names: in backquotes
    after the word "names" in its second cell, remarks in brackets aside;
    None where there is no such row."""
    for line in readme_text.splitlines():
        if line.startswith(f"| `{file_name}`"):
            cell = re.sub(r"\([^)]*\)", "", line.split("|")[2])
            cell = re.sub(r".*names[:,]", "", cell)
            return sorted(re.findall(r"`([^`]*)`", cell))
    return None


def downloads(readme, reader=linux_cpus.READER):
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    table = linux_cpus.rows(reader)
    problems = []
    for file_name, column in DOWNLOAD_ROWS:
        named = readme_cpus(text, file_name)
        expected = sorted(cpu[column] for cpu in table if cpu[column])
        if named is None:
            problems.append(f"{readme} has no row for {file_name}")
        elif named != expected:
            problems.append(f"the row of {file_name} in {readme} names {' '.join(named)} "
                            f"where the table of Linux CPUs' column {column} has "
                            f"{' '.join(expected)}")
    return problems


def news(version, notes):
    with open(notes, encoding="utf-8") as f:
        releases = re.findall(r"^## (\S+) \(", f.read(), re.MULTILINE)
    if not releases:
        return [f"{notes} has no release: its entries are headed '## VERSION (YYYY-MM-DD)'"]
    if releases[0] != version:
        return [f"{notes} begins with the entry of {releases[0]}, not of {version}, the version "
                "in project(): add its entry at the top"]
    return []


def security(maintainer, policy):
    address = re.search(r"<([^<>@\s]+@[^<>\s]+)>", maintainer)
    if not address:
        return [f"the maintainer, {maintainer!r}, has no address in angle brackets"]
    with open(policy, encoding="utf-8") as f:
        given = re.findall(r"[^\s<>()\[\]`'\",;]+@[^\s<>()\[\]`'\",;]+", f.read())
    if address.group(1) not in (found.rstrip(".") for found in given):
        return [f"{policy} does not give the maintainer's address, {address.group(1)} (it gives {given or 'none'})"]
    return []

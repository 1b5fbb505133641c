# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""A table of Linux CPUs of a test's own, read by copies of the real
readers (cmake/linux-cpus.sh and cmake/linux-cpus.cmake), which take the
table beside them."""
import os
import shutil

import linux_cpus


def write_table(folder, columns, rows):
    """Writes rows (dicts by column, "" for none) as linux-cpus.txt in
    folder, beside copies of the readers; returns the shell reader's path."""
    for reader in ("linux-cpus.sh", "linux-cpus.cmake"):
        shutil.copy(os.path.join(os.path.dirname(linux_cpus.READER), reader), folder)
    lines = ["# A comment, which the reader passes over.", " | ".join(columns)]
    lines += [" | ".join(row[name] or "-" for name in columns) for row in rows]
    with open(os.path.join(folder, "linux-cpus.txt"), "w", encoding="utf-8") as table:
        table.write("\n".join(lines) + "\n")
    return os.path.join(folder, "linux-cpus.sh")

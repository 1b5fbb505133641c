# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""The baseline check (baseline_attributes.py) fails, naming the row, for a
CPU family that it does not know, and for a program built past the
baseline; and passes one built with the compiler's defaults."""
import os
import shutil
import subprocess
import tempfile
import unittest

import baseline_attributes
import linux_cpus


class BaselineAttributes(unittest.TestCase):
    def setUp(self):
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        self.work = work.name

    def program(self, triple, package, *flags):
        if shutil.which(f"{triple}-gcc") is None:
            self.skipTest(f"no {triple}-gcc (apt-get install {package})")
        path = os.path.join(self.work, "program" + "".join(flags).replace("=", "-"))
        subprocess.run([f"{triple}-gcc", *flags, "-c", "-x", "c", "-", "-o", path],
                       input=b"int main(void) { return 0; }\n", check=True)
        return path

    def test_a_family_that_it_does_not_know(self):
        self.assertEqual(baseline_attributes.check("sparc64", "sparc64-linux-gnu", ["altsum"]),
                         ["the row sparc64 is of a CPU family (sparc64-linux-gnu) whose baseline "
                          "this check does not know: say in baseline_attributes.py what its "
                          "objects record"])

    def test_programs_built_for_the_baseline_and_past_it(self):
        # case: row, flags past the baseline
        cases = [("armhf", ["-march=armv8-a", "-mfpu=neon-fp-armv8"]), ("mipsel", ["-mdsp"]),
                 ("riscv64", ["-march=rv64gcv"])]
        for row, past in cases:
            with self.subTest(row):
                cpu = linux_cpus.row("deb", row)
                triple, package = cpu["triple"], cpu["toolchain"]
                baseline = self.program(triple, package)
                self.assertEqual(baseline_attributes.check(row, triple, [baseline]), [])
                drifted = self.program(triple, package, *past)
                problems = baseline_attributes.check(row, triple, [baseline, drifted])
                self.assertEqual(len(problems), 1, problems)
                self.assertIn(f"row {row}: {drifted} records other attributes than "
                              f"{triple}-gcc's defaults", problems[0])


if __name__ == "__main__":
    unittest.main()

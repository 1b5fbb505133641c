# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""The hardening check (hardening.py) on small builds of this machine's
own: one compiled and linked with all of Debian's hardening passes; one
whose compile command lacks a flag of Debian's, or that is linked without
one of its marks, fails, saying which."""
import json
import os
import subprocess
import tempfile
import unittest

import hardening
import tools

NEEDED = ("dpkg-buildflags", "dpkg-architecture", "g++", "readelf")


def debian(kind):
    environment = dict(os.environ, DEB_BUILD_MAINT_OPTIONS="hardening=+all")
    return subprocess.run(["dpkg-buildflags", "--get", kind], env=environment, check=True,
                          capture_output=True, text=True).stdout.split()


class HardeningCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        missing = tools.lacking(*NEEDED)
        if missing:
            raise unittest.SkipTest(missing)
        cls.deb = subprocess.run(["dpkg", "--print-architecture"], check=True,
                                 capture_output=True, text=True).stdout.strip()
        cls.triple = subprocess.run(["dpkg-architecture", "-qDEB_HOST_GNU_TYPE"], check=True,
                                    capture_output=True, text=True).stdout.strip()
        cls.work = tempfile.TemporaryDirectory()
        cls.compile_flags = debian("CXXFLAGS") + debian("CPPFLAGS") + ["-fPIE"]
        cls.main = os.path.join(cls.work.name, "main.cpp")
        with open(cls.main, "w", encoding="utf-8") as f:
            f.write("int main() { return 0; }\n")
        cls.object = os.path.join(cls.work.name, "main.o")
        subprocess.run(["g++", *cls.compile_flags, "-c", "-o", cls.object, cls.main], check=True)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def build(self, name, compile_flags, link_flags):
        """A build folder whose compile database has src/main.cpp's command
        with compile_flags, and the program linked with link_flags."""
        folder = os.path.join(self.work.name, name)
        os.makedirs(folder)
        source = os.path.join(self.work.name, "src", "main.cpp")
        with open(os.path.join(folder, "compile_commands.json"), "w", encoding="utf-8") as f:
            json.dump([{"directory": folder, "file": source,
                        "command": " ".join(["c++", *compile_flags, "-c", source])}], f)
        subprocess.run(["g++", *link_flags, "-o", os.path.join(folder, "altsum"), self.object],
                       check=True)
        return folder

    def problems(self, folder):
        return (hardening.compile_flags(folder, self.deb, self.triple) +
                hardening.hardened_program(os.path.join(folder, "altsum"), self.deb, self.triple))

    def test_a_build_with_all_of_debians_hardening(self):
        folder = self.build("hardened", self.compile_flags, debian("LDFLAGS") + ["-pie"])
        self.assertEqual(self.problems(folder), [])

    def test_a_build_without_one_of_its_marks(self):
        fortify = next(flag for flag in self.compile_flags if flag.startswith("-D_FORTIFY_SOURCE="))

        def without(flag):
            return [kept for kept in self.compile_flags if kept != flag]

        # case, compile flags, link flags, the reason
        cases = [
            ("no-stack-protector", without("-fstack-protector-strong"), debian("LDFLAGS") + ["-pie"],
             "compiled without -fstack-protector-strong"),
            ("no-fortify", without(fortify), debian("LDFLAGS") + ["-pie"],
             f"compiled without {fortify}"),
            ("no-pic", without("-fPIE"), debian("LDFLAGS") + ["-pie"],
             "compiled without -fPIC or -fPIE"),
            ("no-immediate-binding", self.compile_flags, ["-Wl,-z,relro", "-pie"],
             "has no immediate binding (-Wl,-z,now)"),
            ("no-relro", self.compile_flags, ["-Wl,-z,norelro", "-Wl,-z,now", "-pie"],
             "has no RELRO segment (-Wl,-z,relro)"),
            ("no-pie", self.compile_flags, debian("LDFLAGS") + ["-no-pie"],
             "is not position-independent"),
        ]
        for name, compile_flags, link_flags, reason in cases:
            with self.subTest(name):
                problems = self.problems(self.build(name, compile_flags, link_flags))
                self.assertTrue(any(reason in problem for problem in problems),
                                f"expected a failure saying {reason!r}; got {problems}")

    def test_a_protection_whose_marks_it_does_not_know(self):
        folder = self.build("unknown-protection", self.compile_flags, debian("LDFLAGS") + ["-pie"])
        problems = hardening.hardened_program(os.path.join(folder, "altsum"), self.deb,
                                              self.triple, "-mshadow-stack")
        self.assertIn(f"{folder}/altsum has a control-flow protection, -mshadow-stack, whose "
                      "marks this does not know", problems)


if __name__ == "__main__":
    unittest.main()

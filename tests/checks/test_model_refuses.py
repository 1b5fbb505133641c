# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""model_refuses.py's verdicts, its failing ones above all: a stand-in
emulator runs a stand-in probe, which does, as each model, what the case
says, and the check must pass, or fail saying why, as the case expects."""
import os
import tempfile
import unittest

import model_refuses

# "emulator -cpu MODEL PROBE [beyond]" runs the probe with MODEL in its
# environment.
EMULATOR = """#!/bin/sh
[ "$1" = -cpu ] || exit 2
MODEL=$2 && export MODEL && shift 2
exec "$@"
"""
# Asked for nothing, the probe does what NOTHING says; asked for the
# instruction, what BASELINE or CAPABLE says, by the model it runs as.
# "exit N" exits N; a signal's name ends it by that signal.
PROBE = """#!/bin/sh
if [ "$#" -eq 0 ]; then does=$NOTHING; elif [ "$MODEL" = baseline ]; then does=$BASELINE; else does=$CAPABLE; fi
case $does in
exit*) exit "${does#exit }" ;;
*) kill -s "$does" $$ ;;
esac
"""

# case: what the probe does asked for nothing, as the baseline, as a
# capable model; and the reason the check gives (None: it passes)
CASES = [
    ("refused with SIGILL, run by the capable model", "exit 0", "ILL", "exit 0", None),
    ("refused with SIGFPE, run by the capable model", "exit 0", "FPE", "exit 0", None),
    ("run by the baseline model", "exit 0", "exit 0", "exit 0",
     "baseline ran the instruction beyond the baseline: it takes what the baseline lacks"),
    ("a crash for another reason: SIGSEGV", "exit 0", "SEGV", "exit 0",
     "as baseline, the probe ended with signal SIGSEGV at the instruction beyond the baseline, "
     "not by SIGILL or SIGFPE"),
    ("a crash for another reason: SIGABRT", "exit 0", "ABRT", "exit 0",
     "as baseline, the probe ended with signal SIGABRT at the instruction"),
    ("an exit with a failure", "exit 0", "exit 1", "exit 0",
     "as baseline, the probe ended with status 1 at the instruction"),
    ("refused by the capable model too", "exit 0", "ILL", "ILL",
     "as capable, which has it, the instruction beyond the baseline ended the probe with "
     "signal SIGILL: it is not the instruction that the table means"),
    ("a probe that fails when asked for nothing", "exit 1", "ILL", "exit 0",
     "as baseline, the probe ended with status 1 without running the instruction"),
]


class ModelRefuses(unittest.TestCase):
    def test_each_case(self):
        with tempfile.TemporaryDirectory() as work:
            for name, text in (("emulator", EMULATOR), ("probe", PROBE)):
                with open(os.path.join(work, name), "w", encoding="utf-8") as f:
                    f.write(text)
                os.chmod(os.path.join(work, name), 0o755)
            for name, nothing, baseline, capable, reason in CASES:
                with self.subTest(name):
                    os.environ.update(NOTHING=nothing, BASELINE=baseline, CAPABLE=capable)
                    problem = model_refuses.check(os.path.join(work, "probe"), "baseline",
                                                  "capable", [os.path.join(work, "emulator")])
                    if reason is None:
                        self.assertIsNone(problem)
                    else:
                        self.assertIsNotNone(problem, f"it passed; it had to fail saying {reason!r}")
                        self.assertIn(reason, problem)

    def tearDown(self):
        for variable in ("NOTHING", "BASELINE", "CAPABLE"):
            os.environ.pop(variable, None)


if __name__ == "__main__":
    unittest.main()

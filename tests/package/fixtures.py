# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""What the fixture tests share: the verdicts that a check must give."""
from package.release import Fault


def assert_verdicts(test, check, cases):
    """CASES: (what, arguments, None where CHECK must pass, or a regular
    expression that its Fault must match), each a subtest of TEST."""
    for what, args, reason in cases:
        with test.subTest(what):
            if reason is None:
                check(*args)
            else:
                with test.assertRaisesRegex(Fault, reason, msg=f"the check passed {what}"):
                    check(*args)

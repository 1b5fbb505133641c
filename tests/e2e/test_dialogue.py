# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""The dialogue through pipes: each row's input, and the exact bytes that the
program must write to standard output and standard error, and its status."""

from e2e import program
from e2e.program import NO_NUMBER, OUT_OF_RANGE


def setUpModule():
    program.require_configuration()


# name, input, the digits after "= " of the result line
NUMBERS = [
    ("five", b"5\n", "3"),
    ("no_line_end", b"5", "3"),
    ("windows_line_end", b"5\r\n", "3"),
    ("after_empty_lines", b"\n\n5\n", "3"),
    ("after_windows_empty_lines", b"\r\n\r\n7\r\n", "4"),
    ("after_blanks_and_tabs", b" \t \v\f 5\n", "3"),
    ("plus_sign", b"+7\n", "4"),
    ("negative", b"-3\n", "0"),
    ("zero", b"0\n", "0"),
    ("letters_after", b"42abc\n", "-21"),
    ("only_first_number", b"4 9\n", "-2"),
    ("leading_zeros", b"000012\n", "-6"),
    ("even_count", b"100\n", "-50"),
    ("smallest", b"-2147483648\n", "0"),
    ("largest", b"2147483647\n", "1073741824"),
    ("long_white_space_run", b" " * (1 << 20) + b"11", "6"),
]

# name, input, the message after "altsum: "
ERRORS = [
    ("empty_input", b"", NO_NUMBER),
    ("white_space_only", b" \n\t\n", NO_NUMBER),
    ("letters", b"abc\n", NO_NUMBER),
    ("sign_alone", b"+\n", NO_NUMBER),
    ("space_after_sign", b"- 5\n", NO_NUMBER),
    ("two_signs", b"+-5\n", NO_NUMBER),
    ("just_above_range", b"2147483648\n", OUT_OF_RANGE),
    ("just_below_range", b"-2147483649\n", OUT_OF_RANGE),
    ("would_wrap_to_5", b"4294967301\n", OUT_OF_RANGE),
    ("a_digit_past_the_largest", b"21474836470\n", OUT_OF_RANGE),
    ("a_digit_past_the_smallest", b"-21474836480\n", OUT_OF_RANGE),
    ("hundred_nines", b"9" * 100 + b"\n", OUT_OF_RANGE),
]


def expect(test, input, out, err, status):
    outcome = program.run(input)
    test.assertEqual(outcome.out, out, "standard output")
    test.assertEqual(outcome.err, err, "standard error")
    test.assertEqual(outcome.status, status, "exit status")


class Numbers(program.Case):
    """A run that reads a number writes the prompt and the result line, no
    more, and exits 0."""


class Errors(program.Case):
    """A run that cannot read a number writes the prompt, then one error
    line on standard error, and exits 1."""


for name, input, result in NUMBERS:
    setattr(Numbers, f"test_{name}",
            lambda self, input=input, result=result:
            expect(self, input, program.result_output(result), b"", 0))

for name, input, message in ERRORS:
    setattr(Errors, f"test_{name}",
            lambda self, input=input, message=message:
            expect(self, input, program.PROMPT, program.error_line(message), 1))

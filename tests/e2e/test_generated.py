# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""Generated inputs, the same in every run (a fixed seed and count), each
checked against a model of how the program reads n and what it writes: white
space of each kind, an optional sign, digits of any length, then any bytes.
A failure names its input, shortened to the shortest prefix that still
fails."""
import random
import unittest

from e2e import program
from e2e.program import NO_NUMBER, OUT_OF_RANGE

SEED = 41
COUNT = 100
WHITE_SPACE = b" \t\n\v\f\r"


def setUpModule():
    program.require_configuration()


def alternating_sum(n):
    if n <= 0:
        return 0
    return (n + 1) // 2 if n % 2 else -n // 2


def read(input):
    """The number that the program reads from input, or None: white space is
    skipped, one sign taken, then the whole run of digits; the rest is not
    read."""
    rest = input.lstrip(WHITE_SPACE)
    negative = rest[:1] == b"-"
    if rest[:1] in (b"+", b"-"):
        rest = rest[1:]
    digits = rest[:len(rest) - len(rest.lstrip(b"0123456789"))]
    if not digits:
        return None
    return -int(digits) if negative else int(digits)


def expected(input):
    """What the program must write to standard output and standard error,
    and its status, for input: the number read must be a 32-bit one."""
    n = read(input)
    if n is None:
        return program.PROMPT, program.error_line(NO_NUMBER), 1
    if not -2**31 <= n < 2**31:
        return program.PROMPT, program.error_line(OUT_OF_RANGE), 1
    return program.result_output(str(alternating_sum(n))), b"", 0


# The ends of the 32-bit range and what lies just beyond them, with their
# signs. The largest, whose sum takes longest, is left to the dialogue's table.
ENDS = [b"-2147483648", b"-2147483649", b"2147483648", b"+2147483648", b"4294967296",
        b"4294967301"]


def number(rng):
    """A sign and digits of every kind that matters: no digits, a few, behind
    leading zeros, far too many, and the ends of the range. Positive counts
    stay small, as the sum takes time in proportion to them."""
    kind = rng.randrange(6)
    if kind == 4:
        return rng.choice(ENDS)
    if kind == 5:
        return b"-" + str(rng.randrange(10**9, 2**31)).encode()
    sign = rng.choice([b"", b"", b"+", b"-"])
    if kind == 0:
        return sign
    if kind == 1:
        return sign + str(rng.randrange(1000)).encode()
    if kind == 2:
        return sign + b"0" * rng.randrange(1, 40) + str(rng.randrange(10**6)).encode()
    return sign + str(rng.randrange(10**10, 10**40)).encode()


def generated(rng):
    """An input, as its white space, its number and what comes after: nothing,
    any bytes, or what could continue the number."""
    white_space = bytes(rng.choice(WHITE_SPACE) for _ in range(rng.randrange(4)))
    rest = rng.choice([
        b"",
        bytes(rng.randrange(256) for _ in range(rng.randrange(1, 8))),
        rng.choice([b"+", b"-", b" ", b""]) + str(rng.randrange(100)).encode(),
    ])
    return white_space, number(rng), rest


def inputs():
    """The inputs of every run, each as generated() makes it."""
    rng = random.Random(SEED)
    return [generated(rng) for _ in range(COUNT)]


def disagreement(input):
    """How the program's run on input differs from the model, or None."""
    out, err, status = expected(input)
    outcome = program.run(input)
    if (outcome.out, outcome.err, outcome.status) == (out, err, status):
        return None
    notes = [note for note in (program.where_spelled(out, outcome.out),
                               program.where_spelled(err, outcome.err)) if note]
    return "; ".join([f"expected {out!r} and {err!r}, status {status}; got {outcome.out!r} and "
                      f"{outcome.err!r}, status {outcome.status}", *notes])


class Generated(unittest.TestCase):
    def test_inputs_are_read_and_answered_as_the_model_says(self):
        for parts in inputs():
            input = b"".join(parts)
            if disagreement(input) is None:
                continue
            shortest = next(input[:length] for length in range(len(input) + 1)
                            if disagreement(input[:length]) is not None)
            self.fail(f"input {shortest!r} (shortened from {input!r}): {disagreement(shortest)}")

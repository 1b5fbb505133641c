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


def expected(input):
    """What the program must write to standard output and standard error,
    and its status, for input: white space is skipped, one sign taken, then
    the whole run of digits, which must stand for a 32-bit number; the rest
    is not read."""
    rest = input.lstrip(WHITE_SPACE)
    negative = rest[:1] == b"-"
    if rest[:1] in (b"+", b"-"):
        rest = rest[1:]
    digits = rest[:len(rest) - len(rest.lstrip(b"0123456789"))]
    if not digits:
        return program.PROMPT, program.error_line(NO_NUMBER), 1
    n = -int(digits) if negative else int(digits)
    if not -2**31 <= n < 2**31:
        return program.PROMPT, program.error_line(OUT_OF_RANGE), 1
    return program.result_output(str(alternating_sum(n))), b"", 0


def digits(rng):
    """Digits of every kind that matters: none, a few, behind leading zeros,
    far too many, and the ends of the range. Positive counts stay small, as
    the sum takes time in proportion to them."""
    kind = rng.randrange(6)
    if kind == 0:
        return b""
    if kind == 1:
        return str(rng.randrange(1000)).encode()
    if kind == 2:
        return b"0" * rng.randrange(1, 40) + str(rng.randrange(10**6)).encode()
    if kind == 3:
        return str(rng.randrange(10**10, 10**40)).encode()
    if kind == 4:
        return rng.choice([b"2147483648", b"2147483649", b"4294967296", b"4294967301"])
    return str(rng.randrange(10**9, 2**31)).encode()  # taken with a minus sign below


def generated(rng):
    white_space = bytes(rng.choice(WHITE_SPACE) for _ in range(rng.randrange(4)))
    number = digits(rng)
    large = number and len(number) == 10 and int(number) < 2**31
    sign = b"-" if large else rng.choice([b"", b"", b"+", b"-"])
    # After the number: nothing, any bytes, or what could continue it.
    rest = rng.choice([
        b"",
        bytes(rng.randrange(256) for _ in range(rng.randrange(1, 8))),
        rng.choice([b"+", b"-", b" ", b""]) + str(rng.randrange(100)).encode(),
    ])
    return white_space + sign + number + rest


def disagreement(input):
    """How the program's run on input differs from the model, or None."""
    out, err, status = expected(input)
    outcome = program.run(input)
    if (outcome.out, outcome.err, outcome.status) == (out, err, status):
        return None
    return (f"expected {out!r} and {err!r}, status {status}; got {outcome.out!r} and "
            f"{outcome.err!r}, status {outcome.status}")


class Generated(unittest.TestCase):
    def test_inputs_are_read_and_answered_as_the_model_says(self):
        rng = random.Random(SEED)
        for _ in range(COUNT):
            input = generated(rng)
            if disagreement(input) is None:
                continue
            shortest = next(input[:length] for length in range(len(input) + 1)
                            if disagreement(input[:length]) is not None)
            self.fail(f"input {shortest!r} (shortened from {input!r}): {disagreement(shortest)}")

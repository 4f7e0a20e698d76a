#!/usr/bin/env python3
"""Writes batch input for stakecalc-cli's benchmark and its byte comparison.

    python3 bench/cli_sheets.py realistic|malformed [LINES] [SEED] > sheets.txt

realistic: the sheets a bettor types, tote dividends with one or two places
(mostly short prices, a few long shots), two to five runners, every mode, an
amount of a few dollars to a few thousand; now and then a comment or a blank
line. malformed: every kind of line the batch refuses, in turn, with varied
fields. The same arguments give the same bytes.
"""

import random
import sys

MODES = ["bet", "return", "profit"]


def dividend(rng):
    if rng.random() < 0.85:
        value = rng.uniform(1.1, 15.0)
    else:
        value = rng.uniform(15.0, 150.0)
    places = rng.choice([1, 1, 2, 2, 2])
    return f"{value:.{places}f}"


def realistic(rng):
    roll = rng.random()
    if roll < 0.005:
        return "# next race"
    if roll < 0.01:
        return ""
    mode = rng.choice(MODES)
    amount = rng.choice([rng.randint(2, 100), rng.randint(100, 1000), rng.randint(1000, 5000)])
    runners = rng.randint(2, 5)
    return " ".join([mode, str(amount)] + [dividend(rng) for _ in range(runners)])


def malformed(rng, n):
    amount = str(rng.randint(1, 5000))
    kinds = [
        lambda: f"wager {amount} {dividend(rng)}",
        lambda: f"bet {amount}x {dividend(rng)}",
        lambda: f"return {amount}.5 {dividend(rng)}",
        lambda: f"profit {rng.randint(3, 9)}{'0' * 10} {dividend(rng)}",
        lambda: f"bet {amount} {dividend(rng)}x {dividend(rng)}",
        lambda: f"bet {amount} " + " ".join(dividend(rng) for _ in range(6)),
        lambda: f"return {amount} {dividend(rng)} inf",
        lambda: "profit",
        lambda: f"bet {amount} 2,{rng.randint(1, 9)}",
        lambda: f"return {amount} \x1b[2J{dividend(rng)}",
        lambda: f"bet {'9' * rng.randint(40, 80)}",
    ]
    return kinds[n % len(kinds)]()


def main():
    kind = sys.argv[1]
    lines = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 16)
    out = sys.stdout.buffer
    chunk = []
    for n in range(lines):
        chunk.append(realistic(rng) if kind == "realistic" else malformed(rng, n))
        if len(chunk) == 10000:
            out.write(("\n".join(chunk) + "\n").encode())
            chunk = []
    if chunk:
        out.write(("\n".join(chunk) + "\n").encode())


if __name__ == "__main__":
    main()

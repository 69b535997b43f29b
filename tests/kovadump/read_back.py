"""Reads kovadump's output back with the csv or json module and compares it
with the expected records (a JSON array of objects, keys in column order).

usage: read_back.py csv|json OUTPUT EXPECTED   -> prints "same" or the differences
"""
import csv
import json
import math
import sys


def cell_matches(cell, want):
    """A CSV cell against the JSON value it stands for."""
    if want is None:
        return cell in ("nan", "inf", "-inf")
    if isinstance(want, bool):
        return cell == ("true" if want else "false")
    if isinstance(want, int):
        return cell == str(want)
    if isinstance(want, float):
        return float(cell) == want and math.copysign(1, float(cell)) == math.copysign(1, want)
    return cell == want


def compare_csv(path, expected):
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    problems = []
    header = list(expected[0].keys()) if expected else None
    if header is not None and rows[:1] != [header]:
        problems.append("header %r, expected %r" % (rows[:1], header))
    records = rows[1:]
    if len(records) != len(expected):
        problems.append("%d records, expected %d" % (len(records), len(expected)))
    for n, (row, want) in enumerate(zip(records, expected), 1):
        values = list(want.values())
        if len(row) != len(values) or not all(cell_matches(c, w) for c, w in zip(row, values)):
            problems.append("record %d: %r, expected %r" % (n, row, values))
    return problems


def same_value(got, want):
    if isinstance(want, float) and isinstance(got, (int, float)) and not isinstance(got, bool):
        return float(got) == want and math.copysign(1, float(got)) == math.copysign(1, want)
    return type(got) is type(want) and got == want


def compare_json(path, expected):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    problems = []
    if lines[-1] != "":
        problems.append("the last line has no line feed")
    records = [json.loads(line) for line in lines if line]
    if len(records) != len(expected):
        problems.append("%d records, expected %d" % (len(records), len(expected)))
    for n, (got, want) in enumerate(zip(records, expected), 1):
        if list(got.keys()) != list(want.keys()) or not all(same_value(got[k], want[k]) for k in want):
            problems.append("record %d: %r, expected %r" % (n, got, want))
    return problems


def main():
    kind, output, expected_path = sys.argv[1:4]
    with open(expected_path, encoding="utf-8") as f:
        expected = json.load(f)
    problems = compare_csv(output, expected) if kind == "csv" else compare_json(output, expected)
    print("\n".join(problems) if problems else "same")


main()

#!/usr/bin/env python3
"""Prints why the tests of the last CTest run failed, in a few lines each.

A failing test program of the user-interface tests writes thousands of lines of log before and
after its failure, so the failure itself is easily lost in the middle of CTest's output. This
reads CTest's log of the last run (Testing/Temporary/LastTest.log of the build folder) and
prints, for each failed test (and for each test that failed and passed when run again), only
the failure blocks of GoogleTest (from "...: Failure" to the test's "[  FAILED  ]" line),
sanitizer reports and time-outs, at most a few dozen lines per test. scripts/test.sh runs it
after every `ctest`, so that these lines are the last a CI log shows.

usage: scripts/test-failures.py BUILD_FOLDER
"""

import pathlib
import re
import sys

BLOCK_LINES = 30  # the most lines kept of one failure block
TEST_LINES = 80   # the most lines kept of one failed test
NOISE = re.compile(r"^(Log: |This plugin does not support|QStandardPaths: |-+$)")
FAILURE = re.compile(r"(: Failure$|^\[  FAILED  \]|ERROR: \w+Sanitizer|: runtime error: |"
                     r"WARNING: ThreadSanitizer|^Timeout|Segmentation fault|Aborted)")


def tests_of(log: str):
    """Splits CTest's log into (name, output lines, result line) per test run."""
    entry = re.compile(r"^\d+/\d+ Test: (.+)$", re.M)
    starts = [(m.start(), m.group(1)) for m in entry.finditer(log)]
    for index, (start, name) in enumerate(starts):
        end = starts[index + 1][0] if index + 1 < len(starts) else len(log)
        body = log[start:end]
        output = body.split("Output:\n", 1)[-1].split("<end of output>", 1)[0]
        result = "Test Passed." if ("Test Passed." in body or "Test Pass Reason" in body) else next(
            (line for line in body.splitlines() if line.startswith("Test ") and "time" not in line),
            "Test Failed.")
        yield name, output.splitlines(), result


def failure_lines(lines):
    """The failure blocks of one test's output, without the log lines around them."""
    kept = []
    block = 0
    for line in lines:
        if NOISE.match(line):
            continue
        if FAILURE.search(line):
            block = BLOCK_LINES
        if block:
            kept.append(line)
            block -= 1
            if line.startswith("[  FAILED  ]"):
                block = 0
    return kept


def main() -> int:
    if len(sys.argv) == 2 and sys.argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 0
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    log_path = pathlib.Path(sys.argv[1]) / "Testing" / "Temporary" / "LastTest.log"
    if not log_path.is_file():
        print(f"test-failures: no log of a test run at {log_path}", file=sys.stderr)
        return 1
    log = log_path.read_text(encoding="utf-8", errors="replace")
    runs = list(tests_of(log))
    last = {name: result for name, _, result in runs}
    failed = [(name, lines, result) for name, lines, result in runs if result != "Test Passed."]
    # A test run again after a failure (ctest --repeat until-pass) that then passed is
    # reported as well: it passed, but something in it depends on timing or order.
    flaky = [entry for entry in failed if last[entry[0]] == "Test Passed."]
    failed = [entry for entry in failed if last[entry[0]] != "Test Passed."]
    for title, entries in (("Tests that failed and then passed when run again", flaky),
                           ("Why the failed tests failed", failed)):
        if entries:
            print(f"\n==== {title} ====")
            report(entries)
    return 0


def report(entries):
    for name, lines, result in entries:
        kept = failure_lines(lines)
        if not kept:
            kept = [line for line in lines if not NOISE.match(line)][-20:]
        print(f"---- {name}: {result}")
        for line in kept[:TEST_LINES]:
            print(line)
        if len(kept) > TEST_LINES:
            print(f"... {len(kept) - TEST_LINES} more lines")


if __name__ == "__main__":
    sys.exit(main())

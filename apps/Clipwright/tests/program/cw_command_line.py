#!/usr/bin/env python3
"""The editor's command line, run as a user would run it: an unknown option is refused with
the usage line and status 2 before the program looks for a display or a running editor, and
a start without a display says so and ends with status 1 without a crash report.

usage: cw_command_line.py CLIPWRIGHT
"""
import os
import subprocess
import sys
import tempfile


def run(program, args, env):
    return subprocess.run([program] + args, env=env, capture_output=True, text=True, timeout=120)


def main():
    program = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory(prefix="cw-command-line.") as home:
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env.update(HOME=home, XDG_DATA_HOME=os.path.join(home, "data"), XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_RUNTIME_DIR=home)
        reports = os.path.join(home, "data", "Talvex", "CrashReports")
        cases = [
            # (name, arguments, extra environment, status, text expected on stderr)
            ("unknown long option", ["--bogus"], {}, 2, "usage: Clipwright [MOVIE...]"),
            ("unknown short option beside a file", ["movie.mp4", "-x"], {}, 2, "unknown option -x"),
            # Refused as well where a display would be found: nothing else was tried first.
            ("unknown option with a display named", ["--bogus"], {"QT_QPA_PLATFORM": "offscreen"}, 2, "usage:"),
            ("no display at all", [], {}, 1, "no display"),
            ("an X server that does not answer", ["movie.mp4"], {"DISPLAY": ":937", "QT_QPA_PLATFORM": "xcb"}, 1,
             "no display"),
        ]
        for name, args, extra, status, text in cases:
            result = run(program, args, dict(env, **extra))
            if result.returncode != status:
                failures.append(f"{name}: status {result.returncode}, expected {status}; stderr: {result.stderr!r}")
            if text not in result.stderr:
                failures.append(f"{name}: stderr lacks {text!r}: {result.stderr!r}")
            if result.stdout:
                failures.append(f"{name}: wrote to stdout: {result.stdout!r}")
        if os.path.isdir(reports) and os.listdir(reports):
            failures.append(f"crash reports written: {os.listdir(reports)}")
        result = run(program, ["--help"], env)
        if result.returncode != 0 or not result.stdout.startswith("usage: Clipwright [MOVIE...]"):
            failures.append(f"--help: status {result.returncode}, stdout {result.stdout!r}")
    for failure in failures:
        print("FAIL:", failure)
    print("command line:", "failed" if failures else "passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

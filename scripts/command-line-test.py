#!/usr/bin/env python3
"""Checks the command line of every script and tool of the tree and of the programs a person
runs by hand: each answers --help with its usage, refuses an unknown option with a message,
and in both cases ends at once without writing anything into the folder it runs in. The
screenshot programs, run without an X server, say so instead of aborting; the seed maker run
by hand finds the source tree without the test environment. The dependency
installer waits for apt's lock rather than giving up.

Usage: scripts/command-line-test.py [NAME=PROGRAM...]
  NAME=PROGRAM   a built program to check besides the scripts (CTest passes them), one of
                 render-selftest, oly_gauge_sheet, make-seeds, appkit_screenshot,
                 gdb_symbol_picker_screenshot, gui_screenshot, gfi_ui_screenshot
"""
import glob
import os
import signal
import stat
import subprocess
import sys
import tempfile

TOP = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
# Sourced by the other scripts, not run.
NOT_PROGRAMS = {"scripts/ccache-env.sh"}
# A program's operands in a valid call (in the folder it runs in), so that an unknown option
# before them is the only fault.
OPERANDS = {
    "render-selftest": ["out.png"],
    "oly_gauge_sheet": ["out.png"],
    "make-seeds": ["out"],
    "appkit_screenshot": ["out.png"],
    "gdb_symbol_picker_screenshot": ["out.png"],
    "gui_screenshot": ["popup", "out.png"],
    "gfi_ui_screenshot": ["outline", "out.png"],
}
SCREENSHOT = ("appkit_screenshot", "gdb_symbol_picker_screenshot", "gui_screenshot", "gfi_ui_screenshot")
# A script that starts a build or an installation would run for minutes.
TIME_LIMIT = 60

failures = []


def check(name, condition, message, result=None):
    if not condition:
        detail = ""
        if result is not None:
            detail = f"\n    exit {result.returncode}\n    stdout: {result.stdout[-600:]!r}\n    stderr: {result.stderr[-600:]!r}"
        failures.append(f"{name}: {message}{detail}")
    return condition


def run(command, env=None):
    """Runs the command in an empty folder; gives the result and what it left there."""
    with tempfile.TemporaryDirectory() as folder:
        # A session of its own, so that a script that went on to build or install is stopped
        # with everything it started.
        process = subprocess.Popen(command, cwd=folder, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True, start_new_session=True)
        try:
            out, err = process.communicate(timeout=TIME_LIMIT)
            result = subprocess.CompletedProcess(command, process.returncode, out, err)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            out, err = process.communicate()
            result = subprocess.CompletedProcess(command, -999, out, err + f"\nstill running after {TIME_LIMIT} s")
        left = sorted(os.listdir(folder))
    return result, left


def interpreter(path):
    if path.endswith(".py"):
        return [sys.executable, path]
    if path.endswith(".sh"):
        return ["bash", path]
    return [path]


def check_help_and_unknown_option(name, command, operands):
    result, left = run(command + ["--help"])
    check(name, result.returncode == 0, "--help does not end with 0", result)
    check(name, "usage" in (result.stdout + result.stderr).lower(), "--help prints no usage", result)
    check(name, not left, f"--help wrote {left}", result)
    result, left = run(command + ["--no-such-option"] + operands)
    check(name, result.returncode == 2, "an unknown option does not end with 2", result)
    check(name, result.stderr.strip() != "", "an unknown option is refused without a message", result)
    check(name, not left, f"an unknown option still wrote {left}", result)


def check_scripts():
    paths = sorted(glob.glob(os.path.join(TOP, "scripts", "*.sh")) + glob.glob(os.path.join(TOP, "scripts", "*.py"))
                   + glob.glob(os.path.join(TOP, "tools", "*.py")) + glob.glob(os.path.join(TOP, "tools", "*", "*.py")))
    checked = 0
    for path in paths:
        name = os.path.relpath(path, TOP)
        if name in NOT_PROGRAMS or name == "scripts/command-line-test.py":
            continue
        # A folder operand where the script takes one, so that only the option is wrong.
        check_help_and_unknown_option(name, interpreter(path), ["out"])
        checked += 1
    return checked


def check_programs(programs):
    for name, path in programs.items():
        check_help_and_unknown_option(name, [path], OPERANDS[name])
        if name == "make-seeds":
            result, left = run([path, "out", "no_such_target"])
            check(name, result.returncode == 2 and not left, f"an unknown target is not refused before writing {left}",
                  result)
            # Run by hand from the build tree: it finds the source tree's test data itself.
            env = {k: v for k, v in os.environ.items() if k not in ("TLX_SOURCE_DIR", "TLX_BUNDLE_PATH")}
            result, left = run([path, "out", "hud_component_json"], env)
            check(name, result.returncode == 0 and left == ["out"], "does not find the source tree by itself", result)
        if name in SCREENSHOT:
            env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
            result, left = run([path] + OPERANDS[name], env)
            check(name, result.returncode == 1, "without an X server it does not end with 1", result)
            check(name, "xvfb-run" in result.stderr, "without an X server it does not say how to run it", result)
            check(name, not left, f"without an X server it wrote {left}", result)


def check_install_waits_for_the_lock():
    """install-deps.sh with stand-ins for apt-get, dpkg-query, pgrep, fuser and sudo: a package
    is missing and another apt holds the locks (the package lists' one at the first update)."""
    name = "scripts/install-deps.sh"
    with tempfile.TemporaryDirectory() as bin_folder:
        log = os.path.join(bin_folder, "apt-get.log")
        stand_ins = {
            # The first update finds the package lists locked, as apt says it.
            "apt-get": f'#!/bin/sh\necho "$@" >> "{log}"\n'
                       f'if [ "$3" = update ] && [ $(grep -c update "{log}") -eq 1 ]; then\n'
                       '  echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 7 (apt-get)" >&2\n'
                       '  exit 100\nfi\n',
            "dpkg-query": "#!/bin/sh\nexit 1\n",
            "fuser": "#!/bin/sh\nexit 0\n",
            "pgrep": "#!/bin/sh\nexit 0\n",
            "sudo": '#!/bin/sh\nexec "$@"\n',
        }
        for tool, text in stand_ins.items():
            path = os.path.join(bin_folder, tool)
            with open(path, "w") as f:
                f.write(text)
            os.chmod(path, stat.S_IRWXU)
        env = dict(os.environ, PATH=bin_folder + ":" + os.environ.get("PATH", "/usr/bin:/bin"))
        result, _ = run(["bash", os.path.join(TOP, "scripts", "install-deps.sh"), "some-package"], env)
        calls = open(log).read().splitlines() if os.path.exists(log) else []
    check(name, result.returncode == 0, "fails with stand-ins that succeed", result)
    check(name, result.stdout.count("waiting") == 2, "does not say that it waits for another apt, twice", result)
    check(name, len(calls) == 3 and all("-o DPkg::Lock::Timeout=600" in call for call in calls),
          f"does not give apt-get a lock timeout, or does not try the update again: {calls}", result)
    check(name, any(call.endswith("some-package") and " install " in f" {call} " for call in calls),
          f"does not install the package: {calls}", result)


def main():
    programs = {}
    for arg in sys.argv[1:]:
        if arg in ("-h", "--help"):
            print(__doc__.strip())
            return 0
        name, _, path = arg.partition("=")
        if arg.startswith("-") or name not in OPERANDS or not path:
            print(f"command-line-test: not a NAME=PROGRAM of a known program: {arg} (see --help)", file=sys.stderr)
            return 2
        programs[name] = path
    scripts = check_scripts()
    check_programs(programs)
    check_install_waits_for_the_lock()
    for failure in failures:
        print("FAILED: " + failure)
    print(f"command-line-test: {scripts} scripts and {len(programs)} programs checked, "
          f"{len(failures)} faults")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

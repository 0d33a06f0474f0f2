#!/usr/bin/env python3
"""Checks scripts/check-standalone.py on a made-up tree of one unity unit of two files, built
by ninja: a file that leans on its unit-mate's include fails, the fixed file passes, a pass
is remembered until the file or a header of its unit changes, and a remembered pass never
hides a file broken again. Then the committed marker: a refreshed marker lets a machine with
an empty cache skip the unchanged file, while neither a stale marker nor one edited by hand
lets a broken file pass, and a failing check writes no marker. Then a unit that loads a
precompiled header: a pass is forgotten when a header the precompiled header was made from
changes.

Usage: scripts/check-standalone-test.py   (no arguments)
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

if len(sys.argv) > 1:
    if sys.argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        sys.exit(0)
    print(f"check-standalone-test: takes no arguments: {sys.argv[1]} (see --help)", file=sys.stderr)
    sys.exit(2)

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check-standalone.py")
LEANING = "int S() { std::vector<int> v(3); return static_cast<int>(v.size()); }\n"
STANDING = "#include <vector>\n" + LEANING


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def marker_cases(top, check):
    """The committed marker, read beside an empty local cache each time (a new machine)."""
    marker = os.path.join(top, "scripts", "standalone-passed.txt")
    second = os.path.join(top, "lib", "second.cpp")

    def keys():
        with open(marker) as f:
            return [line.strip() for line in f if line.strip() and not line.startswith("#")]

    steps = [
        (write(second, STANDING),
         check("the marker refreshed on a passing tree", 0, "1 keys written", ["--record-marker"], "new-1"))[1],
        check("a new machine with the refreshed marker", 0, "0 compiled", [], "new-2"),
        check("the same without the marker", 0, "1 compiled", ["--no-marker"], "new-3"),
    ]
    passed = keys()
    steps += [
        (write(second, LEANING), check("the file broken, the marker stale", 1, "lib/second.cpp", [], "new-4"))[1],
        # Edited by hand: lines that are not keys, a made-up key and the key of the passing
        # text: none of them is the key of the broken file.
        (write(marker, "not a key\n" + "0" * 64 + "\n" + "\n".join(passed) + "\n" + "A" * 64 + "\n"),
         check("the file broken, the marker edited by hand", 1, "lib/second.cpp", [], "new-5"))[1],
        check("a failing check refreshes nothing", 1, "lib/second.cpp", ["--record-marker"], "new-6")
        and "not a key" in open(marker).read(),
        (write(second, STANDING),
         check("the fixed file with the hand-edited marker", 0, "2 lines", [], "new-7"))[1],
    ]
    os.remove(marker)
    return steps


def precompiled_cases(top, check):
    """A unit that loads a precompiled header through a forced include, as the test programs
    load GoogleTest: its files compile with it, and a remembered pass is forgotten when a file
    the precompiled header was made from changes (the unit's own dependencies do not list
    those files)."""
    build = os.path.join(top, "build")
    write(os.path.join(top, "lib", "p.h"), "#pragma once\ninline int P() { return 3; }\n")
    write(os.path.join(build, "pch", "p.hxx"), f'#include "{top}/lib/p.h"\n')
    write(os.path.join(top, "lib", "third.cpp"), "int T() { return P(); }\n")
    unit = os.path.join(build, "u_unity", "unity_0.cpp")
    write(unit, '// one unit\n#include "lib/first.cpp"\n#include "lib/third.cpp"\n')
    flags = f"-I{top} -I{top}/lib -std=c++20"
    forced = f"-Winvalid-pch -include {build}/pch/p.hxx"
    write(os.path.join(build, "build.ninja"),
          "rule cxx\n"
          f"  command = c++ {flags} {forced} -MD -MF $out.d -o $out -c $in\n"
          "  depfile = $out.d\n  deps = gcc\n"
          "rule pch\n"
          f"  command = c++ {flags} -x c++-header -MD -MF $out.d -o $out -c $in\n"
          "  depfile = $out.d\n  deps = gcc\n"
          f"build pch/p.hxx.gch: pch {build}/pch/p.hxx\n"
          f"build u_unity_0.o: cxx {unit} | pch/p.hxx.gch\n")
    write(os.path.join(build, "compile_commands.json"), json.dumps(
        [{"directory": build, "command": f"/usr/bin/c++ {flags} {forced} -o u_unity_0.o -c {unit}", "file": unit}]))
    return [
        check("a file that uses the precompiled header", 0, "1 compiled"),
        check("the same file again", 0, "0 compiled"),
        (write(os.path.join(top, "lib", "p.h"), "#pragma once\ninline int P() { return 4; }\n"),
         check("a header of the precompiled header changed", 0, "1 compiled"))[1],
    ]


def main():
    with tempfile.TemporaryDirectory() as top:
        # The checker finds the tree's top from its own place: a copy of it in the made-up tree.
        os.makedirs(os.path.join(top, "scripts"))
        shutil.copy(CHECK, os.path.join(top, "scripts", "check-standalone.py"))
        build = os.path.join(top, "build")
        write(os.path.join(top, "lib", "a.h"), "#pragma once\ninline int A() { return 1; }\n")
        write(os.path.join(top, "lib", "first.cpp"), '#include <vector>\n#include "a.h"\nint F() { return A(); }\n')
        write(os.path.join(top, "lib", "second.cpp"), LEANING)
        unit = os.path.join(build, "t_unity", "unity_0.cpp")
        write(unit, '// one unit\n#include "lib/first.cpp"\n#include "lib/second.cpp"\n')
        flags = f"-I{top} -I{top}/lib -std=c++20"
        write(os.path.join(build, "build.ninja"),
              "rule cxx\n"
              f"  command = c++ {flags} -MD -MF $out.d -o $out -c $in\n"
              "  depfile = $out.d\n  deps = gcc\n"
              f"build t_unity_0.o: cxx {unit}\n")
        write(os.path.join(build, "compile_commands.json"), json.dumps(
            [{"directory": build, "command": f"/usr/bin/c++ {flags} -o t_unity_0.o -c {unit}", "file": unit}]))
        env = dict(os.environ, TLX_STANDALONE_CACHE=os.path.join(top, "cache"))

        def check(step, status, text, extra=(), cache=None):
            subprocess.run(["ninja", "-C", build], check=True, stdout=subprocess.DEVNULL)
            run_env = env if cache is None else dict(env, TLX_STANDALONE_CACHE=os.path.join(top, cache))
            result = subprocess.run([sys.executable, os.path.join(top, "scripts", "check-standalone.py"), "-j", "2",
                                     *extra, build], env=run_env, capture_output=True, text=True)
            ok = result.returncode == status and text in result.stdout + result.stderr
            if not ok:
                print(f"FAILED: {step}: exit {result.returncode} (expected {status}), wanted {text!r} in:\n"
                      f"{result.stdout}{result.stderr}")
            return ok

        steps = [
            check("a file that leans on its unit-mate's include", 1, "lib/second.cpp"),
            (write(os.path.join(top, "lib", "second.cpp"), STANDING),
             check("the file with its own include", 0, "1 compiled"))[1],
            check("the same files again", 0, "0 compiled"),
            (write(os.path.join(top, "lib", "a.h"), "#pragma once\ninline int A() { return 2; }\n"),
             check("a header of the unit changed", 0, "1 compiled"))[1],
            (write(os.path.join(top, "lib", "second.cpp"), LEANING),
             check("the file broken again", 1, "lib/second.cpp"))[1],
        ]
        steps += marker_cases(top, check)
        steps += precompiled_cases(top, check)
        passed = sum(1 for s in steps if s)
        print(f"check-standalone-test: {passed} of {len(steps)} cases pass")
        return 0 if passed == len(steps) else 1


if __name__ == "__main__":
    sys.exit(main())

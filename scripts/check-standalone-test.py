#!/usr/bin/env python3
"""Checks scripts/check-standalone.py on a made-up tree of one unity unit of two files, built
by ninja: a file that leans on its unit-mate's include fails, the fixed file passes, a pass
is remembered until the file or a header of its unit changes, and a remembered pass never
hides a file broken again. Then the committed marker: a refreshed marker lets a machine with
an empty cache skip the unchanged file, while neither a stale marker nor one edited by hand
lets a broken file pass, and a failing check writes no marker. Then a unit that loads a
precompiled header: a pass is forgotten when a header the precompiled header was made from
changes, with GCC's forced include and with clang's -include-pch (clang's dependencies name
the precompiled header itself, which is made again). Last a build compiled by
clang: the product's files (the first of a unit too) go to the product's compiler, which
alone judges them, and test code stays with the unit's compiler.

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


def clang_cases(top, check):
    """A build compiled by clang (as the test build is): a unit of test code that loads clang's
    precompiled header forgets a pass when the header's files change; a unit of product code
    and a product file that the build compiles on its own are checked file by file, the unit's
    first file included, by the product's compiler (a wrapper
    here that logs what it compiles, and that can be told to refuse)."""
    build = os.path.join(top, "build-clang")
    write(os.path.join(top, "lib", "tests", "q.h"), "#pragma once\ninline int Q() { return 3; }\n")
    write(os.path.join(build, "pch", "q.hxx"), f'#include "{top}/lib/tests/q.h"\n')
    write(os.path.join(top, "lib", "tests", "one.cpp"), "int One() { return Q(); }\n")
    write(os.path.join(top, "lib", "tests", "two.cpp"), "int Two() { return Q() + 1; }\n")
    tests_unit = os.path.join(build, "t_unity", "unity_0.cpp")
    write(tests_unit, '// one unit\n#include "lib/tests/one.cpp"\n#include "lib/tests/two.cpp"\n')
    product_unit = os.path.join(build, "p_unity", "unity_0.cpp")
    write(product_unit, '// one unit\n#include "lib/first.cpp"\n#include "lib/second.cpp"\n')
    alone = os.path.join(top, "lib", "alone.cpp")
    write(alone, "int Alone() { return 5; }\n")
    log = os.path.join(top, "product-cxx.log")
    wrapper = os.path.join(top, "bin", "product-cxx")
    write(wrapper, f'#!/bin/sh\nfor a; do case $a in *.cpp) echo "$a" >> {log};; esac; done\n'
                   f'[ -e {top}/refuse ] && [ "$1" != --version ] && exit 1\nexec g++ "$@"\n')
    os.chmod(wrapper, 0o755)
    flags = f"-I{top} -I{top}/lib -std=c++20"
    pch = f"-Winvalid-pch -Xclang -include-pch -Xclang {build}/pch/q.hxx.pch -Xclang -include -Xclang {build}/pch/q.hxx"
    write(os.path.join(build, "build.ninja"),
          "rule cxx\n"
          "  command = clang++ $flags -MD -MF $out.d -o $out -c $in\n"
          "  depfile = $out.d\n  deps = gcc\n"
          "rule pch\n"
          f"  command = clang++ {flags} -x c++-header -Xclang -emit-pch -MD -MF $out.d -o $out -c $in\n"
          "  depfile = $out.d\n  deps = gcc\n"
          f"build pch/q.hxx.pch: pch {build}/pch/q.hxx\n"
          f"build t_unity_0.o: cxx {tests_unit} | pch/q.hxx.pch\n  flags = {flags} {pch}\n"
          f"build p_unity_0.o: cxx {product_unit}\n  flags = {flags}\n"
          f"build alone.o: cxx {alone}\n  flags = {flags}\n")
    write(os.path.join(build, "compile_commands.json"), json.dumps([
        {"directory": build, "command": f"/usr/bin/clang++ {flags} {pch} -o t_unity_0.o -c {tests_unit}",
         "file": tests_unit},
        {"directory": build, "command": f"/usr/bin/clang++ {flags} -o p_unity_0.o -c {product_unit}",
         "file": product_unit},
        {"directory": build, "command": f"/usr/bin/clang++ {flags} -o alone.o -c {alone}", "file": alone}]))
    extra = ["--product-compiler", wrapper]

    def compiled():
        names = open(log).read().split() if os.path.exists(log) else []
        os.remove(log) if os.path.exists(log) else None
        return sorted(os.path.relpath(name, top) for name in names if not name.endswith("unity_0.cpp"))

    return [
        # lib/second.cpp stands alone here (the marker cases left it so).
        check("a clang build: test code with clang, the product all with its compiler", 0, "4 compiled", extra,
              folder=build) and compiled() == ["lib/alone.cpp", "lib/first.cpp", "lib/second.cpp"],
        check("the same files again", 0, "0 compiled", extra, folder=build),
        (write(os.path.join(top, "lib", "tests", "q.h"), "#pragma once\ninline int Q() { return 4; }\n"),
         check("a header of clang's precompiled header changed", 0, "1 compiled", extra, folder=build))[1]
        and compiled() == [],
        (write(os.path.join(top, "refuse"), ""),
         check("the product's compiler refuses the first file of a unit", 1, "lib/first.cpp",
               extra + ["--no-cache"], folder=build))[1],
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

        def check(step, status, text, extra=(), cache=None, folder=build):
            subprocess.run(["ninja", "-C", folder], check=True, stdout=subprocess.DEVNULL)
            run_env = env if cache is None else dict(env, TLX_STANDALONE_CACHE=os.path.join(top, cache))
            result = subprocess.run([sys.executable, os.path.join(top, "scripts", "check-standalone.py"), "-j", "2",
                                     *extra, folder], env=run_env, capture_output=True, text=True)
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
        steps += clang_cases(top, check)
        passed = sum(1 for s in steps if s)
        print(f"check-standalone-test: {passed} of {len(steps)} cases pass")
        return 0 if passed == len(steps) else 1


if __name__ == "__main__":
    sys.exit(main())

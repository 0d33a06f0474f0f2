#!/usr/bin/env python3
"""Fails when a source file compiles only inside its unity translation unit.

The test build (TLX_UNITY=ON) compiles a few files at a time as one translation unit, so a
file that forgets an include still compiles there when a file before it in the same unit
includes the header. The release build of scripts/run.sh compiles file by file and then
fails. This check compiles every source file of a unity unit on its own, with the flags of
its unit from the build's compile_commands.json, syntax only (no code generation), in
parallel. Run it after the build: generated headers must exist.

The product's own files (libraries, tools and the two programs: everything outside tests/,
fuzz/ and bench/) are compiled with the product's compiler, GCC (that of scripts/run.sh; the
--product-compiler option), where the test build compiles them with another one (clang): so
every product file is compiled by GCC in CI: no other build there uses GCC (the
ThreadSanitizer build compiles with clang too). Those files are checked all, the first file
of a unit and the files the test build compiles on their own included, and so is the code the
build generates for the libraries (the FIT profile table, the protobuf messages, the XML
schema bindings; not Qt's moc output). Test code is checked with the unit's own compiler and
its precompiled header.

The first file of a test unit is skipped (nothing comes before it, so the unit already
compiled it as it stands alone), and so is a file whose last check passed with the same
compiler, flags, text and headers: the headers are those the build recorded for the file's unit (ninja's
dependency log), a superset of those the file reads alone, and, for a unit that loads a
precompiled header through a forced include (the test programs' GoogleTest and GoogleMock),
the files that header was compiled from. A file is compiled with its unit's flags, the
forced include and its precompiled header too, as the build compiles it. The key names files
below the tree's top and the build folder relative to them, so it is the same in every clone.

Passes are remembered in two places, and a file whose key is in either is not compiled:
- the local cache: empty files named by the key, in $TLX_STANDALONE_CACHE, else
  $XDG_CACHE_HOME/talvex-standalone (~/.cache/talvex-standalone), shared by every clone of
  the tree on the machine; those unused for 30 days go;
- the committed marker, scripts/standalone-passed.txt: the keys of every file that passed on
  the tree as it was last refreshed, so that a new machine (CI starts with an empty cache)
  compiles only the files that changed since, or whose unit's flags or headers changed.
A key is a digest of everything the file's check depends on, so a stale marker only costs
time: a changed file, flag or header gives a new key that no marker holds, and the file is
compiled. A line that is not a key is ignored (and reported), so a hand-edited marker cannot
let a file pass either; only --record-marker writes keys, and only those of a check that
passed as a whole.

Refreshing the marker before landing (in the CI configuration, with the build folder built):
  cmake -C scripts/test-build.cmake -S . -B build/test -G Ninja && cmake --build build/test
  python3 scripts/check-standalone.py --record-marker build/test
  git add scripts/standalone-passed.txt
The refresh checks every file not already remembered, and writes the marker only when every
file passed. Branches that refresh it merge by the union of their lines (.gitattributes):
extra keys cost nothing and pass nothing that has changed.

Usage: scripts/check-standalone.py [-j JOBS] [--no-cache] [--no-marker] [--marker FILE]
                                   [--record-marker] BUILD_FOLDER
"""
import argparse
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

INCLUDE_RE = re.compile(r'^#include "([^"]+)"$', re.M)
UNIT_RE = re.compile(r"_unity/unity_\d+\.cpp$")
LAUNCHERS = ("ccache", "sccache")
KEEP_DAYS = 30
KEY_RE = re.compile(r"^[0-9a-f]{64}$")
MARKER = os.path.join("scripts", "standalone-passed.txt")
MARKER_HEADER = """\
# The keys of the files that passed scripts/check-standalone.py on this tree (compiler, flags,
# text and headers of each file of a unity unit, as a digest). A file whose key is here is not
# compiled again; anything changed gives a new key. Written by
#   python3 scripts/check-standalone.py --record-marker build/test
# (see its --help); merged by the union of lines.
"""


def read_marker(path):
    """The keys of the committed marker (none when it does not exist) and the lines that are
    not keys, which count for nothing."""
    keys, ignored = set(), 0
    try:
        with open(path) as f:
            for line in f:
                line = line.strip()
                if not line or line.startswith("#"):
                    continue
                if KEY_RE.match(line):
                    keys.add(line)
                else:
                    ignored += 1
    except FileNotFoundError:
        pass
    return keys, ignored


def write_marker(path, keys):
    """Writes the marker atomically: the header, then the keys sorted, one a line."""
    temporary = f"{path}.{os.getpid()}.tmp"
    with open(temporary, "w") as f:
        f.write(MARKER_HEADER)
        for key in sorted(keys):
            f.write(key + "\n")
    os.replace(temporary, path)


def split_command(command, source):
    """The unit's compile command as the compiler's words and the object it writes (without
    the unit's source file, `source`)."""
    words = shlex.split(command)
    # A launcher may come first: ccache, possibly through `env` with its settings.
    if os.path.basename(words[0]) == "env":
        words = words[1:]
        while words and "=" in words[0] and not words[0].startswith("-"):
            words = words[1:]
    if os.path.basename(words[0]) in LAUNCHERS:
        words = words[1:]
    out, obj, skip = [], None, None
    for word in words:
        if skip:
            if skip == "-o":
                obj = word
            skip = None
            continue
        if word in ("-o", "-MF", "-MT", "-MQ"):
            skip = word
            continue
        if word == "-c" or word.startswith("-MD") or UNIT_RE.search(word) or word == source:
            continue
        out.append(word)
    return out, obj


def forced_precompiled(build, directory, command):
    """The precompiled headers (as ninja names them) that the command's forced includes load."""
    found = []
    for flag, value in zip(command, command[1:]):
        if flag == "-include":
            gch = os.path.join(directory, value) + ".gch"
            if os.path.exists(gch):
                found.append(os.path.relpath(gch, build))
    return found


def is_product(member):
    """Whether a source file (named from the tree's top) is the product's own code."""
    parts = member.split("/")
    return parts[0] not in ("tests", "fuzz", "bench") and "tests" not in parts


BUILT = "<build>/"


def is_generated_product(generated):
    """Whether a source file the build generates (named from the build folder) is the product's
    own code: the libraries' tables and message and schema bindings, generated from the tree's
    own files. Not Qt's moc output (the meta-object code of the user interface's classes) nor
    the precompiled header's stub of the test programs."""
    parts = generated.split("/")
    return is_product(generated) and "CMakeFiles" not in parts and not any(
        part.endswith("_autogen") for part in parts)


def member_path(member, top, build):
    """The path of a unit's member: below the tree's top, or (generated code) the build folder."""
    if member.startswith(BUILT):
        return os.path.join(build, member[len(BUILT):])
    return os.path.join(top, member)


def compiler_family(compiler):
    """GCC or clang, from a compiler's name."""
    return "clang" if "clang" in os.path.basename(compiler) else "gcc"


def unit_dependencies(build, objects):
    """The files each object was compiled from, as ninja's dependency log has them."""
    deps = {}
    if not objects:
        return deps
    done = subprocess.run(["ninja", "-C", build, "-t", "deps"] + sorted(objects), stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True)
    if done.returncode != 0:
        return deps
    current = None
    for line in done.stdout.splitlines():
        if line and not line[0].isspace():
            name, _, rest = line.partition(": ")
            current = name if "(VALID)" in rest else None
            if current:
                deps[current] = []
        elif current and line.strip():
            deps[current].append(line.strip())
    return deps


class Hasher_t:
    """Content digests of files, each read once."""

    def __init__(self):
        self.known = {}

    def file(self, path):
        if path not in self.known:
            try:
                with open(path, "rb") as f:
                    self.known[path] = hashlib.sha256(f.read()).hexdigest()
            except OSError:
                self.known[path] = "missing"
        return self.known[path]


def main():
    parser = argparse.ArgumentParser(
        description="Compiles every source file of the build's unity translation units on its own (syntax "
        "only) and fails when one does not compile. Files whose key (compiler, flags, text and headers) is in "
        "the local cache or in the committed marker passed before and are not compiled again.",
        epilog="Refreshing the committed marker before landing (the CI configuration, built):\n"
        "  cmake -C scripts/test-build.cmake -S . -B build/test -G Ninja && cmake --build build/test\n"
        "  python3 scripts/check-standalone.py --record-marker build/test\n"
        f"  git add {MARKER}\n"
        "The marker is written only when every file passed. A stale or hand-edited marker cannot let a\n"
        "file that fails pass: a changed file, flag or header has a new key, and a line that is not a\n"
        "key counts for nothing. Without a refresh, CI compiles the files changed since the last one.",
        formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", help="a built build folder with compile_commands.json (TLX_UNITY=ON)")
    parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 1, help="compilers run at once")
    parser.add_argument("--no-cache", action="store_true",
                        help="check every file, remembering nothing (neither the local cache nor the marker)")
    parser.add_argument("--no-marker", action="store_true",
                        help="do not read the committed marker (what a tree without one would pay)")
    parser.add_argument("--marker", metavar="FILE",
                        help=f"the marker to read and write (default: {MARKER} of the tree)")
    parser.add_argument("--product-compiler", metavar="CXX", default=os.environ.get("TLX_PRODUCT_CXX", "g++"),
                        help="the compiler of the product's own files where the build uses another one "
                        "(default: $TLX_PRODUCT_CXX, else g++)")
    parser.add_argument("--record-marker", action="store_true",
                        help="after a check in which every file passed, write the keys of all of them to the "
                        "marker (refresh it so before landing: see below)")
    args = parser.parse_args()
    if args.jobs < 1:
        parser.error("--jobs must be at least 1")
    if args.record_marker and args.no_cache:
        parser.error("--record-marker needs the keys: not with --no-cache")

    build = os.path.abspath(args.build)
    database = os.path.join(build, "compile_commands.json")
    try:
        with open(database) as f:
            entries = json.load(f)
    except OSError as error:
        print(f"check-standalone: cannot read {database}: {error.strerror}", file=sys.stderr)
        return 2
    top = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
    cache = os.environ.get("TLX_STANDALONE_CACHE") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "talvex-standalone")
    marker_path = os.path.abspath(args.marker) if args.marker else os.path.join(top, MARKER)
    marker, ignored = set(), 0
    if not args.no_cache and not args.no_marker:
        marker, ignored = read_marker(marker_path)
        if ignored:
            print(f"check-standalone: {ignored} lines of {marker_path} are not keys; ignored", file=sys.stderr)

    product_compiler = args.product_compiler
    product_family = compiler_family(product_compiler)
    units = []
    for entry in entries:
        path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        command, obj = split_command(entry["command"], entry["file"])
        if UNIT_RE.search(entry["file"]):
            with open(path) as f:
                members = INCLUDE_RE.findall(f.read())
            first = 1
        elif path.startswith(top + "/") and not path.startswith(build + "/"):
            # A file the build compiles on its own: checked only as product code under GCC.
            members = [os.path.relpath(path, top)]
            first = 1
        elif path.startswith(build + "/") and is_generated_product(os.path.relpath(path, build)):
            # Code the build generates for a library (named from the build folder): checked
            # only as product code under GCC, as a file of the tree compiled on its own is.
            members = [BUILT + os.path.relpath(path, build)]
            first = 1
        else:
            continue  # Qt's moc output, the precompiled header's stub, the fuzz replay's table
        if members and is_product(members[0]) and compiler_family(command[0]) != product_family:
            command = [product_compiler] + command[1:]
            first = 0
        if members[first:]:
            units.append((entry["directory"], command, obj, members, first))
    if not units:
        print(f"check-standalone: no unity translation units in {database} (configure with TLX_UNITY=ON)",
              file=sys.stderr)
        return 2

    hasher = Hasher_t()
    # A unit that takes a precompiled header (-include H, with H.gch built beside it) does not
    # list the header's own files among its dependencies: those recorded for H.gch count too.
    precompiled = {obj: forced_precompiled(build, directory, command) for directory, command, obj, _, _ in units}
    deps = {} if args.no_cache else unit_dependencies(
        build, {obj for _, _, obj, _, _ in units if obj} | {gch for gchs in precompiled.values() for gch in gchs})
    compilers = {}
    jobs, total, remembered, from_marker = [], 0, 0, 0
    # The keys of the files that pass, as far as known before compiling (for --record-marker).
    passed_keys = set()
    unkeyed = 0
    for directory, command, obj, members, first in units:
        if obj not in deps and not args.no_cache:
            deps[obj] = None  # not built: no record of its headers, so always checked
        if not args.no_cache and deps[obj] is not None:
            for gch in precompiled[obj]:
                if deps.get(gch) is None:
                    deps[obj] = None  # the precompiled header's files are not known
                    break
                deps[obj] = deps[obj] + deps[gch]
        if not args.no_cache and deps[obj] is not None:
            if command[0] not in compilers:
                compilers[command[0]] = subprocess.run([command[0], "--version"], stdout=subprocess.PIPE,
                                                       text=True).stdout
            # The key names files relative to the build folder and the tree's top, so that
            # clones in other folders, with build folders of other names, share it.
            unit_key = hashlib.sha256()
            unit_key.update(compilers[command[0]].encode())
            unit_key.update(" ".join(command).replace(build, "<build>").replace(top, "<top>").encode())
            # Sorted by those names, not by the paths ninja recorded: a clone's own folder
            # must not change where its files sort among the system's headers.
            named = []
            for dep in deps[obj]:
                path = os.path.normpath(os.path.join(directory, dep))
                if path.startswith(build + "/"):
                    name = "<build>/" + os.path.relpath(path, build)
                elif path.startswith(top + "/"):
                    name = os.path.relpath(path, top)
                else:
                    name = path
                named.append((name, path))
            for name, path in sorted(named):
                unit_key.update(f"\0{name}\0".encode())
                unit_key.update(hasher.file(path).encode())
        else:
            unit_key = None
        for member in members[first:]:
            total += 1
            source = member_path(member, top, build)
            stamp = key = None
            if unit_key is not None:
                digest = unit_key.copy()
                digest.update(f"\0{member}\0{hasher.file(source)}".encode())
                key = digest.hexdigest()
                stamp = os.path.join(cache, key)
                if key in marker:
                    passed_keys.add(key)
                    from_marker += 1
                    continue
                if os.path.exists(stamp):
                    os.utime(stamp)
                    passed_keys.add(key)
                    remembered += 1
                    continue
            else:
                unkeyed += 1
            jobs.append((member, directory, command + ["-fsyntax-only", source], stamp, key))

    def compile_one(job):
        member, directory, command, stamp, key = job
        done = subprocess.run(command, cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if done.returncode == 0 and stamp:
            os.makedirs(cache, exist_ok=True)
            open(stamp, "w").close()
        return member, done.returncode, done.stdout, key

    started = time.monotonic()
    failed = []
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for member, code, output, key in pool.map(compile_one, jobs):
            if code != 0:
                failed.append(member)
                sys.stdout.write(output)
            elif key:
                passed_keys.add(key)
    seconds = time.monotonic() - started

    if os.path.isdir(cache):
        old = time.time() - KEEP_DAYS * 86400
        for name in os.listdir(cache):
            path = os.path.join(cache, name)
            try:
                if os.path.getmtime(path) < old:
                    os.remove(path)
            except OSError:
                pass

    if failed:
        print(f"check-standalone: {len(failed)} of {total} files do not compile on their own "
              "(they lean on an include of a file before them in their unity unit):")
        for member in failed:
            print(f"  {member}")
        return 1
    print(f"check-standalone: {total} files compile on their own ({len(jobs)} compiled in {seconds:.0f} s "
          f"with {args.jobs} jobs, {from_marker} passed as the marker has them, {remembered} unchanged since "
          "their last check here)")
    if args.record_marker:
        if unkeyed:
            # A file of a unit that the build has not recorded has no key to write.
            print(f"check-standalone: {unkeyed} files have no key (their units are not built): "
                  f"build the whole tree before --record-marker; {marker_path} left as it was", file=sys.stderr)
            return 1
        write_marker(marker_path, passed_keys)
        print(f"check-standalone: {len(passed_keys)} keys written to {marker_path}")
    elif jobs and not args.no_marker and not args.no_cache:
        print(f"check-standalone: {len(jobs)} files not in the marker {os.path.relpath(marker_path, top)}; "
              "refresh it before landing: python3 scripts/check-standalone.py --record-marker BUILD_FOLDER")
    return 0


if __name__ == "__main__":
    sys.exit(main())

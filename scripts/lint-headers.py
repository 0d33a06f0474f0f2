#!/usr/bin/env python3
"""Fails when a widely included header includes a heavy third-party header.

A header of a library (libs/<NAME>/, platform/<family>/) is widely included when a file of
another library or of the programs includes it, or when a widely
included header includes it. Every file that includes such a header compiles the whole
third-party header with it, so Qt, FFmpeg, Boost, Xerces, Cairo/Pango and their kin stay
behind our own types. Headers that must include one (a thin wrapper of the library) are
listed with a reason in scripts/heavy-headers-allowed.txt.

Usage: scripts/lint-headers.py [tree]   (default: the tree this script is in)
"""
import os
import re
import sys

# What counts as heavy, by the include path's beginning; the name is for the message.
HEAVY = [
    (r"Q[A-Za-z]|Qt[A-Za-z]*/|qt[a-z]*\.h", "Qt"),
    (r"lib(?:avcodec|avformat|avutil|avfilter|avdevice|swscale|swresample)/", "FFmpeg"),
    (r"boost/", "Boost"),
    (r"xercesc/", "Xerces-C"),
    (r"xsd/cxx/", "CodeSynthesis XSD"),
    (r"cairo", "Cairo"),
    (r"pango", "Pango"),
    (r"glib|gio/|gobject/|libsecret/", "GLib"),
    (r"libxml/|libxslt/|libexslt/", "libxml2/libxslt"),
    (r"unicode/", "ICU"),
    (r"openssl/", "OpenSSL"),
    (r"google/protobuf/", "Protocol Buffers"),
    (r"exiv2/", "Exiv2"),
    (r"json/", "JsonCpp"),
    (r"sqlite3\.h|sqlcipher/", "SQLite"),
    (r"curl/", "libcurl"),
    (r"plist/", "libplist"),
    (r"minizip/|zlib\.h", "zlib/minizip"),
    (r"libusb", "libusb"),
    (r"png\.h|jpeglib\.h", "libpng/libjpeg"),
]
HEAVY_RE = re.compile(r"^\s*#\s*include\s*<((?:%s)[^>]*)>" % "|".join("(?:%s)" % p for p, _ in HEAVY), re.M)
LOCAL_RE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc", ".cxx")
AREAS = ("libs", "platform", "apps", "tools", "bench", "fuzz")


def library_of(path):
    parts = path.split("/")
    return "/".join(parts[:2]) if parts[0] in ("libs", "platform", "apps") and len(parts) > 2 else parts[0]


def heavy_name(include):
    for pattern, name in HEAVY:
        if re.match(pattern, include):
            return name
    return "third-party"


def main():
    args = sys.argv[1:]
    if args and args[0] in ("-h", "--help"):
        print(__doc__.strip())
        return 0
    if any(arg.startswith("-") for arg in args) or len(args) > 1:
        print("lint-headers: usage: scripts/lint-headers.py [tree] (see --help)", file=sys.stderr)
        return 2
    top = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    if not os.path.isdir(top):
        print(f"lint-headers: no folder {top}", file=sys.stderr)
        return 2
    os.chdir(top)

    files = []
    for area in AREAS:
        for folder, dirs, names in os.walk(area):
            dirs[:] = [d for d in dirs if d != "data"]
            files.extend(os.path.join(folder, n) for n in names if n.endswith(SOURCE_EXT))
    texts = {}
    for f in files:
        with open(f, encoding="utf-8", errors="replace") as stream:
            texts[f] = stream.read()

    # Headers of the libraries (not their tests), found by the name they are included by:
    # the path below the library folder.
    headers = {}
    for f in files:
        parts = f.split("/")
        if parts[0] in ("libs", "platform") and len(parts) > 2 and "tests" not in parts and f.endswith((".h", ".hpp")):
            headers.setdefault("/".join(parts[2:]), []).append(f)

    def resolve(includer, name):
        own = os.path.normpath(os.path.join(os.path.dirname(includer), name))
        if own in texts:
            return [own]
        return headers.get(name, [])

    includes = {f: [h for n in LOCAL_RE.findall(texts[f]) for h in resolve(f, n)] for f in files}

    # Widely included: included from another library or a program, then everything such a
    # header includes. (A benchmark, tool or fuzz target is one file that includes it, not many.)
    wide = {}
    for f, targets in includes.items():
        if f.split("/")[0] not in ("libs", "platform", "apps"):
            continue
        for h in targets:
            if library_of(h) != library_of(f) and h not in wide:
                wide[h] = f
    pending = list(wide)
    while pending:
        h = pending.pop()
        for inner in includes.get(h, []):
            if inner not in wide:
                wide[inner] = h
                pending.append(inner)

    allowed = {}
    allow_file = os.path.join("scripts", "heavy-headers-allowed.txt")
    if os.path.exists(allow_file):
        with open(allow_file, encoding="utf-8") as stream:
            for number, line in enumerate(stream, 1):
                line = line.strip()
                if not line or line.startswith("#"):
                    continue
                path, _, reason = line.partition(" ")
                if not reason.strip():
                    print(f"{allow_file}:{number}: {path} needs a reason after the path")
                    return 1
                allowed[path] = reason.strip()

    problems = []
    for h in sorted(wide):
        if h in allowed:
            continue
        for include in HEAVY_RE.findall(texts[h]):
            chain = [h]
            while chain[-1] in wide and len(chain) < 8 and library_of(chain[-1]) == library_of(h):
                chain.append(wide[chain[-1]])
            problems.append(f"{h}: includes <{include}> ({heavy_name(include)}), and is included by "
                            + " <- ".join(chain[1:]))
    stale = [p for p in allowed if p not in texts]
    for p in stale:
        problems.append(f"{allow_file}: {p} does not exist any more; remove its line")

    if problems:
        print("Heavy third-party headers in widely included headers:")
        for p in problems:
            print("  " + p)
        print("Every file that includes such a header compiles the third-party header too. Keep it")
        print("behind our own types (forward declarations, a pointer to an implementation, the")
        print("include in the .cpp file), or, for a deliberate thin wrapper, add the header with a")
        print(f"reason to {allow_file}.")
        return 1
    print(f"lint-headers: {len(wide)} widely included headers, none includes a heavy header "
          f"outside {allow_file} ({len(allowed)} allowed)")
    return 0


if __name__ == "__main__":
    sys.exit(main())

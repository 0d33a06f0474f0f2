#!/usr/bin/env python3
"""Checks scripts/lint-headers.py on small made-up trees: what it must refuse and what it must let pass."""
import os
import subprocess
import sys
import tempfile

if len(sys.argv) > 1:
    if sys.argv[1] in ("-h", "--help"):
        print(__doc__.strip() + "\n\nUsage: scripts/lint-headers-test.py   (no arguments)")
        sys.exit(0)
    print(f"lint-headers-test: takes no arguments: {sys.argv[1]} (see --help)", file=sys.stderr)
    sys.exit(2)

LINT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lint-headers.py")


def run(files):
    with tempfile.TemporaryDirectory() as top:
        for path, text in files.items():
            os.makedirs(os.path.join(top, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(top, path), "w") as stream:
                stream.write(text)
        result = subprocess.run([sys.executable, LINT, top], capture_output=True, text=True)
        return result.returncode, result.stdout


WRAPPER = {"libs/A/A_Wrap.h": "#pragma once\n#include <boost/multi_index_container.hpp>\n",
           "libs/A/A_Wrap.cpp": '#include "A_Wrap.h"\n'}
CASES = [
    # name, files, expected exit status, text the output must hold
    ("used inside its own library only", WRAPPER, 0, "none includes"),
    ("included by another library's header", {**WRAPPER, "libs/B/B_Use.h": '#include "A_Wrap.h"\n'}, 1,
     "libs/A/A_Wrap.h: includes <boost/multi_index_container.hpp> (Boost), and is included by libs/B/B_Use.h"),
    ("reached through a widely included header of its own library",
     {**WRAPPER, "libs/A/A_Public.h": '#include "A_Wrap.h"\n', "platform/p/P.cpp": '#include "A_Public.h"\n'}, 1,
     "included by libs/A/A_Public.h <- platform/p/P.cpp"),
    ("Qt in a widely included header", {"platform/ui/UI.h": "#include <QWidget>\n",
                                        "apps/X/Main.cpp": '#include "UI.h"\n'}, 1, "(Qt)"),
    ("allowed with a reason", {**WRAPPER, "libs/B/B.cpp": '#include "A_Wrap.h"\n',
                               "scripts/heavy-headers-allowed.txt": "libs/A/A_Wrap.h the wrapper itself\n"}, 0, "1 allowed"),
    ("allowed without a reason", {**WRAPPER, "scripts/heavy-headers-allowed.txt": "libs/A/A_Wrap.h\n"}, 1,
     "needs a reason"),
    ("a stale allowance", {"scripts/heavy-headers-allowed.txt": "libs/A/Gone.h was a wrapper\n"}, 1,
     "does not exist any more"),
    ("a benchmark is not a wide user", {**WRAPPER, "bench/A_Bench.cpp": '#include "A_Wrap.h"\n'}, 0, "none includes"),
]

failures = 0
for name, files, status, text in CASES:
    got, output = run(files)
    if got != status or text not in output:
        failures += 1
        print(f"FAILED: {name}: exit {got} (expected {status}), output:\n{output}")
print(f"lint-headers-test: {len(CASES) - failures} of {len(CASES)} cases pass")
sys.exit(1 if failures else 0)

#!/usr/bin/python3
"""check_includes.py on a small tree with one planted fault of each kind:
every fault is named with its file, line and the line itself, and nothing
that keeps to the layering is."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_includes.py")

TREE = {
    "frame/host_channel.h": "",
    "host/tree.h": '#include "host_channel.h"\n',
    "contracts/wirecatch_contract.h": "",
    "osc/osc_words.h": "",
    "wirecatch/wirecatch.h": "",
    "wirecatch/wirecatch.cpp": '#include "wirecatch.h"\n#include "wirecatch_contract.h"\n'
                               '#include "../host/tree.h"\n#include "tree.h"\n#include "osc_words.h"\n',
    "tagsifter/tagsifter.cpp": '#include "osc_words.h"\n#include "wirecatch.h"\n',
    "app/low/low.h": '#include "tree.h"\n#include "wirecatch_contract.h"\n',
    "app/low/low.cpp": '#include "low.h"\n  #  include "high.h"\n',
    "app/high/high.h": '#include "low.h"\n',
    "app/high/high.cpp": '#include "high.h"\n#include <vector>\n#include "generated.h"\n',
    "app/main.cpp": '#include "high.h"\n#include "low.h"\n',
    "tests/low_test.cpp": '#include "high.h"\n#include "../frame/host_channel.h"\n',
}
EXPECTED = [
    'wirecatch/wirecatch.cpp:3: #include "../host/tree.h": climbs out of its folder',
    'wirecatch/wirecatch.cpp:4: #include "tree.h": tree.h is in host, which wirecatch does not see',
    'wirecatch/wirecatch.cpp:5: #include "osc_words.h": osc_words.h is in osc, which wirecatch does not see',
    'tagsifter/tagsifter.cpp:2: #include "wirecatch.h": wirecatch.h is in wirecatch, which tagsifter does not see',
    'app/low/low.cpp:2: #  include "high.h": high.h is in app/high, which app/low does not see',
    'tests/low_test.cpp:2: #include "../frame/host_channel.h": climbs out of its folder',
]

with tempfile.TemporaryDirectory() as root:
    for path, text in TREE.items():
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(root, path), "w") as f:
            f.write(text)
    rooms = os.path.join(root, "rooms.txt")
    with open(rooms, "w") as f:
        f.write("low\nhigh low\n")
    result = subprocess.run([sys.executable, CHECK, root, rooms], capture_output=True, text=True)

lines = result.stdout.splitlines()
faults = []
if result.returncode != 1:
    faults.append(f"exit code {result.returncode}, not 1")
for expected in EXPECTED:
    if not any(line.startswith(expected) for line in lines):
        faults.append(f"not named: {expected}")
for line in lines:
    if not any(line.startswith(expected) for expected in EXPECTED):
        faults.append(f"named but keeps to the layering: {line}")
print("\n".join(faults) or "every planted fault named, nothing else")
sys.exit(1 if faults else 0)

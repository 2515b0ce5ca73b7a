#!/usr/bin/python3
"""Every quoted include of the sources, against the layering.

    check_includes.py ROOT ROOMS

ROOMS holds one line per room of app/: its name, then the rooms it uses.
An include that climbs out of its folder ("../") or that names a header of a
part the including file does not see is printed as FILE:LINE: the line, and
why; the exit code is then 1.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCES = (".h", ".cpp", ".in")

# What each part outside app/ sees besides its own folder.
SEES = {
    "frame": set(),
    "contracts": set(),
    "osc": set(),
    "platform": set(),
    "host": {"frame"},
    "host-msvc": {"frame"},
    "wirecatch": {"frame", "contracts", "platform"},
    "tagsifter": {"frame", "contracts", "osc"},
    "sheafsifter": {"frame", "contracts", "osc"},
}
# What every room of the program sees besides the rooms it uses.
ROOM_SEES = {"host", "frame", "contracts"}
# A room that reads the sockets face's numbers by name.
ROOM_EXTRA = {"app/receiver": {"platform"}}
# Free of the direction, held only to "../": the tests, benchmarks, fuzzers
# and the demo see what they test.
FREE = ("tests", "bench", "fuzz", "app/demo")


def read_rooms(path):
    rooms = {}
    with open(path) as lines:
        for line in lines:
            words = line.split()
            if words:
                rooms["app/" + words[0]] = {"app/" + use for use in words[1:]}
    return rooms


def closure(rooms, room):
    seen, todo = set(), [room]
    while todo:
        for use in rooms.get(todo.pop(), ()):
            if use not in seen:
                seen.add(use)
                todo.append(use)
    return seen


def part_of(relative, rooms):
    """The part a file belongs to: a top folder, or app/<room>, or "app"."""
    if relative.startswith(FREE):
        return None
    parts = relative.split("/")
    if parts[0] == "app":
        room = "app/" + parts[1] if len(parts) > 2 else "app"
        return room
    return parts[0] if parts[0] in SEES else None


def sees(part, rooms):
    if part == "app":
        return set(rooms) | ROOM_SEES
    if part in rooms:
        return closure(rooms, part) | ROOM_SEES | ROOM_EXTRA.get(part, set())
    return SEES[part]


def sources(root):
    for folder, folders, files in os.walk(root):
        folders[:] = sorted(f for f in folders if not f.startswith(".") and f != "build")
        for name in sorted(files):
            if name.endswith(SOURCES):
                yield os.path.relpath(os.path.join(folder, name), root)


def main(root, rooms_file):
    rooms = read_rooms(rooms_file)
    folders = sorted(set(SEES) | set(rooms))
    faults = []
    for relative in sources(root):
        part = part_of(relative, rooms)
        with open(os.path.join(root, relative), errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                name = match.group(1)
                where = f"{relative}:{number}: {line.strip()}"
                if name.startswith("../") or "/../" in name:
                    faults.append(f"{where}: climbs out of its folder; name a header its include folders hold")
                    continue
                if part is None or os.path.exists(os.path.join(root, os.path.dirname(relative), name)):
                    continue
                found = [f for f in folders if os.path.exists(os.path.join(root, f, name))]
                allowed = sees(part, rooms) | {part}
                if found and not any(f in allowed for f in found):
                    faults.append(f"{where}: {name} is in {' and '.join(found)}, which {part} does not see "
                                  f"(it sees {', '.join(sorted(allowed)) or 'nothing else'})")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))

"""The Debian package of `./dev package`: made with CPack from the build,
named vantrel_<version>_amd64.deb, its declared dependencies covering every
library its binaries load from the system, and, unpacked into a scratch root
with dpkg -x, a program that runs. Arguments: the build folder, the version."""

import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

from installed_program import check_installed, run

BUILD, VERSION = sys.argv[1:3]


def control_fields(deb):
    """The fields of the package's control file, from dpkg-deb -I."""
    control = run(["dpkg-deb", "-I", str(deb), "control"]).stdout
    return dict(re.findall(r"^([A-Za-z-]+): (.*)$", control, re.MULTILINE))


def package_names(relations):
    """The package names of a Depends field: "a (>= 1), b | c" gives a, b and c."""
    return {re.sub(r"[ (:].*", "", choice.strip()) for part in relations.split(",") for choice in part.split("|")}


def needed_libraries(elf):
    dynamic = run(["readelf", "-d", str(elf)]).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[(.+)\]", dynamic)


def system_library_owner(name):
    """The Debian package that holds the x86-64 library `name` the loader would find."""
    cache = run(["ldconfig", "-p"]).stdout
    found = re.search(rf"^\s*{re.escape(name)} \(libc6,x86-64\) => (\S+)$", cache, re.MULTILINE)
    if not found:
        return None
    path = found.group(1)
    # /lib is /usr/lib on Debian 12; dpkg knows a file by the path its package gave.
    twin = path[len("/usr"):] if path.startswith("/usr/") else "/usr" + path
    for candidate in (path, twin):
        owner = subprocess.run(["dpkg", "-S", candidate], capture_output=True, text=True)
        if owner.returncode == 0:
            return owner.stdout.split(":")[0]
    return None


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        out = pathlib.Path(cls.scratch.name) / "out"
        made = run(["cpack", "-G", "DEB", "--config", f"{BUILD}/CPackConfig.cmake", "-B", str(out)])
        if made.returncode != 0:
            raise AssertionError(made.stdout + made.stderr)
        cls.deb = out / f"vantrel_{VERSION}_amd64.deb"
        cls.root = pathlib.Path(cls.scratch.name) / "root"
        if cls.deb.is_file():
            subprocess.run(["dpkg", "-x", str(cls.deb), str(cls.root)], check=True, timeout=60)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_the_package_is_named_and_described_for_amd64(self):
        self.assertTrue(self.deb.is_file(), f"{self.deb.name} not made")
        fields = control_fields(self.deb)
        self.assertEqual(fields.get("Package"), "vantrel")
        self.assertEqual(fields.get("Version"), VERSION)
        self.assertEqual(fields.get("Architecture"), "amd64")

    def test_the_declared_dependencies_cover_every_library_loaded_from_the_system(self):
        depends = package_names(control_fields(self.deb).get("Depends", ""))
        self.assertIn("libpcap0.8", depends)
        binaries = [path for path in self.root.rglob("*")
                    if path.is_file() and path.read_bytes()[:4] == b"\x7fELF"]
        shipped = {path.name for path in binaries}
        self.assertIn("vantrel", shipped)
        for binary in binaries:
            for library in needed_libraries(binary):
                if library in shipped:
                    continue
                with self.subTest(binary=binary.name, library=library):
                    self.assertIn(system_library_owner(library), depends)

    def test_the_unpacked_program_runs(self):
        check_installed(self, str(self.root / "usr" / "bin" / "vantrel"), VERSION)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)

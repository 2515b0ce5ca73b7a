"""The install rules, as `./dev install` uses them: installed into a scratch
root (DESTDIR), the program runs and finds its plug-ins, its manual page and
bash completion say what its help says, and it names the folders it looked in
when the plug-ins are gone. Arguments: the build folder, the source folder,
the version."""

import os
import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

from installed_program import PLUGINS, check_installed, run

BUILD, SOURCE, VERSION = sys.argv[1:4]
PREFIX = "/usr/local"


def installed(root):
    done = run(["cmake", "--install", BUILD, "--prefix", PREFIX], env_extra={"DESTDIR": str(root)})
    if done.returncode != 0:
        raise AssertionError(done.stdout + done.stderr)
    return root / PREFIX.lstrip("/")


def completions(script, cwd, *words):
    """What bash completes for the words typed so far (the last one being completed)."""
    done = subprocess.run(
        ["bash", "-c", 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _vantrel; '
         'printf "%s\\n" "${COMPREPLY[@]}"', "bash", str(script), *words],
        capture_output=True, text=True, timeout=30, cwd=cwd)
    if done.returncode != 0:
        raise AssertionError(done.stderr)
    return sorted(filter(None, done.stdout.split("\n")))


def flat(text):
    return " ".join(text.split())


class Installed(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.root = pathlib.Path(scratch.name)
        self.root.chmod(0o755)
        self.prefix = installed(self.root)
        self.vantrel = str(self.prefix / "bin" / "vantrel")

    def test_the_installed_program_runs_with_its_plug_ins(self):
        for name in PLUGINS:
            self.assertTrue((self.prefix / "lib" / "vantrel" / f"{name}.so").is_file(), name)
        check_installed(self, self.vantrel, VERSION)

    def test_the_manual_page_holds_every_option_of_the_help(self):
        page = self.prefix / "share" / "man" / "man1" / "vantrel.1"
        checked = run(["groff", "-man", "-Tutf8", "-ww", "-z", str(page)])
        self.assertEqual(checked.stderr, "", "groff's warnings")
        shown = flat(run(["groff", "-man", "-Tutf8", "-P-cbou", "-rLL=2000n", "-rHY=0", str(page)]).stdout)
        for command in ("run", "save", "modules", "replay", "tap"):
            help_text = run([self.vantrel, "help", command]).stdout
            summary = flat(help_text.split("\n")[0])
            self.assertTrue(summary in shown, f"{command}: {summary!r} is not in the page")
            for name, text in re.findall(r"^  (--[a-z-]+)\S*(?: \S+)*?  +(\S.*)$", help_text, re.MULTILINE):
                with self.subTest(command=command, option=name):
                    self.assertTrue(name in shown, f"{name} is not in the page")
                    self.assertTrue(flat(text) in shown, f"{text!r} is not in the page")

    def test_bash_completes_commands_options_files_and_folders(self):
        script = self.prefix / "share" / "bash-completion" / "completions" / "vantrel"
        cwd = self.root / "work"
        (cwd / "plugin-folder").mkdir(parents=True)
        (cwd / "show.json").write_text("{}")
        rows = [
            ("commands", ["vantrel", ""], ["--help", "--version", "help", "modules", "replay", "run", "save", "tap"]),
            ("help's command", ["vantrel", "help", "re"], ["replay"]),
            ("an option", ["vantrel", "run", "--p"], ["--plugins", "--port"]),
            ("a number", ["vantrel", "run", "--port", ""], []),
            ("a folder", ["vantrel", "modules", "--plugins", ""], ["plugin-folder"]),
            ("a project file", ["vantrel", "run", "sh"], ["show.json"]),
            ("a file to write", ["vantrel", "run", "--json", "--record", "sh"], ["show.json"]),
        ]
        for name, words, expected in rows:
            with self.subTest(name):
                self.assertEqual(completions(script, cwd, *words), expected)

    def test_without_its_plug_ins_it_names_the_folders_it_looked_in(self):
        for name in PLUGINS:
            (self.prefix / "lib" / "vantrel" / f"{name}.so").unlink()
        for command in (["modules"], ["run", "--cycles", "1"], ["save", str(self.root / "tree.json")]):
            with self.subTest(" ".join(command)):
                done = run([self.vantrel, *command])
                self.assertEqual(done.returncode, 1)
                self.assertIn(str(self.prefix / "bin" / "plugins"), done.stderr)
                self.assertIn(str(self.prefix / "lib" / "vantrel"), done.stderr)
                self.assertEqual(len(done.stderr.splitlines()), 1, done.stderr)


class InstallWithoutRights(unittest.TestCase):
    def test_a_prefix_it_cannot_write_is_one_line_and_nothing_changes(self):
        with tempfile.TemporaryDirectory() as scratch:
            os.chmod(scratch, 0o755)
            prefix = pathlib.Path(scratch) / "prefix"
            prefix.mkdir(mode=0o555)
            prefix.chmod(0o555)
            # As an ordinary user, who may not write there (root may write anywhere).
            done = subprocess.run(
                ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--",
                 os.path.join(SOURCE, "dev"), "install"],
                capture_output=True, text=True, timeout=60, env={**os.environ, "PREFIX": str(prefix)})
            self.assertNotEqual(done.returncode, 0)
            self.assertEqual(done.stdout, "")
            self.assertEqual(len(done.stderr.splitlines()), 1, done.stderr)
            self.assertIn(str(prefix), done.stderr)
            self.assertEqual(list(prefix.iterdir()), [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)

#!/usr/bin/python3
"""Checks of test_ca.py against a CA store of its own (a temporary folder
named by TINDRAL_TEST_CA_STORE_ROOT, which the script then uses instead of
the system's and does not rebuild): the test CA vouches for localhost only,
and a run that was killed before its cleanup leaves nothing trusted once the
next run starts.

Usage: test_ca_test.py   (unittest's options apply)
"""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "test_ca.py")


def openssl(*arguments):
    return subprocess.run(("openssl",) + arguments, capture_output=True, text=True)


class TestCa(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.TemporaryDirectory(prefix="tindral-ca-test-")
        self.store = os.path.join(self.root.name, "ca-certificates")
        self.environment = dict(os.environ, TINDRAL_TEST_CA_STORE_ROOT=self.root.name)

    def tearDown(self):
        self.root.cleanup()

    def run_script(self, action, folder):
        result = subprocess.run((sys.executable, SCRIPT, action, folder), env=self.environment,
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)

    def folder(self, name):
        return os.path.join(self.root.name, name)

    def trusted(self):
        if not os.path.isdir(self.store):
            return []
        return sorted(name for name in os.listdir(self.store) if name.endswith(".crt"))

    def test_the_test_ca_vouches_for_localhost_only(self):
        certs = self.folder("certs")
        self.run_script("setup", certs)
        ca = os.path.join(certs, "ca.crt")
        checks = [("localhost.crt", True), ("outside.crt", False)]
        for certificate, valid in checks:
            verified = openssl("verify", "-CAfile", ca, os.path.join(certs, certificate))
            self.assertEqual(verified.returncode == 0, valid, certificate + ": " + verified.stdout + verified.stderr)
        text = openssl("x509", "-in", ca, "-noout", "-text").stdout
        self.assertIn("X509v3 Name Constraints: critical", text)
        self.run_script("cleanup", certs)
        self.assertEqual(self.trusted(), [])

    def test_a_killed_run_is_undone_when_the_next_run_starts(self):
        # Each case: the steps in order, "setup" (a run begins) or "drop" (the
        # run was killed before its cleanup, and its folder went, as with a
        # fresh build folder); then the folders whose CAs are trusted.
        cases = [
            ([("setup", "a"), ("drop", "a"), ("setup", "b")], ["b"]),
            ([("setup", "a"), ("setup", "a")], ["a"]),  # the same folder again
            ([("setup", "x64"), ("setup", "x86")], ["x64", "x86"]),  # two builds at once
        ]
        for number, (steps, left) in enumerate(cases):
            with self.subTest(steps=steps):
                self.store = os.path.join(self.root.name, f"store{number}", "ca-certificates")
                self.environment["TINDRAL_TEST_CA_STORE_ROOT"] = os.path.dirname(self.store)
                installed = {}
                for action, run in steps:
                    folder = self.folder(f"{number}-{run}")
                    if action == "drop":
                        subprocess.run(("rm", "-rf", folder), check=True)
                        continue
                    self.run_script("setup", folder)
                    with open(os.path.join(folder, "installed-ca")) as f:
                        installed[run] = os.path.basename(f.read().strip())
                self.assertEqual(self.trusted(), sorted(installed[run] for run in left))
                for run in installed:
                    self.run_script("cleanup", self.folder(f"{number}-{run}"))
                self.assertEqual(self.trusted(), [])


if __name__ == "__main__":
    unittest.main()

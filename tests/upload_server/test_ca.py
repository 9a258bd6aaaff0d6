#!/usr/bin/python3
"""The certificates of the upload tests, and the trust in them for one run.

  test_ca.py setup DIR     makes a test CA, a certificate for "localhost"
                           signed by it, and a second CA with its own
                           "localhost" certificate that nobody trusts; then
                           adds the test CA to the system's CA store (which
                           Wine's WinHTTP reads)
  test_ca.py cleanup DIR   takes the test CA out of the store again and
                           deletes the keys

The CA is installed under a name of its own per run and noted in DIR, so a
cleanup removes exactly what its setup added, and a setup first removes what
an earlier run in the same DIR left behind (a run that was killed).
Needs root (the system's CA store), openssl and update-ca-certificates.
"""
import fcntl
import os
import secrets
import shutil
import subprocess
import sys

STORE = "/usr/local/share/ca-certificates"
LINKS = "/etc/ssl/certs"
LOCK = "/tmp/tindral-upload-test-ca.lock"
NOTE = "installed-ca"


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def make_ca(folder, name, subject):
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
        "-subj", subject, "-keyout", os.path.join(folder, name + ".key"),
        "-out", os.path.join(folder, name + ".crt"),
        "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")


def make_leaf(folder, name, ca):
    key, csr = os.path.join(folder, name + ".key"), os.path.join(folder, name + ".csr")
    extensions = os.path.join(folder, name + ".ext")
    with open(extensions, "w") as f:
        f.write("subjectAltName=DNS:localhost\nextendedKeyUsage=serverAuth\n"
                "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n")
    run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost",
        "-keyout", key, "-out", csr)
    run("openssl", "x509", "-req", "-in", csr, "-CA", os.path.join(folder, ca + ".crt"),
        "-CAkey", os.path.join(folder, ca + ".key"), "-CAcreateserial", "-days", "2",
        "-extfile", extensions, "-out", os.path.join(folder, name + ".crt"))


def refresh_store(folder):
    # No hooks: the test CA is for Wine's WinHTTP only, and a hook (Java's
    # keystore) would keep it after the run. Two runs at once (the builds of
    # both architectures) take turns: the store is rebuilt through one
    # temporary file.
    hooks = os.path.join(folder, "no-hooks")
    os.makedirs(hooks, exist_ok=True)
    with open(LOCK, "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        run("update-ca-certificates", "--hooksdir", hooks)


def remove_links(installed):
    """Removes the store's link to the certificate and the hash link to that
    one, which update-ca-certificates leaves behind when a local
    certificate goes."""
    link = os.path.join(LINKS, os.path.basename(installed)[:-len(".crt")] + ".pem")
    for name in os.listdir(LINKS):
        path = os.path.join(LINKS, name)
        if os.path.islink(path) and os.readlink(path) in (link, os.path.basename(link)):
            os.remove(path)
    if os.path.islink(link):
        os.remove(link)


def remove_installed(folder):
    note = os.path.join(folder, NOTE)
    if not os.path.exists(note):
        return False
    with open(note) as f:
        installed = f.read().strip()
    removed = False
    if installed.startswith(os.path.join(STORE, "tindral-upload-test-")) and installed.endswith(".crt"):
        if os.path.exists(installed):
            os.remove(installed)
            removed = True
        remove_links(installed)
    os.remove(note)
    return removed


def setup(folder):
    if os.path.isdir(folder):
        if remove_installed(folder):
            refresh_store(folder)
        shutil.rmtree(folder)
    os.makedirs(folder)
    tag = secrets.token_hex(6)
    make_ca(folder, "ca", f"/CN=Tindral upload test CA {tag}")
    make_leaf(folder, "localhost", "ca")
    make_ca(folder, "untrusted-ca", f"/CN=Tindral untrusted test CA {tag}")
    make_leaf(folder, "untrusted", "untrusted-ca")
    installed = os.path.join(STORE, f"tindral-upload-test-{tag}.crt")
    with open(os.path.join(folder, NOTE), "w") as f:
        f.write(installed + "\n")
    shutil.copyfile(os.path.join(folder, "ca.crt"), installed)
    refresh_store(folder)


def cleanup(folder):
    if remove_installed(folder):
        refresh_store(folder)
    if os.path.isdir(folder):
        shutil.rmtree(folder)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("setup", "cleanup"):
        print(__doc__, file=sys.stderr)
        return 2
    try:
        (setup if sys.argv[1] == "setup" else cleanup)(os.path.abspath(sys.argv[2]))
    except subprocess.CalledProcessError as e:
        print(f"test_ca.py: {' '.join(e.cmd)} failed: {e.stderr.decode(errors='replace')}", file=sys.stderr)
        return 1
    except OSError as e:
        print(f"test_ca.py: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

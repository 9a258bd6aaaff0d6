#!/usr/bin/python3
"""The certificates of the upload tests, and the trust in them for one run.

  test_ca.py setup DIR     makes a test CA, a certificate for "localhost"
                           signed by it (localhost.crt), one it signed for
                           "localhost" and "pastebin.com" (outside.crt), and
                           a second CA with its own "localhost" certificate
                           that nobody trusts (untrusted.crt); then
                           adds the test CA to the system's CA store (which
                           Wine's WinHTTP reads)
  test_ca.py cleanup DIR   takes the test CA out of the store again and
                           deletes the keys

The test CA may sign certificates for "localhost" (and 127.0.0.1) only:
its name constraints make any other certificate it signs worthless to the
machine's programs that check them (OpenSSL does; outside.crt shows it),
so its trust cannot vouch for a real site while it is in the store. Wine's
WinHTTP was seen to accept outside.crt all the same: for the tests the
constraint changes nothing.

The CA is installed under a name of its own per run, noted in DIR, and the
store keeps beside it the name of DIR (<name>.owner), so a cleanup removes
exactly what its setup added. A run that was killed before its cleanup is
undone when the next run starts: a setup removes every test CA of the store
whose DIR no longer notes it (DIR gone, or made afresh), and keeps those of
runs going on beside it (the builds of the other architecture).
Needs root (the system's CA store), openssl and update-ca-certificates.
"""
import contextlib
import fcntl
import os
import secrets
import shutil
import subprocess
import sys

# The script's own check (test_ca_test.py) names a folder that stands for
# the system's store, which is then neither touched nor rebuilt.
STORE_ROOT = os.environ.get("TINDRAL_TEST_CA_STORE_ROOT", "")
STORE = os.path.join(STORE_ROOT, "ca-certificates") if STORE_ROOT else "/usr/local/share/ca-certificates"
LINKS = os.path.join(STORE_ROOT, "certs") if STORE_ROOT else "/etc/ssl/certs"
LOCK = "/tmp/tindral-upload-test-ca.lock"
NOTE = "installed-ca"


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


PREFIX = "tindral-upload-test-"
ONLY_LOCALHOST = "nameConstraints=critical,permitted;DNS:localhost,permitted;IP:127.0.0.1/255.255.255.255"


def make_ca(folder, name, subject):
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
        "-subj", subject, "-keyout", os.path.join(folder, name + ".key"),
        "-out", os.path.join(folder, name + ".crt"),
        "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign",
        "-addext", ONLY_LOCALHOST)


def make_leaf(folder, name, ca, hosts=("localhost",)):
    key, csr = os.path.join(folder, name + ".key"), os.path.join(folder, name + ".csr")
    extensions = os.path.join(folder, name + ".ext")
    with open(extensions, "w") as f:
        f.write("subjectAltName=" + ",".join("DNS:" + host for host in hosts) + "\n"
                "extendedKeyUsage=serverAuth\n"
                "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n")
    run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost",
        "-keyout", key, "-out", csr)
    run("openssl", "x509", "-req", "-in", csr, "-CA", os.path.join(folder, ca + ".crt"),
        "-CAkey", os.path.join(folder, ca + ".key"), "-CAcreateserial", "-days", "2",
        "-extfile", extensions, "-out", os.path.join(folder, name + ".crt"))


@contextlib.contextmanager
def store_lock():
    """Two runs at once (the builds of both architectures) take turns at
    the store."""
    with open(LOCK, "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        yield


def refresh_store(folder):
    # No hooks: the test CA is for Wine's WinHTTP only, and a hook (Java's
    # keystore) would keep it after the run.
    if STORE_ROOT:
        return
    hooks = os.path.join(folder, "no-hooks")
    os.makedirs(hooks, exist_ok=True)
    run("update-ca-certificates", "--hooksdir", hooks)


def remove_links(installed):
    """Removes the store's link to the certificate and the hash link to that
    one, which update-ca-certificates leaves behind when a local
    certificate goes."""
    link = os.path.join(LINKS, os.path.basename(installed)[:-len(".crt")] + ".pem")
    if not os.path.isdir(LINKS):
        return
    for name in os.listdir(LINKS):
        path = os.path.join(LINKS, name)
        if os.path.islink(path) and os.readlink(path) in (link, os.path.basename(link)):
            os.remove(path)
    if os.path.islink(link):
        os.remove(link)


def uninstall(installed):
    """Takes one test CA out of the store; true when it was there."""
    removed = os.path.exists(installed)
    if removed:
        os.remove(installed)
    remove_links(installed)
    owner = installed[:-len(".crt")] + ".owner"
    if os.path.exists(owner):
        os.remove(owner)
    return removed


def noted(folder):
    """The store path that the run in the folder noted; None without one."""
    try:
        with open(os.path.join(folder, NOTE)) as f:
            return f.read().strip()
    except OSError:
        return None


def remove_installed(folder):
    installed = noted(folder)
    if installed is None:
        return False
    removed = False
    if installed.startswith(os.path.join(STORE, PREFIX)) and installed.endswith(".crt"):
        removed = uninstall(installed)
    os.remove(os.path.join(folder, NOTE))
    return removed


def remove_abandoned():
    """Removes the test CAs of runs that were killed: those whose owning
    folder no longer notes them. True when one was removed."""
    if not os.path.isdir(STORE):
        return False
    removed = False
    for name in os.listdir(STORE):
        if not (name.startswith(PREFIX) and name.endswith(".crt")):
            continue
        installed = os.path.join(STORE, name)
        try:
            with open(installed[:-len(".crt")] + ".owner") as f:
                owner = f.read().strip()
        except OSError:
            owner = None
        if owner is None or noted(owner) != installed:
            removed = uninstall(installed) or removed
    return removed


def setup(folder):
    with store_lock():
        changed = remove_abandoned()
        if os.path.isdir(folder):
            changed = remove_installed(folder) or changed
            shutil.rmtree(folder)
        if changed:
            refresh_store(folder)
    os.makedirs(folder)
    tag = secrets.token_hex(6)
    make_ca(folder, "ca", f"/CN=Tindral upload test CA {tag}")
    make_leaf(folder, "localhost", "ca")
    # Signed by the test CA, but also for a name outside its constraints:
    # worthless (test_ca_test.py checks that it is).
    make_leaf(folder, "outside", "ca", ("localhost", "pastebin.com"))
    make_ca(folder, "untrusted-ca", f"/CN=Tindral untrusted test CA {tag}")
    make_leaf(folder, "untrusted", "untrusted-ca")
    installed = os.path.join(STORE, f"{PREFIX}{tag}.crt")
    # The note, then the owner, then the certificate: a certificate in the
    # store always has both, for the next run's look at abandoned ones.
    with open(os.path.join(folder, NOTE), "w") as f:
        f.write(installed + "\n")
    with store_lock():
        os.makedirs(STORE, exist_ok=True)
        with open(installed[:-len(".crt")] + ".owner", "w") as f:
            f.write(folder + "\n")
        shutil.copyfile(os.path.join(folder, "ca.crt"), installed)
        refresh_store(folder)


def cleanup(folder):
    with store_lock():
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

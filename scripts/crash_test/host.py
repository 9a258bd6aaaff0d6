"""The host stand-in as a long-running process: commands go to its standard
input one at a time, and each command's output is read up to a sentinel echo
that follows it. Whatever it printed before it was killed still arrives,
so the driver knows exactly which operations returned.
"""
import os
import queue
import signal
import subprocess
import threading
import time

WINE = "/usr/lib/wine/wine64"


def wine_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class HostDied(Exception):
    pass


class Host:
    def __init__(self, program, plugin_folder):
        self.proc = subprocess.Popen([WINE, program, wine_path(plugin_folder)], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, cwd=plugin_folder)
        self.lines = queue.Queue()
        self.ended = False
        self.killed_at = None
        self.sentinel = 0
        self.crashes = []  # CRASH lines: the stand-in caught a fault and ends
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.proc.stdout:
            self.lines.put(raw.decode("utf-8", errors="replace").rstrip("\r\n"))
        self.lines.put(None)

    def call(self, command, timeout=60):
        """The lines the command printed (without the echoes). Raises HostDied
        with the lines printed before the end when the stand-in ends first."""
        self.sentinel += 1
        mark = "@%d" % self.sentinel
        output = []
        try:
            self.proc.stdin.write(("%s\necho %s\n" % (command, mark)).encode("utf-8"))
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError):
            pass  # it is gone: the lines still queued tell what it did
        deadline = time.monotonic() + timeout
        gone_since = None
        while True:
            if self.ended:
                raise HostDied(output)
            try:
                line = self.lines.get(timeout=0.05)
            except queue.Empty:
                # A clipboard helper caught half-started by the kill keeps the
                # output pipe open, so the end of the stand-in is the end of
                # its output once the pipe has been read empty.
                if self.proc.poll() is not None:
                    gone_since = gone_since or time.monotonic()
                    if time.monotonic() - gone_since > 0.5:
                        self.ended = True
                        raise HostDied(output)
                elif time.monotonic() > deadline:
                    raise TimeoutError("no answer to %r within %d s; so far %r" % (command, timeout, output))
                continue
            if line is None:
                self.ended = True
                raise HostDied(output)
            if line == mark:
                return output
            if line.startswith("CRASH"):
                self.crashes.append(line)
            if not line.startswith("> "):
                output.append(line)

    def kill_later(self, seconds):
        timer = threading.Timer(seconds, self.kill)
        timer.daemon = True
        timer.start()
        return timer

    def kill(self):
        """kill -9 of the stand-in's Wine process."""
        if self.proc.poll() is None:
            try:
                os.kill(self.proc.pid, signal.SIGKILL)
                self.killed_at = time.monotonic()
            except ProcessLookupError:
                pass

    def wait_gone(self):
        """Waits for the end of the stand-in; then ends the clipboard helpers it
        left (a helper whose start the kill interrupted never gets going).
        Returns how many had to be ended."""
        self.proc.wait(timeout=30)
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        deadline = time.monotonic() + 2
        while self._helpers() and time.monotonic() < deadline:
            time.sleep(0.1)
        left = self._helpers()
        for pid in left:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        return len(left)

    def _helpers(self):
        """The clipboard helpers (tindral_host.exe --clip) of this prefix."""
        prefix = ("WINEPREFIX=%s" % os.environ.get("WINEPREFIX", "")).encode()
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) == self.proc.pid:
                continue
            try:
                with open("/proc/%s/cmdline" % entry, "rb") as f:
                    command = f.read()
                with open("/proc/%s/environ" % entry, "rb") as f:
                    environment = f.read().split(b"\0")
            except OSError:
                continue
            if b"tindral_host.exe\0--clip" in command or b"tindral_host.exe --clip" in command:
                if prefix in environment:
                    found.append(int(entry))
        return found

    def quit(self):
        try:
            self.call("quit", timeout=30)
        except HostDied:
            pass
        self.proc.wait(timeout=30)

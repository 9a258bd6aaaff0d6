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
        while True:
            if self.ended:
                raise HostDied(output)
            try:
                line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                raise TimeoutError("no answer to %r within %d s; so far %r" % (command, timeout, output))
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
        self.proc.wait(timeout=30)
        for stream in (self.proc.stdin,):
            try:
                stream.close()
            except OSError:
                pass

    def quit(self):
        try:
            self.call("quit", timeout=30)
        except HostDied:
            pass
        self.proc.wait(timeout=30)

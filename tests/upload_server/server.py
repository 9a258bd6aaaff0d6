#!/usr/bin/python3
"""A local stand-in for the paste service and the image host, for the tests.

Listens on loopback, one port per way of answering (below), and records every
request it receives before answering it: the file <scenario>-<number>.req in
the work folder holds the request line and the headers as received, a blank
line, then the body's bytes. Numbers count the requests of the whole server
from 1, so an answer that carries its number names its record.

When every port is listening, the file "ports" in the work folder holds one
line "<scenario> <port>" per scenario. The server ends when the file "stop"
appears in the work folder (and then writes "stopped"), when the folder goes,
or after --lifetime seconds, whichever comes first.

Usage: server.py --certs DIR --work DIR [--lifetime SECONDS]
DIR of --certs holds the files test_ca.py makes: localhost.crt/.key (signed
by the test CA the run trusts) and untrusted.crt/.key (signed by a CA nobody
trusts).
"""
import argparse
import http.server
import itertools
import os
import socket
import socketserver
import ssl
import sys
import threading
import time
import urllib.parse

# Just under the 1 MiB the client takes of an answer: an error text of
# almost 2 MB once it is wide.
LARGE_ANSWER = "Bad API request, " + "x" * (900 * 1024)

# scenario -> (status, body) for a POST; {n} is the request's number and
# {api_dev_key} the key the request carried.
POST_ANSWERS = {
    "paste": (200, "https://paste.example/r{n}\r\n"),
    "paste-created": (201, "https://paste.example/c{n}"),
    "paste-bad-request": (200, "Bad API request, invalid api_dev_key"),
    "paste-echo-key": (200, "Bad API request, invalid api_dev_key {api_dev_key}"),
    "paste-not-link": (200, "  no link here {api_dev_key}\r\n"),
    "not-found": (404, "no such page"),
    "image": (200, '{"data":{"id":"r{n}","url":"https:\\/\\/img.example\\/r{n}\\/shot.bmp",'
                   '"delete_url":"https:\\/\\/img.example\\/d{n}"},"success":true,"status":200}'),
    "image-spaced": (200, '{"data":{"url" : "https://img.example/r{n}"},"success":true}'),
    "image-no-url": (200, '{"data":{"id":"r{n}"},"success":true,"key":"{key}"}'),
    "hold": (200, LARGE_ANSWER),
    "untrusted": (200, "https://paste.example/u{n}"),
    "paste-user-key-link": (200, "https://paste.example/{api_user_key}/r{n}\r\n"),
    "image-file-url": (200, '{"data":{"url":"file:\\/\\/\\/C:\\/x"},"success":true}'),
    "image-javascript-url": (200, '{"data":{"url":"javascript:alert(document.cookie)"},"success":true}'),
    "image-unc-url": (200, '{"data":{"url":"\\\\\\\\host\\\\share\\\\x.bmp"},"success":true}'),
    "image-empty-url": (200, '{"data":{"url":""},"success":true}'),
}
# Answers that are not one plain body (handled by Handler.misbehave):
#   endless-chunked  a chunked body that goes on and on (it stops after 32 MiB
#                    only so that a client without a limit cannot eat the
#                    machine's memory)
#   trickle          a chunked body of one byte every 100 ms, for 30 s
#   short-body       Content-Length 40, then 23 bytes of a link and the end of
#                    the connection
#   redirect-http    302 to the same path on the plain-HTTP scenario
MISBEHAVING = ("endless-chunked", "trickle", "short-body", "redirect-http")
PLAIN_HTTP = "plain-http"  # no TLS; answers a POST with a link
# scenario -> status of a HEAD (every other scenario answers HEAD with 200).
HEAD_ANSWERS = {"head-405": 405, "head-500": 500}
SILENT = "silent"  # accepts connections and never says a word
plain_port = 0  # the port of the plain-HTTP scenario, once it listens

numbers = itertools.count(1)
numbers_lock = threading.Lock()


def record(work, scenario, head, body):
    with numbers_lock:
        n = next(numbers)
    name = os.path.join(work, f"{scenario}-{n}.req")
    with open(name + ".tmp", "wb") as f:
        f.write(head.encode("latin-1") + b"\r\n" + body)
    os.replace(name + ".tmp", name)
    return n


def make_handler(scenario, work):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def head_text(self):
            lines = [self.requestline] + [f"{k}: {v}" for k, v in self.headers.items()]
            return "\r\n".join(lines) + "\r\n"

        def answer(self, status, body, with_body=True):
            data = body.encode("utf-8")
            self.send_response(status)
            self.send_header("Content-Type", "text/plain; charset=utf-8")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            if with_body:
                self.wfile.write(data)

        def do_HEAD(self):
            record(work, scenario, self.head_text(), b"")
            self.answer(HEAD_ANSWERS.get(scenario, 200), "", with_body=False)

        def chunk(self, data):
            self.wfile.write(b"%x\r\n%s\r\n" % (len(data), data))
            self.wfile.flush()

        def misbehave(self):
            if scenario == "redirect-http":
                self.send_response(302)
                self.send_header("Location", f"http://localhost:{plain_port}{self.path}")
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            self.send_response(200)
            self.send_header("Content-Type", "text/plain; charset=utf-8")
            if scenario == "short-body":
                self.send_header("Content-Length", "40")
                self.end_headers()
                self.wfile.write(b"https://pastebin.com/ab")
                self.wfile.flush()
                self.close_connection = True
                return
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            try:
                if scenario == "endless-chunked":
                    for _ in range(32 * 16):
                        self.chunk(b"x" * 65536)
                else:
                    for _ in range(300):
                        self.chunk(b"x")
                        time.sleep(0.1)
                self.wfile.write(b"0\r\n\r\n")
            except OSError:
                self.close_connection = True  # the client gave up

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length)
            n = record(work, scenario, self.head_text(), body)
            if scenario in MISBEHAVING:
                self.misbehave()
                return
            form = urllib.parse.parse_qs(body.decode("latin-1"), keep_blank_values=True)
            status, text = (200, "https://paste.example/plain{n}") if scenario == PLAIN_HTTP else \
                POST_ANSWERS.get(scenario, (500, "no such scenario"))
            if scenario == "hold":
                while not os.path.exists(os.path.join(work, "release")):
                    time.sleep(0.05)
            text = (text.replace("{n}", str(n))
                    .replace("{api_dev_key}", form.get("api_dev_key", [""])[0])
                    .replace("{api_user_key}", form.get("api_user_key", [""])[0])
                    .replace("{key}", form.get("key", [""])[0]))
            self.answer(status, text)

    return Handler


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64  # several workers connect at once


def plain_server(work):
    server = Server(("127.0.0.1", 0), make_handler(PLAIN_HTTP, work))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def tls_server(scenario, work, certs, cert_name):
    server = Server(("127.0.0.1", 0), make_handler(scenario, work))
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(certs, cert_name + ".crt"), os.path.join(certs, cert_name + ".key"))
    # The handshake happens on the connection's own thread, so a client that
    # stalls or refuses the certificate holds up no other.
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def silent_server(work):
    """Accepts connections and never answers. What the client sends is read
    and dropped; when the client gives up and closes its end, the file
    silent-closed-<number> appears in the work folder."""
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    held = []
    closings = itertools.count(1)

    def drain(connection):
        try:
            while connection.recv(4096):
                pass
        except OSError:
            pass
        try:
            open(os.path.join(work, f"silent-closed-{next(closings)}"), "w").close()
        except OSError:
            pass  # the run is over

    def accept():
        while True:
            connection, _ = listener.accept()
            held.append(connection)  # kept open, never written
            threading.Thread(target=drain, args=(connection,), daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()
    return listener.getsockname()[1], held


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--certs", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--lifetime", type=float, default=900)
    args = parser.parse_args()

    global plain_port
    ports = {PLAIN_HTTP: plain_server(args.work)}
    plain_port = ports[PLAIN_HTTP]
    for scenario in list(POST_ANSWERS) + list(HEAD_ANSWERS) + list(MISBEHAVING):
        cert = "untrusted" if scenario == "untrusted" else "localhost"
        ports[scenario] = tls_server(scenario, args.work, args.certs, cert)
    ports[SILENT], _held = silent_server(args.work)

    listing = os.path.join(args.work, "ports")
    with open(listing + ".tmp", "w") as f:
        f.write("".join(f"{name} {port}\n" for name, port in ports.items()))
    os.replace(listing + ".tmp", listing)

    end = time.monotonic() + args.lifetime
    stop = os.path.join(args.work, "stop")
    while time.monotonic() < end and os.path.isdir(args.work) and not os.path.exists(stop):
        time.sleep(0.05)
    if os.path.isdir(args.work):
        with open(os.path.join(args.work, "stopped"), "w"):
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())

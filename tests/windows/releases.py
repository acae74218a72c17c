#!/usr/bin/env python3
"""Releases for the Windows updater cases, made for each run and served on 127.0.0.1.

  releases.py start DIR OLD_EXE NEW_EXE   make keys, signed releases and manifests in DIR, start the server
  releases.py stop DIR                    end the server this folder's start began (by its pid)

The release is the stand-in program built as version 2.0.0, signed by minisign with a key pair made here,
with the trusted comment the updater reads (file and version) and offered by manifests in the format of
the Linux suite's (`latest.json`). DIR/port names the server's port and DIR/key the public key as the
build setting holds it (base64 of the key file). Besides plain files the server has paths that misbehave:
/cut/NAME announces NAME's length and ends the connection halfway, /unannounced/NAME sends it without a
length, /slow/NAME sends a byte every 0.3 s, /to-http/NAME and /to-https/NAME redirect to NAME by plain
HTTP or by HTTPS. The same files are served over HTTPS too, on the port DIR/tls-port names, with a
certificate made here that no system trusts.
"""

import base64
import http.server
import json
import os
import shutil
import signal
import socketserver
import ssl
import subprocess
import sys
import threading
import time

RELEASE = "quarn.exe"
VERSION = "2.0.0"


def comment(file=RELEASE, version=VERSION):
    return f"timestamp:{int(time.time())}\tfile:{file}\tversion:{version}"


class Keys:
    def __init__(self, folder, name):
        self.folder = folder
        self.pub = os.path.join(folder, name + ".pub")
        self.sec = os.path.join(folder, name + ".key")
        subprocess.run(["minisign", "-G", "-W", "-p", self.pub, "-s", self.sec], check=True,
                       stdout=subprocess.DEVNULL)

    def sign(self, path, trusted, legacy=False):
        """The signature file's text for `path`."""
        sig = os.path.join(self.folder, "last.minisig")
        subprocess.run(["minisign", "-S"] + (["-l"] if legacy else []) +
                       ["-s", self.sec, "-m", path, "-x", sig, "-t", trusted], check=True, stdout=subprocess.DEVNULL)
        with open(sig) as f:
            return f.read()


def make(folder, old_exe, new_exe):
    served = os.path.join(folder, "served")
    work = os.path.join(folder, "work")
    for d in (served, work):
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(d)
    key, other = Keys(work, "release"), Keys(work, "other")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                    "-keyout", os.path.join(work, "tls.key"), "-out", os.path.join(work, "tls.pem")], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(os.path.join(folder, "key"), "w") as f:
        f.write(base64.b64encode(open(key.pub, "rb").read()).decode())

    release = os.path.join(served, RELEASE)
    shutil.copyfile(new_exe, release)
    os.makedirs(os.path.join(served, "empty"))
    empty = os.path.join(served, "empty", RELEASE)
    open(empty, "wb").close()
    old_copy = os.path.join(work, RELEASE)
    shutil.copyfile(old_exe, old_copy)

    good = key.sign(release, comment())
    forged = good.replace(f"version:{VERSION}", "version:9.0.0")
    signatures = {
        "good": ("/quarn.exe", good),
        "legacy": ("/quarn.exe", key.sign(release, comment(), legacy=True)),
        "in-base64": ("/quarn.exe", base64.b64encode(good.encode()).decode()),
        "bad-signature": ("/quarn.exe", key.sign(old_copy, comment())),
        "bad-legacy-signature": ("/quarn.exe", key.sign(old_copy, comment(), legacy=True)),
        "wrong-key": ("/quarn.exe", other.sign(release, comment())),
        "empty": ("/empty/quarn.exe", key.sign(empty, comment())),
        "empty-legacy": ("/empty/quarn.exe", key.sign(empty, comment(), legacy=True)),
        "wrong-version": ("/quarn.exe", key.sign(release, comment(version="3.0.0"))),
        "wrong-file": ("/quarn.exe", key.sign(release, comment(file="quarn-devhost.exe"))),
        "forged-comment": ("/quarn.exe", forged),
        "cut": ("/cut/quarn.exe", good),
        "missing": ("/nothing-here/quarn.exe", good),
    }
    for name, (path, signature) in signatures.items():
        with open(os.path.join(served, name + ".json"), "w") as f:
            f.write(manifest(path, signature))
    # A manifest over its 1 MiB limit.
    with open(os.path.join(served, "big.json"), "w") as f:
        f.write(json.dumps({"version": VERSION, "notes": "x" * (2 << 20)}))


def manifest(path, signature):
    """As the Linux suite writes them; the server puts its port in place of PORT as it serves them."""
    return json.dumps({"version": VERSION, "notes": "Notes", "pub_date": "2026-12-01T10:00:00Z",
                       "platforms": {"windows-x86_64": {"url": "http://127.0.0.1:PORT" + path,
                                                        "signature": signature}}})


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def body(self, name):
        path = os.path.normpath(os.path.join(self.server.served, name.lstrip("/")))
        if not path.startswith(self.server.served + os.sep) or not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            data = f.read()
        if name.endswith(".json"):
            data = data.replace(b"PORT", str(self.server.ports["http"]).encode())
        return data

    def answer(self, data, length=True):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if length:
            self.send_header("Content-Length", str(len(data)))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()

    def do_GET(self):
        way, _, rest = self.path.lstrip("/").partition("/")
        if way in ("to-http", "to-https"):
            port = self.server.ports["http" if way == "to-http" else "https"]
            self.send_response(302)
            self.send_header("Location", f"{way[3:]}://127.0.0.1:{port}/{rest}")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        data = self.body(rest if way in ("cut", "unannounced", "slow") else self.path)
        if data is None:
            self.send_error(404)
            return
        if way == "cut":
            self.answer(data)
            self.wfile.write(data[: len(data) // 2])
            self.wfile.flush()
            self.close_connection = True
        elif way == "unannounced":
            self.answer(data, length=False)
            self.wfile.write(data)
        elif way == "slow":
            self.answer(data)
            for i in range(len(data)):
                self.wfile.write(data[i:i + 1])
                self.wfile.flush()
                time.sleep(0.3)
        else:
            self.answer(data)
            self.wfile.write(data)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def serve(folder):
    plain, secure = Server(("127.0.0.1", 0), Handler), Server(("127.0.0.1", 0), Handler)
    work = os.path.join(folder, "work")
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(work, "tls.pem"), os.path.join(work, "tls.key"))
    secure.socket = context.wrap_socket(secure.socket, server_side=True)
    ports = {"http": plain.server_address[1], "https": secure.server_address[1]}
    for server in (plain, secure):
        server.served = os.path.realpath(os.path.join(folder, "served"))
        server.ports = ports
    threading.Thread(target=secure.serve_forever, daemon=True).start()
    for name, port in (("tls-port", ports["https"]), ("port", ports["http"])):
        with open(os.path.join(folder, name + ".new"), "w") as f:
            f.write(str(port))
        os.replace(os.path.join(folder, name + ".new"), os.path.join(folder, name))
    plain.serve_forever()


def stop(folder):
    try:
        with open(os.path.join(folder, "pid")) as f:
            pid = int(f.read())
    except (OSError, ValueError):
        return
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    os.remove(os.path.join(folder, "pid"))


def start(folder, old_exe, new_exe):
    os.makedirs(folder, exist_ok=True)
    stop(folder)
    if os.path.exists(os.path.join(folder, "port")):
        os.remove(os.path.join(folder, "port"))
    make(folder, old_exe, new_exe)
    server = subprocess.Popen([sys.executable, os.path.abspath(__file__), "serve", folder], start_new_session=True,
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(os.path.join(folder, "pid"), "w") as f:
        f.write(str(server.pid))
    for _ in range(100):
        if os.path.exists(os.path.join(folder, "port")):
            return
        if server.poll() is not None:
            sys.exit("the release server ended at once")
        time.sleep(0.1)
    sys.exit("the release server did not start within 10 s")


if __name__ == "__main__":
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command == "start" and len(sys.argv) == 5:
        start(*sys.argv[2:])
    elif command == "stop" and len(sys.argv) == 3:
        stop(sys.argv[2])
    elif command == "serve" and len(sys.argv) == 3:
        serve(sys.argv[2])
    else:
        sys.exit(__doc__)

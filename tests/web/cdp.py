"""A small DevTools-protocol driver for headless Chromium on Python's standard library alone:
starts the browser with a fresh profile, speaks the protocol over its own WebSocket client,
and offers the few page operations the browser test needs."""

import base64
import json
import os
import re
import select
import shutil
import socket
import struct
import subprocess
import tempfile
import threading
import time
import urllib.request


class CdpError(RuntimeError):
    pass


# --- WebSocket (RFC 6455), client side: masked frames out, plain frames in ---

class WebSocket:
    def __init__(self, url, timeout=30):
        m = re.match(r"ws://([^/:]+):(\d+)(/.*)", url)
        if not m:
            raise CdpError("not a ws:// address: " + url)
        host, port, path = m.group(1), int(m.group(2)), m.group(3)
        self.sock = socket.create_connection((host, port), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        request = (
            "GET %s HTTP/1.1\r\nHost: %s:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n" % (path, host, port, key)
        )
        self.sock.sendall(request.encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise CdpError("the browser closed the connection during the handshake")
            head += chunk
        head, self.buffer = head.split(b"\r\n\r\n", 1)
        if not head.startswith(b"HTTP/1.1 101"):
            raise CdpError("handshake refused: " + head.split(b"\r\n")[0].decode(errors="replace"))

    def send(self, text):
        payload = text.encode()
        header = bytearray([0x81])  # final text frame
        n = len(payload)
        if n < 126:
            header.append(0x80 | n)
        elif n < 65536:
            header.append(0x80 | 126)
            header += struct.pack(">H", n)
        else:
            header.append(0x80 | 127)
            header += struct.pack(">Q", n)
        mask = os.urandom(4)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.sock.sendall(bytes(header) + mask + masked)

    def _read(self, n):
        while len(self.buffer) < n:
            chunk = self.sock.recv(max(65536, n - len(self.buffer)))
            if not chunk:
                raise CdpError("the browser closed the connection")
            self.buffer += chunk
        data, self.buffer = self.buffer[:n], self.buffer[n:]
        return data

    def receive(self, timeout):
        """The next text message, or None when none came within `timeout` seconds."""
        if not self.buffer:
            ready, _, _ = select.select([self.sock], [], [], timeout)
            if not ready:
                return None
        message = b""
        while True:
            b0, b1 = self._read(2)
            opcode, n = b0 & 0x0F, b1 & 0x7F
            if n == 126:
                n = struct.unpack(">H", self._read(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", self._read(8))[0]
            payload = self._read(n)
            if opcode == 0x8:
                raise CdpError("the browser closed the connection")
            if opcode == 0x9:  # ping: answer, keep reading
                self.sock.sendall(bytes([0x8A, 0x80]) + os.urandom(4))
                continue
            if opcode == 0xA:
                continue
            message += payload
            if b0 & 0x80:
                return message.decode()

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass


# --- The browser ---

CHROMIUM_FLAGS = [
    "--headless=new",
    "--disable-gpu",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-extensions",
    "--mute-audio",
]


class Browser:
    """Headless Chromium with a fresh profile in a temporary folder, removed on close."""

    def __init__(self, binary="chromium", extra_flags=()):
        self.profile = tempfile.mkdtemp(prefix="vexalon-chromium-")
        flags = list(CHROMIUM_FLAGS) + list(extra_flags)
        # Chromium's sandbox cannot start as root; anyone else keeps it.
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        flags += ["--user-data-dir=" + self.profile, "--remote-debugging-port=0", "about:blank"]
        # Chromium puts its singleton socket in a folder of its own under TMPDIR and leaves
        # it there; under the profile it goes when the profile does.
        env = dict(os.environ, TMPDIR=self.profile)
        self.process = subprocess.Popen(
            [binary] + flags, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE, text=True, env=env)
        self.log = []
        self.ws_url = self._wait_for_devtools()
        # Keep draining the browser's own messages so it never blocks on a full pipe.
        threading.Thread(target=self._drain, daemon=True).start()
        self.port = int(re.match(r"ws://[^:]+:(\d+)/", self.ws_url).group(1))

    def _wait_for_devtools(self):
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            line = self.process.stderr.readline()
            if not line:
                if self.process.poll() is not None:
                    raise CdpError("chromium exited: " + "".join(self.log[-20:]))
                continue
            self.log.append(line)
            m = re.search(r"DevTools listening on (ws://\S+)", line)
            if m:
                return m.group(1)
        raise CdpError("chromium did not open its DevTools port within 60 s")

    def _drain(self):
        for line in self.process.stderr:
            self.log.append(line)

    def version(self):
        with urllib.request.urlopen("http://127.0.0.1:%d/json/version" % self.port, timeout=10) as r:
            return json.load(r)

    def first_page(self):
        with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % self.port, timeout=10) as r:
            targets = json.load(r)
        for t in targets:
            if t.get("type") == "page":
                return Page(t["webSocketDebuggerUrl"])
        raise CdpError("the browser has no page")

    def new_page(self):
        """A second tab over the same profile: (its id, its Page)."""
        request = urllib.request.Request(
            "http://127.0.0.1:%d/json/new?about:blank" % self.port, method="PUT")
        with urllib.request.urlopen(request, timeout=10) as r:
            target = json.load(r)
        return target["id"], Page(target["webSocketDebuggerUrl"])

    def close_page(self, target_id):
        with urllib.request.urlopen("http://127.0.0.1:%d/json/close/%s" % (self.port, target_id),
                                    timeout=10) as r:
            r.read()

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        # The browser's helper processes may still write into the profile for a moment after
        # the browser has gone, and a removal racing them leaves part of the folder behind.
        for _ in range(20):
            shutil.rmtree(self.profile, ignore_errors=True)
            if not os.path.exists(self.profile):
                break
            time.sleep(0.1)


class Page:
    """One tab: commands answered in order, events kept for those who wait on them."""

    def __init__(self, ws_url):
        self.ws = WebSocket(ws_url)
        self.next_id = 0
        self.events = []
        self.console = []     # (level, text) of every console message and uncaught exception

    def call(self, method, timeout=60, **params):
        self.next_id += 1
        wanted = self.next_id
        self.ws.send(json.dumps({"id": wanted, "method": method, "params": params}))
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise CdpError("%s: no answer within %d s" % (method, timeout))
            raw = self.ws.receive(left)
            if raw is None:
                continue
            message = json.loads(raw)
            if message.get("id") == wanted:
                if "error" in message:
                    raise CdpError("%s: %s" % (method, message["error"].get("message")))
                return message.get("result", {})
            if "method" in message:
                self._event(message)

    def _event(self, message):
        method, params = message["method"], message.get("params", {})
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in params.get("args", []))
            self.console.append((params.get("type", "log"), text))
        elif method == "Runtime.exceptionThrown":
            details = params.get("exceptionDetails", {})
            text = details.get("exception", {}).get("description") or details.get("text", "")
            self.console.append(("exception", text))
        self.events.append(message)

    def pump(self, seconds):
        """Reads events for a while (the page runs meanwhile)."""
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return
            raw = self.ws.receive(left)
            if raw is not None:
                message = json.loads(raw)
                if "method" in message:
                    self._event(message)

    def evaluate(self, expression, timeout=60):
        result = self.call("Runtime.evaluate", timeout=timeout, expression=expression,
                           returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            raise CdpError("script failed: %s" % (details.get("exception", {}).get("description")
                                                  or details.get("text")))
        return result.get("result", {}).get("value")

    def wait_for(self, expression, timeout, what):
        """Polls a script until it gives a truthy value, which is returned."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise CdpError("timed out after %d s waiting for %s" % (timeout, what))
            self.pump(0.1)

    def tap(self, x, y):
        """A finger down and up at the CSS pixel (x, y), as a phone's touch screen sends it."""
        point = [{"x": x, "y": y, "radiusX": 4, "radiusY": 4, "force": 1, "id": 1}]
        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=point)
        self.pump(0.05)
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def key(self, key, code, key_code):
        for kind in ("keyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", type=kind, key=key, code=code,
                      windowsVirtualKeyCode=key_code, nativeVirtualKeyCode=key_code)

    def screenshot(self, path, scale=1.0):
        """The page as a PNG file; `scale` below 1 makes it smaller (0.5: half the pixels)."""
        params = {"format": "png"}
        if scale != 1.0:
            size = self.evaluate("[innerWidth, innerHeight]")
            params["clip"] = {"x": 0, "y": 0, "width": size[0], "height": size[1], "scale": scale}
        data = self.call("Page.captureScreenshot", **params)["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        self.ws.close()

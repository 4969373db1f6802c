#!/usr/bin/env python3
"""Serves the browser build (build/web/site) on 127.0.0.1 for a desktop browser and for the
browser test, the way a static host does: the wasm with its proper type, the brotli or gzip
copy that `make web` writes beside a file sent with Content-Encoding when the browser takes
it, the versioned files (asked for with ?v=) cached for a year and everything else revalidated,
nothing reachable from outside the machine."""

import argparse
import email.utils
import functools
import hashlib
import http.server
import os
import sys
import threading
import urllib.parse

# A copy's suffix for each encoding, best first.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))
LONG_CACHE = "public, max-age=31536000, immutable"
REVALIDATE = "no-cache"


def accepted_encodings(header):
    """The encodings an Accept-Encoding header takes (those given q=0 refused)."""
    taken = set()
    for part in (header or "").split(","):
        fields = [f.strip() for f in part.split(";")]
        name = fields[0].lower()
        if not name:
            continue
        q = 1.0
        for f in fields[1:]:
            if f.startswith("q="):
                try:
                    q = float(f[2:])
                except ValueError:
                    q = 0.0
        if q > 0:
            taken.add(name)
    return taken


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".svg": "image/svg+xml",
        ".html": "text/html; charset=utf-8",
        ".webmanifest": "application/manifest+json",
        ".png": "image/png",
    }

    def do_GET(self):
        self.send_site_file(True)

    def do_HEAD(self):
        self.send_site_file(False)

    def send_site_file(self, with_body):
        url = urllib.parse.urlsplit(self.path)
        path = self.translate_path(url.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        # The copies themselves are not asked for by name.
        if not os.path.isfile(path) or path.endswith((".gz", ".br")):
            self.send_error(404, "not found")
            return
        sent, encoding = path, None
        taken = accepted_encodings(self.headers.get("Accept-Encoding"))
        for name, suffix in ENCODINGS:
            if name in taken and os.path.isfile(path + suffix):
                sent, encoding = path + suffix, name
                break
        stat = os.stat(sent)
        # A strong validator per copy, so a cache never mixes one encoding's bytes with another's.
        etag = '"%s"' % hashlib.sha256(("%s:%d:%d" % (sent, stat.st_size, stat.st_mtime_ns))
                                       .encode()).hexdigest()[:20]
        versioned = "v=" in url.query
        if self.headers.get("If-None-Match") == etag:
            self.send_response(304)
            self.send_common_headers(etag, versioned)
            self.end_headers()
            return
        with open(sent, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Length", str(len(body)))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Last-Modified", email.utils.formatdate(stat.st_mtime, usegmt=True))
        self.send_common_headers(etag, versioned)
        self.end_headers()
        if with_body:
            self.wfile.write(body)

    def send_common_headers(self, etag, versioned):
        self.send_header("ETag", etag)
        self.send_header("Vary", "Accept-Encoding")
        # The page and the worker name the versions of the rest, so they are asked again every
        # time; a versioned file never changes under its name.
        self.send_header("Cache-Control", LONG_CACHE if versioned else REVALIDATE)

    def log_message(self, format, *args):  # noqa: A002 (the base class's name)
        if self.server.verbose:
            super().log_message(format, *args)


class SiteServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, root, port=0, verbose=False):
        self.verbose = verbose
        handler = functools.partial(SiteHandler, directory=root)
        super().__init__(("127.0.0.1", port), handler)

    @property
    def url(self):
        return "http://127.0.0.1:%d/" % self.server_address[1]

    def start(self):
        """Serves on a thread of its own; stop with shutdown()."""
        thread = threading.Thread(target=self.serve_forever, name="site-server", daemon=True)
        thread.start()
        return thread


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_root = os.path.join(here, "..", "build", "web", "site")
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--port", type=int, default=8080, help="port on 127.0.0.1 (default 8080)")
    parser.add_argument("--root", default=default_root, help="folder to serve")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    if not os.path.isfile(os.path.join(root, "index.html")):
        print("serve-web: no site in %s; build it first with: make web" % root, file=sys.stderr)
        return 1
    server = SiteServer(root, args.port, verbose=True)
    print("serve-web: Vexalon at %s (Ctrl-C stops)" % server.url, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())

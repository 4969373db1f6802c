#!/usr/bin/env python3
"""Serves the browser build (build/web/site) on 127.0.0.1 for a desktop browser and for the
browser test: the wasm with its proper type, nothing cached, nothing reachable from outside
the machine."""

import argparse
import functools
import http.server
import os
import sys
import threading


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".svg": "image/svg+xml",
        ".html": "text/html; charset=utf-8",
    }

    def end_headers(self):
        # A rebuilt game must never meet an old copy of its other half.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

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

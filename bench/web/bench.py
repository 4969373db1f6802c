#!/usr/bin/env python3
"""The web bench: the browser build in Debian's headless Chromium as a mid-range phone (390 x 844
CSS pixels at 3 device pixels each, touch, the CPU slowed 4x), side by side with two floor pages
(bench/web/floor/: one text, and a WebGL canvas drawn every frame) in the same run. Three runs
each; prints a Markdown table of min / median / max for the README. A bench, not a test: it
reports the figures and the goals they meet, and fails only when it cannot measure.

usage: bench/web/bench.py [--site DIR] [--runs N] [--no-lighthouse] [--no-slow-network]
                          [--trace FILE]
Lighthouse comes from bench/web/node_modules (scripts/bench-web.sh installs it). --trace FILE
adds one cold load on the open network, traced (open FILE in DevTools' Performance panel), and
prints the page's long tasks and what fills them."""

import argparse
import base64
import collections
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
sys.path.insert(0, os.path.join(ROOT, "web"))

import cdp  # noqa: E402
from browser_test import Game  # noqa: E402
from serve import SiteServer  # noqa: E402

PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True}
CPU_SLOWDOWN = 4
# "Slow 4G" as Lighthouse and DevTools have it: 150 ms round trip, 1.6 Mbps down, 750 kbps up.
SLOW_4G = {"offline": False, "latency": 150, "downloadThroughput": 1.6e6 / 8,
           "uploadThroughput": 750e3 / 8}
OPEN = {"offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1}
OFFLINE = {"offline": True, "latency": 0, "downloadThroughput": 0, "uploadThroughput": 0}
SEED = 7
LOAD_TIMEOUT = 90

# When the game reports its first frame drawn, in ms since the navigation began.
FIRST_FRAME_HOOK = """
Object.defineProperty(window, "vexalonFirstFrameMs", {
  configurable: true,
  set(v) { window.__benchFirstFrame = performance.now(); window.__benchFirstFrameOwn = v; },
  get() { return window.__benchFirstFrameOwn; }
});"""
GAME_FIRST_FRAME = "window.__benchFirstFrame || 0"
# A still page's first frame is its first contentful paint (of the page itself, not of the
# browser's page for a failed load).
FLOOR_FIRST_FRAME = ("(() => { const p = performance.getEntriesByName('first-contentful-paint')[0];"
                     " return p && document.body && document.body.hasAttribute('data-floor')"
                     " ? p.startTime : 0; })()")

# Animation frame times from now on, kept in the page until read.
RECORD_FRAMES = """(() => { window.__benchFrames = []; window.__benchRecording = true;
  const step = (t) => { if (!window.__benchRecording) return; window.__benchFrames.push(t);
                        requestAnimationFrame(step); };
  requestAnimationFrame(step); return true; })()"""
STOP_FRAMES = "(() => { window.__benchRecording = false; return window.__benchFrames; })()"


# What a trace records: the page's tasks, scripts, GL calls and the wasm's compiles.
TRACE_CATEGORIES = ["devtools.timeline", "disabled-by-default-devtools.timeline", "toplevel",
                    "blink", "loading", "gpu", "v8", "v8.execute", "v8.wasm",
                    "disabled-by-default-v8.compile", "disabled-by-default-v8.wasm.detailed"]
# A task this long (real ms, at the bench's 4x CPU) counts; Lighthouse, which runs at full
# speed and multiplies by 4, blocks on tasks of about 12 ms real and more.
LONG_TASK_MS = 50
# What fills a task, summed by kind: the wasm compiled on its first call, waits on the GPU
# process (GL calls that need an answer, the compositor reading the canvas back), script
# parsing and the page's own layout and paint.
TASK_PARTS = (("wasm compiled on first call", ("wasm.CompileLazy",)),
              ("waits on the GPU process", ("ImplementationBase::WaitForCmd",)),
              ("script parse and compile", ("V8.ParseProgram", "V8.CompileCode",
                                            "V8.CollectSourcePositions")),
              ("layout and paint", ("Layout", "Paint", "UpdateLayoutTree")))


def percentile(values, share):
    ordered = sorted(values)
    if not ordered:
        return None
    k = min(len(ordered) - 1, max(0, int(round(share * (len(ordered) - 1)))))
    return ordered[k]


def intervals(stamps):
    return [b - a for a, b in zip(stamps, stamps[1:])]


class Tab:
    """A fresh browser with one phone-sized tab; a new one per run, so the cache starts cold."""

    def __init__(self):
        self.browser = cdp.Browser()
        self.page = self.browser.first_page()
        p = self.page
        for domain in ("Runtime", "Page", "Network"):
            p.call(domain + ".enable")
        p.call("Emulation.setDeviceMetricsOverride", **PHONE)
        p.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        p.call("Emulation.setEmitTouchEventsForMouse", enabled=True, configuration="mobile")
        p.call("Emulation.setCPUThrottlingRate", rate=CPU_SLOWDOWN)
        p.call("Page.addScriptToEvaluateOnNewDocument", source=FIRST_FRAME_HOOK)

    def network(self, conditions):
        self.page.call("Network.emulateNetworkConditions", **conditions)

    def load(self, url, first_frame, timeout=LOAD_TIMEOUT):
        """Opens the address; returns (ms to the first frame or None, bytes as sent)."""
        self.page.events.clear()
        self.page.call("Page.navigate", url=url)
        deadline = time.monotonic() + timeout
        ms = None
        while time.monotonic() < deadline:
            try:
                ms = self.page.evaluate(first_frame, timeout=10)
            except cdp.CdpError:
                ms = None  # the page is still being replaced
            if ms:
                break
            self.page.pump(0.05)
        self.page.pump(0.3)
        sent = sum(e["params"].get("encodedDataLength", 0) for e in self.page.events
                   if e.get("method") == "Network.loadingFinished")
        return (ms or None), sent

    def traced_load(self, url, first_frame, path, settle=3.0):
        """Opens the address under CDP tracing, with `settle` s more after the first frame;
        writes the trace to `path` and returns its events and the ms to the first frame."""
        self.page.call("Tracing.start", transferMode="ReturnAsStream",
                       traceConfig={"includedCategories": TRACE_CATEGORIES,
                                    "recordMode": "recordAsMuchAsPossible"})
        ms, _ = self.load(url, first_frame)
        self.page.pump(settle)
        self.page.call("Tracing.end")
        deadline = time.monotonic() + 60
        stream = None
        while stream is None:
            done = [e for e in self.page.events if e.get("method") == "Tracing.tracingComplete"]
            if done:
                stream = done[0]["params"]["stream"]
            elif time.monotonic() > deadline:
                raise cdp.CdpError("the trace did not end within 60 s")
            else:
                self.page.pump(0.2)
        data = bytearray()
        while True:
            chunk = self.page.call("IO.read", handle=stream, size=1 << 20)
            text = chunk.get("data", "")
            data += base64.b64decode(text) if chunk.get("base64Encoded") else text.encode()
            if chunk.get("eof"):
                break
        self.page.call("IO.close", handle=stream)
        with open(path, "wb") as f:
            f.write(data)
        events = json.loads(data)
        return (events["traceEvents"] if isinstance(events, dict) else events), ms

    def close(self):
        self.page.close()
        self.browser.close()


def task_cause(inside):
    """What a task ran for: its outermost script (with the function or file) or page step."""
    for e in inside:
        if e["name"] in ("FunctionCall", "EvaluateScript", "TimerFire", "ParseHTML", "Commit"):
            data = e.get("args", {}).get("data")
            what = ""
            if isinstance(data, dict):
                what = data.get("functionName") or data.get("url", "").rsplit("/", 1)[-1]
            return e["name"] + ("(%s)" % what if what else "")
    return ""


def long_tasks(events, min_ms=LONG_TASK_MS):
    """The page's main-thread tasks of at least min_ms: (start ms, length ms, what started
    it, {part: ms}), the start counted from the thread's first event."""
    threads = {(e["pid"], e["tid"]) for e in events
               if e.get("ph") == "M" and e.get("name") == "thread_name"
               and e.get("args", {}).get("name") == "CrRendererMain"}
    busy = collections.Counter((e["pid"], e["tid"]) for e in events
                               if (e.get("pid"), e.get("tid")) in threads)
    if not busy:
        return []
    main = busy.most_common(1)[0][0]
    spans = sorted((e for e in events if (e.get("pid"), e.get("tid")) == main
                    and e.get("ph") == "X"), key=lambda e: e["ts"])
    origin = spans[0]["ts"]
    found = []
    for task in (e for e in spans if e["name"] == "RunTask" and e.get("dur", 0) >= min_ms * 1000):
        begin, end = task["ts"], task["ts"] + task["dur"]
        inside = [e for e in spans if begin <= e["ts"] < end and e is not task]
        parts = {}
        for part, names in TASK_PARTS:
            parts[part] = sum(e.get("dur", 0) for e in inside if e["name"] in names) / 1000
        found.append(((begin - origin) / 1000, task["dur"] / 1000, task_cause(inside), parts))
    return found


def print_trace(game_url, path):
    tab = Tab()
    try:
        tab.network(OPEN)
        events, ms = tab.traced_load(game_url, GAME_FIRST_FRAME, path)
    finally:
        tab.close()
    print("Traced cold load: first frame at %s ms; the trace is in %s" %
          ("%.0f" % ms if ms else "(none)", path))
    print()
    print("| task starts (ms) | length (ms) | started by | " +
          " | ".join(part for part, _ in TASK_PARTS) + " |")
    print("|---:|---:|---|" + "---:|" * len(TASK_PARTS))
    for begin, length, cause, parts in long_tasks(events):
        print("| %.0f | %.1f | %s | %s |" % (begin, length, cause,
                                           " | ".join("%.1f" % parts[p] for p, _ in TASK_PARTS)))
    print()


def game_merge_frames(tab):
    """Frame intervals (ms) from the tutorial's move to the end of its merge."""
    game = Game(tab.page, shots=None)
    game.wait_state(lambda s: s["state"] == "MAIN_MENU", 30, "the main screen")
    tab.page.pump(0.8)
    game.press("Mode_Hexagon")
    game.wait_state(lambda s: s["state"] == "TUTORIAL" and s["cellsOnField"] > 0, 20,
                    "the tutorial board")
    tab.page.pump(1.0)
    game.tap_slot(1, 1)
    tab.page.pump(0.5)
    tab.page.evaluate(RECORD_FRAMES)
    game.tap_slot(1, 4)
    game.wait_state(lambda s: s["prefs"]["tutorialProgress"] == 1 and not s["isCombining"]
                    and not s["isSpawning"], 20, "the tutorial's merge")
    return intervals(tab.page.evaluate(STOP_FRAMES))


def still_frames(tab, seconds):
    """Frames the game draws once the merge has settled, where nothing moves (a
    timer that falls due, such as the preferences' flush, draws one)."""
    game = Game(tab.page, shots=None)
    tab.page.pump(3.0)
    try:
        drawn = game.call("vexalon_presented_frames", returns="number")
        tab.page.pump(seconds)
        return game.call("vexalon_presented_frames", returns="number") - drawn
    except cdp.CdpError:
        return None  # an older build without the count


def floor_webgl_frames(tab, url, seconds):
    tab.load(url, FLOOR_FIRST_FRAME, timeout=20)
    tab.page.pump(0.5)
    tab.page.evaluate(RECORD_FRAMES)
    tab.page.pump(seconds)
    return intervals(tab.page.evaluate(STOP_FRAMES))


def canvas_size(tab):
    return tab.page.evaluate("(() => { const c = document.getElementById('canvas');"
                             " return c.width + ' x ' + c.height; })()")


def one_run(game_url, floor_url, webgl_url, run, slow_network=True):
    got = {}
    # Network open, CPU slowed: the start's own work.
    tab = Tab()
    try:
        tab.network(OPEN)
        got["first_open"], got["bytes"] = tab.load(game_url, GAME_FIRST_FRAME)
        got["canvas"] = canvas_size(tab)
        merge = game_merge_frames(tab)
        got["merge_p95"] = percentile(merge, 0.95)
        got["merge_p50"] = percentile(merge, 0.5)
        got["still_frames"] = still_frames(tab, 5.0)
        got["floor_first_open"], got["floor_bytes"] = tab.load(floor_url, FLOOR_FIRST_FRAME)
        webgl = floor_webgl_frames(tab, webgl_url, 2.0)
        got["webgl_p95"] = percentile(webgl, 0.95)
        got["webgl_p50"] = percentile(webgl, 0.5)
    finally:
        tab.close()
    # Slow 4G, a cold cache; then the same browser again, and again offline.
    pages = (("", game_url, GAME_FIRST_FRAME), ("floor_", floor_url, FLOOR_FIRST_FRAME))
    for name, url, first in pages if slow_network else ():
        tab = Tab()
        try:
            tab.network(SLOW_4G)
            got[name + "first_4g"], _ = tab.load(url, first)
            got[name + "second_4g"], _ = tab.load(url, first)
            tab.network(OFFLINE)
            got[name + "offline"], _ = tab.load(url, first, timeout=20)
        finally:
            tab.close()
    print("run %d: %s" % (run, json.dumps(got)), file=sys.stderr, flush=True)
    return got


def lighthouse(url, out_dir, index):
    cli = os.path.join(HERE, "node_modules", "lighthouse", "cli", "index.js")
    if not os.path.isfile(cli):
        raise RuntimeError("no Lighthouse in bench/web/node_modules (scripts/bench-web.sh installs it)")
    out = os.path.join(out_dir, "lh-%d.json" % index)
    flags = "--headless=new --disable-gpu --no-first-run"
    if os.geteuid() == 0:
        flags += " --no-sandbox"
    env = dict(os.environ, CHROME_PATH=os.environ.get("CHROME_PATH", "/usr/bin/chromium"),
               TMPDIR=out_dir)
    subprocess.run(["node", cli, url, "--quiet", "--output=json", "--output-path=" + out,
                    "--only-categories=performance,accessibility,best-practices,seo",
                    "--chrome-flags=" + flags], check=True, env=env, timeout=300,
                   stdout=subprocess.DEVNULL)
    with open(out) as f:
        report = json.load(f)
    scores = {k: v["score"] for k, v in report["categories"].items()}
    audits = report["audits"]
    scores["tbt"] = audits["total-blocking-time"]["numericValue"]
    scores["lcp"] = audits["largest-contentful-paint"]["numericValue"]
    return scores


def spread(values, unit="", digits=0):
    known = [v for v in values if v is not None]
    if len(known) < len(values):
        failed = "%d of %d failed" % (len(values) - len(known), len(values))
        if not known:
            return failed
    fmt = "%%.%df%s" % (digits, unit)
    text = " / ".join(fmt % v for v in (min(known), statistics.median(known), max(known)))
    return text + ("" if len(known) == len(values) else " (%s)" % failed)


def worst(values, higher_is_worse=True):
    if any(v is None for v in values):
        return None
    return max(values) if higher_is_worse else min(values)


def verdict(ok):
    return "met" if ok else "**not met**"


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--site", default=os.path.join(ROOT, "build", "web", "site"))
    parser.add_argument("--runs", type=int, default=3, help="0 with --trace: the trace alone")
    parser.add_argument("--no-lighthouse", action="store_true")
    parser.add_argument("--no-slow-network", action="store_true",
                        help="skip the visits on slow 4G and offline (a quick look at frames)")
    parser.add_argument("--trace", metavar="FILE",
                        help="also trace one cold load into FILE and list its long tasks")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.site, "vexalon.wasm")):
        print("bench-web: no web build in %s (make web)" % args.site, file=sys.stderr)
        return 1
    site = SiteServer(os.path.abspath(args.site))
    floor = SiteServer(os.path.join(HERE, "floor"))
    site.start()
    floor.start()
    runs = []
    scores = []
    with tempfile.TemporaryDirectory(prefix="vexalon-bench-web-") as out_dir:
        try:
            game_url = site.url + "index.html?seed=%d" % SEED
            if args.trace:
                print_trace(game_url, args.trace)
            for run in range(1, args.runs + 1):
                runs.append(one_run(game_url, floor.url + "text.html", floor.url + "webgl.html", run,
                                    not args.no_slow_network))
            if not args.no_lighthouse:
                for run in range(args.runs):
                    scores.append((lighthouse(site.url + "index.html", out_dir, 2 * run),
                                   lighthouse(floor.url + "text.html", out_dir, 2 * run + 1)))
                    print("lighthouse %d: %s" % (run + 1, json.dumps(scores[-1])), file=sys.stderr,
                          flush=True)
        finally:
            for server in (site, floor):
                server.shutdown()
                server.server_close()

    if not runs:
        return 0

    def col(key):
        return [r.get(key) for r in runs]

    def ratio(key, floor_key):
        if any(r[key] is None or not r[floor_key] for r in runs):
            return None
        return [r[key] / r[floor_key] for r in runs]

    kb = [b / 1024 for b in col("bytes")]
    open_ratio = ratio("first_open", "floor_first_open")
    frame_ratio = ratio("merge_p95", "webgl_p95")
    rows = [
        ("first load, bytes as sent", "<= 600 KB", spread(kb, " KB"),
         spread([b / 1024 for b in col("floor_bytes")], " KB", 1), "",
         verdict(max(kb) <= 600)),
        ("first frame, open network, 4x CPU", "<= 3x floor", spread(col("first_open"), " ms"),
         spread(col("floor_first_open"), " ms"),
         spread(open_ratio, "x", 1) if open_ratio else "",
         verdict(open_ratio is not None and max(open_ratio) <= 3)),
        ("first frame, slow 4G, 4x CPU", "<= 4 s", spread(col("first_4g"), " ms"),
         spread(col("floor_first_4g"), " ms"), "",
         verdict(worst(col("first_4g")) is not None and worst(col("first_4g")) <= 4000)),
        ("second visit, slow 4G, 4x CPU", "<= 1 s", spread(col("second_4g"), " ms"),
         spread(col("floor_second_4g"), " ms"), "",
         verdict(worst(col("second_4g")) is not None and worst(col("second_4g")) <= 1000)),
        ("offline visit, 4x CPU", "<= 1 s", spread(col("offline"), " ms"),
         spread(col("floor_offline"), " ms"), "",
         verdict(worst(col("offline")) is not None and worst(col("offline")) <= 1000)),
        ("merge frame interval p95, 3 dppx (WebGL floor)", "<= 1.25x floor",
         spread(col("merge_p95"), " ms", 1), spread(col("webgl_p95"), " ms", 1),
         spread(frame_ratio, "x", 2) if frame_ratio else "",
         verdict(frame_ratio is not None and max(frame_ratio) <= 1.25)),
        ("merge frame interval p50 (WebGL floor)", "", spread(col("merge_p50"), " ms", 1),
         spread(col("webgl_p50"), " ms", 1), "", ""),
        # As on the desktop, a timer that falls due (the preferences' flush) draws a frame.
        ("frames drawn in 5 s on the still board", "<= 3 (timers')",
         spread(col("still_frames")), "", "",
         verdict(worst(col("still_frames")) is not None and worst(col("still_frames")) <= 3)),
    ]
    if args.no_slow_network:
        rows = [r for r in rows if "slow 4G" not in r[0] and "offline" not in r[0]]
    if scores:
        for key, goal in (("performance", 0.98), ("accessibility", 1.0),
                          ("best-practices", 1.0), ("seo", 1.0)):
            mine = [g[key] for g, _ in scores]
            rows.append(("Lighthouse mobile: " + key, ">= %.2f" % goal, spread(mine, "", 2),
                         spread([f[key] for _, f in scores], "", 2), "",
                         verdict(min(mine) >= goal)))
        rows.append(("Lighthouse: total blocking time", "", spread([g["tbt"] for g, _ in scores], " ms"),
                     spread([f["tbt"] for _, f in scores], " ms"), "", ""))
    print("Web bench: %d runs, %s; the game's canvas %s" % (
        len(runs), "390x844 CSS px at 3 dppx, touch, CPU 4x slower", runs[0]["canvas"]))
    print()
    print("| measure | goal | game min / median / max | floor min / median / max | game : floor | |")
    print("|---|---|---|---|---|---|")
    for row in rows:
        print("| " + " | ".join(row) + " |")
    return 0


if __name__ == "__main__":
    sys.exit(main())

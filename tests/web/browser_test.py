#!/usr/bin/env python3
"""The browser build played in headless Chromium on a phone's screen with touch events: the
first start and the tutorial's move, the page hidden and shown (a phone app sent to the
background and back), the game's pause menu, the back gesture, a reload that brings the
same board back from the browser's storage, a plain reload after a dozen moves, a second tab
on the same saves (it plays without saving), a reload in the middle of a merge, a copy of the
saves kept and brought back (a damaged one refused), and one with the server gone that plays
from the worker's copy. What a screen reader finds (the buttons listed by name and pressed
through the list), Tab and Enter on the buttons, and the system's wishes for more contrast
and less motion. Also how the site is sent (compressed,
cached) and that it is an installable app. A screenshot is saved after each step.

usage: tests/web/browser_test.py [--site DIR] [--shots DIR] [--docs DIR]
--docs DIR also saves the game after the tutorial's move at the page's own size (one pixel per
CSS pixel) as DIR/web-phone.png, the README's picture.
Ends with the line "N passed, N failed"; the exit status is 0 only when nothing failed."""

import argparse
import json
import os
import re
import shutil
import sys
import tempfile
import time
import traceback
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "web"))

import cdp  # noqa: E402
from checks import Checks  # noqa: E402
from serve import SiteServer  # noqa: E402

# A phone held upright: 390 x 844 CSS pixels at three device pixels each.
PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True}
# The canvas's pixels a point: past two the compositor scales the canvas up.
CANVAS_SCALE = min(PHONE["deviceScaleFactor"], 2)
SEED = 7  # the game's random seed: the same spawns every run
START_TIMEOUT = 120  # the first load compiles the wasm; a slow machine takes its time


class Game:
    """The game in one tab, through the functions the web build exports for its test."""

    def __init__(self, page, shots, docs=None):
        self.page = page
        self.shots = shots
        self.docs = docs
        self.step = 0

    def call(self, name, *args, returns="string"):
        js_args = json.dumps(list(args))
        types = json.dumps(["string" if isinstance(a, str) else "number" for a in args])
        return self.page.evaluate(
            "Module.calledRun ? Module.ccall(%s, %s, %s, %s) : null"
            % (json.dumps(name), json.dumps(returns), types, js_args))

    def state(self):
        text = self.call("vexalon_state")
        return json.loads(text) if text else None

    def wait_state(self, predicate, timeout, what):
        deadline = time.monotonic() + timeout
        last = None
        while time.monotonic() < deadline:
            last = self.state()
            if last and predicate(last):
                return last
            self.page.pump(0.1)
        raise cdp.CdpError("timed out waiting for %s; last state: %s" % (what, json.dumps(last)))

    def css_point(self, pixel_text):
        """A canvas pixel "x y" as the CSS point a finger touches."""
        x, y = (float(v) for v in pixel_text.split())
        return self.page.evaluate(
            "(() => { const c = document.getElementById('canvas'); const r = c.getBoundingClientRect();"
            " return [r.left + %f * r.width / c.width, r.top + %f * r.height / c.height]; })()" % (x, y))

    def tap_pixel(self, pixel_text):
        before = self.call("vexalon_press_count", returns="number")
        x, y = self.css_point(pixel_text)
        self.page.tap(x, y)
        # The game takes the tap at its next frame.
        deadline = time.monotonic() + 10
        while self.call("vexalon_press_count", returns="number") == before:
            if time.monotonic() > deadline:
                raise cdp.CdpError("the tap at (%.0f, %.0f) never reached the game" % (x, y))
            self.page.pump(0.03)
        self.page.pump(0.3)  # a double-fired mouse echo would have come by now
        return self.call("vexalon_press_count", returns="number") - before

    def press(self, name, timeout=10):
        pixel = self.page.wait_for(
            "Module.calledRun && Module.ccall('vexalon_object_pixel', 'string', ['string'], [%s])"
            % json.dumps(name), timeout, "'%s' on the screen" % name)
        return self.tap_pixel(pixel)

    def tap_slot(self, i, j):
        pixel = self.call("vexalon_slot_pixel", i, j)
        if not pixel:
            raise cdp.CdpError("the board has no slot (%d, %d)" % (i, j))
        return self.tap_pixel(pixel)

    def screenshot(self, name):
        self.step += 1
        path = os.path.join(self.shots, "%02d-%s.png" % (self.step, name))
        self.page.screenshot(path)
        print("       screenshot " + os.path.relpath(path, ROOT), flush=True)

    def docs_screenshot(self, name):
        if self.docs:
            path = os.path.join(self.docs, name)
            self.page.screenshot(path, scale=1.0 / PHONE["deviceScaleFactor"])
            print("       picture for the docs " + os.path.relpath(path, ROOT), flush=True)

    def set_visible(self, visible):
        """The page hidden or shown, as when the player switches apps: the page's own
        visibility handler runs, with the document reporting the new state."""
        self.page.evaluate(
            "Object.defineProperty(document, 'visibilityState', {value: %s, configurable: true});"
            "Object.defineProperty(document, 'hidden', {value: %s, configurable: true});"
            "document.dispatchEvent(new Event('visibilitychange'));"
            % (json.dumps("visible" if visible else "hidden"), "false" if visible else "true"))

    def syncs(self):
        return self.page.evaluate("Module.vexalonSyncState ? Module.vexalonSyncState.done : -1")


# The page's off-screen list of the game's buttons, as a screen reader finds them.
LISTED = "Array.from(document.querySelectorAll('#vexalon-buttons button'))"


def listed(page):
    """The buttons of the screen or panel on top as the page lists them: [name, aria-pressed]."""
    return page.evaluate(LISTED + ".map(b => [b.textContent, b.getAttribute('aria-pressed')])")


def wait_listed(page, name, timeout=5):
    """The list once it holds that name (it follows the screen a moment after it changes)."""
    page.wait_for(LISTED + ".some(b => b.textContent === %s)" % json.dumps(name), timeout,
                  "'%s' in the page's list of buttons" % name)
    return listed(page)


def press_listed(page, name):
    """Activates the listed button as a screen reader does (a click on the element)."""
    wait_listed(page, name)
    return page.evaluate("(() => { const b = %s.find(b => b.textContent === %s);"
                         " if (!b) return false; b.click(); return true; })()"
                         % (LISTED, json.dumps(name)))


def open_game(page, url, checks, first):
    page.call("Page.navigate", url=url)
    started = time.monotonic()
    first_frame_ms = page.wait_for("window.vexalonFirstFrameMs", START_TIMEOUT, "the first frame")
    checks.check(True, "the game drew its first frame %.0f ms after the page started "
                 "(%.1f s with the page load)" % (first_frame_ms, time.monotonic() - started))
    problem = page.evaluate("!document.getElementById('problem').hidden")
    checks.check(not problem, "no 'cannot run' message",
                 page.evaluate("document.getElementById('problem-text').textContent"))
    return first_frame_ms


def fetch_headers(url, encodings):
    request = urllib.request.Request(url, headers={"Accept-Encoding": encodings})
    with urllib.request.urlopen(request, timeout=10) as response:
        body = response.read()
        return {k.lower(): v for k, v in response.getheaders()}, body


def check_sending(server, page, checks):
    """The copies sent as a static host sends them, and cached as their names allow."""
    version = page.evaluate("(document.querySelector('script[src^=\"vexalon.js\"]') || {}).src")
    query = version.split("?", 1)[1] if version and "?" in version else ""
    checks.check(query.startswith("v=") and len(query) > 2, "the page names the game's version",
                 repr(version))
    # (file, Accept-Encoding, encoding wanted, caching wanted)
    cases = [
        ("vexalon.wasm?" + query, "gzip, deflate, br", "br", "immutable"),
        ("vexalon.wasm?" + query, "gzip", "gzip", "immutable"),
        ("vexalon.data?" + query, "br;q=0, gzip", "gzip", "immutable"),
        ("vexalon.js?" + query, "identity", None, "immutable"),
        ("index.html", "br", "br", "no-cache"),
        ("sw.js", "gzip", "gzip", "no-cache"),
        ("manifest.webmanifest", "br", "br", "no-cache"),
    ]
    for name, accepts, wanted, caching in cases:
        headers, body = fetch_headers(server.url + name, accepts)
        got = headers.get("content-encoding")
        checks.check(got == wanted and caching in headers.get("cache-control", "")
                     and int(headers.get("content-length", -1)) == len(body),
                     "%s asked with '%s' is sent %s, cached %s" % (name, accepts, wanted or "plain",
                                                                  caching),
                     "encoding %s, cache %s" % (got, headers.get("cache-control")))


def check_installable(page, checks):
    manifest = page.call("Page.getAppManifest")
    errors = manifest.get("errors", [])
    checks.check(manifest.get("url", "").endswith("manifest.webmanifest") and not errors,
                 "the page links a valid manifest", json.dumps(errors))
    parsed = json.loads(manifest.get("data") or "{}")
    sizes = {(i.get("sizes"), i.get("purpose", "any")) for i in parsed.get("icons", [])}
    checks.check({("192x192", "any"), ("512x512", "any"), ("512x512", "maskable")} <= sizes
                 and parsed.get("orientation") == "portrait"
                 and parsed.get("display") in ("standalone", "fullscreen"),
                 "the manifest has the icons, a portrait orientation and an app's display",
                 json.dumps(sorted(sizes)))
    installability = page.call("Page.getInstallabilityErrors").get("installabilityErrors", [])
    checks.check(not installability, "Chromium reports no installability error",
                 json.dumps(installability))


def board(state):
    return sorted(map(tuple, state["cells"]))


def neighbours(i, j):
    """The six hex neighbours of a slot, in the board's fixed order."""
    out = [(i + 1, j), (i - 1, j), (i, j + 1), (i, j - 1)]
    out += [(i - 1, j - 1), (i - 1, j + 1)] if j % 2 else [(i + 1, j + 1), (i + 1, j - 1)]
    return out


def moves(state):
    """Every move the board allows: (cell, slot, merges), a merge when the cell arriving at
    the slot joins three or more of its value there."""
    slots = set(map(tuple, state["slots"]))
    cells = {(c[0], c[1]): c[2] for c in state["cells"]}
    found = []
    for start, value in sorted(cells.items()):
        seen, todo = {start}, [start]
        while todo:
            here = todo.pop()
            for n in neighbours(*here):
                if n in slots and n not in cells and n not in seen:
                    seen.add(n)
                    todo.append(n)
        for target in sorted(seen - {start}):
            group, todo = {target}, [target]
            while todo:
                here = todo.pop()
                for n in neighbours(*here):
                    if n != start and n not in group and cells.get(n) == value:
                        group.add(n)
                        todo.append(n)
            found.append((start, target, len(group) >= 4))
    return found


def still(state):
    return state["state"] == "IN_GAME" and not state["isSpawning"] and not state["isCombining"]


def kept_game(state):
    return (board(state), state["next"], state["score"], state["topScore"])


def play_move(game, page, start, target):
    game.tap_slot(*start)
    page.pump(0.3)
    game.tap_slot(*target)


def play_settled(game, page, start, target, what="a move"):
    """A move, then the state once it is shown to its end. The spawn of a move that merged
    nothing is due a moment after it ends, and a tap before it has played is refused."""
    before = game.state()["undo"]
    play_move(game, page, start, target)
    state = game.wait_state(lambda s: still(s) and s["undo"] != before or
                            s["state"] != "IN_GAME", 20, what)
    if state["state"] != "IN_GAME":
        return state
    page.pump(0.4)
    return game.wait_state(lambda s: still(s) or s["state"] != "IN_GAME", 20, what + "'s spawn")


def reopen_field(game, page, url, checks, what):
    """A plain reload (the same address opened again): no hiding first, the page left at once
    as a player's reload leaves it."""
    open_game(page, url, checks, first=False)
    game.wait_state(lambda s: s["state"] == "MAIN_MENU", 30, "the main screen after " + what)
    page.pump(0.8)
    game.press("Mode_Hexagon")
    return game.wait_state(lambda s: s["state"] == "IN_GAME" and s["cellsOnField"] > 0
                           and not s["isSpawning"], 20, "the saved game after " + what)


def as_phone(page):
    page.call("Runtime.enable")
    page.call("Page.enable")
    page.call("Emulation.setDeviceMetricsOverride", **PHONE)
    page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    page.call("Emulation.setEmitTouchEventsForMouse", enabled=True, configuration="mobile")


def check_second_tab(browser, game, url, shots, checks):
    """A second tab on the same saves plays without saving: the first tab's board stays what
    the browser's storage holds. Returns the first tab's game after its reload."""
    page = game.page
    page.wait_for("(s => !s.running && !s.waiting && !s.again)(Module.vexalonSyncState)", 10,
                  "the first tab's last move to reach the browser's storage")
    kept = game.state()
    target, other_page = browser.new_page()
    try:
        as_phone(other_page)
        other = Game(other_page, shots)
        other.step = game.step
        open_game(other_page, url, checks, first=False)
        state = other.wait_state(lambda s: s["state"] == "MAIN_MENU", 30,
                                 "the second tab's main screen")
        warned = [text for level, text in other_page.console
                  if level == "warning" and "this one plays without saving" in text]
        checks.check(len(warned) == 1 and "notSaving" in state["active"]
                     and page.evaluate("Module.vexalonTabHoldsSaves") is True,
                     "a second tab says in one line and on screen that it plays without saving",
                     "%s; shown %s" % (warned, state["active"]))
        other.screenshot("second-tab")
        other_page.pump(0.8)
        other.press("Mode_Hexagon")
        state = other.wait_state(lambda s: s["state"] == "IN_GAME" and s["cellsOnField"] > 0
                                 and not s["isSpawning"], 20, "the second tab's game")
        checks.check(kept_game(state) == kept_game(kept),
                     "the second tab starts from the saved board")
        options = [m for m in moves(state) if not m[2]] or moves(state)
        before = state["undo"]
        play_move(other, other_page, options[0][0], options[0][1])
        moved = other.wait_state(lambda s: still(s) and s["undo"] != before, 20,
                                 "the second tab's move")
        other_page.pump(1.0)  # past the gap between two copies
        checks.check(board(moved) != board(kept) and other.syncs() == 0,
                     "the second tab's move is not copied to the browser's storage",
                     "%d copies" % other.syncs())
        game.step = other.step
        # Reloaded while the second tab still runs: the first tab holds the saves again. A tab
        # in the background draws no frames, so the first one comes to the front.
        page.call("Page.bringToFront")
        reloaded = reopen_field(game, page, url, checks, "a reload beside a second tab")
        checks.check(kept_game(reloaded) == kept_game(kept)
                     and page.evaluate("Module.vexalonTabHoldsSaves") is True,
                     "the first tab's board comes back on its reload, and it saves again",
                     "%s vs %s" % (json.dumps(kept_game(reloaded)), json.dumps(kept_game(kept))))
        return reloaded
    finally:
        other_page.close()
        browser.close_page(target)


def run(site, shots, docs, checks):
    os.makedirs(shots, exist_ok=True)
    for old in os.listdir(shots):
        if old.endswith(".png"):
            os.remove(os.path.join(shots, old))
    # The site is served from a copy, which the update step changes.
    served = tempfile.mkdtemp(prefix="vexalon-site-")
    shutil.copytree(site, served, dirs_exist_ok=True)
    server = SiteServer(served)
    server.start()
    browser = cdp.Browser()
    downloads = os.path.join(browser.profile, "downloads")
    page = None
    try:
        print("       %s, site at %s" % (browser.version().get("Browser"), server.url), flush=True)
        page = browser.first_page()
        as_phone(page)
        page.call("Browser.grantPermissions", permissions=["wakeLockScreen"])
        game = Game(page, shots, docs)
        url = server.url + "index.html?seed=%d" % SEED

        # --- A browser without wasm tail calls gets a clear message, and no game ---
        hook = page.call("Page.addScriptToEvaluateOnNewDocument",
                         source="WebAssembly.validate = () => false;")["identifier"]
        page.call("Page.navigate", url=url)
        text = page.wait_for(
            "(() => { const p = document.getElementById('problem');"
            " return p && !p.hidden && document.getElementById('problem-text').textContent; })()",
            20, "the message")
        page.pump(0.5)
        loaded = page.evaluate("!!document.querySelector('script[src^=\"vexalon.js\"]')")
        checks.check("tail calls" in text and not loaded,
                     "without wasm tail calls the page says so and loads no game", text)
        game.screenshot("no-tail-calls")
        page.call("Page.removeScriptToEvaluateOnNewDocument", identifier=hook)

        # --- First start: the main screen, at the phone's device pixels ---
        open_game(page, url, checks, first=True)
        state = game.wait_state(lambda s: s["state"] == "MAIN_MENU", 30, "the main screen")
        for level, text in page.console:
            if text.startswith(("renderer:", "audio:", "no sound")):
                print("       game: " + text, flush=True)
        # Writing at once is the browser build's way, not a fault to warn of at every start.
        writer = [text for level, text in page.console if "writer thread" in text]
        checks.check(not writer, "the start gives no warning about the file writer",
                     "; ".join(writer))
        size = page.evaluate("(() => { const c = document.getElementById('canvas');"
                             " return [c.width, c.height, innerWidth, innerHeight,"
                             " document.scrollingElement.scrollHeight]; })()")
        checks.check(size[:2] == [PHONE["width"] * CANVAS_SCALE, PHONE["height"] * CANVAS_SCALE],
                     "the canvas holds two pixels a point of a 3x screen (%d x %d)" % tuple(size[:2]),
                     "for a %d x %d page" % tuple(size[2:4]))
        checks.check(size[4] <= PHONE["height"], "the page does not scroll",
                     "scroll height %d" % size[4])
        checks.check(state["prefs"]["tutorialProgress"] == 0, "a fresh profile starts with the tutorial")
        check_sending(server, page, checks)
        # The worker comes after the first frame and keeps the site for the next start.
        page.wait_for("navigator.serviceWorker.ready.then(r => !!r.active)", 30, "the worker")
        lock = page.evaluate("'wakeLock' in navigator && window.vexalonWakeLock === true")
        checks.check(lock, "the screen is kept on while the game is shown")
        page.pump(0.8)  # the main screen's buttons listen after their first frames
        game.screenshot("main-screen")
        # A screen reader finds the main screen's buttons by name, in the focus ring's order.
        names = [name for name, _ in wait_listed(page, "Play Hexagon")]
        checks.check(names[:2] == ["Settings", "Shop"] and "Play Spiral" in names
                     and names[-1].startswith("Daily game, "),
                     "the page lists the main screen's buttons by name", json.dumps(names))
        checks.check(game.call("vexalon_object_pixel", "rays") != "",
                     "without a wish for less motion the main screen has its sun rays")

        # --- The tutorial's move: one finger tap each, no echo of it as a mouse click ---
        audio = "Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'"
        before = page.evaluate(audio)
        taps = game.press("Mode_Hexagon")
        checks.check(taps == 1, "a finger tap reaches the game once", "%d taps" % taps)
        after = page.evaluate(audio)
        checks.check(before == "suspended" and after == "running",
                     "sound waits for the first tap and starts with it",
                     "audio %s before the tap, %s after" % (before, after))
        state = game.wait_state(lambda s: s["state"] == "TUTORIAL" and s["cellsOnField"] > 0,
                                20, "the tutorial board")
        page.pump(1.0)
        game.screenshot("tutorial")
        cells_before = {(c[0], c[1]): c[2] for c in state["cells"]}
        checks.check(cells_before.get((1, 1)) is not None, "the tutorial has its cell at (1, 1)")
        # The game's own exceptions in the wasm: a slot off the board is thrown and caught.
        checks.check(game.call("vexalon_slot_pixel", 99, 99) == "" and game.state() is not None,
                     "an error thrown inside the game is caught there, and the game goes on")
        game.call("vexalon_frame_times")  # starts a new measurement
        game.tap_slot(1, 1)
        page.pump(0.5)
        game.tap_slot(1, 4)
        state = game.wait_state(
            lambda s: s["prefs"]["tutorialProgress"] == 1 and not s["isSpawning"]
            and not s["isCombining"] and s["state"] == "IN_GAME", 20, "the tutorial's merge")
        times = json.loads(game.call("vexalon_frame_times"))
        cells_after = {(c[0], c[1]): c[2] for c in state["cells"]}
        # The cells the tutorial brings afterwards fall where the random stream says, and in
        # a browser the frames (and the particles' draws from that stream) follow the wall
        # clock, so a later merge may take (1, 4) on; then the score shows more than this one.
        raised = cells_after.get((1, 4), 0)
        checks.check(raised == cells_before[(1, 1)] + 1 or state["score"] > 1,
                     "the move merged into (1, 4), one value up", json.dumps(state["cells"]))
        checks.check(state["score"] > 0 and state["coins"] > 50, "the merge scored and paid",
                     "score %d, coins %d" % (state["score"], state["coins"]))
        print("       frames of the move and merge: %(frames)d, mean %(meanMs).2f ms, "
              "longest %(maxMs).2f ms" % times, flush=True)
        page.pump(0.5)
        # What a screen reader hears: the canvas named, the polite region telling the last
        # action (the merge, or the cells the tutorial brought after it) with the score.
        spoken = json.loads(page.evaluate(
            "JSON.stringify({label: document.getElementById('canvas').getAttribute('aria-label'),"
            " live: (document.getElementById('vexalon-live') || {}).ariaLive || '',"
            " text: (document.getElementById('vexalon-live') || {}).textContent || ''})"))
        checks.check(bool(spoken["label"]) and spoken["live"] == "polite"
                     and re.search(r"Score \d+\.", spoken["text"]) is not None,
                     "the live region tells the move and the score", json.dumps(spoken))
        game.screenshot("after-merge")
        game.docs_screenshot("web-phone.png")

        # --- The phone turned on its side: the canvas follows, at its pixels a point ---
        turned = dict(PHONE, width=PHONE["height"], height=PHONE["width"])
        page.call("Emulation.setDeviceMetricsOverride", **turned)
        wanted = [turned["width"] * CANVAS_SCALE, turned["height"] * CANVAS_SCALE]
        page.wait_for("(() => { const c = document.getElementById('canvas');"
                      " return c.width === %d && c.height === %d; })()" % tuple(wanted),
                      10, "the canvas to follow the turn")
        page.pump(0.5)
        sideways = game.state()
        checks.check(board(sideways) == board(state), "turned sideways, the game goes on")
        game.screenshot("sideways")
        page.call("Emulation.setDeviceMetricsOverride", **PHONE)
        page.wait_for("document.getElementById('canvas').width === %d" % (PHONE["width"] * CANVAS_SCALE),
                      10, "the canvas upright again")
        page.pump(0.5)

        # --- Sent to the background and back: the game saves to the browser's storage ---
        syncs = game.syncs()
        game.set_visible(False)
        page.wait_for("Module.vexalonSyncState.done > %d && !Module.vexalonSyncState.running" % syncs,
                      10, "the save to reach the browser's storage")
        checks.check(page.evaluate("Module.vexalonSyncState.failed") == 0,
                     "hiding the page saved the game to the browser's storage")
        checks.check(page.evaluate("window.vexalonWakeLock") is False,
                     "hidden, the page lets the screen sleep")
        game.set_visible(True)
        page.wait_for("window.vexalonWakeLock === true", 10, "the wake lock asked again")
        page.pump(0.5)
        resumed = game.state()
        checks.check(resumed["state"] == "IN_GAME" and board(resumed) == board(state),
                     "shown again, the game goes on with the same board")

        # --- The game's own pause menu, and the back gesture ---
        game.press("PauseButton")
        paused = game.wait_state(lambda s: s["state"] == "PAUSED", 10, "the pause menu")
        page.pump(0.8)
        game.screenshot("paused")
        game.press("ResumeButton")
        resumed = game.wait_state(lambda s: s["state"] == "IN_GAME", 10, "the game after Resume")
        checks.check(board(resumed) == board(paused), "Resume returns to the same board")
        page.pump(0.8)
        page.evaluate("history.back()")  # the phone's back gesture
        backed = game.wait_state(lambda s: s["state"] == "PAUSED", 10, "the back gesture's pause")
        checks.check(backed["state"] == "PAUSED", "the back gesture is the game's back key")
        page.pump(0.8)
        page.key("Escape", "Escape", 27)
        escaped = game.wait_state(lambda s: s["state"] == "IN_GAME", 10, "Escape closing the menu")
        checks.check(escaped["state"] == "IN_GAME", "Escape is the back key too")
        page.pump(0.8)
        kept = game.state()
        game.screenshot("resumed")

        # --- A reload brings the same board back ---
        syncs = game.syncs()
        game.set_visible(False)  # as a phone does before the tab is closed or reloaded
        page.wait_for("Module.vexalonSyncState.done > %d && !Module.vexalonSyncState.running" % syncs,
                      10, "the save before the reload")
        open_game(page, url, checks, first=False)
        state = game.wait_state(lambda s: s["state"] == "MAIN_MENU", 30, "the main screen again")
        checks.check(page.evaluate("!!navigator.serviceWorker.controller"),
                     "the second start is served by the site's worker")
        check_installable(page, checks)
        checks.check(state["prefs"]["tutorialProgress"] == 1 and state["coins"] == kept["coins"],
                     "the preferences survived the reload", json.dumps(state["prefs"]))
        page.pump(0.8)

        # --- Links; a share without a share sheet downloads and copies ---
        # No page outside the machine is loaded: the test keeps what the game opens.
        page.evaluate("window.opened = []; window.open = (url, target) => {"
                      " opened.push([url, target]); return null; };"
                      "Module.vexalonShared = how => { window.sharedHow = how; }; 1")
        # Opened through the page's list, as a screen reader presses it.
        checks.check(press_listed(page, "Settings"), "the page lists Settings on the main screen")
        game.wait_state(lambda s: "settingsMenu" in s["active"], 10,
                        "the settings opened through the page's list")
        page.pump(0.8)
        game.screenshot("settings")
        names = wait_listed(page, "Close the settings")
        wanted = [["Close the settings", None], ["Sound effects", "true"], ["Music", "true"],
                  ["Colour-safe cells", "false"], ["Marks on the cells", "false"]]
        checks.check(all(item in names for item in wanted) and ["Share", None] in names,
                     "the settings' buttons are listed by name, the switches with their state",
                     json.dumps(names))
        # A screen reader moving onto a listed button takes the game's focus ring with it.
        page.evaluate(LISTED + ".find(b => b.textContent === 'Help').focus()")
        game.wait_state(lambda s: s.get("focus") == "HelpButton", 5, "the ring on Help")
        checks.check(True, "a screen reader on a listed button brings the focus ring there")
        page.evaluate("document.getElementById('canvas').focus()")
        # The game's links carry no address yet: they are left out, so none can open an empty tab.
        shown = [name for name in ("MailButton", "GamesButton", "StoreButton")
                 if game.call("vexalon_object_pixel", name)]
        checks.check(shown == [], "the settings show no link without an address", json.dumps(shown))
        page.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=downloads,
                  eventsEnabled=True)
        page.call("Browser.grantPermissions", permissions=["clipboardReadWrite",
                                                           "clipboardSanitizedWrite",
                                                           "wakeLockScreen"])
        has_sheet = page.evaluate("typeof navigator.share === 'function'")
        game.press("ShareButton")
        how = page.wait_for("window.sharedHow", 20, "the share")
        if how == "download":
            picture = os.path.join(downloads, "Screenshot.png")
            deadline = time.monotonic() + 10
            while not os.path.isfile(picture) and time.monotonic() < deadline:
                page.pump(0.1)
            with open(picture, "rb") if os.path.isfile(picture) else open(os.devnull, "rb") as f:
                head = f.read(8)
            checks.check(head == b"\x89PNG\r\n\x1a\n", "without a share sheet the picture "
                         "downloads as Screenshot.png", "share sheet: %s" % has_sheet)
            copied = page.evaluate("navigator.clipboard.readText().catch(e => 'error: ' + e)")
            checks.check(bool(copied) and not copied.startswith("error"),
                         "and the message is on the clipboard", repr(copied))
        else:
            checks.check(how == "sheet", "the share went to the browser's share sheet", how)
        page.pump(0.5)
        game.press("SettingsClose")
        game.wait_state(lambda s: "settingsMenu" not in s["active"], 10, "the settings closed")
        page.pump(0.8)

        # --- Keys: Tab walks the screen's buttons with the ring and says each, Enter presses ---
        page.key("Tab", "Tab", 9)
        game.wait_state(lambda s: s.get("focus") == "SettingsButton", 5, "the ring on Settings")
        page.key("Tab", "Tab", 9)
        game.wait_state(lambda s: s.get("focus") == "ShopButton", 5, "the ring on the shop")
        said = page.evaluate("document.getElementById('vexalon-live').textContent")
        in_page = page.evaluate("document.activeElement && document.activeElement.id")
        checks.check(said == "Shop" and in_page == "canvas",
                     "Tab moves the focus ring between the buttons and the live region names "
                     "each, the page's focus staying on the game", "%r, focus on %r" % (said, in_page))
        checks.check(game.call("vexalon_object_pixel", "focusButton") != "",
                     "the focus ring shows on the button")
        game.screenshot("focus-ring")
        page.key("Enter", "Enter", 13)
        game.wait_state(lambda s: s["state"] == "SHOP", 5, "Enter on the shop button")
        page.pump(0.8)
        # In the panel the ring walks the panel's buttons alone, from its close button.
        page.key("Tab", "Tab", 9)
        game.wait_state(lambda s: s.get("focus") == "ShopClose", 5, "the ring on the shop's close")
        said = page.evaluate("document.getElementById('vexalon-live').textContent")
        page.key("Enter", "Enter", 13)
        game.wait_state(lambda s: s["state"] == "MAIN_MENU", 10, "Enter on the shop's close")
        checks.check(said == "Close the shop",
                     "Enter presses the button under the ring, on a screen and in a panel", said)
        page.pump(0.8)
        game.press("Mode_Hexagon")
        state = game.wait_state(lambda s: s["state"] == "IN_GAME" and s["cellsOnField"] > 0
                                and not s["isSpawning"], 20, "the saved game")
        checks.check(board(state) == board(kept) and state["next"] == kept["next"]
                     and state["score"] == kept["score"],
                     "the reload brings the same board, queue and score back",
                     "%s vs %s" % (json.dumps(state["cells"]), json.dumps(kept["cells"])))
        page.pump(0.8)
        game.screenshot("after-reload")

        # --- A plain reload after a dozen moves: every finished move is already kept ---
        played = 0
        state = game.state()
        for _ in range(12):
            options = [m for m in moves(state) if not m[2]] or moves(state)
            if not options:
                break
            state = play_settled(game, page, options[0][0], options[0][1])
            if state["state"] != "IN_GAME":
                break
            played += 1
        page.wait_for("(s => !s.running && !s.waiting && !s.again)(Module.vexalonSyncState)", 10,
                      "the last move to reach the browser's storage")
        kept = game.state()
        reloaded = reopen_field(game, page, url, checks, "a plain reload")
        checks.check(played >= 6 and kept_game(reloaded) == kept_game(kept),
                     "a plain reload after %d moves brings the board, queue, score and best "
                     "score back" % played,
                     "%s vs %s" % (json.dumps(kept_game(reloaded)), json.dumps(kept_game(kept))))
        game.screenshot("after-plain-reload")

        # --- A second tab on the same saves ---
        reloaded = check_second_tab(browser, game, url, shots, checks)

        # --- A reload in the middle of a merge: the board of the last finished move ---
        state = reloaded
        merge = None
        for _ in range(40):
            merge = next((m for m in moves(state) if m[2]), None)
            if merge or not moves(state):
                break
            state = play_settled(game, page, *moves(state)[0][:2])
            if state["state"] != "IN_GAME":
                break
        if checks.check(merge is not None, "the board offers a merge to reload in"):
            page.wait_for("(s => !s.running && !s.waiting && !s.again)(Module.vexalonSyncState)",
                          10, "the last move to reach the browser's storage")
            kept = game.state()
            play_move(game, page, merge[0], merge[1])
            game.wait_state(lambda s: s["isCombining"], 10, "the merge to begin")
            reloaded = reopen_field(game, page, url, checks, "a reload in a merge")
            # The model decides the whole move at the tap; the scene only shows it. The reload
            # brings back the board before the move, or the move as the model finished it: its
            # cell gone from where it stood, raised on its target, the group and points taken.
            cells = {(c[0], c[1]): c[2] for c in reloaded["cells"]}
            was = {(c[0], c[1]): c[2] for c in kept["cells"]}
            finished = (merge[0] not in cells and cells.get(merge[1], 0) > was[merge[0]]
                        and len(cells) < len(was) and reloaded["score"] > kept["score"]
                        and reloaded["topScore"] >= reloaded["score"])
            checks.check(kept_game(reloaded) == kept_game(kept) or finished,
                         "a reload in the middle of a merge brings back the finished move "
                         "or the board before it",
                         "%s vs %s" % (json.dumps(kept_game(reloaded)), json.dumps(kept_game(kept))))
            game.screenshot("after-reload-in-merge")

        # --- A copy of the saves: a damaged one is refused, a good one brings its board back ---
        state = game.wait_state(still, 20, "the board at rest")
        copy_file = os.path.join(downloads, "vexalon-saves.json")
        if os.path.exists(copy_file):
            os.remove(copy_file)
        kept = state
        checks.check(page.evaluate("Module.vexalonKeepCopy()"), "the page keeps a copy of the saves")
        deadline = time.monotonic() + 10
        while not os.path.isfile(copy_file) and time.monotonic() < deadline:
            page.pump(0.1)
        copy_text = open(copy_file, encoding="utf-8").read() if os.path.isfile(copy_file) else ""
        checks.check('"Vexalon saves"' in copy_text, "the copy downloads as vexalon-saves.json",
                     copy_text[:80])
        for move in moves(state):
            state = play_settled(game, page, move[0], move[1], "a move after the copy")
            break
        moved = state
        damaged = copy_text[:len(copy_text) // 2]
        refused = page.evaluate("Module.vexalonBringBack(%s)" % json.dumps(damaged))
        page.pump(0.5)
        after = game.state()
        checks.check(bool(refused) and after is not None and kept_game(after) == kept_game(moved),
                     "a damaged copy is refused and changes nothing",
                     "%r; %s" % (refused, json.dumps(after and kept_game(after))))
        taken = page.evaluate("Module.vexalonBringBack(%s)" % json.dumps(copy_text))
        checks.check(taken == "", "the copy is taken", repr(taken))
        brought = reopen_field(game, page, url, checks, "bringing the copy back")
        checks.check(kept_game(moved) != kept_game(kept) and kept_game(brought) == kept_game(kept),
                     "the copy brings back the board it was made of",
                     "%s vs %s" % (json.dumps(kept_game(brought)), json.dumps(kept_game(kept))))
        game.screenshot("after-copy")
        state = game.wait_state(still, 20, "the board at rest")

        # --- The network cut: a reload plays from the worker's copy, with the saved board ---
        syncs = game.syncs()
        game.set_visible(False)
        page.wait_for("Module.vexalonSyncState.done > %d && !Module.vexalonSyncState.running" % syncs,
                      10, "the save before going offline")
        port = server.server_address[1]
        server.shutdown()
        server.server_close()
        try:
            open_game(page, url, checks, first=False)
            game.press("Mode_Hexagon")
            offline = game.wait_state(lambda s: s["state"] == "IN_GAME" and s["cellsOnField"] > 0
                                      and not s["isSpawning"], 20, "the saved game offline")
            checks.check(board(offline) == board(state) and offline["score"] == state["score"],
                         "with the server gone a reload plays, with the saved board",
                         "%s vs %s" % (json.dumps(offline["cells"]), json.dumps(state["cells"])))
            game.screenshot("offline")
        finally:
            server = SiteServer(served, port)
            server.start()

        # --- A new version while the game is open: fetched, announced on the main screen ---
        worker = os.path.join(served, "sw.js")
        with open(worker, encoding="utf-8") as f:
            text = f.read()
        old_version = text.split('const VERSION = "', 1)[1].split('"', 1)[0]
        new_version = old_version + "-next"
        with open(worker, "w", encoding="utf-8") as f:
            f.write(text.replace('const VERSION = "%s"' % old_version, 'const VERSION = "%s"' % new_version))
        for suffix in (".gz", ".br"):
            os.remove(worker + suffix)
        page.evaluate("navigator.serviceWorker.getRegistration().then(r => r.update()).then(() => 1)")
        page.wait_for("window.vexalonUpdateReady", 30, "the new version to be fetched")
        page.pump(1.5)
        checks.check(page.evaluate("document.getElementById('update').hidden"),
                     "during a game the new version is not announced")
        # --- Quitting from the game's own dialog saves and leaves a page that says so ---
        game.press("PauseButton")
        game.wait_state(lambda s: s["state"] == "PAUSED", 10, "the pause menu")
        page.pump(0.8)
        game.press("HomeButton")
        # A game with moves asks before it is left.
        game.wait_state(lambda s: "homeRequest" in s["active"], 10, "Home's question")
        page.pump(0.5)
        game.press("HomeYes")
        game.wait_state(lambda s: s["state"] == "MAIN_MENU", 10, "the main screen")
        page.wait_for("!document.getElementById('update').hidden", 5, "the new version's line")
        checks.check(True, "the main screen says a new version is ready")
        game.screenshot("update-ready")
        page.pump(0.8)
        page.key("Escape", "Escape", 27)
        game.wait_state(lambda s: "quitRequest" in s["active"], 10, "the quit dialog")
        page.pump(0.8)
        syncs = game.syncs()
        game.press("QuitYes")
        page.wait_for("!document.getElementById('ended').hidden", 10, "the page after quitting")
        page.wait_for("Module.vexalonSyncState.done > %d && !Module.vexalonSyncState.running" % syncs,
                      10, "the save on quitting")
        checks.check(game.state() is None, "quitting ends the game and saves it")
        checks.check(listed(page) == [], "the ended page lists none of the game's buttons",
                     json.dumps(listed(page)))
        game.screenshot("quit")

        # --- The system's wishes: more contrast, less motion ---
        page.call("Emulation.setEmulatedMedia", features=[
            {"name": "prefers-contrast", "value": "more"},
            {"name": "prefers-reduced-motion", "value": "reduce"}])
        open_game(page, url, checks, first=False)
        game.wait_state(lambda s: s["state"] == "MAIN_MENU", 30, "the main screen, more contrast")
        page.pump(0.8)
        checks.check(game.call("vexalon_object_pixel", "rays") == "",
                     "with less motion asked for, the main screen has no sun rays")
        press_listed(page, "Settings")
        game.wait_state(lambda s: "settingsMenu" in s["active"], 10, "the settings, more contrast")
        look = dict(map(tuple, wait_listed(page, "Colour-safe cells")))
        checks.check(look.get("Colour-safe cells") == "true" and look.get("Marks on the cells") == "true",
                     "with more contrast asked for, the colour-safe cells and their marks are on",
                     json.dumps(look))
        game.screenshot("more-contrast")
        press_listed(page, "Close the settings")
        game.wait_state(lambda s: "settingsMenu" not in s["active"], 10, "the settings closed")
        page.call("Emulation.setEmulatedMedia", features=[])

        errors = [text for level, text in page.console if level in ("error", "exception")]
        checks.check(not errors, "no errors in the page's console", "; ".join(errors[:5]))

        # --- Without the browser's storage the game still plays, and says what it cannot keep ---
        hook = page.call("Page.addScriptToEvaluateOnNewDocument", source=(
            "indexedDB.open = () => { throw new DOMException('storage is off', 'SecurityError'); };"
        ))["identifier"]
        page.console.clear()
        open_game(page, url, checks, first=False)
        game.wait_state(lambda s: s["state"] == "MAIN_MENU", 30, "the main screen without storage")
        kept_caches = page.evaluate("caches.keys()")
        checks.check(kept_caches == ["vexalon-" + new_version],
                     "the next start takes the new version and drops the old one's cache",
                     json.dumps(kept_caches))
        game.set_visible(False)
        page.wait_for("Module.vexalonSyncState.failed >= 2 && !Module.vexalonSyncState.running", 10,
                      "the failed save")
        game.set_visible(True)
        logged = [text for level, text in page.console if level == "error"]
        checks.check(any("could not be read from the browser's storage" in t for t in logged)
                     and any("could not be copied to the browser's storage" in t for t in logged),
                     "a failed load and a failed save are both logged as errors",
                     "; ".join(logged[:4]))
        page.call("Page.removeScriptToEvaluateOnNewDocument", identifier=hook)
    finally:
        if page:
            page.close()
        browser.close()
        server.shutdown()
        server.server_close()
        shutil.rmtree(served, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--site", default=os.path.join(ROOT, "build", "web", "site"))
    parser.add_argument("--shots", default=os.path.join(ROOT, "build", "web", "test-shots"))
    parser.add_argument("--docs", help="folder for the README's picture")
    args = parser.parse_args()
    checks = Checks()
    if not os.path.isfile(os.path.join(args.site, "vexalon.wasm")):
        checks.check(False, "the web build is there", "no vexalon.wasm in %s (make web)" % args.site)
    else:
        try:
            run(args.site, args.shots, args.docs, checks)
        except Exception as e:  # a step that could not go on fails the run, with its reason
            traceback.print_exc()
            checks.check(False, "the run went to its end", str(e))
    print("browser: %d passed, %d failed" % (checks.passed, checks.failed), flush=True)
    return 0 if checks.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())

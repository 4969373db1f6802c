// Runs inside the game's module before it starts: keeps the data folder (/data, the saved
// games and preferences) in the browser's database, and gives the game the page's share
// sheet, download and clipboard. The page (index.html) defines the rest of Module.

Module.preRun = Module.preRun || [];

(function () {
  const dataDir = "/data";

  function log(text) {
    console.log("vexalon: " + text);
  }
  function logError(text) {
    console.error("vexalon: " + text);
    if (Module.vexalonError) Module.vexalonError(text);
  }

  // --- The data folder in IndexedDB ---

  // What the page and the browser test can see of the copies: finished, failed, running,
  // asked for while one ran, or waiting out the gap between two.
  const sync = { done: 0, failed: 0, running: false, again: false, waiting: false, lastError: "" };
  Module.vexalonSyncState = sync;

  // The game writes after every finished action; a fast player would copy the folder every
  // few frames. Copies start at most this often, the last save always among them.
  const minGapMs = 250;
  let lastStart = -Infinity;
  let timer = null;
  let flushWanted = false;  // the copy asked for while one runs starts without the gap

  function startCopy() {
    if (timer) {
      clearTimeout(timer);
      timer = null;
    }
    sync.waiting = false;
    sync.running = true;
    lastStart = performance.now();
    FS.syncfs(false, function (error) {
      sync.running = false;
      if (error) {
        sync.failed++;
        sync.lastError = String(error && (error.message || error.errno || error));
        logError("the saved games could not be copied to the browser's storage: " + sync.lastError);
      } else {
        sync.done++;
        if (Module.vexalonSaved) Module.vexalonSaved();
      }
      if (sync.again) {
        sync.again = false;
        if (flushWanted) startCopy();
        else saveData();
      }
      flushWanted = false;
    });
  }

  // Copies the data folder to the database, at once or after the gap since the last copy. A
  // copy asked for while one runs follows it, so the last save always reaches the database;
  // copies are whole-folder, so waiting ones merge into one.
  function saveData() {
    if (Module.vexalonTabHoldsSaves === false) return;
    if (sync.running) {
      sync.again = true;
      return;
    }
    const wait = lastStart + minGapMs - performance.now();
    if (wait <= 0) {
      startCopy();
    } else if (!timer) {
      sync.waiting = true;
      timer = setTimeout(startCopy, wait);
    }
  }

  // The page is being hidden or left: what waits is copied now, the gap or not.
  function flushData() {
    if (Module.vexalonTabHoldsSaves === false) return;
    if (timer) {
      clearTimeout(timer);
      timer = null;
      sync.waiting = false;
      sync.again = true;
    }
    if (!sync.again) return;
    if (sync.running) {
      flushWanted = true;
    } else {
      sync.again = false;
      startCopy();
    }
  }
  Module.vexalonFlushData = flushData;
  Module.vexalonSaveData = saveData;

  // --- One tab at a time holds the saves ---

  // Two tabs on one database would copy their folders over each other, an older game over a
  // newer one. The first tab holds a lock for its whole life; a tab that finds it taken plays
  // without saving (the game reads vexalonTabHoldsSaves when it starts, says so and shows its
  // notice). It does not take over when the first one goes: its board may be older by then.
  const tabLock = "vexalon-data";
  function holdTheSaves(done) {
    function decided(held) {
      Module.vexalonTabHoldsSaves = held;
      done();
    }
    if (navigator.locks && navigator.locks.request && typeof AbortController === "function") {
      // A short wait, not a bare try: a reloaded tab's old page may still be letting go.
      const giveUp = new AbortController();
      const timer = setTimeout(function () { giveUp.abort(); }, 1000);
      navigator.locks.request(tabLock, { signal: giveUp.signal }, function () {
        clearTimeout(timer);
        decided(true);
        return new Promise(function () {});  // held until the page goes
      }).catch(function (error) {
        if (error && error.name === "AbortError") {
          decided(false);
        } else {
          logError("the tab lock failed (" + error + "); this tab saves as if alone");
          decided(true);
        }
      });
      return;
    }
    if (typeof BroadcastChannel !== "function") {
      decided(true);
      return;
    }
    // Without locks: the tab holding the saves answers a newcomer's question on a channel.
    const channel = new BroadcastChannel(tabLock);
    let answered = false;
    channel.onmessage = function (event) {
      if (event.data === "held") answered = true;
      else if (event.data === "who" && Module.vexalonTabHoldsSaves) channel.postMessage("held");
    };
    channel.postMessage("who");
    setTimeout(function () { decided(!answered); }, 300);
  }

  // The tab's lock and the saves' read from the database start while the wasm still downloads
  // and compiles, instead of after it; the game's start waits for both in preRun. The
  // page opens the database while the game's files download, as the runtime's IDBFS would
  // open it (index.html), and it is handed to IDBFS here; without it IDBFS opens its own. The
  // runtime's file system is plain script and usable before the wasm is ready.
  const dbVersion = 21;
  const dbStore = "FILE_DATA";
  const openedDb = Module.vexalonOpenedDb || Promise.resolve(null);

  function readSaves(done) {
    openedDb.then(function (db) {
      if (db && IDBFS.DB_VERSION === dbVersion && IDBFS.DB_STORE_NAME === dbStore && !IDBFS.dbs[dataDir]) {
        IDBFS.dbs[dataDir] = db;
      } else if (db) {
        db.close();
      }
      try {
        copyIn(done);
      } catch (error) {
        logError("the saved games could not be read (" + error + "); this visit starts afresh");
        done();
      }
    });
  }

  function copyIn(done) {
    FS.mkdir(dataDir);
    FS.mount(IDBFS, {}, dataDir);
    // Every file of the game's data is written to a temporary file and renamed over the old
    // one; a rename into the folder is a finished save, and is copied out (at once, or once
    // the gap since the last copy has passed).
    const rename = FS.rename;
    FS.rename = function (oldPath, newPath) {
      const result = rename.apply(this, arguments);
      if (typeof newPath === "string" && newPath.startsWith(dataDir + "/")) saveData();
      return result;
    };
    FS.syncfs(true, function (error) {
      if (error) {
        sync.failed++;
        sync.lastError = String(error && (error.message || error.errno || error));
        logError("the saved games could not be read from the browser's storage (" +
                 sync.lastError + "); this visit starts afresh and may not keep its progress");
      }
      done();
    });
  }

  // A step begun early: preRun holds the start on it until it is done.
  function early(name, begin, now) {
    let finished = false;
    let waiting = false;
    function done() {
      if (finished) return;
      finished = true;
      if (waiting) removeRunDependency(name);
    }
    function start() {
      try {
        begin(done);
      } catch (error) {
        logError(name + " failed (" + error + "); the game starts without it");
        done();
      }
    }
    if (now) start();
    else Promise.resolve().then(start);
    Module.preRun.push(function () {
      if (finished) return;
      waiting = true;
      addRunDependency(name);
    });
  }
  early("vexalon-tab", holdTheSaves, true);
  early("vexalon-data", readSaves);

  // --- The GL context without every extension switched on ---

  // The runtime switches on every extension the browser offers when the context is made, each
  // a round trip to the GPU process that the start waits on (some 30 of them, about a tenth of
  // the start on a slow phone). The renderer draws with WebGL 1's core alone; the few the
  // runtime's own GL functions stand on are still switched on.
  Module.preRun.push(function () {
    if (typeof GL !== "object" || typeof GL.initExtensions !== "function") return;
    const own = [
      typeof __webgl_enable_ANGLE_instanced_arrays === "function" && __webgl_enable_ANGLE_instanced_arrays,
      typeof __webgl_enable_OES_vertex_array_object === "function" && __webgl_enable_OES_vertex_array_object,
      typeof __webgl_enable_WEBGL_draw_buffers === "function" && __webgl_enable_WEBGL_draw_buffers
    ].filter(Boolean);
    GL.initExtensions = function (context) {
      context = context || GL.currentContext;
      if (!context || context.initExtensionsDone) return;
      context.initExtensionsDone = true;
      own.forEach(function (enable) { enable(context.GLctx); });
    };
  });

  // --- A copy of the saves, to move them to another device ---

  // Downloads the copy as a file; false before the game runs.
  Module.vexalonKeepCopy = function () {
    const text = Module.ccall("vexalon_export_saves", "string", [], []);
    if (!text) return false;
    download(new TextEncoder().encode(text), "vexalon-saves.json", "application/json");
    return true;
  };

  // Brings a copy back from a file's text: resolves with "" once it is kept in the browser's
  // storage (the page then starts again on it), or with why it was refused, nothing changed.
  Module.vexalonBringBack = function (text) {
    const refused = Module.ccall("vexalon_import_saves", "string", ["string"], [text]);
    if (refused) {
      // The player's file, not a fault of the page: said, not raised as an error.
      console.warn("vexalon: the copy was not brought back: " + refused);
      return Promise.resolve(refused);
    }
    flushData();
    return new Promise(function (resolve) {
      (function wait() {
        if (sync.running || sync.waiting || sync.again) setTimeout(wait, 50);
        else resolve("");
      })();
    });
  };

  // The file picker: the chosen file's text is brought back, and the page reloads on it.
  Module.vexalonPickCopy = function () {
    const input = document.createElement("input");
    input.type = "file";
    input.accept = ".json,application/json";
    input.addEventListener("change", function () {
      const file = input.files && input.files[0];
      if (!file) return;
      file.text().then(Module.vexalonBringBack).then(function (refused) {
        if (refused) {
          window.alert("This file was not brought back: " + refused + ". Nothing has changed.");
        } else {
          location.reload();
        }
      });
    });
    input.click();
  };

  // --- Sound starts with the first tap ---

  // Browsers keep audio locked until the player does something. SDL unlocks its context on
  // touchstart and mousedown, but a touchstart unlocks nothing in some browsers (Chrome
  // takes the touchend) and the mouse events a touch would bring are held back for the game.
  // So every press and release asks again while the context is still locked; it may also be
  // a new one, made when the sound device reopens.
  function unlockAudio() {
    const context = Module.SDL2 && Module.SDL2.audioContext;
    if (context && context.state === "suspended") {
      context.resume().catch(function (error) { logError("sound could not start: " + error); });
    }
  }
  ["touchend", "pointerup", "mousedown", "keydown"].forEach(function (type) {
    document.addEventListener(type, unlockAudio, true);
  });

  // --- Share, download, clipboard ---

  function download(bytes, name, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type: type || "image/png" }));
    const link = document.createElement("a");
    link.href = url;
    link.download = name;
    link.style.display = "none";
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
  }

  function copyText(text) {
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(text).then(
        function () { log("the message is on the clipboard"); },
        function (error) { logError("the message could not be copied: " + error); });
      return;
    }
    // Browsers without the clipboard interface still copy a selection.
    const area = document.createElement("textarea");
    area.value = text;
    area.style.position = "fixed";
    area.style.opacity = "0";
    document.body.appendChild(area);
    area.select();
    let copied = false;
    try {
      copied = document.execCommand("copy");
    } catch (e) {
      copied = false;
    }
    area.remove();
    if (!copied) logError("the message could not be copied");
  }
  Module.vexalonCopy = copyText;

  // The picture and the message to the share sheet; without one (or when it refuses), a
  // download of Screenshot.png and the message on the clipboard.
  Module.vexalonShare = function (path, text) {
    const name = "Screenshot.png";
    let bytes = null;
    try {
      bytes = FS.readFile(path);
    } catch (e) {
      logError("the picture to share could not be read: " + path);
    }
    function fallback() {
      if (bytes) download(bytes, name);
      copyText(text);
      if (Module.vexalonShared) Module.vexalonShared("download");
    }
    if (bytes && navigator.share && navigator.canShare && typeof File === "function") {
      const data = { files: [new File([bytes], name, { type: "image/png" })], text: text };
      if (navigator.canShare(data)) {
        navigator.share(data).then(
          function () {
            log("shared");
            if (Module.vexalonShared) Module.vexalonShared("sheet");
          },
          function (error) {
            // The player closing the sheet is an answer, not a failure.
            if (error && error.name === "AbortError") {
              log("share cancelled");
            } else {
              logError("the share sheet failed (" + error + "); downloading instead");
              fallback();
            }
          });
        return;
      }
    }
    fallback();
  };
})();

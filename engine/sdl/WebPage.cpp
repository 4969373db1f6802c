// The page's services through its script: each call hands over to a function the page
// defines on the module (web/vexalon-pre.js) and never waits for a browser promise.
#include "WebPage.h"

#include <emscripten.h>

namespace engine::sdl::web {

namespace {

// clang-format off
EM_JS(void, JsShareImage, (const char* path, const char* text), {
    Module.vexalonShare(UTF8ToString(path), UTF8ToString(text));
});

EM_JS(void, JsCopyToClipboard, (const char* text), {
    Module.vexalonCopy(UTF8ToString(text));
});

// A hidden probe padded by the page's safe-area insets: the browser works them out in CSS
// pixels, and the canvas's own ratio turns them into its pixels.
EM_JS(double, JsSafeAreaInset, (int side), {
    var probe = Module.vexalonSafeAreaProbe;
    if (!probe) {
        probe = document.createElement("div");
        probe.style.cssText = "position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;" +
            "pointer-events:none;padding-top:env(safe-area-inset-top,0px);" +
            "padding-bottom:env(safe-area-inset-bottom,0px)";
        document.body.appendChild(probe);
        Module.vexalonSafeAreaProbe = probe;
    }
    var style = getComputedStyle(probe);
    var css = parseFloat(side == 0 ? style.paddingTop : style.paddingBottom) || 0;
    var canvas = Module.canvas;
    var ratio = canvas && canvas.clientWidth ? canvas.width / canvas.clientWidth
                                             : (window.devicePixelRatio || 1);
    return css * ratio;
});

EM_JS(int, JsIsOnline, (), {
    return typeof navigator === "undefined" || navigator.onLine !== false ? 1 : 0;
});

EM_JS(int, JsPrefersReducedMotion, (), {
    return typeof matchMedia === "function" &&
           matchMedia("(prefers-reduced-motion: reduce)").matches ? 1 : 0;
});

EM_JS(int, JsPrefersMoreContrast, (), {
    return typeof matchMedia === "function" &&
           matchMedia("(prefers-contrast: more)").matches ? 1 : 0;
});

EM_JS(int, JsCanVibrate, (), {
    return typeof navigator !== "undefined" && typeof navigator.vibrate === "function" ? 1 : 0;
});

// A browser may refuse (no user gesture yet, or the page hidden): that is only a missed buzz.
EM_JS(void, JsVibrate, (int ms), {
    try {
        navigator.vibrate(ms);
    } catch (e) {
    }
});

// The region is the page's own (web/index.html); a page without one hears nothing.
EM_JS(void, JsAnnounce, (const char* text), {
    var region = document.getElementById("vexalon-live");
    if (region) region.textContent = UTF8ToString(text);
});
// clang-format on

}  // namespace

void ShareImage(const std::string& imagePath, const std::string& text) {
    JsShareImage(imagePath.c_str(), text.c_str());
}

void CopyToClipboard(const std::string& text) { JsCopyToClipboard(text.c_str()); }

bool IsOnline() { return JsIsOnline() != 0; }

bool PrefersReducedMotion() { return JsPrefersReducedMotion() != 0; }

float SafeAreaInset(int side) { return static_cast<float>(JsSafeAreaInset(side)); }

bool PrefersMoreContrast() { return JsPrefersMoreContrast() != 0; }

bool CanVibrate() { return JsCanVibrate() != 0; }

void Vibrate(int ms) { JsVibrate(ms); }

void Announce(const std::string& text) { JsAnnounce(text.c_str()); }

}  // namespace engine::sdl::web

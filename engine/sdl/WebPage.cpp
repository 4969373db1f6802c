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

EM_JS(int, JsIsOnline, (), {
    return typeof navigator === "undefined" || navigator.onLine !== false ? 1 : 0;
});

EM_JS(int, JsPrefersReducedMotion, (), {
    return typeof matchMedia === "function" &&
           matchMedia("(prefers-reduced-motion: reduce)").matches ? 1 : 0;
});
// clang-format on

}  // namespace

void ShareImage(const std::string& imagePath, const std::string& text) {
    JsShareImage(imagePath.c_str(), text.c_str());
}

void CopyToClipboard(const std::string& text) { JsCopyToClipboard(text.c_str()); }

bool IsOnline() { return JsIsOnline() != 0; }

bool PrefersReducedMotion() { return JsPrefersReducedMotion() != 0; }

}  // namespace engine::sdl::web

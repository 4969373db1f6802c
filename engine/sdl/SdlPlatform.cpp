// SdlPlatform: the data folder is settled once at start; everything else is read live.
#include "SdlPlatform.h"

#include "SdlRenderBackend.h"
#include "engine/Files.h"
#include "engine/Log.h"

#include <SDL.h>

#if defined(__EMSCRIPTEN__)
#include "WebPage.h"
#endif

namespace engine::sdl {

namespace {

// Strips every trailing slash or backslash but never the last remaining character, so "saves//"
// becomes "saves" while "/" stays "/". An empty path comes back empty, which the constructor
// refuses.
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    return path;
}

// The user's preference folder, or one beside the program when SDL cannot name it.
std::string DefaultDataPath() {
    // SDL allocates this string, so it is copied before SDL_free releases it. It ends in a
    // separator, which the constructor strips.
    if (char* pref = SDL_GetPrefPath("Orvanta", "Vexalon")) {
        std::string path = pref;
        SDL_free(pref);
        return path;
    }
    LogWarning(std::string("no preference folder (") + SDL_GetError() + "); using ./vexalon-data");
    return "vexalon-data";
}

}  // namespace

SdlPlatform::SdlPlatform(const SdlRenderBackend& backend, Settings settings)
    : backend_(backend), settings_(std::move(settings)) {
    dataPath_ =
        WithoutTrailingSlash(settings_.dataDir.empty() ? DefaultDataPath() : settings_.dataDir);
    if (dataPath_.empty()) dataPath_ = "vexalon-data";
    // A folder that cannot be made stops nothing: the game plays and keeps no progress, and
    // the writer says so in one line at its first write.
    MakeDirectories(dataPath_);
    reducedMotion_ = settings_.reducedMotion;
    moreContrast_ = settings_.moreContrast;
    canVibrate_ = settings_.canVibrate;
#if defined(__EMSCRIPTEN__)
    if (!settings_.headless) reducedMotion_ = reducedMotion_ || web::PrefersReducedMotion();
    if (!settings_.headless) moreContrast_ = moreContrast_ || web::PrefersMoreContrast();
    if (!settings_.headless) canVibrate_ = canVibrate_ || web::CanVibrate();
#endif
}

int SdlPlatform::ScreenWidth() const { return backend_.ScreenWidth(); }

int SdlPlatform::ScreenHeight() const { return backend_.ScreenHeight(); }

Platform::Insets SdlPlatform::SafeArea() const {
#if defined(__EMSCRIPTEN__)
    if (!settings_.headless) {
        // The page works them out with its styles: asked again only when the screen changes
        // (a turn of the phone), not every frame.
        const std::pair<int, int> screen{ScreenWidth(), ScreenHeight()};
        if (screen != safeAreaScreen_) {
            safeAreaScreen_ = screen;
            safeArea_ = {web::SafeAreaInset(0), web::SafeAreaInset(1)};
        }
        return safeArea_;
    }
#endif
    return settings_.safeArea;
}

void SdlPlatform::Vibrate(int ms) {
    if (!canVibrate_) return;
    vibrations_.push_back(ms);
#if defined(__EMSCRIPTEN__)
    if (!settings_.headless) web::Vibrate(ms);
#endif
}

RuntimePlatform SdlPlatform::Kind() const {
    // Tested before the system is, so a headless run reports Headless wherever it was built.
    if (settings_.headless) return RuntimePlatform::Headless;
#if defined(__EMSCRIPTEN__)
    return RuntimePlatform::Browser;
#elif defined(_WIN32)
    return RuntimePlatform::WindowsPlayer;
#elif defined(__APPLE__)
    return RuntimePlatform::OSXPlayer;
#else
    return RuntimePlatform::LinuxPlayer;
#endif
}

NetworkReachability SdlPlatform::InternetReachability() const {
#if defined(__EMSCRIPTEN__)
    // In a browser either the page or the offline setting can take the connection away; elsewhere
    // only the setting counts.
    if (!web::IsOnline()) return NetworkReachability::NotReachable;
#endif
    return settings_.offline ? NetworkReachability::NotReachable
                             : NetworkReachability::ReachableViaLocalAreaNetwork;
}

void SdlPlatform::OpenURL(const std::string& url) {
    // Recorded before any check, so OpenedUrls also lists empty links, headless ones and those the
    // system then fails to open.
    openedUrls_.push_back(url);
    // A link the game leaves unset would open an empty page (a blank tab in a browser).
    if (url.empty()) {
        LogWarning("OpenURL: no link set; nothing opened");
        return;
    }
    if (settings_.headless) {
        Log("OpenURL (headless, not opened): " + url);
        return;
    }
    Log("OpenURL: " + url);
    if (SDL_OpenURL(url.c_str()) != 0)
        LogWarning(std::string("could not open the link: ") + SDL_GetError());
}

void SdlPlatform::SetClipboardText(const std::string& text) {
    // Kept first, so ClipboardText still answers when headless or when the system refuses the
    // text.
    clipboard_ = text;
    if (settings_.headless) return;
#if defined(__EMSCRIPTEN__)
    // SDL keeps a browser's clipboard to itself.
    web::CopyToClipboard(text);
#else
    if (SDL_SetClipboardText(text.c_str()) != 0)
        LogWarning(std::string("could not set the clipboard: ") + SDL_GetError());
#endif
}

void SdlPlatform::Announce(const std::string& text) {
    Platform::Announce(text);
#if defined(__EMSCRIPTEN__)
    if (!settings_.headless) web::Announce(text);
#endif
}

// False tells the caller that nothing was shared. True means only that the page was handed the
// picture, not that the user went through with it.
bool SdlPlatform::ShareImage(const std::string& imagePath, const std::string& text) {
#if defined(__EMSCRIPTEN__)
    if (settings_.headless) return false;
    Log("share: " + imagePath);
    web::ShareImage(imagePath, text);
    return true;
#else
    (void)imagePath;
    (void)text;
    return false;
#endif
}

}  // namespace engine::sdl

// The device as SDL sees it on a desktop, or a headless stand-in: screen size from the
// back-end, reachability from a setting, links and the clipboard handed to the system (only
// recorded when headless) and the data folder in the user's preference path.
#pragma once

#include "engine/Platform.h"

#include <string>
#include <utility>
#include <vector>

namespace engine::sdl {

class SdlRenderBackend;

class SdlPlatform : public Platform {
public:
    struct Settings {
        bool headless = false;
        // No internet, as a phone in flight mode reports it; a desktop is otherwise reachable.
        bool offline = false;
        // Replaces the user's preference folder when set (a trailing slash is dropped).
        std::string dataDir;
        // Less motion whatever the system says (a browser's own setting is read as well).
        bool reducedMotion = false;
        // The notch and the home bar of a phone, in pixels, for a headless run to show; the
        // browser asks the page instead.
        Insets safeArea;
        bool moreContrast = false;
        // A device that vibrates, for a headless run to show; the browser asks the page.
        bool canVibrate = false;
    };

    // Creates the data folder; throws std::runtime_error when it cannot be created.
    SdlPlatform(const SdlRenderBackend& backend, Settings settings);

    int ScreenWidth() const override;
    int ScreenHeight() const override;
    RuntimePlatform Kind() const override;
    NetworkReachability InternetReachability() const override;
    void OpenURL(const std::string& url) override;
    void Quit() override { quitRequested_ = true; }
    bool QuitRequested() const override { return quitRequested_; }
    std::string PersistentDataPath() const override { return dataPath_; }
    void SetClipboardText(const std::string& text) override;
    Insets SafeArea() const override;
    // The browser's share sheet; a desktop has none.
    bool ShareImage(const std::string& imagePath, const std::string& text) override;
    void Announce(const std::string& text) override;
    bool PrefersReducedMotion() const override { return reducedMotion_; }
    bool PrefersMoreContrast() const override { return moreContrast_; }
    // The browser's navigator.vibrate; a desktop has none.
    bool CanVibrate() const override { return canVibrate_; }
    void Vibrate(int ms) override;

    bool IsHeadless() const { return settings_.headless; }
    void SetOffline(bool offline) { settings_.offline = offline; }
    // Every link and clipboard text handed over, in order (also when not headless).
    const std::vector<std::string>& OpenedUrls() const { return openedUrls_; }
    const std::string& ClipboardText() const { return clipboard_; }
    // The length of every buzz asked for, in order.
    const std::vector<int>& Vibrations() const { return vibrations_; }

private:
    const SdlRenderBackend& backend_;
    Settings settings_;
    std::string dataPath_;
    bool quitRequested_ = false;
    bool reducedMotion_ = false;  // asked once at start: the scene is built for it
    bool moreContrast_ = false;   // asked once at start: it sets the look's defaults
    bool canVibrate_ = false;     // likewise: the settings panel shows its switch or not
    std::vector<std::string> openedUrls_;
    std::string clipboard_;
    std::vector<int> vibrations_;
    // The page's insets, for the screen size they were asked for.
    mutable std::pair<int, int> safeAreaScreen_{-1, -1};
    mutable Insets safeArea_;
};

}  // namespace engine::sdl

// What the game asks of the device: screen, orientation, platform, reachability, links,
// quitting and the persistent data folder. Back-ends implement it; tests use NullPlatform.
#pragma once

#include <string>
#include <vector>

namespace engine {

enum class ScreenOrientation {
    Unknown,
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight
};
enum class RuntimePlatform { LinuxPlayer, WindowsPlayer, OSXPlayer, Android, Headless, Browser };
enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork
};

const char* ToString(RuntimePlatform platform);
const char* ToString(ScreenOrientation orientation);

class Platform {
public:
    virtual ~Platform() = default;
    // The drawable size in pixels.
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
    virtual ScreenOrientation Orientation() const {
        return ScreenWidth() > ScreenHeight() ? ScreenOrientation::LandscapeLeft
                                              : ScreenOrientation::Portrait;
    }
    virtual RuntimePlatform Kind() const = 0;
    virtual NetworkReachability InternetReachability() const = 0;
    // Hands the link to the system (browser, mail client, store); nothing comes back.
    virtual void OpenURL(const std::string& url) = 0;
    virtual void Quit() = 0;
    virtual bool QuitRequested() const = 0;
    // Ends without a slash.
    virtual std::string PersistentDataPath() const = 0;
    virtual void SetClipboardText(const std::string& /*text*/) {}
    // What the notch and the home bar take at the screen's edges, in pixels.
    struct Insets {
        float top = 0, bottom = 0;
        bool operator==(const Insets&) const = default;
    };
    virtual Insets SafeArea() const { return {}; }
    // Hands a picture file and a message to the system's share sheet. False where there is
    // none; the caller then shares its own way.
    virtual bool ShareImage(const std::string& /*imagePath*/, const std::string& /*text*/) {
        return false;
    }
    // The player asked the system for less motion (a browser's prefers-reduced-motion).
    virtual bool PrefersReducedMotion() const { return false; }
    // The player asked the system for more contrast (a browser's prefers-contrast: more).
    virtual bool PrefersMoreContrast() const { return false; }
    // A short buzz of the device; where it has none (a desktop) the switch for it is hidden.
    virtual bool CanVibrate() const { return false; }
    virtual void Vibrate(int /*ms*/) {}
    // A sentence for the screen reader (the browser's live region); every platform keeps the
    // last few, so a test can read what a player would have heard.
    virtual void Announce(const std::string& text) {
        announced_.push_back(text);
        if (announced_.size() > kAnnouncedKept) announced_.erase(announced_.begin());
    }
    const std::vector<std::string>& Announced() const { return announced_; }

private:
    static constexpr std::size_t kAnnouncedKept = 16;
    std::vector<std::string> announced_;
};

// A platform without a device: fixed screen, a data folder chosen by the caller, and a record
// of the links opened, for tests and the headless runner.
class NullPlatform : public Platform {
public:
    int width = 720;
    int height = 1280;
    std::string dataPath = ".";
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::vector<std::string> openedUrls;
    std::string clipboard;
    bool quitRequested = false;
    bool reducedMotion = false;
    bool moreContrast = false;
    bool canVibrate = false;
    std::vector<int> vibrations;  // the length of each buzz asked for, in order

    int ScreenWidth() const override { return width; }
    int ScreenHeight() const override { return height; }
    RuntimePlatform Kind() const override { return RuntimePlatform::Headless; }
    NetworkReachability InternetReachability() const override { return reachability; }
    void OpenURL(const std::string& url) override { openedUrls.push_back(url); }
    void Quit() override { quitRequested = true; }
    bool QuitRequested() const override { return quitRequested; }
    std::string PersistentDataPath() const override { return dataPath; }
    void SetClipboardText(const std::string& text) override { clipboard = text; }
    bool PrefersReducedMotion() const override { return reducedMotion; }
    bool PrefersMoreContrast() const override { return moreContrast; }
    bool CanVibrate() const override { return canVibrate; }
    void Vibrate(int ms) override { vibrations.push_back(ms); }
};

}  // namespace engine

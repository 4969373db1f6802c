// Two-state button faces and the buttons built on them: the mute and vibration switches, the games
// page with its badge, the feedback mail, the store page and the share button; and SingleButtonSfx,
// which adds the common click sound to any button.
#pragma once

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Texture.h"
#include "engine/Ui.h"
#include "services/SoundManager.h"
#include "progress/Config.h"

#include <functional>
#include <memory>

// Sits on an object with a Button. Shows the on or off tint and sprite by GetValue and routes
// the button's click to Click.
// False for a link with nothing to open: an empty setting, or a mail link without its
// recipient.
bool LinkHasAddress(const std::string& url);

class SingleButton : public engine::Component {
public:
    // A completion callback without arguments; the share takes one (optional).
    using CallbackDelegate = std::function<void()>;

    // --- Scene (either target may be missing; that part of the redraw is skipped) ---
    engine::WeakRef<engine::Image> colorTarget;
    engine::Color onColor{1, 1, 1, 1};
    engine::Color offColor{0.5f, 0.5f, 0.5f, 1};
    engine::WeakRef<engine::Image> imageTarget;
    std::shared_ptr<engine::Sprite> onSprite;
    std::shared_ptr<engine::Sprite> offSprite;

protected:
    // Redraws, then listens to the button on the same object.
    void Start() override;
    virtual void Click() {}
    virtual bool GetValue() const { return true; }

    void UpdateGraphics();
};

// Shows and toggles one of the sound manager's two switches. It never redraws itself on a
// click: the switch's change event redraws every mute button of that channel.
class MuteButton : public SingleButton {
public:
    AudioType type = AudioType::SOUNDS;

protected:
    void Start() override;
    void OnDestroy() override;
    void Click() override;
    // Throws std::logic_error when no sound manager is registered.
    bool GetValue() const override;

private:
    OnValueChange* subscribed_ = nullptr;  // the event UpdateGraphics was added to
};

// Shows and toggles the sound manager's vibration switch, redrawn by its change event.
class VibrateButton : public SingleButton {
protected:
    void Start() override;
    void OnDestroy() override;
    void Click() override;
    // Throws std::logic_error when no sound manager is registered.
    bool GetValue() const override;

private:
    bool subscribed_ = false;
};

// Opens the games page; its badge announces a games page newer than the one last opened.
class GamesButton : public SingleButton {
public:
    static constexpr const char* lastGamesUpdateVersionKey = "lastGamesUpdateVersion";

    // --- Scene ---
    // The badge; a button without one only opens the page.
    engine::WeakRef<engine::GameObject> notification;
    // The version the app announces; the compiled-in one unless a test or build says otherwise.
    int gamesUpdateVersion = Config::gamesUpdateVersion;

protected:
    void Start() override;
    void Click() override;
    // A version that is not negative and newer than the one stored.
    bool ShowNotification() const;

private:
    bool IsOnline() const;
    void ShowBadge(bool shown) const;
};

// Opens the feedback mail.
class MailButton : public SingleButton {
protected:
    void Click() override;
};

// Opens the game's store page: the Play store's, as the game is made for Android phones.
class AppLinkButton : public SingleButton {
protected:
    void Click() override;
};

// Only a face: the scene binds the share (ScreenshotManager::SetScreen) to its button.
class ShareButton : public SingleButton {};

// Plays the common button sound on every click of the button on its object.
class SingleButtonSfx : public engine::Component {
public:
    engine::WeakRef<engine::Button> button;  // looked up at start-up
    // --- Scene ---
    std::shared_ptr<engine::AudioClip> clip;

    // Through the sound manager; nothing happens without one or without a clip.
    void Play();

protected:
    void Start() override;
};

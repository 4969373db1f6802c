// Two-state button faces, their subclasses, and the button sound.
#include "ui/SingleButton.h"

#include <stdexcept>
#include <string>

#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "services/Tools.h"
#include "progress/ProjectConfig.h"

// --- SingleButton ---

void SingleButton::Start() {
    // The first draw already calls GetValue, so a subclass that reads the sound manager needs it
    // registered before its Start runs.
    UpdateGraphics();
    // The button sits on the same object and goes with it, so the listener is never left over.
    gameObject().RequireComponent<engine::Button>().onClick.Add(this, &SingleButton::Click);
}

// GetValue is virtual, so the subclass decides which face is drawn; the base answer is true, the
// on face.
void SingleButton::UpdateGraphics() {
    bool on = GetValue();
    if (engine::Image* image = colorTarget.Get()) image->SetColor(on ? onColor : offColor);
    if (engine::Image* image = imageTarget.Get()) image->SetSprite(on ? onSprite : offSprite);
}

// --- MuteButton ---

namespace {

// Any type other than MUSIC gets the sounds event.
OnValueChange& ChangeEventOf(AudioType type) {
    return type == AudioType::MUSIC ? SoundManager::OnMusicChange : SoundManager::OnSoundsChange;
}

SoundManager& RequireSoundManager() {
    SoundManager* sound = SoundManager::Instance();
    if (!sound) throw std::logic_error("MuteButton: no SoundManager in the scene");
    return *sound;
}

}  // namespace

void MuteButton::Start() {
    // The event is remembered rather than looked up again in OnDestroy: type is a public field,
    // and if it changed meanwhile the removal would go to the wrong event.
    subscribed_ = &ChangeEventOf(type);
    // UpdateGraphics is declared in SingleButton, so its member pointer has that class's type and
    // the listener is passed as a SingleButton too. Remove must be given the same pair.
    subscribed_->Add(static_cast<SingleButton*>(this), &MuteButton::UpdateGraphics);
    SingleButton::Start();
}

void MuteButton::OnDestroy() {
    // The events are static and outlive every button.
    if (subscribed_)
        subscribed_->Remove(static_cast<SingleButton*>(this), &MuteButton::UpdateGraphics);
    subscribed_ = nullptr;
}

void MuteButton::Click() { RequireSoundManager().MuteAudio(type); }

bool MuteButton::GetValue() const {
    switch (type) {
        case AudioType::MUSIC:
            return RequireSoundManager().MusicOn();
        case AudioType::SOUNDS:
            return RequireSoundManager().SfxOn();
    }
    // Reached for a value neither case names; the button then shows its on face.
    return true;
}

// --- VibrateButton ---

void VibrateButton::Start() {
    SoundManager::OnVibrateChange.Add(static_cast<SingleButton*>(this),
                                      &VibrateButton::UpdateGraphics);
    subscribed_ = true;
    SingleButton::Start();
}

void VibrateButton::OnDestroy() {
    // The event is static and outlives every button.
    if (subscribed_)
        SoundManager::OnVibrateChange.Remove(static_cast<SingleButton*>(this),
                                             &VibrateButton::UpdateGraphics);
    subscribed_ = false;
}

void VibrateButton::Click() {
    SoundManager& sound = RequireSoundManager();
    sound.SetVibrateOn(!sound.VibrateOn());
}

bool VibrateButton::GetValue() const { return RequireSoundManager().VibrateOn(); }

// --- Links ---

bool LinkHasAddress(const std::string& url) {
    if (url.empty()) return false;
    const std::string mailto = "mailto:";
    // Searching backwards from position 0 can match only at the very start, so this is a
    // case-sensitive prefix test.
    if (url.rfind(mailto, 0) == 0) {
        const std::size_t end = url.find('?');
        // The recipient lies between the prefix and the query. For "mailto:?subject=x" the '?' is
        // at 7 and 7 > 7 is false; for "mailto:a?subject=x" it is at 8, which passes.
        return (end == std::string::npos ? url.size() : end) > mailto.size();
    }
    return true;
}

namespace {

// Links not yet configured open nothing (the system's opener would start with an empty
// address) and say so in the log.
void OpenLink(engine::World& world, const std::string& url, const char* what) {
    if (!LinkHasAddress(url)) {
        engine::Log(std::string(what) + ": no address is configured; nothing opened");
        return;
    }
    world.GetPlatform().OpenURL(url);
}

}  // namespace

// --- GamesButton ---

void GamesButton::Start() {
    SingleButton::Start();
    // The badge is decided once here and again on a click; nothing in between refreshes it.
    ShowBadge(IsOnline() && ShowNotification());
}

void GamesButton::Click() {
    OpenLink(world(), Config::websiteLink, "games page");
    // Offline, the stored version and the badge stay as they are, so the announcement is still due
    // at a later start.
    if (IsOnline() && ShowNotification()) {
        world().Prefs().SetInt(lastGamesUpdateVersionKey, gamesUpdateVersion);
        ShowBadge(false);
    }
}

bool GamesButton::ShowNotification() const {
    // With nothing stored the comparison is against 0, so version 0 shows no badge and version 1
    // does. Once a click has stored 1, 1 < 1 is false. A negative version switches the badge off.
    return gamesUpdateVersion >= 0 &&
           world().Prefs().GetInt(lastGamesUpdateVersionKey, 0) < gamesUpdateVersion;
}

bool GamesButton::IsOnline() const { return Tools::isOnline(world().GetPlatform()); }

void GamesButton::ShowBadge(bool shown) const {
    if (engine::GameObject* badge = notification.Get()) badge->SetActive(shown);
}

// --- MailButton, AppLinkButton ---

void MailButton::Click() { OpenLink(world(), Config::regularEmail(), "feedback mail"); }

void AppLinkButton::Click() { OpenLink(world(), ProjectConfig::googlePlayLink, "store page"); }

// --- SingleButtonSfx ---

void SingleButtonSfx::Start() {
    engine::Button& own = gameObject().RequireComponent<engine::Button>();
    button = &own;
    own.onClick.Add(this, &SingleButtonSfx::Play);
}

void SingleButtonSfx::Play() {
    // The manager is asked for on each click, not kept from start-up, so one that appears later is
    // used.
    if (clip && SoundManager::Instance()) SoundManager::Instance()->PlaySfx(clip, 1);
}

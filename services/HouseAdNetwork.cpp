// House adverts: readiness by game time, the banner strip and the two cards.
#include "services/HouseAdNetwork.h"

#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Platform.h"
#include "engine/Ui.h"
#include "engine/World.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

// The game's own palette.
constexpr Color kPanel = Color::Hex(0x232a3d);
constexpr Color kTitle = Color::Hex(0xf4f1e8);
constexpr Color kAccent = Color::Hex(0xf9c74f);
constexpr Color kCloseColor = Color::Hex(0xe5505e);
constexpr Color kDim{0, 0, 0, 0.75f};

// Large enough, and as high as the game's panels stand, to cover a panel under it with its
// close button: over the shop only the advert's own close shows.
constexpr Vec2 kPanelSize{620, 780};
// With its height of 780 centred at 30, the panel reaches from -360 to 420.
constexpr Vec2 kPanelAt{0, 30};
// The ready time of a placement while its advert is on the screen: game time doesn't reach it.
// EndShow puts a real time in its place.
constexpr float kNever = std::numeric_limits<float>::infinity();

// Makes a child of the parent, so the position is relative to it and the child goes when the
// parent is destroyed.
engine::Image& AddImage(GameObject& parent, const char* name, Vec2 at, Vec2 size, Color color) {
    GameObject& o = parent.GetWorld().CreateObject(name, &parent);
    o.SetAnchoredPosition(at);
    o.SetSize(size);
    auto& image = o.AddComponent<engine::Image>();
    image.SetColor(color);
    return image;
}

engine::Text& AddText(GameObject& parent, const char* name, Vec2 at, Vec2 size,
                      const std::string& text, int fontSize, Color color, bool bold) {
    GameObject& o = parent.GetWorld().CreateObject(name, &parent);
    o.SetAnchoredPosition(at);
    o.SetSize(size);
    auto& label = o.AddComponent<engine::Text>();
    label.SetText(text);
    label.SetFontSize(fontSize);
    label.SetColor(color);
    label.SetBold(bold);
    return label;
}

}  // namespace

void HouseAdNetwork::Init(const std::string& appId, const std::string& /*appKey*/) {
    appId_ = appId;
    engine::Log("house adverts for app " + appId);
}

// The kind is part of the key in readyAt_, so the same id registered for both kinds would be two
// separate entries.
void HouseAdNetwork::AddAutoLoadRewardVideoPlacements(const std::vector<std::string>& ids) {
    Register(Kind::RewardVideo, ids);
}

void HouseAdNetwork::AddAutoLoadInterstitialPlacements(const std::vector<std::string>& ids) {
    Register(Kind::Interstitial, ids);
}

bool HouseAdNetwork::IsRewardVideoReady(const std::string& placementId) const {
    return IsReady(Kind::RewardVideo, placementId);
}

bool HouseAdNetwork::IsInterstitialReady(const std::string& placementId) const {
    return IsReady(Kind::Interstitial, placementId);
}

// The readiness check also keeps a second card from being built over an open one, which card_
// could then no longer reach. From here the show ends through EndShow, called by Update when time
// is up or by CloseCard.
void HouseAdNetwork::ShowRewardVideo(const std::string& placementId) {
    if (!IsReady(Kind::RewardVideo, placementId)) {
        engine::Log("house adverts: no rewarded video ready for " + placementId);
        return;
    }
    GameObject& panel = BuildCard("Vexalon", "Watch to the end\nfor your reward");
    // Empty for now: ShowCountdown fills it at the end, once showEndsAt_ is known.
    countdown_ = &AddText(panel, "Countdown", {0, -60}, {400, 160}, "", 120, kAccent, true);
    // Top right corner of the panel.
    engine::Image& close = AddImage(panel, "Close", {kPanelSize.x / 2 - 50, kPanelSize.y / 2 - 50},
                                    {72, 72}, kCloseColor);
    close.SetHitShape(engine::Image::HitShape::Ellipse);
    AddText(close.gameObject(), "Label", {0, 4}, {72, 72}, "\u00d7", 56, kTitle, true);
    // Weak, because the card may hang under a layer other than our own object; if the network is
    // gone, a tap does nothing.
    engine::WeakRef<HouseAdNetwork> self(this);
    close.gameObject().AddComponent<engine::Button>().onClick.Add([self] {
        if (HouseAdNetwork* network = self.Get()) network->CloseCard();
    });
    // Kept so that EndShow knows which placement to load again. With the default times, a video
    // shown at 10 s ends at 15 s and is ready again at 16.5 s.
    showing_ = {Kind::RewardVideo, placementId};
    showingReward_ = true;
    showEndsAt_ = Time() + rewardVideoSeconds;
    readyAt_[showing_] = kNever;
    ShowCountdown();
}

void HouseAdNetwork::ShowInterstitial(const std::string& placementId) {
    if (!IsReady(Kind::Interstitial, placementId)) {
        engine::Log("house adverts: no interstitial ready for " + placementId);
        return;
    }
    GameObject& panel = BuildCard("Vexalon", "Four alike flow into one.\nPlay every field!");
    AddText(panel, "Hint", {0, -250}, {500, 60}, "Tap to close", 30, kTitle.WithAlpha(0.6f), false);
    // A tap anywhere on the dimmed screen closes it.
    engine::WeakRef<HouseAdNetwork> self(this);
    // The button sits on the dimmed screen itself, which card_ refers to since BuildCard.
    card_.Require("card").AddComponent<engine::Button>().onClick.Add([self] {
        if (HouseAdNetwork* network = self.Get()) network->CloseCard();
    });
    showing_ = {Kind::Interstitial, placementId};
    showingReward_ = false;
    // Shown at 20 s it closes by itself at 24 s, unless a tap ends it earlier; the load time
    // counts from whichever came first.
    showEndsAt_ = Time() + interstitialSeconds;
    readyAt_[showing_] = kNever;
}

// There is one banner at a time, so a load replaces the placement and size of the one before.
void HouseAdNetwork::LoadBanner(const std::string& placementId, const BannerExtras& extras) {
    bannerPlacement_ = placementId;
    bannerExtras_ = extras;
    bannerLoaded_ = extras.width > 0 && extras.height > 0;
    if (!bannerLoaded_) engine::LogWarning("house adverts: a banner needs a size");
    // PlaceBanner builds a strip only when there is none; an old one left standing would keep its
    // old size.
    if (GameObject* banner = banner_.Get()) {
        world().Destroy(*banner);
        banner_ = {};
    }
}

void HouseAdNetwork::ShowBanner(const std::string& placementId, BannerPosition position) {
    if (!bannerLoaded_ || placementId != bannerPlacement_) {
        engine::Log("house adverts: no banner loaded for " + placementId);
        return;
    }
    // Remembered only after the check, so a refused show doesn't change where the banner comes
    // back.
    bannerPosition_ = position;
    PlaceBanner(position);
}

// Before any placed show this means the bottom, the field's initial value.
void HouseAdNetwork::ShowBanner(const std::string& placementId) {
    ShowBanner(placementId, bannerPosition_);
}

// Keeps the strip, so the next show only places and activates it again.
void HouseAdNetwork::HideBanner(const std::string& placementId) {
    if (placementId != bannerPlacement_) return;
    if (GameObject* banner = banner_.Get()) banner->SetActive(false);
}

// Destroys the strip but leaves the banner loaded: the next show builds a new one from the same
// extras, with no further LoadBanner.
void HouseAdNetwork::RemoveBanner(const std::string& placementId) {
    if (placementId != bannerPlacement_) return;
    if (GameObject* banner = banner_.Get()) {
        banner->SetActive(false);
        world().Destroy(*banner);
    }
    banner_ = {};
}

void HouseAdNetwork::CloseCard() {
    // False means no reward. For an interstitial it has no effect, as EndShow raises the event for
    // rewarded videos only.
    if (card_) EndShow(false);
}

// Loading needs no wake-up: readiness is worked out from the game time whenever it is asked for.
double HouseAdNetwork::IdleSeconds() const {
    return card_ ? 0 : std::numeric_limits<double>::infinity();
}

void HouseAdNetwork::Update() {
    if (!card_) return;
    // Time ran out, so a rewarded video passes true and grants its reward, while an interstitial
    // passes false. On an interstitial ShowCountdown does nothing, as countdown_ is empty.
    if (Time() >= showEndsAt_)
        EndShow(showingReward_);
    else
        ShowCountdown();
}

// Doesn't go through EndShow, so a rewarded video cut off here raises no onRewardVideoClosed.
void HouseAdNetwork::OnDestroy() {
    // What lies under our own object goes with it.
    for (GameObject* o : {banner_.Get(), card_.Get()})
        if (o && !o->IsDescendantOf(gameObject())) world().Destroy(*o);
}

bool HouseAdNetwork::IsReady(Kind kind, const std::string& placementId) const {
    if (card_) return false;  // one advert at a time
    // Looked up with find, so asking about an unregistered id gives false and adds no entry.
    auto it = readyAt_.find({kind, placementId});
    return it != readyAt_.end() && Time() >= it->second;
}

void HouseAdNetwork::Register(Kind kind, const std::vector<std::string>& placementIds) {
    // Registered at 2 s with the default load time, a placement is ready from 3.5 s. Registering
    // it again starts the wait anew.
    for (const std::string& id : placementIds) readyAt_[{kind, id}] = Time() + loadSeconds;
}

void HouseAdNetwork::ShowCountdown() const {
    // Rounded up: 4.2 s left reads 5 and 0.3 s reads 1. Update ends the show at zero, so it
    // doesn't count down to a 0.
    if (engine::Text* countdown = countdown_.Get())
        countdown->SetText(std::to_string(static_cast<int>(std::ceil(showEndsAt_ - Time()))));
}

GameObject& HouseAdNetwork::Layer() const {
    if (GameObject* layer = root.Get()) return *layer;
    return gameObject();
}

// At a scale of 2 pixels per unit, a banner 640 pixels wide is 320 units wide.
float HouseAdNetwork::ToCanvas(float pixels) const { return pixels / world().CanvasScale(); }

void HouseAdNetwork::PlaceBanner(BannerPosition position) {
    if (!banner_) BuildBanner();
    GameObject& banner = banner_.Require("banner");
    // At the edge of the game's canvas, not of the window: in a wide window the canvas is a
    // letterboxed band, and its layout keeps the banner's strip free. Canvas units, so the
    // strip stays in place when the window is resized.
    const float edge = world().ReferenceSize().y / 2;
    // The position is the strip's centre, hence the half height. With a reference height of 1280
    // and a strip of 100, the bottom place is -640 + 50 = -590.
    const float height = banner.Size().y;
    float y = position == BannerPosition::Bottom ? -edge + height / 2 : edge - height / 2;
    banner.SetPosition({0, y, 0});
    banner.SetAsLastSibling();
    // Needed for a strip that HideBanner switched off, which is used again here.
    banner.SetActive(true);
}

// The pixel size is turned into canvas units once, at the scale of this moment. The strip starts
// at the origin; PlaceBanner moves it to its edge.
void HouseAdNetwork::BuildBanner() {
    Vec2 size{ToCanvas(static_cast<float>(bannerExtras_.width)),
              ToCanvas(static_cast<float>(bannerExtras_.height))};
    engine::Image& strip = AddImage(Layer(), "HouseBanner", {0, 0}, size, kPanel);
    GameObject& banner = strip.gameObject();
    // For a strip 100 high the stripe is 6 high and centred at 47, so it ends flush with the top
    // edge at 50. The label's font is then 36, and 8 at the least on a very low strip.
    AddImage(banner, "Stripe", {0, size.y * 0.47f}, {size.x, size.y * 0.06f}, kAccent);
    AddText(banner, "Label", {0, 0}, size, kBannerText,
            std::max(8, static_cast<int>(size.y * 0.36f)), kTitle, true);
    banner_ = &banner;
}

// Shared by both kinds of advert. It sets card_ only; the caller adds its way of closing and sets
// the show's state. Everything hangs under the card, so destroying that one object clears it all.
GameObject& HouseAdNetwork::BuildCard(const std::string& title, const std::string& line) {
    const engine::Platform& platform = world().GetPlatform();
    // The size of the whole screen, not of the canvas, so that the bands beside a letterboxed
    // canvas are covered too.
    Vec2 screen{ToCanvas(static_cast<float>(platform.ScreenWidth())),
                ToCanvas(static_cast<float>(platform.ScreenHeight()))};
    // The dimmed screen takes every tap, so nothing under the advert reacts.
    engine::Image& dim = AddImage(Layer(), "HouseAdCard", {0, 0}, screen, kDim);
    GameObject& card = dim.gameObject();
    card.SetPosition({0, 0, 0});
    card.SetAsLastSibling();
    GameObject& panel = AddImage(card, "Panel", kPanelAt, kPanelSize, kPanel).gameObject();
    AddImage(panel, "Stripe", {0, kPanelSize.y / 2 - 6}, {kPanelSize.x, 12}, kAccent);
    AddText(panel, "Title", {0, 170}, {500, 130}, title, 96, kTitle, true);
    AddText(panel, "Line", {0, 60}, {500, 110}, line, 34, kTitle, false);
    card_ = &card;
    return panel;
}

// The one way a show ends. Card and countdown are cleared and the placement's load restarted
// before the event goes out, since IsReady refuses everything while card_ is set.
void HouseAdNetwork::EndShow(bool rewardGranted) {
    if (GameObject* card = card_.Get()) {
        card->SetActive(false);
        world().Destroy(*card);
    }
    card_ = {};
    countdown_ = {};
    readyAt_[showing_] = Time() + loadSeconds;
    // Saved because the flag is reset before the event; resetting it afterwards would wipe the
    // state of a video the handler has just started.
    bool wasReward = showingReward_;
    showingReward_ = false;
    // Last, so that a handler may show the next advert.
    if (wasReward) onRewardVideoClosed.Invoke(rewardGranted);
}

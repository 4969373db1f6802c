// The HUD's number labels and the bonus price labels.
#include "ui/HudLabels.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "board/GameController.h"
#include "engine/GameObject.h"
#include "engine/Ui.h"
#include "flow/CommandHandler.h"
#include "progress/GameData.h"

namespace {

int HeldPoints() { return GameController::instance ? GameController::instance->HeldPoints() : 0; }

int HeldCoins() { return GameController::instance ? GameController::instance->HeldCoins() : 0; }

}  // namespace

std::string PriceLabel(int price) {
    // Two blanks and a question mark, as the labels have always read.
    return std::to_string(price) + "  ?";
}

engine::Text& OwnText(const engine::Component& component) {
    if (auto* text = component.gameObject().GetComponent<engine::Text>()) return *text;
    throw std::logic_error(component.DebugName() + ": no text label on its object");
}

// --- Score ---

// A continued game sets its score in the frame the label first shows, after OnEnable wrote
// and before Start subscribes: write again once subscribed, or the label shows 0.
void Score::Start() {
    GameData::onScoresChanged.Add(this, &Score::Write);
    GameController::onNumbersShown.Add(this, &Score::Write);
    subscribed_ = true;
    Write();
}

void Score::OnEnable() { Write(); }

// The events are static and outlive the scene: the label must leave them when it goes.
void Score::OnDestroy() {
    if (!subscribed_) return;
    GameData::onScoresChanged.Remove(this, &Score::Write);
    GameController::onNumbersShown.Remove(this, &Score::Write);
}

void Score::Write() {
    if (!score) score = &OwnText(*this);
    score->SetText(std::to_string(GameData::Score() - HeldPoints()));
}

// --- TopScore ---

void TopScore::Start() {
    topScore = &OwnText(*this);
    GameData::onScoresChanged.Add(this, &TopScore::Write);
    GameController::onNumbersShown.Add(this, &TopScore::Write);
    subscribed_ = true;
    shown_ = GameData::TopScore();
    Write();
}

void TopScore::OnDestroy() {
    if (!subscribed_) return;
    GameData::onScoresChanged.Remove(this, &TopScore::Write);
    GameController::onNumbersShown.Remove(this, &TopScore::Write);
}

void TopScore::Write() {
    const int top = GameData::TopScore();
    // A best the held points made is passed only as far as the score label has counted.
    if (HeldPoints() > 0 && top == GameData::Score())
        shown_ = std::min(top, std::max(shown_, top - HeldPoints()));
    else
        shown_ = top;
    topScore->SetText(std::to_string(shown_));
}

// --- Coins ---

void Coins::Start() {
    coins = &OwnText(*this);
    Write();
    GameData::OnCoinsChange.Add(this, &Coins::Write);
    GameController::onNumbersShown.Add(this, &Coins::Write);
    subscribed_ = true;
}

void Coins::OnDestroy() {
    if (!subscribed_) return;
    GameData::OnCoinsChange.Remove(this, &Coins::Write);
    GameController::onNumbersShown.Remove(this, &Coins::Write);
}

// Coins still counting up may be spent already: the label never shows less than nothing.
void Coins::Write() {
    coins->SetText(std::to_string(std::max(0, GameData::coins() - HeldCoins())));
}

// --- Price labels ---

void HummerPriceText::OnEnable() {
    if (!price) price = &OwnText(*this);
    price->SetText(PriceLabel(GameData::HummerPrice()));
}

void UndoPriceText::OnEnable() {
    if (!price) price = &OwnText(*this);
    price->SetText(PriceLabel(GameData::UndoPrice()));
}

void HintPriceText::OnEnable() {
    if (!price) price = &OwnText(*this);
    if (!commands) throw std::logic_error("HintPriceText: no purchase to ask");
    price->SetText(PriceLabel(commands->HintPrice()));
}

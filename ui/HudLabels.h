// The HUD's number labels (score, best score, coins) and the bonus price labels. Each writes
// into the text label on its own object.
#pragma once

#include <string>

#include "engine/Component.h"

class CommandHandler;

namespace engine {
class Text;
}

// The player data's score less what the board still counts up: rewritten on every score
// change, every counted frame and every enable.
class Score : public engine::Component {
protected:
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void Write();

    engine::Text* score = nullptr;
    bool subscribed_ = false;
};

// Rewritten on every score change, since a rising score may raise the best; while the board
// counts, the best rises with the shown score only.
class TopScore : public engine::Component {
protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Write();

    engine::Text* topScore = nullptr;
    int shown_ = 0;
    bool subscribed_ = false;
};

// The balance less what the board still counts up: rewritten on every accepted change of the
// balance and every counted frame.
class Coins : public engine::Component {
protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Write();

    engine::Text* coins = nullptr;
    bool subscribed_ = false;
};

// The price as it was when the popup was last opened: written on enable only.
class HummerPriceText : public engine::Component {
protected:
    void OnEnable() override;

private:
    engine::Text* price = nullptr;
};

class UndoPriceText : public engine::Component {
protected:
    void OnEnable() override;

private:
    engine::Text* price = nullptr;
};

// The hint's price, asked of the purchase, which knows the game in play.
class HintPriceText : public engine::Component {
public:
    const CommandHandler* commands = nullptr;

protected:
    void OnEnable() override;

private:
    engine::Text* price = nullptr;
};

// A price in decimal followed by the label's coin mark; the scene puts a coin icon beside it.
std::string PriceLabel(int price);
// The text label on the component's own object; throws naming the component when there is none.
engine::Text& OwnText(const engine::Component& component);

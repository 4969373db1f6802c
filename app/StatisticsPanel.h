// The statistics panel, opened from the main screen: one field's record at a time (the field
// last chosen when it opens), arrows to the others, and a chart of its last scores drawn as
// bars of the shared plain picture.
#pragma once

#include "app/SceneKit.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ui.h"
#include "progress/Statistics.h"

#include <functional>
#include <string>
#include <vector>

namespace scene {

// What one tile of the panel shows: its caption and its value as text ("-" where there is no
// game to tell of yet).
struct StatisticsTile {
    std::string caption;
    std::string value;
};
std::vector<StatisticsTile> StatisticsTiles(const FieldStatistics& field);

class StatisticsPanel : public engine::Component {
public:
    struct Entry {
        std::string key;  // the field's Shape name
        std::string name;
    };
    // In the order of the main screen's cards; the arrows go round them.
    std::vector<Entry> fields;
    // The key of the field last chosen on the main screen; empty: the first field.
    std::function<std::string()> chosen;

    engine::Text* fieldName = nullptr;
    std::vector<engine::Text*> values;  // one per tile, in StatisticsTiles' order
    // Shown in the chart's place for a field never played.
    engine::GameObject* empty = nullptr;
    engine::GameObject* chart = nullptr;
    std::vector<engine::Image*> bars;  // Statistics::kLastScores of them, oldest first
    float chartHeight = 0;
    engine::Color barColor;
    engine::Color bestColor;

    // Shows the field `by` places on, going round.
    void Step(int by);
    const std::string& ShownKey() const;

protected:
    void OnEnable() override;

private:
    void Show();
    std::size_t shown_ = 0;
};

// Fills `panel` (a popup frame of 640 x 960) with the field row, the tiles and the chart.
StatisticsPanel& BuildStatisticsPanel(Kit& kit, engine::GameObject& panel,
                                      std::vector<StatisticsPanel::Entry> fields,
                                      std::function<std::string()> chosen);

}  // namespace scene

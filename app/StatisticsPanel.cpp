// The statistics panel: the tiles' texts from a field's record, and the chart's bars scaled to
// the best of the scores shown.
#include "app/StatisticsPanel.h"

#include "app/ButtonNames.h"
#include "board/HexagonController.h"
#include "progress/GameData.h"
#include "rules/Daily.h"

#include <algorithm>
#include <stdexcept>

namespace scene {

namespace {

using engine::GameObject;
using engine::Vec2;
namespace art = engine::SpriteArt;

// Within the web build's cut of the fonts.
constexpr const char* kNone = "-";
// The bars' drawing area. The ground behind it is 24 larger each way, which leaves a margin of 12
// on every side.
constexpr Vec2 kChartSize{540, 200};
constexpr Vec2 kChartAt{0, -330};

}  // namespace

// Builds the tiles in a fixed order that the panel relies on: Show writes value k into the k-th
// text made by BuildStatisticsPanel. Counts read 0 for a field never played, while scores read
// "-".
std::vector<StatisticsTile> StatisticsTiles(const FieldStatistics& field) {
    const bool played = field.gamesPlayed > 0;
    // Judged by games played and not by the score itself, so a played game of 0 points shows "0".
    // The arguments are worked out before this check, so Median is also called with an empty list.
    auto score = [played](int v) { return played ? rules::GroupedNumber(v) : std::string(kNone); };
    return {
        {"Games played", rules::GroupedNumber(field.gamesPlayed)},
        {"Best score", score(field.bestScore)},
        {"Median score", score(Statistics::Median(field.lastScores))},
        {"Last score", score(field.lastScores.empty() ? 0 : field.lastScores.back())},
        {"Highest cell",
         field.highestValue > 0 ? HexagonController::LabelOf(field.highestValue) : kNone},
        {"Merges", rules::GroupedNumber(field.merges)},
        {"Explosions", rules::GroupedNumber(field.explosions)},
        {"Second chances", rules::GroupedNumber(field.secondChances)},
    };
}

void StatisticsPanel::OnEnable() {
    const std::string key = chosen ? chosen() : std::string();
    // Starts from the first field, which stays when nothing is chosen or the key matches no entry.
    // A field reached earlier with the arrows is not kept across openings.
    shown_ = 0;
    for (std::size_t k = 0; k < fields.size(); ++k)
        if (fields[k].key == key) shown_ = k;
    Show();
}

void StatisticsPanel::Step(int by) {
    if (fields.empty()) return;
    const auto count = static_cast<long long>(fields.size());
    // Signed arithmetic, because the remainder of a step back from 0 is negative: with 5 fields,
    // -1 % 5 is -1, adding 5 gives 4, the last field. The outer remainder brings results of 5 or
    // more back into range.
    shown_ =
        static_cast<std::size_t>(((static_cast<long long>(shown_) + by) % count + count) % count);
    Show();
}

// The reference points into fields, so it holds only while that list is unchanged.
const std::string& StatisticsPanel::ShownKey() const {
    if (fields.empty()) throw std::logic_error("StatisticsPanel: no fields");
    return fields.at(shown_).key;
}

// Redraws everything from the record of the field at shown_. Widgets that were not set are
// skipped.
void StatisticsPanel::Show() {
    if (fields.empty()) return;
    const Entry& entry = fields.at(shown_);
    // Read, never made: a field never played has no entry.
    const auto it = GameData::statistics.find(entry.key);
    const FieldStatistics field = it == GameData::statistics.end() ? FieldStatistics{} : it->second;
    if (fieldName) fieldName->SetText(entry.name);
    const std::vector<StatisticsTile> tiles = StatisticsTiles(field);
    for (std::size_t k = 0; k < values.size() && k < tiles.size(); ++k)
        if (values[k]) values[k]->SetText(tiles[k].value);

    const std::vector<int>& scores = field.lastScores;
    if (empty) empty->SetActive(scores.empty());
    if (chart) chart->SetActive(!scores.empty());
    // One scale for the whole chart: the best of the recent scores, which can be lower than the
    // record in the "Best score" tile.
    const int top = scores.empty() ? 0 : *std::max_element(scores.begin(), scores.end());
    for (std::size_t k = 0; k < bars.size(); ++k) {
        engine::Image* bar = bars[k];
        if (!bar) continue;
        GameObject& o = bar->gameObject();
        // Bars beyond the scores are hidden, since an earlier field may have left them showing.
        if (k >= scores.size()) {
            o.SetActive(false);
            continue;
        }
        // A game of no points still shows as a sliver on the baseline.
        const float height =
            std::max(4.0f, top > 0 ? chartHeight * static_cast<float>(scores[k]) / top : 0.0f);
        const Vec2 at = o.AnchoredPosition();
        o.SetSize({o.Size().x, height});
        // Moves the centre so that the bottom edge stays on the baseline. At chart height 200 and
        // best score 400, a score of 100 is 50 high and centred at -75, so it spans -100 to -50.
        o.SetAnchoredPosition({at.x, -chartHeight * 0.5f + height * 0.5f});
        // Every score equal to the best gets the best colour; when all are 0, none does.
        bar->SetColor(scores[k] == top && top > 0 ? bestColor : barColor);
        o.SetActive(true);
    }
}

StatisticsPanel& BuildStatisticsPanel(Kit& kit, GameObject& panel,
                                      std::vector<StatisticsPanel::Entry> fields,
                                      std::function<std::string()> chosen) {
    auto& shows = panel.AddComponent<StatisticsPanel>();
    shows.fields = std::move(fields);
    shows.chosen = std::move(chosen);

    // The field row: the name between two arrows.
    for (int side : {-1, 1}) {
        engine::Button& arrow =
            kit.RoundButton(side < 0 ? "StatisticsPrevious" : "StatisticsNext", panel,
                            {side * 236.0f, 296}, 84, kit.Pictures().arrow, palette::kRaised);
        // The chevron points down; turned, it points the way it steps.
        arrow.gameObject().FindDescendant("icon")->SetLocalEulerAngles({0, 0, side * 90.0f});
        // The handler keeps a reference to the panel component, which must outlive the arrow's
        // clicks; side is copied because the loop variable ends.
        arrow.onClick.Add([&shows, side] { shows.Step(side); });
        Name(arrow, side < 0 ? "Previous field" : "Next field");
    }
    shows.fieldName =
        &kit.Fitted(kit.Label("field", panel, {0, 296}, {360, 60}, "", 40, palette::kGold));

    // The tiles, two to a row.
    const std::vector<StatisticsTile> captions = StatisticsTiles(FieldStatistics{});
    // An empty record serves here just for its captions, which Show never rewrites.
    for (std::size_t k = 0; k < captions.size(); ++k) {
        // Integer division picks the row: tile 3 lands at x 142, y 96.
        const Vec2 at{(k % 2 == 0 ? -1.0f : 1.0f) * 142, 196 - 100.0f * static_cast<float>(k / 2)};
        engine::Image& tile = kit.Panel("tile", panel, at, {270, 96}, palette::kInset);
        tile.SetRaycastTarget(false);
        GameObject& o = tile.gameObject();
        shows.values.push_back(
            &kit.Fitted(kit.Label("value", o, {0, 14}, {250, 50}, "", 38, palette::kText)));
        kit.Label("caption", o, {0, -28}, {250, 30}, captions[k].caption, 22, palette::kMuted);
    }

    // The chart of the last scores, oldest on the left.
    kit.Label("chartTitle", panel, {0, -194}, {540, 34}, "LAST 50 SCORES", 24, palette::kMuted);
    engine::Image& ground =
        kit.Panel("chartGround", panel, kChartAt, kChartSize + Vec2{24, 24}, palette::kInset);
    ground.SetRaycastTarget(false);
    GameObject& chart = kit.Object("chart", &ground.gameObject(), {0, 0}, kChartSize);
    shows.chart = &chart;
    shows.chartHeight = kChartSize.y;
    shows.barColor = palette::kAccent;
    shows.bestColor = palette::kGold;
    const float pitch = kChartSize.x / static_cast<float>(Statistics::kLastScores);
    for (std::size_t k = 0; k < Statistics::kLastScores; ++k) {
        // Centre of the k-th column, half a pitch in from the left edge for the first.
        const float x = -kChartSize.x * 0.5f + pitch * (static_cast<float>(k) + 0.5f);
        engine::Image& bar = kit.Picture("bar", chart, {x, 0}, {pitch * 0.72f, 4},
                                         kit.Pictures().fill, palette::kAccent);
        bar.gameObject().SetActive(false);
        shows.bars.push_back(&bar);
    }
    engine::Text& none =
        kit.Label("empty", ground.gameObject(), {0, 0}, {500, 120},
                  "No games on this field yet.\nPlay one to see it here.", 28, palette::kMuted);
    // The message sits on the ground beside the chart object, so hiding the chart leaves it
    // visible.
    shows.empty = &none.gameObject();
    return shows;
}

}  // namespace scene

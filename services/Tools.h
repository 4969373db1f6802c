// Static helpers shared by the game: the online test, the screen orientation and platform,
// JSON text to a value tree and back, and the short number format of cell labels.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/Platform.h"

enum class RoundType { NONE = 0, CEIL = 1, FLOOR = 2, ROUND = 3 };

class Tools {
public:
    // A decoded JSON value: null, boolean, number (always a double), string, list, or table
    // with string keys.
    class JsonValue {
    public:
        using List = std::vector<JsonValue>;
        using Table = std::map<std::string, JsonValue, std::less<>>;

        JsonValue() = default;
        JsonValue(std::nullptr_t) {}
        JsonValue(bool v) : value_(v) {}
        JsonValue(double v) : value_(v) {}
        JsonValue(int v) : value_(static_cast<double>(v)) {}
        JsonValue(const char* v) : value_(std::string(v)) {}
        JsonValue(std::string v) : value_(std::move(v)) {}
        JsonValue(List v) : value_(Box<List>(std::move(v))) {}
        JsonValue(Table v) : value_(Box<Table>(std::move(v))) {}

        bool IsNull() const { return std::holds_alternative<std::nullptr_t>(value_); }
        bool IsBool() const { return std::holds_alternative<bool>(value_); }
        bool IsNumber() const { return std::holds_alternative<double>(value_); }
        bool IsString() const { return std::holds_alternative<std::string>(value_); }
        bool IsList() const { return std::holds_alternative<Box<List>>(value_); }
        bool IsTable() const { return std::holds_alternative<Box<Table>>(value_); }

        // Each throws std::runtime_error when the value is of another kind.
        bool AsBool() const;
        double AsNumber() const;
        const std::string& AsString() const;
        const List& AsList() const;
        List& AsList();
        const Table& AsTable() const;
        Table& AsTable();

        // The member under `key`; nullptr when this is not a table or has no such member.
        const JsonValue* Find(std::string_view key) const;

        bool operator==(const JsonValue& other) const { return value_ == other.value_; }

    private:
        // Holds a container of JsonValue while JsonValue is still incomplete. An empty box
        // (moved from) reads as an empty container.
        template <class C>
        class Box {
        public:
            explicit Box(C c) : p_(std::make_unique<C>(std::move(c))) {}
            Box(const Box& o) : p_(o.p_ ? std::make_unique<C>(*o.p_) : nullptr) {}
            Box(Box&&) noexcept = default;
            Box& operator=(const Box& o) {
                if (this != &o) p_ = o.p_ ? std::make_unique<C>(*o.p_) : nullptr;
                return *this;
            }
            Box& operator=(Box&&) noexcept = default;
            const C& Get() const {
                static const C empty;
                return p_ ? *p_ : empty;
            }
            C& Get() {
                if (!p_) p_ = std::make_unique<C>();
                return *p_;
            }
            bool operator==(const Box& o) const { return Get() == o.Get(); }

        private:
            std::unique_ptr<C> p_;
        };

        std::variant<std::nullptr_t, bool, double, std::string, Box<List>, Box<Table>> value_;
    };

    Tools() = delete;

    // True unless the platform reports no reachability (carrier data and local network count).
    static bool isOnline(const engine::Platform& platform);
    static engine::ScreenOrientation screenOrientation(const engine::Platform& platform);
    static engine::RuntimePlatform platform(const engine::Platform& platform);

    // JSONDecode, JSONEncode and JsonValue belong to the helpers' published set, so they stay
    // though no game code calls them: the saved games read their JSON in SaveProgressManager.
    // The value of the text, or nothing when it is not valid JSON (nested deeper than 256
    // levels counts as invalid).
    static std::optional<JsonValue> JSONDecode(std::string_view json);
    // Whole numbers are written without a fraction; NaN and infinities as null.
    static std::string JSONEncode(const JsonValue& value);

    // Thousands with a suffix: value / 1000 in single precision, rounded by roundType (ROUND
    // sends halves to the even neighbour), printed with `decimals` places and a point whatever
    // the locale. With ignoreLess1000, values below 1000 are printed whole. decimals must lie
    // in 0..99 (std::invalid_argument otherwise).
    static std::string IntToKiloStringFormat(int value, int decimals, RoundType roundType,
                                             const std::string& suffix, bool ignoreLess1000);
};

// Static helpers: platform queries, the JSON wrappers over nlohmann-json, the kilo format.
#include "services/Tools.h"

#include "engine/CharConv.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace {

using JsonValue = Tools::JsonValue;

// Converts between JSON text and a JsonValue tree, shortens numbers to thousands and passes on
// platform queries. Decoding parses the text with nlohmann-json, then FromJson copies the result
// into the tree; encoding runs the other way through ToJson and dump. The typed accessors throw on
// a wrong kind, whereas Find and JSONDecode report failure through an empty result. This limit
// applies to decoding alone.
constexpr int kMaxJsonDepth = 256;

// Builds the value tree; false when the text nests deeper than kMaxJsonDepth, which would
// otherwise recurse without bound here and in the tree's destructor.
bool FromJson(const nlohmann::json& j, JsonValue& out, int depth) {
    // The root has depth 0, so the number in [[1]] has depth 2. Values at depth 256 still pass;
    // one at 257 fails the whole decode, as each level hands the false upwards.
    if (depth > kMaxJsonDepth) return false;
    switch (j.type()) {
        case nlohmann::json::value_t::boolean:
            out = j.get<bool>();
            return true;
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            // Integers beyond 2^53 lose their last digits here: 9007199254740993 becomes
            // 9007199254740992.
            out = j.get<double>();
            return true;
        case nlohmann::json::value_t::string:
            out = j.get<std::string>();
            return true;
        case nlohmann::json::value_t::array: {
            JsonValue::List list;
            list.reserve(j.size());
            for (const auto& element : j) {
                JsonValue item;
                if (!FromJson(element, item, depth + 1)) return false;
                list.push_back(std::move(item));
            }
            out = std::move(list);
            return true;
        }
        case nlohmann::json::value_t::object: {
            JsonValue::Table table;
            for (auto it = j.begin(); it != j.end(); ++it) {
                JsonValue item;
                if (!FromJson(it.value(), item, depth + 1)) return false;
                table.insert_or_assign(it.key(), std::move(item));
            }
            out = std::move(table);
            return true;
        }
        default:
            out = nullptr;
            return true;
    }
}

nlohmann::json ToJson(const JsonValue& v) {
    if (v.IsBool()) return v.AsBool();
    if (v.IsNumber()) {
        // 3.0 turns into the integer 3 and -0.0 into 0, while 2.5 and magnitudes from 2^53 up stay
        // doubles. The bound also keeps the cast within the range of long long.
        double d = v.AsNumber();
        // Exactly representable whole numbers read better without ".0".
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9007199254740992.0)
            return static_cast<long long>(d);
        return d;
    }
    if (v.IsString()) return v.AsString();
    if (v.IsList()) {
        // Starting from an explicit array makes an empty list come out as [] instead of null; the
        // object below does the same for {}.
        nlohmann::json array = nlohmann::json::array();
        for (const auto& item : v.AsList()) array.push_back(ToJson(item));
        return array;
    }
    if (v.IsTable()) {
        nlohmann::json object = nlohmann::json::object();
        for (const auto& [key, item] : v.AsTable()) object[key] = ToJson(item);
        return object;
    }
    return nullptr;
}

// Being noreturn, it lets the accessors end on this call without a return value.
[[noreturn]] void WrongKind(const char* wanted) {
    throw std::runtime_error(std::string("JSON value is not a ") + wanted);
}

// Round half to even, independent of the floating-point rounding mode.
float RoundHalfToEven(float a) {
    float down = std::floor(a);
    // Lies in [0, 1) for negative numbers too, because floor rounds downwards. A half goes to the
    // even side: 2.5 gives 2, 3.5 gives 4 and -1.5 gives -2.
    float rest = a - down;
    if (rest > 0.5f) return down + 1;
    if (rest < 0.5f) return down;
    return std::fmod(down, 2.0f) == 0 ? down : down + 1;
}

}  // namespace

bool JsonValue::AsBool() const {
    if (auto* v = std::get_if<bool>(&value_)) return *v;
    WrongKind("boolean");
}

double JsonValue::AsNumber() const {
    if (auto* v = std::get_if<double>(&value_)) return *v;
    WrongKind("number");
}

const std::string& JsonValue::AsString() const {
    if (auto* v = std::get_if<std::string>(&value_)) return *v;
    WrongKind("string");
}

const JsonValue::List& JsonValue::AsList() const {
    if (auto* v = std::get_if<Box<List>>(&value_)) return v->Get();
    WrongKind("list");
}

JsonValue::List& JsonValue::AsList() {
    if (auto* v = std::get_if<Box<List>>(&value_)) return v->Get();
    WrongKind("list");
}

const JsonValue::Table& JsonValue::AsTable() const {
    if (auto* v = std::get_if<Box<Table>>(&value_)) return v->Get();
    WrongKind("table");
}

JsonValue::Table& JsonValue::AsTable() {
    if (auto* v = std::get_if<Box<Table>>(&value_)) return v->Get();
    WrongKind("table");
}

const JsonValue* JsonValue::Find(std::string_view key) const {
    auto* table = std::get_if<Box<Table>>(&value_);
    if (!table) return nullptr;
    // The map's transparent comparator takes the string_view without building a string. The
    // pointer returned belongs to the table and dies with that member.
    auto it = table->Get().find(key);
    return it == table->Get().end() ? nullptr : &it->second;
}

bool Tools::isOnline(const engine::Platform& platform) {
    return platform.InternetReachability() != engine::NetworkReachability::NotReachable;
}

engine::ScreenOrientation Tools::screenOrientation(const engine::Platform& platform) {
    return platform.Orientation();
}

engine::RuntimePlatform Tools::platform(const engine::Platform& platform) {
    return platform.Kind();
}

std::optional<JsonValue> Tools::JSONDecode(std::string_view json) {
    nlohmann::json parsed = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
    // Bad syntax ends here as nullopt, while the valid text "null" yields a JsonValue that holds
    // null.
    if (parsed.is_discarded()) return std::nullopt;
    JsonValue value;
    if (!FromJson(parsed, value, 0)) return std::nullopt;
    return value;
}

std::string Tools::JSONEncode(const JsonValue& value) {
    // Compact output with UTF-8 text left unescaped. Invalid UTF-8 in a string is written as the
    // replacement character, where the default handler would throw.
    return ToJson(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string Tools::IntToKiloStringFormat(int value, int decimals, RoundType roundType,
                                         const std::string& suffix, bool ignoreLess1000) {
    // Negative numbers take this way out as well: -5000 prints as "-5000". Neither the suffix nor
    // the check of decimals applies here.
    if (value < 1000 && ignoreLess1000) return std::to_string(value);
    if (decimals < 0 || decimals > 99)
        throw std::invalid_argument("IntToKiloStringFormat: decimals " + std::to_string(decimals) +
                                    " outside 0..99");

    // Rounding works on whole thousands, before the decimals are printed. With suffix "K" and one
    // decimal, 1500 gives "1.5K" under NONE, but 1234 gives "2.0K" under CEIL.
    float a = static_cast<float>(value) / 1000.0f;
    switch (roundType) {
        case RoundType::CEIL:
            a = std::ceil(a);
            break;
        case RoundType::FLOOR:
            a = std::floor(a);
            break;
        case RoundType::ROUND:
            a = RoundHalfToEven(a);
            break;
        case RoundType::NONE:
            break;
    }
    a += 0.0f;  // -0 (a ceiling of -0.4) prints as 0

    // |a| < 2.2e6, so a sign, seven digits, the point and 99 places fit.
    char buffer[128];
    auto [end, error] = engine::ToCharsFixed(buffer, buffer + sizeof buffer, a, decimals);
    if (error != std::errc())
        throw std::runtime_error("IntToKiloStringFormat: number does not fit");
    return std::string(buffer, end) + suffix;
}

// The feedback-mail links.
#include "progress/Config.h"

#include <array>
#include <string_view>

namespace {

// Puts args[k] in place of every "{k}" in one pass, so a placeholder-like text inside an
// argument stays as it is.
std::string FormatLink(std::string_view format, const std::array<std::string_view, 3>& args) {
    std::string out;
    for (std::size_t k = 0; k < format.size(); ++k) {
        if (format[k] == '{' && k + 2 < format.size() && format[k + 2] == '}' &&
            format[k + 1] >= '0' && format[k + 1] < static_cast<char>('0' + args.size())) {
            out += args[static_cast<std::size_t>(format[k + 1] - '0')];
            k += 2;
        } else {
            out += format[k];
        }
    }
    return out;
}

}  // namespace

std::string Config::regularEmail() {
    return FormatLink(mailLinkFormat, {emailAdress, regularEmailSubject, regularEmailBody});
}

std::string Config::complainsEmail() {
    return FormatLink(mailLinkFormat, {emailAdress, complainsEmailSubject, complainsEmailBody});
}

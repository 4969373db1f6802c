// The product's name and its store pages.
#pragma once

#include <string>

class ProjectConfig {
public:
    static constexpr const char* projectName = "Vexalon";
    // Settings: empty in a development build; a release fills them in.
    static inline std::string appStoreLink;
    static inline std::string googlePlayLink;
};

// Feedback-mail and link settings, and the mail links built from them.
#pragma once

#include <string>

class Config {
public:
    // Settings: empty in a development build; a release fills them in.
    static inline std::string websiteLink;
    static inline std::string emailAdress;

    // A negative version means the games page has nothing new to announce.
    static constexpr int gamesUpdateVersion = -1;

    static constexpr const char* regularEmailSubject = "Vexalon";
    static constexpr const char* regularEmailBody = "Hello, Orvanta Team! I want to say...";
    static constexpr const char* complainsEmailSubject = "Vexalon sucks!";
    // Ends with a space: the player's words follow.
    static constexpr const char* complainsEmailBody = "I don't like your game because ";

    static constexpr const char* mailLinkFormat = "mailto:{0}?subject={1}&body={2}";

    // The mail links, with nothing escaped: the address, subject and body go in as they are.
    static std::string regularEmail();
    static std::string complainsEmail();
};

// Hands a picture file and a message to the phone's share sheet through the Java bridge.
#pragma once

#include <functional>
#include <string>

class JavaBridge;

// Holds nothing: the caller brings the bridge the app wired into it.
class ShareManager {
public:
    ShareManager() = delete;

    // Sends a share intent through `java` with the message (a line break appended) and, when
    // the file exists, the picture; then runs the callback if there is one. Nothing waits for
    // the player's choice.
    static void ShareImage(JavaBridge& java, const std::string& imagePath, std::string message,
                           const std::function<void()>& callback = {});
};

// Hands a picture file and a message to the phone's share sheet through the Java bridge.
#pragma once

#include <functional>
#include <string>

class JavaBridge;

class ShareManager {
public:
    ShareManager() = delete;

    // Set once by the app; not owned, and it must outlive every share. Null takes it away.
    static void UseBridge(JavaBridge* bridge);

    // Sends a share intent with the message (a line break appended) and, when the file exists,
    // the picture; then runs the callback if there is one. Nothing waits for the player's
    // choice. Throws std::logic_error without a bridge.
    static void ShareImage(const std::string& imagePath, std::string message,
                           const std::function<void()>& callback = {});

private:
    static inline JavaBridge* bridge_ = nullptr;
};

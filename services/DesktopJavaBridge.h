// The Java bridge of the desktop: plays the few Java classes the share uses, so that sending
// the share intent opens the picture in the system's viewer and puts the message on the
// clipboard. Anything else is refused with std::invalid_argument.
#pragma once

#include "engine/Platform.h"
#include "services/JavaBridge.h"

#include <cstdint>
#include <map>
#include <functional>
#include <string>
#include <vector>

class DesktopJavaBridge : public JavaBridge {
public:
    // The platform must outlive the bridge.
    explicit DesktopJavaBridge(engine::Platform& platform) : platform_(platform) {}

    JavaObject NewObject(const std::string& className, const std::vector<Argument>& args) override;
    std::string GetStaticString(const std::string& className, const std::string& field) override;
    void Call(JavaObject object, const std::string& method,
              const std::vector<Argument>& args) override;
    bool CallBool(JavaObject object, const std::string& method) override;
    JavaObject CallStaticObject(const std::string& className, const std::string& method,
                                const std::vector<Argument>& args) override;
    JavaObject CurrentActivity() override;

    // A file's link as a browser takes it: "file://" and the absolute path, with bytes outside
    // the unreserved set and "/" escaped.
    static std::string FileUrl(const std::string& path);

    // Told where a shared picture was saved, where there is no share sheet to hand it to.
    std::function<void(const std::string& path)> onPictureSaved;

private:
    // What the bridge keeps of each object it made.
    struct Object {
        std::string className;
        std::string value;         // a file's path, a link's text
        std::string path;          // a file link's file
        std::string action, type;  // of an intent
        std::map<std::string, Argument> extras;
    };

    Object& Require(JavaObject object, const char* className);
    static const std::string& StringArg(const std::vector<Argument>& args, std::size_t index,
                                        const std::string& what);
    JavaObject Add(Object object);
    void StartActivity(const Object& intent);

    engine::Platform& platform_;
    std::map<std::uint64_t, Object> objects_;
    std::uint64_t lastId_ = 0;
    JavaObject activity_;
};

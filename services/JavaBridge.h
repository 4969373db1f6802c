// The few calls the share makes into the phone's Java side, typed for exactly those: make an
// object of a class, call a method (with no result, a boolean one, or a static one giving an
// object), read a static string field, and get the current activity. The app sets the bridge:
// DesktopJavaBridge on a desktop; tests use RecordingJavaBridge (tests/).
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// An object on the Java side; id 0 is none.
struct JavaObject {
    std::uint64_t id = 0;

    explicit operator bool() const { return id != 0; }
    bool operator==(const JavaObject&) const = default;
};

class JavaBridge {
public:
    // A call's argument: a string or an object.
    using Argument = std::variant<std::string, JavaObject>;

    virtual ~JavaBridge() = default;

    // new className(args...)
    virtual JavaObject NewObject(const std::string& className,
                                 const std::vector<Argument>& args) = 0;
    // The static String field className.field.
    virtual std::string GetStaticString(const std::string& className, const std::string& field) = 0;
    // object.method(args...), whose result is not used.
    virtual void Call(JavaObject object, const std::string& method,
                      const std::vector<Argument>& args) = 0;
    // object.method(), a boolean.
    virtual bool CallBool(JavaObject object, const std::string& method) = 0;
    // The static className.method(args...), an object.
    virtual JavaObject CallStaticObject(const std::string& className, const std::string& method,
                                        const std::vector<Argument>& args) = 0;
    // The activity the game runs in.
    virtual JavaObject CurrentActivity() = 0;
};

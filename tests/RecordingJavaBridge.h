// The Java bridge of tests: every call becomes one line of text, in order; objects are
// numbered from 1 ("#1"), static strings are those of the phone, and the file check answers
// from a flag.
#pragma once

#include "services/JavaBridge.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

// Replaces the Java side with a text log, so a test can compare `calls` with the lines it expects.
// Methods that return an object draw its number from one shared counter and log it after an arrow;
// later calls print that number as receiver or argument, which lets a test follow one object
// through the log.
class RecordingJavaBridge : public JavaBridge {
public:
    std::vector<std::string> calls;
    bool fileExists = true;  // the answer of every "exists"
    // Keys are the class name, a dot and the field name, as GetStaticString joins them.
    std::map<std::string, std::string> staticStrings{
        {"android.content.Intent.ACTION_SEND", "android.intent.action.SEND"},
        {"android.content.Intent.EXTRA_TEXT", "android.intent.extra.TEXT"},
        {"android.content.Intent.EXTRA_STREAM", "android.intent.extra.STREAM"},
    };

    JavaObject NewObject(const std::string& className, const std::vector<Argument>& args) override {
        JavaObject object = Next();
        calls.push_back("new " + className + "(" + Join(args) + ") -> " + Name(object));
        return object;
    }
    std::string GetStaticString(const std::string& className, const std::string& field) override {
        calls.push_back("static " + className + "." + field);
        auto it = staticStrings.find(className + "." + field);
        // An unknown field gives an empty string and adds no entry; the call is logged all the
        // same.
        return it == staticStrings.end() ? std::string() : it->second;
    }
    void Call(JavaObject object, const std::string& method,
              const std::vector<Argument>& args) override {
        calls.push_back(Name(object) + "." + method + "(" + Join(args) + ")");
    }
    bool CallBool(JavaObject object, const std::string& method) override {
        calls.push_back(Name(object) + "." + method + "()");
        // The flag answers whatever method is named, not just "exists".
        return fileExists;
    }
    JavaObject CallStaticObject(const std::string& className, const std::string& method,
                                const std::vector<Argument>& args) override {
        JavaObject object = Next();
        calls.push_back(className + "." + method + "(" + Join(args) + ") -> " + Name(object));
        return object;
    }
    // Every request takes a new number, so asking twice in a fresh bridge logs #1 and then #2.
    JavaObject CurrentActivity() override {
        JavaObject object = Next();
        calls.push_back("currentActivity -> " + Name(object));
        return object;
    }

    static std::string Name(JavaObject object) { return "#" + std::to_string(object.id); }

private:
    JavaObject Next() { return JavaObject{++lastId_}; }
    static std::string Join(const std::vector<Argument>& args) {
        std::string out;
        for (const Argument& a : args) {
            // An empty `out` reliably means the first argument, since even an empty string adds
            // its two quotes.
            if (!out.empty()) out += ", ";
            // Quotes keep the text "#2" apart from object #2; a third kind of argument would make
            // std::get throw.
            if (const auto* s = std::get_if<std::string>(&a))
                out += "\"" + *s + "\"";
            else
                out += Name(std::get<JavaObject>(a));
        }
        return out;
    }

    std::uint64_t lastId_ = 0;
};

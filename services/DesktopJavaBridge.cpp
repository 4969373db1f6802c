// The desktop's stand-in for the share's Java classes: an intent, a file, a file link and the
// activity that sends the intent.
#include "services/DesktopJavaBridge.h"

#include "engine/Files.h"
#include "engine/Log.h"

#include <filesystem>
#include <stdexcept>

namespace {

// Plays the few Java calls a share needs against a table of plain records. The caller holds only
// numbered handles: it makes a file, turns it into a link, puts link and text into an intent as
// extras, and hands the intent to the current activity. StartActivity then reads the extras back
// and passes them to the platform's share sheet or the clipboard. A class, method or argument
// outside this small set throws std::invalid_argument. Sending drops the share's objects, so each
// share has to build new ones.
constexpr const char* kIntent = "android.content.Intent";
constexpr const char* kFile = "java.io.File";
constexpr const char* kUri = "android.net.Uri";
constexpr const char* kActivity = "android.app.Activity";

constexpr const char* kActionSend = "android.intent.action.SEND";
constexpr const char* kExtraText = "android.intent.extra.TEXT";
constexpr const char* kExtraStream = "android.intent.extra.STREAM";

// Marked noreturn so that functions with a result can end in a refusal without a return statement.
[[noreturn]] void Refuse(const std::string& what) {
    throw std::invalid_argument("DesktopJavaBridge: " + what);
}

}  // namespace

// The argument count is part of the match, so an intent made with arguments is refused. A file's
// path is only stored here; whether it exists is looked up later by CallBool.
JavaObject DesktopJavaBridge::NewObject(const std::string& className,
                                        const std::vector<Argument>& args) {
    if (className == kIntent && args.empty()) return Add({kIntent});
    if (className == kFile && args.size() == 1)
        return Add({kFile, StringArg(args, 0, "new java.io.File")});
    Refuse("cannot make " + className + " with " + std::to_string(args.size()) + " arguments");
}

std::string DesktopJavaBridge::GetStaticString(const std::string& className,
                                               const std::string& field) {
    if (className == kIntent) {
        if (field == "ACTION_SEND") return kActionSend;
        if (field == "EXTRA_TEXT") return kExtraText;
        if (field == "EXTRA_STREAM") return kExtraStream;
    }
    Refuse("no static string " + className + "." + field);
}

// Finds the object first, then matches class, method and argument count together. A known method
// with the wrong number of arguments falls through to the refusal at the end.
void DesktopJavaBridge::Call(JavaObject object, const std::string& method,
                             const std::vector<Argument>& args) {
    auto it = objects_.find(object.id);
    if (it == objects_.end()) Refuse("no object #" + std::to_string(object.id));
    Object& o = it->second;
    if (o.className == kIntent) {
        if (method == "setAction" && args.size() == 1) {
            o.action = StringArg(args, 0, "setAction");
            return;
        }
        if (method == "setType" && args.size() == 1) {
            o.type = StringArg(args, 0, "setType");
            return;
        }
        if (method == "putExtra" && args.size() == 2) {
            // Stored unchecked, whatever its type; StartActivity checks the text and stream when
            // the intent is sent. A second value for the same key replaces the first.
            o.extras[StringArg(args, 0, "putExtra")] = args[1];
            return;
        }
    } else if (o.className == kActivity && method == "startActivity" && args.size() == 1) {
        const auto* intent = std::get_if<JavaObject>(&args[0]);
        if (!intent) Refuse("startActivity needs an intent");
        StartActivity(Require(*intent, kIntent));
        return;
    }
    Refuse("no method " + o.className + "." + method + " with " + std::to_string(args.size()) +
           " arguments");
}

bool DesktopJavaBridge::CallBool(JavaObject object, const std::string& method) {
    Object& file = Require(object, kFile);
    if (method != "exists") Refuse("no method java.io.File." + method);
    return engine::FileExists(file.value);
}

JavaObject DesktopJavaBridge::CallStaticObject(const std::string& className,
                                               const std::string& method,
                                               const std::vector<Argument>& args) {
    if (className != kUri || method != "fromFile" || args.size() != 1)
        Refuse("no static method " + className + "." + method);
    const auto* file = std::get_if<JavaObject>(&args[0]);
    if (!file) Refuse("android.net.Uri.fromFile needs a file");
    const std::string& path = Require(*file, kFile).value;
    Object uri{kUri, FileUrl(path)};
    // The plain path is kept beside the encoded link, because the share sheet and the clipboard
    // get the path, not the URL.
    uri.path = path;
    return Add(std::move(uri));
}

JavaObject DesktopJavaBridge::CurrentActivity() {
    // Made on first use and then kept, so later calls return the same handle.
    if (!activity_) activity_ = Add({kActivity});
    return activity_;
}

std::string DesktopJavaBridge::FileUrl(const std::string& path) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    // When the path cannot be made absolute, it is encoded as given instead of failing.
    std::string plain = ec ? path : absolute.lexically_normal().generic_string();
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    // Unsigned, so that a byte above 127, as in a UTF-8 name, shifts to an index from 8 to 15 and
    // not to a negative one.
    for (unsigned char c : plain) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (keep) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

// An unknown handle and one of another class are refused alike, so a caller can use the record's
// fields without a further check.
DesktopJavaBridge::Object& DesktopJavaBridge::Require(JavaObject object, const char* className) {
    auto it = objects_.find(object.id);
    if (it == objects_.end() || it->second.className != className)
        Refuse("#" + std::to_string(object.id) + " is no " + className);
    return it->second;
}

// The index counts from 0 but the message from 1. The result refers into `args`, so it must be
// copied if it is to outlive them.
const std::string& DesktopJavaBridge::StringArg(const std::vector<Argument>& args,
                                                std::size_t index, const std::string& what) {
    const auto* s = index < args.size() ? std::get_if<std::string>(&args[index]) : nullptr;
    if (!s) Refuse(what + " needs a string as argument " + std::to_string(index + 1));
    return *s;
}

JavaObject DesktopJavaBridge::Add(Object object) {
    // The number goes up before each insert and is not given back on erase, so a handle kept from
    // an earlier share finds nothing instead of a newer object.
    objects_.emplace(++lastId_, std::move(object));
    return JavaObject{lastId_};
}

// The action and the extras are checked before anything reaches the platform, so a refused intent
// shares nothing and leaves its objects in place.
void DesktopJavaBridge::StartActivity(const Object& intent) {
    if (intent.action != kActionSend) Refuse("cannot send an intent of action " + intent.action);
    const std::string* text = nullptr;
    // An absent extra is allowed and leaves the pointer null; one that is present with the wrong
    // type is refused.
    if (auto it = intent.extras.find(kExtraText); it != intent.extras.end()) {
        text = std::get_if<std::string>(&it->second);
        if (!text) Refuse("the shared text is no string");
    }
    const Object* picture = nullptr;
    if (auto it = intent.extras.find(kExtraStream); it != intent.extras.end()) {
        const auto* uri = std::get_if<JavaObject>(&it->second);
        if (!uri) Refuse("the shared stream is no link");
        // The stream must be a link made by fromFile; a file object put in directly is refused
        // here.
        picture = &Require(*uri, kUri);
    }
    // A browser has a share sheet for a picture with its message.
    if (picture && platform_.ShareImage(picture->path, text ? *text : std::string())) {
        engine::Log("shared (" + intent.type + ") through the platform's share sheet");
    } else if (picture) {
        // A desktop keeps the picture where it was saved: its path goes to the clipboard and
        // the game says where, rather than a viewer opening over the game.
        platform_.SetClipboardText(picture->path);
        engine::Log("shared (" + intent.type + "): the picture is saved at " + picture->path +
                    "; its path is on the clipboard");
        if (onPictureSaved) onPictureSaved(picture->path);
    } else {
        if (text) platform_.SetClipboardText(*text);
        engine::Log("shared (" + intent.type + "): the message is on the clipboard");
    }
    // A share's objects are done with once it was sent; the activity stays.
    std::erase_if(objects_, [this](const auto& entry) { return entry.first != activity_.id; });
}

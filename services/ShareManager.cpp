// The share intent, call by call.
#include "services/ShareManager.h"

#include "engine/Log.h"
#include "services/JavaBridge.h"

#include <utility>

// Builds an Android send intent through the bridge, one Java call at a time: action, type, text,
// then the picture if its file exists. The activity starts last, since extras put into the intent
// after that would not reach the receiver.
void ShareManager::ShareImage(JavaBridge& java, const std::string& imagePath, std::string message,
                              const std::function<void()>& callback) {
    const std::string intentClass = "android.content.Intent";

    message += "\n";
    JavaObject intent = java.NewObject(intentClass, {});
    java.Call(intent, "setAction", {java.GetStaticString(intentClass, "ACTION_SEND")});
    java.Call(intent, "setType", {std::string("image/*")});
    java.Call(intent, "putExtra", {java.GetStaticString(intentClass, "EXTRA_TEXT"), message});

    // A java.io.File object needs no file on disk, so the uri can be made before the existence
    // test decides whether it is attached.
    JavaObject file = java.NewObject("java.io.File", {imagePath});
    JavaObject uri = java.CallStaticObject("android.net.Uri", "fromFile", {file});
    bool exists = java.CallBool(file, "exists");
    engine::Log(std::string("File exist : ") + (exists ? "True" : "False"));
    // Without the file the intent carries the text alone.
    if (exists)
        java.Call(intent, "putExtra", {java.GetStaticString(intentClass, "EXTRA_STREAM"), uri});

    JavaObject activity = java.CurrentActivity();
    java.Call(activity, "startActivity", {intent});
    if (callback) callback();
}

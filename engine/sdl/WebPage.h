// The page's services for the browser build: the share sheet (or a download and the
// clipboard where the browser has none), the clipboard, the connection state and the saved
// files' copy in the browser's database. The page's script (web/) provides the other half.
#pragma once

#include <string>

namespace engine::sdl::web {

// Offers the picture file and the message to the browser's share sheet; where the browser
// cannot share files, downloads the picture and puts the message on the clipboard. Returns at
// once: the browser's answer comes later and is only logged.
void ShareImage(const std::string& imagePath, const std::string& text);
void CopyToClipboard(const std::string& text);
bool IsOnline();
bool PrefersReducedMotion();
// The page's env(safe-area-inset-top) (side 0) or -bottom (side 1), in the canvas's pixels.
float SafeAreaInset(int side);
bool PrefersMoreContrast();
bool CanVibrate();
void Vibrate(int ms);
// Writes the sentence into the page's polite live region for a screen reader.
void Announce(const std::string& text);

}  // namespace engine::sdl::web

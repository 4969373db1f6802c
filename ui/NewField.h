// A one-shot click relay of the new-field popup: each subscription to onClicked is used once.
// The scene builds no new-field popup; the relay stays for whoever wires one.
#pragma once

#include "engine/Component.h"
#include "engine/Event.h"

class NewField : public engine::Component {
public:
    // --- Scene ---
    bool open = false;

    // Receives `open`; emptied after each call.
    engine::Event<bool> onClicked;

    void OpenPop_up();
};

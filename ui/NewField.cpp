// The new-field popup's click relay.
#include "ui/NewField.h"

void NewField::OpenPop_up() {
    if (onClicked.Empty()) return;
    onClicked.Invoke(open);
    onClicked.Clear();
}

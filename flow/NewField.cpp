// The new-field popup's click relay.
#include "flow/NewField.h"

void NewField::OpenPop_up() {
    if (onClicked.Empty()) return;
    onClicked.Invoke(open);
    onClicked.Clear();
}

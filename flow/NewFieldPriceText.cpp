// The price label of the new-field popup.
#include "flow/NewFieldPriceText.h"

#include "engine/Ui.h"
#include "flow/HudLabels.h"

void NewFieldPriceText::OnEnable() {
    if (!price) price = &OwnText(*this);
    price->SetText(PriceLabel(_price()));
}

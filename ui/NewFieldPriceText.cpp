// The price label of the new-field popup.
#include "ui/NewFieldPriceText.h"

#include "engine/Ui.h"
#include "ui/HudLabels.h"

void NewFieldPriceText::OnEnable() {
    if (!price) price = &OwnText(*this);
    price->SetText(PriceLabel(_price()));
}

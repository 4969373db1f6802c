// The price label of a mode button.
#include "flow/ModePriceText.h"

#include "engine/Ui.h"
#include "flow/HudLabels.h"

void ModePriceText::OnEnable() {
    if (!price) price = &OwnText(*this);
    price->SetText(PriceLabel(_price()));
}

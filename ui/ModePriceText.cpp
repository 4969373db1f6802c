// The price label of a mode button.
#include "ui/ModePriceText.h"

#include "engine/Ui.h"
#include "ui/HudLabels.h"

void ModePriceText::OnEnable() {
    if (!price) price = &OwnText(*this);
    price->SetText(PriceLabel(_price()));
}

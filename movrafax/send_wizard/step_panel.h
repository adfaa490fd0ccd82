// The send wizard's side panel (PanelWiz): the step pictures, what the current sheet is for, what
// to do there and a tip, with the key that views the filled cover page.
#pragma once

#include <QPixmap>

#include "movrafax/send_wizard/send_wizard_model.h"

namespace movrafax {

// The picture of a step state, drawn here (five states, 38 x 20).
QPixmap StepPixmap(int tag, TStepPicture picture);

}  // namespace movrafax

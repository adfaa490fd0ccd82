// The pictures of the installer's windows, drawn here: the wizard's band at the left and the
// suite's fax machine of the progress window.
#pragma once

#include <QPixmap>

namespace kxinstall {

// The suite's fax machine, `size` pixels square.
QPixmap SuiteIcon(int size);
// The wizard's picture: a band of the suite's blue with the fax machine and the product's name.
QPixmap WizardPicture(int width, int height);

}  // namespace kxinstall

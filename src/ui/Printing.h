#pragma once

#include "app/Dialogs.h"

#include <QString>

class QWidget;

// Printing on the default printer; where the machine has none, into a PDF file the user
// chooses. False when nothing was printed (no file chosen, or the printer refused).
namespace ui {

// The widget's image, scaled to the page.
bool PrintWidget(app::Dialogs& dialogs, QWidget* widget);
// A document given as HTML.
bool PrintHtml(app::Dialogs& dialogs, const QString& html);

}  // namespace ui

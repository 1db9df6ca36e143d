#pragma once

#include "app/Context.h"

#include <QString>

namespace ui {

class MediaView;

// Copies picture `which` (1: the question's, 2: the explanation's) of a question into its
// temporary file and shows it. False when the question has none or it cannot be read: a
// missing or broken picture leaves the question readable without it. A media file that this
// machine cannot play counts as shown, with its note in the view.
bool showQuestionPicture(app::Context& ctx, MediaView& view, const QString& questionId,
                         const QString& pictureName, int which);

}  // namespace ui

/*
 * Loads a question's picture into the temporary file chosen by `which` and hands that file to the
 * media view.
 */
#include "ui/QuestionPicture.h"

#include "app/Text.h"
#include "records/PictureStore.h"
#include "ui/MediaView.h"

namespace ui {

bool showQuestionPicture(app::Context& ctx, MediaView& view, const QString& questionId,
                         const QString& pictureName, int which) {
    view.clear();
    if (!text::isSet(pictureName, QStringLiteral("  "))) {
        return false;
    }
    const QString& file = which == 1 ? ctx.state.TempPictureFile1 : ctx.state.TempPictureFile2;
    // The last three characters of the stored name become the extension, so "abc.jpg" becomes
    // TempPictureFile1 plus ".jpg", and showFile routes the file by its type.
    const QString target = file + u'.' + pictureName.right(3);
    return editing::LoadPictureFile(ctx, questionId, target, which) &&
           (view.showFile(target) || isMediaFile(target));
}

}  // namespace ui

/*
 * Checks whole-number boxes. Each box's text is normalised like a typed answer and must then be
 * empty or an optionally signed run of digits, and checking stops at the first box that fails.
 */
#include "editing/NumberBoxes.h"

#include "question/Answer.h"

#include <QRegularExpression>

namespace editing {

bool IsWholeNumberText(const QString& text) {
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    const QString digits = question::NormaliseAnswer(text.trimmed(), question::kEditorTyped);
    // An empty result passes, so a box left blank is never refused.
    return digits.isEmpty() || whole.match(digits).hasMatch();
}

bool CheckWholeNumberBoxes(app::Context& ctx, const Record& row,
                           const std::vector<std::pair<QString, QString>>& boxes) {
    for (const auto& [column, caption] : boxes) {
        if (!IsWholeNumberText(row.value(column))) {
            ctx.dialogs.message(QStringLiteral("请在[%1]中输入一个整数。").arg(caption));
            return false;
        }
    }
    return true;
}

}  // namespace editing

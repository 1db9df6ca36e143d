#pragma once

#include "app/Context.h"
#include "records/EditSet.h"

#include <QString>

#include <utility>
#include <vector>

// The editors' whole-number boxes (order, download count, seconds). A caption's leading
// number ("12 道" → 12, app/Text.h) is not read here: a box that holds anything but a whole
// number is refused, so that "10-20" is not stored as 0.
namespace editing {

// A whole number after full-width digits, blanks and thousands commas are taken out
// (" １２ ", "1,000", "-4"); an empty box counts as nothing typed and passes.
bool IsWholeNumberText(const QString& text);

// The boxes as {column, caption}. False, after "请在[caption]中输入一个整数。" for the first
// box of `row` that is not a whole number.
bool CheckWholeNumberBoxes(app::Context& ctx, const Record& row,
                           const std::vector<std::pair<QString, QString>>& boxes);

}  // namespace editing

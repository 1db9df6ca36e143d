#pragma once

#include "app/Context.h"

class QWidget;

// The exam administration windows, opened modally from the examinee login window. Each
// re-checks the user's role when it opens and shows a locked, empty window when refused.
namespace netexam {

// The exam categories (FrmKsLeibie).
void OpenCategoryWindow(app::Context& ctx, QWidget* parent);
// The examinees, their sets and results (FrmKsKaoSheng).
void OpenExamineeWindow(app::Context& ctx, QWidget* parent);

}  // namespace netexam

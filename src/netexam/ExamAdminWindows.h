#pragma once

#include "app/Context.h"

#include <functional>

class QDialog;
class QWidget;

// The exam administration windows, opened modally from the examinee login window. Each
// re-checks the user's role when it opens and shows a locked, empty window when refused.
namespace netexam {

// Runs a modal window; empty: QDialog::exec.
using DialogRunner = std::function<void(QDialog&)>;

// The exam categories (FrmKsLeibie).
void OpenCategoryWindow(app::Context& ctx, QWidget* parent, const DialogRunner& run = {});
// The examinees, their sets and results (FrmKsKaoSheng).
void OpenExamineeWindow(app::Context& ctx, QWidget* parent, const DialogRunner& run = {});

}  // namespace netexam

#pragma once

#include "app/Context.h"

class QWidget;

// The exam administration windows, opened modally from the examinee login: the categories
// (FrmKsLeibie) and the examinees (FrmKsKaoSheng). Each checks the caller's role itself.
namespace netexam {

void OpenCategoryWindow(app::Context& ctx, QWidget* parent);
void OpenExamineeWindow(app::Context& ctx, QWidget* parent);

}  // namespace netexam

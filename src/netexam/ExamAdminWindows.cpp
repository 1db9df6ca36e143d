#include "netexam/ExamAdminWindows.h"

namespace netexam {

namespace {

void notYet(app::Context& ctx) {
    ctx.dialogs.message(QStringLiteral("此功能将在考务管理模块完成后开放"));
}

}  // namespace

void OpenCategoryWindow(app::Context& ctx, QWidget* parent) {
    Q_UNUSED(parent);
    notYet(ctx);
}

void OpenExamineeWindow(app::Context& ctx, QWidget* parent) {
    Q_UNUSED(parent);
    notYet(ctx);
}

}  // namespace netexam

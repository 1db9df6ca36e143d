/*
 * Builds each administration window on the stack with the context and parent and hands it to the
 * runner, or runs it with exec when no runner is given; the window lives only for that call.
 */
#include "netexam/ExamAdminWindows.h"

#include "netexam/FrmKsKaoSheng.h"
#include "netexam/FrmKsLeibie.h"

namespace netexam {

namespace {

void runWindow(QDialog& window, const DialogRunner& run) {
    if (run) {
        run(window);
    } else {
        window.exec();
    }
}

}  // namespace

void OpenCategoryWindow(app::Context& ctx, QWidget* parent, const DialogRunner& run) {
    FrmKsLeibie window(ctx, parent);
    runWindow(window, run);
}

void OpenExamineeWindow(app::Context& ctx, QWidget* parent, const DialogRunner& run) {
    FrmKsKaoSheng window(ctx, parent);
    runWindow(window, run);
}

}  // namespace netexam

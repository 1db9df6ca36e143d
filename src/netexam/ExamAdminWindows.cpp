#include "netexam/ExamAdminWindows.h"

#include "netexam/FrmKsKaoSheng.h"
#include "netexam/FrmKsLeibie.h"

namespace netexam {

void OpenCategoryWindow(app::Context& ctx, QWidget* parent) {
    FrmKsLeibie window(ctx, parent);
    window.exec();
}

void OpenExamineeWindow(app::Context& ctx, QWidget* parent) {
    FrmKsKaoSheng window(ctx, parent);
    window.exec();
}

}  // namespace netexam

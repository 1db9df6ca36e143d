/*
 * Offers two ways of compacting the local database file and reports the outcome. The constructor
 * fixes the file path and password from the context and lays out the explanations with two
 * buttons. Either button marks the application busy, closes the pooled connections and runs the
 * matching compaction routine. Its returned text goes to report, which shows success or failure,
 * clears the busy mark and closes the dialog.
 */
#include "maint/FrmSuoJian.h"

#include "app/AppInfo.h"
#include "app/Text.h"
#include "maint/Compaction.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace maint {

namespace {

// The explanations are long sentences, so the labels wrap; the parent owns and deletes each label.
QLabel* explanation(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QString failureText() {
    return QStringLiteral(
        "要优化Lanvik数据库，需退出本程序，释放数据库的使用权。\n\n"
        "再启动Lanvik软件，直接进入[优化数据]模块，进行数据优化。\n\n"
        "如多次出现错误，请运行独立的《优化数据库》专用程序。");
}

}  // namespace

// Members initialise in header order, so directory_ is set before databasePath_ reads it. The file
// name is appended with no separator, so the application directory must already end with one.
FrmSuoJian::FrmSuoJian(app::Context& ctx, QWidget* parent)
    : QDialog(parent),
      ctx_(ctx),
      directory_(ctx.state.AppDir),
      databasePath_(directory_ + QStringLiteral("Marnel.mdb")),
      password_(ctx.settings.databasePassword) {
    setObjectName(QStringLiteral("FrmSuoJian"));
    setWindowTitle(app::applicationTitle() + QStringLiteral(" - 压缩及优化数据库"));

    auto* methodOne = new QPushButton(QStringLiteral("方法一：压缩及优化"), this);
    methodOne->setObjectName(QStringLiteral("dcButYa01"));
    auto* methodTwo = new QPushButton(QStringLiteral("方法二：压缩及优化"), this);
    methodTwo->setObjectName(QStringLiteral("dcButYa02"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        explanation(QStringLiteral("删除试题后，数据库文件并不会变小。压缩会重建数据库文件，"
                                   "去掉空闲的空间并整理数据，数据库密码保持不变。"),
                    this));
    layout->addWidget(explanation(
        QStringLiteral("方法一：由数据库引擎直接写出整理后的副本，检查无误后替换原文件。"), this));
    layout->addWidget(methodOne);
    layout->addWidget(explanation(
        QStringLiteral("方法二：先以在线备份复制数据库，再整理副本，检查无误后替换原文件。"
                       "方法一出错时，请试用方法二。"),
        this));
    layout->addWidget(methodTwo);
    layout->addWidget(explanation(
        QStringLiteral("压缩期间请勿进行其他操作；任何一步出错，原数据库都保持不变。"), this));

    connect(methodOne, &QPushButton::clicked, this, &FrmSuoJian::compactWithMethodOne);
    connect(methodTwo, &QPushButton::clicked, this, &FrmSuoJian::compactWithMethodTwo);
}

void FrmSuoJian::compactWithMethodOne() {
    ctx_.dialogs.busy(true);
    // The pool's idle connections would keep the old file open.
    ctx_.closeConnections();
    report(CompactMethodOne(databasePath_, password_), QStringLiteral("方法一：Ok Ok Ok ！"));
}

void FrmSuoJian::compactWithMethodTwo() {
    ctx_.dialogs.busy(true);
    ctx_.closeConnections();
    report(CompactMethodTwo(databasePath_, password_), QStringLiteral("方法二：Ok Ok Ok ！"));
}

// A result that is blank after trimming spaces means success; any other text counts as an error,
// and only the fixed failure notice is shown. The dialog closes in both cases, so another run
// needs it opened again.
void FrmSuoJian::report(const QString& result, const QString& doneText) {
    if (text::trimSpaces(result).isEmpty()) {
        ctx_.dialogs.message(doneText, QStringLiteral("已完成压缩及优化！"));
    } else {
        ctx_.dialogs.message(failureText(), QStringLiteral("请注意：出错了！"));
    }
    ctx_.dialogs.busy(false);
    close();
}

}  // namespace maint

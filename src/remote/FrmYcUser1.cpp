/*
 * Builds and runs the remote profile window: one line edit per profile column, kept in fields_
 * under the column's name, filled from a server row and sent back whole. The constructor reads
 * admin_ once from IsProfileAdmin, which decides which boxes are enabled and whether the look-up
 * button shows, then builds the controls and loads the current user's row. load hands a row to
 * fill, which formats each column as a date, a number or text and sets the identity lock from 远程否.
 * save gathers every box, the remark and the lock as strings, lets ProfileParams convert them, and
 * turns SaveRemoteProfile's result code into a message. The identity lock only makes the three
 * identity boxes read-only; its state travels with the save.
 */
#include "remote/FrmYcUser1.h"

#include "app/AppInfo.h"
#include "app/Text.h"
#include "remote/FrmYcUserMM.h"
#include "remote/RemoteAccount.h"
#include "ui/HelpWindow.h"
#include "ui/ScreenFit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace remote {

namespace {

// Put on the save button and appended to the remark when the server row cannot be read; the next
// successful load puts kSaveCaption back.
const QString kUnreadable = QStringLiteral("无 法 读 取 数 据 ！");
const QString kSaveCaption = QStringLiteral("保 存 用 户 远 程 信 息");
const QString kFixed = QStringLiteral("已经固化");
// Captions of the lock button, chosen by setIdentityFixed: kFix while the identity boxes are
// editable, kFixed once they are locked.
const QString kFix = QStringLiteral("固化三参数");
const QString kShortId = QStringLiteral("用户名字母少于2个！ Error！");

// The columns that setIdentityFixed locks and toggleIdentity checks before locking; each needs a
// box made by addField, because fields_.value gives nullptr for a missing key.
const QStringList kIdentity{QStringLiteral("姓名"), QStringLiteral("身份证"),
                            QStringLiteral("QQ号")};
// Shown to everybody, written only by a profile administrator.
const QStringList kAdministrative{QStringLiteral("信誉度"), QStringLiteral("虚拟金"),
                                  QStringLiteral("积分数"), QStringLiteral("资金数"),
                                  QStringLiteral("下载数"), QStringLiteral("上传数"),
                                  QStringLiteral("排序"),   QStringLiteral("加入日期")};
// fill shows these as a date alone in yyyy-MM-dd form, with app::neverDate() passed to
// db::toDateTime as the fallback.
const QStringList kDates{QStringLiteral("加入日期"), QStringLiteral("修改日期")};
const QStringList kNumbers{QStringLiteral("信誉度"), QStringLiteral("虚拟金"),
                           QStringLiteral("积分数"), QStringLiteral("资金数"),
                           QStringLiteral("下载数"), QStringLiteral("上传数"),
                           QStringLiteral("排序")};

// Logical column c takes grid columns 2c for the label and 2c+1 for the box, so column 1 lands in
// grid columns 2 and 3. The label gets the box's parent, so callers must reparent the box before
// calling.
void addRow(QGridLayout* grid, int row, int column, const QString& caption, QWidget* box) {
    grid->addWidget(new QLabel(caption + QStringLiteral("："), box->parentWidget()), row,
                    column * 2);
    grid->addWidget(box, row, column * 2 + 1);
}

}  // namespace

FrmYcUser1::FrmYcUser1(app::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("FrmYcUser1"));
    setWindowTitle(app::applicationTitle() + QStringLiteral(" - 远程用户信息"));
    // Read once here; lookUpUser asks IsProfileAdmin again when its button is clicked.
    admin_ = IsProfileAdmin(ctx_);
    build();
    // build must come first: load writes to saveButton_ and remark_, and fill writes to the boxes.
    load(ctx_.state.CurrentUser.UserId);
}

// fill and save walk fields_ by these keys; a second box for the same column would replace the
// first in the hash.
QLineEdit* FrmYcUser1::addField(const QString& column) {
    auto* box = new QLineEdit(this);
    box->setObjectName(QStringLiteral("Text") + column);
    fields_.insert(column, box);
    return box;
}

void FrmYcUser1::build() {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildIdentity());
    layout->addWidget(buildDetails());
    layout->addWidget(buildAdministration());
    remark_ = new QPlainTextEdit(this);
    remark_->setObjectName(QStringLiteral("Text说明"));
    remark_->setMaximumHeight(90);
    layout->addWidget(new QLabel(QStringLiteral("说明："), this));
    layout->addWidget(remark_);
    layout->addWidget(buildButtons());
    ui::fitOnScreen(*this, QSize(760, 600));
}

QWidget* FrmYcUser1::buildIdentity() {
    auto* box = new QGroupBox(QStringLiteral("身份"), this);
    auto* grid = new QGridLayout(box);
    QLineEdit* id = addField(QStringLiteral("用户号"));
    // addField parents the box to the dialog; moving it into the group box first gives addRow's
    // label the same parent.
    id->setParent(box);
    // Only an administrator can type in the user number, to pick another user before pressing the
    // look-up button.
    id->setReadOnly(!admin_);
    id->setEnabled(admin_);
    addRow(grid, 0, 0, QStringLiteral("用户号"), id);
    auto* lookUp = new QPushButton(QStringLiteral("读取此用户"), box);
    lookUp->setObjectName(QStringLiteral("cmdGuanLi"));
    lookUp->setVisible(admin_);
    grid->addWidget(lookUp, 0, 2);
    int row = 1;
    for (const QString& column : {QStringLiteral("姓名"), QStringLiteral("性别"),
                                  QStringLiteral("身份证"), QStringLiteral("QQ号")}) {
        QLineEdit* field = addField(column);
        field->setParent(box);
        addRow(grid, row++, 0, column, field);
    }
    fixButton_ = new QPushButton(kFix, box);
    fixButton_->setObjectName(QStringLiteral("cmdGuHua"));
    // Row 4 is QQ号, the last of rows 1 to 4 filled by the loop, so the lock button sits beside the
    // identity boxes.
    grid->addWidget(fixButton_, 4, 2);
    grid->setColumnStretch(1, 1);
    connect(lookUp, &QPushButton::clicked, this, &FrmYcUser1::lookUpUser);
    connect(fixButton_, &QPushButton::clicked, this, &FrmYcUser1::toggleIdentity);
    return box;
}

QWidget* FrmYcUser1::buildDetails() {
    auto* box = new QGroupBox(QStringLiteral("联系与归属"), this);
    auto* grid = new QGridLayout(box);
    const QStringList columns{
        QStringLiteral("邮件"), QStringLiteral("电话"),   QStringLiteral("邮编"),
        QStringLiteral("地址"), QStringLiteral("开户行"), QStringLiteral("账号"),
        QStringLiteral("位置"), QStringLiteral("阶段"),   QStringLiteral("类别"),
        QStringLiteral("身份"), QStringLiteral("位关联")};
    for (int i = 0; i < columns.size(); ++i) {
        QLineEdit* field = addField(columns.at(i));
        field->setParent(box);
        // Two boxes per row: i / 2 is the row and i % 2 the side, so the eleven columns fill rows
        // 0 to 5, with 位关联 alone on row 5.
        addRow(grid, i / 2, i % 2, columns.at(i), field);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return box;
}

QWidget* FrmYcUser1::buildAdministration() {
    auto* box = new QGroupBox(
        admin_ ? QStringLiteral("管理（管理员可修改）") : QStringLiteral("信誉与积分（只读）"),
        this);
    auto* grid = new QGridLayout(box);
    // Eight administrative columns plus 修改日期 make nine boxes, three per row across rows 0 to 2.
    QStringList columns = kAdministrative;
    columns << QStringLiteral("修改日期");
    for (int i = 0; i < columns.size(); ++i) {
        QLineEdit* field = addField(columns.at(i));
        field->setParent(box);
        // 修改日期 is never editable, even for an administrator; the other boxes are editable only
        // when admin_ is set.
        field->setEnabled(admin_ && columns.at(i) != QStringLiteral("修改日期"));
        addRow(grid, i / 3, i % 3, columns.at(i), field);
    }
    return box;
}

QWidget* FrmYcUser1::buildButtons() {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    saveButton_ = new QPushButton(kSaveCaption, box);
    saveButton_->setObjectName(QStringLiteral("cmdUpdate"));
    saveButton_->setMinimumHeight(34);
    auto* password = new QPushButton(QStringLiteral("修改密码"), box);
    password->setObjectName(QStringLiteral("cmdMiMa"));
    auto* help = new QPushButton(QStringLiteral("帮助"), box);
    help->setObjectName(QStringLiteral("cmdHelp"));
    auto* close = new QPushButton(QStringLiteral("关闭"), box);
    close->setObjectName(QStringLiteral("cmdClose"));
    row->addWidget(saveButton_, 1);
    row->addWidget(password);
    row->addWidget(help);
    row->addWidget(close);
    connect(saveButton_, &QPushButton::clicked, this, &FrmYcUser1::save);
    connect(password, &QPushButton::clicked, this, &FrmYcUser1::openPasswordWindow);
    connect(help, &QPushButton::clicked, this, [this] { ui::showHelp(this); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    return box;
}

// On failure the boxes keep their previous contents, the save button and remark carry kUnreadable,
// and false is returned.
bool FrmYcUser1::load(const QString& userId) {
    const std::optional<db::Rows> row = LoadRemoteProfile(ctx_, userId);
    if (!row) {
        saveButton_->setText(kUnreadable);
        remark_->appendPlainText(QStringLiteral(" -- ") + kUnreadable);
        return false;
    }
    saveButton_->setText(kSaveCaption);
    fill(*row);
    return true;
}

// Only columns present in the row are written, so a box whose column the server did not return
// keeps its earlier text, such as a value from a previously looked-up user.
void FrmYcUser1::fill(const db::Rows& row) {
    for (auto it = fields_.cbegin(); it != fields_.cend(); ++it) {
        const QString& column = it.key();
        if (!row.hasColumn(column)) {
            continue;
        }
        const QVariant value = row.value(0, column);
        QString shown;
        // A null value empties the box instead of showing 0 or a default date.
        if (value.isNull()) {
            shown.clear();
        } else if (kDates.contains(column)) {
            shown = db::toDateTime(value, app::neverDate()).toString(QStringLiteral("yyyy-MM-dd"));
        } else if (kNumbers.contains(column)) {
            shown = text::plainNumber(value.toDouble());
        } else {
            shown = value.toString();
        }
        it.value()->setText(shown);
    }
    remark_->setPlainText(row.text(0, QStringLiteral("说明")));
    // Any nonzero 远程否 counts as locked; save writes the lock back as -1 or 0.
    setIdentityFixed(row.integer(0, QStringLiteral("远程否")) != 0);
}

// Only the three kIdentity boxes are locked; 性别 and the other columns stay editable.
void FrmYcUser1::setIdentityFixed(bool fixed) {
    identityFixed_ = fixed;
    fixButton_->setText(fixed ? kFixed : kFix);
    for (const QString& column : kIdentity) {
        fields_.value(column)->setReadOnly(fixed);
    }
}

// Unlocking needs no check. Locking first asks IdentityFixProblem; any non-empty answer is shown
// and the boxes stay editable.
void FrmYcUser1::toggleIdentity() {
    if (identityFixed_) {
        setIdentityFixed(false);
        return;
    }
    const QString problem = IdentityFixProblem(field(QStringLiteral("姓名"))->text(),
                                               field(QStringLiteral("身份证"))->text(),
                                               field(QStringLiteral("QQ号"))->text());
    if (!problem.isEmpty()) {
        ctx_.dialogs.message(problem);
        return;
    }
    setIdentityFixed(true);
}

void FrmYcUser1::lookUpUser() {
    const QString id = field(QStringLiteral("用户号"))->text().trimmed();
    // A number under two characters after trimming is refused before any server call.
    if (id.size() < 2) {
        ctx_.dialogs.message(kShortId);
        return;
    }
    // Checked again at click time, so a non-administrator's click loads nothing.
    if (IsProfileAdmin(ctx_)) {
        load(id);
    }
}

bool FrmYcUser1::save() {
    const QString id = field(QStringLiteral("用户号"))->text().trimmed();
    if (id.size() < 2) {
        ctx_.dialogs.message(kShortId);
        return false;
    }
    // Every box goes into values under its column name, disabled and read-only ones too, so
    // administrative columns are sent as they were last filled.
    QHash<QString, QString> values;
    for (auto it = fields_.cbegin(); it != fields_.cend(); ++it) {
        values.insert(it.key(), it.value()->text());
    }
    values.insert(QStringLiteral("说明"), remark_->toPlainText());
    values.insert(QStringLiteral("远程否"),
                  identityFixed_ ? QStringLiteral("-1") : QStringLiteral("0"));
    // An empty optional means a date or number ProfileParams could not read; nothing is sent.
    const std::optional<db::Params> params = ProfileParams(values);
    if (!params) {
        ctx_.dialogs.message(QStringLiteral("日期型数据或数字出现异常！请修改！"));
        return false;
    }
    // 2 means saved, 0 no such user, 1 no right to change this user; any other code shows the
    // remote connection failure.
    switch (SaveRemoteProfile(ctx_, id, *params)) {
        case 2:
            ctx_.dialogs.message(QStringLiteral("网络正常，已经成功保存数据！"));
            return true;
        case 0:
            ctx_.dialogs.message(QStringLiteral("无此用户！"));
            return false;
        case 1:
            ctx_.dialogs.message(QStringLiteral("你没有修改此用户信息的权限！"));
            return false;
        default:
            ctx_.dialogs.message(ctx_.state.RemoteOpenFailMessage);
            return false;
    }
}

// A modal password window on the same context; dialogRunner, when set, replaces exec().
void FrmYcUser1::openPasswordWindow() {
    FrmYcUserMM window(ctx_, this);
    if (dialogRunner) {
        dialogRunner(window);
    } else {
        window.exec();
    }
}

}  // namespace remote

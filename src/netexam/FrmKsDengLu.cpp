/*
 * Runs the remote-exam login dialog as a chain of steps. Opening lists the categories from the
 * server; choosing a category lists its examinees; choosing an examinee counts his rows; fetching
 * logs in with the password and fills the detail boxes; starting begins the exam on the server and
 * opens FrmKsKaoShi. Each step disables the controls of the later steps again, so they unlock only
 * in that order. Administrators reach the console, the category window and the examinee window
 * after a role check on each click. At load, answers still held in the local journal are reported
 * so that their examinee logs in again.
 */
#include "netexam/FrmKsDengLu.h"

#include "app/AppInfo.h"
#include "app/Log.h"
#include "app/Roles.h"
#include "app/ServerApi.h"
#include "app/Text.h"
#include "netexam/AnswerJournal.h"
#include "netexam/ExamAdminWindows.h"
#include "netexam/ExamAnswers.h"
#include "netexam/ExamServer.h"
#include "netexam/ExamSession.h"
#include "netexam/FrmKsKaoShi.h"
#include "ui/HelpWindow.h"
#include "ui/NamedWidgets.h"
#include "ui/ScreenFit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace netexam {

namespace {

// Longest name, department or phone that cutDetails keeps.
constexpr int kDetailLength = 20;

// First column of each row, in the order the server gave them.
QStringList namesOf(const db::Rows& rows) {
    QStringList out;
    for (int i = 0; i < rows.size(); ++i) {
        out << rows.value(i, 0).toString();
    }
    return out;
}

QLineEdit* makeBox(const QString& name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    // The 200-character cap only limits typing. Details are cut to kDetailLength before the exam
    // starts.
    box->setMaxLength(200);
    return box;
}

}  // namespace

FrmKsDengLu::FrmKsDengLu(app::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("FrmKsDengLu"));
    setWindowTitle(app::applicationTitle() + QStringLiteral(" ---- 远程考试登录"));
    buildControls();
    // Window load.
    showAdminButtons();
    // Cleared on every opening and set again only in openExam.
    ctx_.state.ExamLoginPassed = false;
    loadCategories();
    tellUnfinished();
}

void FrmKsDengLu::tellUnfinished() {
    // One message per examinee with unsent answers; nothing is shown when the journal folder holds
    // none.
    for (const AnswerJournal::Unfinished& u :
         AnswerJournal::findUnfinished(JournalFolder(ctx_.state))) {
        ctx_.dialogs.message(QStringLiteral("本机还保存着考生【%1】（考类【%2】）%3 "
                                            "个尚未送达服务器的回答。\n\n"
                                            "请该考生重新登录远程考试，登录后即可补发。")
                                 .arg(u.examinee, u.category)
                                 .arg(u.pending),
                             QStringLiteral("补发回答"));
    }
}

void FrmKsDengLu::buildControls() {
    auto* form = new QFormLayout;
    categories_ = new QComboBox(this);
    categories_->setObjectName(QStringLiteral("Combo考类"));
    examinees_ = new QComboBox(this);
    examinees_->setObjectName(QStringLiteral("Combo考试人"));
    password_ = makeBox(QStringLiteral("Text密码"), this);
    password_->setEchoMode(QLineEdit::Password);
    fetch_ = ui::makeButton(QStringLiteral("Command提取"), QStringLiteral("提取考生信息"), this);
    name_ = makeBox(QStringLiteral("Text姓名"), this);
    department_ = makeBox(QStringLiteral("Text部门"), this);
    phone_ = makeBox(QStringLiteral("Text电话"), this);
    auto* passwordRow = new QHBoxLayout;
    passwordRow->addWidget(password_, 1);
    passwordRow->addWidget(fetch_);
    form->addRow(QStringLiteral("考类："), categories_);
    form->addRow(QStringLiteral("考号："), examinees_);
    form->addRow(QStringLiteral("密码："), passwordRow);
    form->addRow(QStringLiteral("姓名："), name_);
    form->addRow(QStringLiteral("部门："), department_);
    form->addRow(QStringLiteral("电话："), phone_);
    auto* box = new QGroupBox(QStringLiteral("考生登录"), this);
    box->setLayout(form);

    start_ = ui::makeButton(QStringLiteral("Command登录"),
                            QStringLiteral("输入并仔细核对信息后   开始远程考试"), this);
    start_->setMinimumHeight(40);
    start_->setStyleSheet(QStringLiteral("font-size: 12pt; font-weight: bold;"));

    console_ = ui::makeButton(QStringLiteral("dcBut管理"), QStringLiteral("管理"), this);
    categoryAdmin_ = ui::makeButton(QStringLiteral("dcBut考类"), QStringLiteral("考类"), this);
    examineeAdmin_ = ui::makeButton(QStringLiteral("dcBut考生"), QStringLiteral("考生"), this);
    auto* help = ui::makeButton(QStringLiteral("dcBut帮助"), QStringLiteral("帮助"), this);
    auto* quit = ui::makeButton(QStringLiteral("dcBut退出"), QStringLiteral("退出"), this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {console_, categoryAdmin_, examineeAdmin_}) {
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    buttons->addWidget(help);
    buttons->addWidget(quit);

    auto* main = new QVBoxLayout(this);
    main->addWidget(box);
    main->addWidget(start_);
    main->addLayout(buttons);

    // activated fires only on a user's choice, not on setCurrentIndex, so loadCategories calls
    // ChooseCategory itself.
    connect(categories_, &QComboBox::activated, this, &FrmKsDengLu::ChooseCategory);
    connect(examinees_, &QComboBox::activated, this, &FrmKsDengLu::ChooseExaminee);
    connect(fetch_, &QPushButton::clicked, this, &FrmKsDengLu::FetchClicked);
    connect(start_, &QPushButton::clicked, this, &FrmKsDengLu::StartClicked);
    connect(console_, &QPushButton::clicked, this, &FrmKsDengLu::ConsoleClicked);
    connect(categoryAdmin_, &QPushButton::clicked, this, &FrmKsDengLu::CategoriesClicked);
    connect(examineeAdmin_, &QPushButton::clicked, this, &FrmKsDengLu::ExamineesClicked);
    connect(help, &QPushButton::clicked, this, [this] { ui::showHelp(this); });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    // Only the category box starts enabled. ChooseCategory, ChooseExaminee and showDetails unlock
    // the rest in turn.
    fetch_->setEnabled(false);
    password_->setEnabled(false);
    examinees_->setEnabled(false);
    start_->setEnabled(false);
    for (QLineEdit* b : {name_, department_, phone_}) {
        b->setEnabled(false);
    }
    ui::fitOnScreen(*this, QSize(560, 380));
}

void FrmKsDengLu::showAdminButtons() {
    const app::Roles roles = app::Roles::of(ctx_.state);
    // Visibility is set once at load. The click handlers check the roles again on each click.
    console_->setVisible(roles.mayOpenConsoleFromExamLogin());
    console_->setEnabled(roles.mayOpenConsoleFromExamLogin());
    categoryAdmin_->setEnabled(roles.mayManageExamCategories());
    examineeAdmin_->setEnabled(roles.mayManageExaminees());
    categoryAdmin_->setVisible(roles.mayManageExaminees());
    examineeAdmin_->setVisible(roles.mayManageExaminees());
}

void FrmKsDengLu::loadCategories() {
    app::BusyPointer busy(ctx_.dialogs);
    try {
        const db::Rows rows = remote::CallServer(ctx_, remote::Caller::Anyone,
                                                 QStringLiteral("lanvik_exam_categories"));
        categories_->addItems(namesOf(rows));
    } catch (const std::exception& error) {
        app::log::caught(app::log::netexam(), "ExamCategories", error);
        ctx_.dialogs.message(ctx_.state.RemoteOpenFailMessage);
        return;
    }
    // No category is preselected unless there is exactly one, which is then chosen as if clicked
    // so that its examinees load at once.
    categories_->setCurrentIndex(-1);
    if (categories_->count() == 1) {
        categories_->setCurrentIndex(0);
        ChooseCategory(0);
    }
}

// ---- choices -------------------------------------------------------------------------------

void FrmKsDengLu::clearDetails() {
    for (QLineEdit* b : {name_, department_, phone_}) {
        b->clear();
        b->setEnabled(false);
    }
    start_->setEnabled(false);
}

void FrmKsDengLu::ChooseCategory(int index) {
    Q_UNUSED(index);
    app::BusyPointer busy(ctx_.dialogs);
    // Cleared before the call, so a failed list leaves no examinee of the previous category.
    examinees_->clear();
    try {
        const db::Rows rows = remote::CallServer(ctx_, remote::Caller::Anyone,
                                                 QStringLiteral("lanvik_exam_examinees"),
                                                 {categories_->currentText()});
        examinees_->addItems(namesOf(rows));
    } catch (const std::exception& error) {
        app::log::caught(app::log::netexam(), "ExamExaminees", error);
        ctx_.dialogs.message(ctx_.state.RemoteOpenFailMessage);
    }
    examinees_->setCurrentIndex(-1);
    password_->clear();
    password_->setEnabled(false);
    fetch_->setEnabled(false);
    clearDetails();
    // The examinee box is enabled even after a failure, when it holds no names.
    examinees_->setEnabled(true);
}

void FrmKsDengLu::ChooseExaminee(int index) {
    Q_UNUSED(index);
    const QString category = categories_->currentText();
    const QString examinee = examinees_->currentText();
    // A choice with an empty category or examinee stops here without dropping the current exam
    // token.
    if (!text::isSet(category) || !text::isSet(examinee)) {
        ctx_.dialogs.message(QStringLiteral("考生或考类为空，请重来！"));
        return;
    }
    // A new choice forgets the last examinee's exam token.
    remote::DropExamSession(ctx_);
    // Caller::Anyone returns only the count. E.g. 2 enables fetching and warns of a duplicate,
    // while 0 leaves fetching disabled.
    const int found = LoadExaminee(ctx_, remote::Caller::Anyone, category, examinee);
    fetch_->setEnabled(found >= 1);
    if (found < 0) {
        ctx_.dialogs.message(ctx_.state.RemoteOpenFailMessage);
    } else if (found == 0) {
        ctx_.dialogs.message(QStringLiteral("无考生数据错误！"));
    } else if (found > 1) {
        ctx_.dialogs.message(QStringLiteral("存在多个同名考生，现提取第一个考生信息！"));
    }
    // The password box is enabled whatever the count was; without a found examinee, fetching stays
    // disabled.
    password_->setEnabled(true);
    password_->clear();
    clearDetails();
    password_->setFocus();
}

// ---- the password and the details ----------------------------------------------------------

void FrmKsDengLu::FetchClicked() {
    // The cleaned text is written back, so the box holds exactly what was sent, which
    // detailsRefusal compares later.
    const QString typed = text::cleanInput(password_->text());
    password_->setText(typed);
    const QString category = categories_->currentText();
    const QString examinee = examinees_->currentText();
    remote::LoginResult login;
    {
        app::BusyPointer busy(ctx_.dialogs);
        try {
            // A thrown error is treated as an unreachable server. A wrong password comes back as a
            // LoginResult kind instead.
            login = remote::OpenExamSession(ctx_, category, examinee, typed);
        } catch (const std::exception& error) {
            app::log::caught(app::log::netexam(), "ExamineeLogin", error);
            ctx_.dialogs.message(ctx_.state.RemoteOpenFailMessage);
            return;
        }
    }
    // The server names the wait, e.g. 30 shows the message with 30 秒.
    if (login.kind == remote::LoginResult::Kind::Delayed) {
        ctx_.dialogs.message(
            QStringLiteral("密码错误次数过多，请等待 %1 秒后再试！").arg(login.waitSeconds));
        return;
    }
    if (login.kind != remote::LoginResult::Kind::Accepted) {
        // 结果 3: outside the category's scheduled window; the password was not looked at.
        const bool closed =
            !login.row.isEmpty() && login.row.integer(0, QStringLiteral("结果")) == 3;
        ctx_.dialogs.message(closed ? QStringLiteral("该考类现在不在开放考试的时间内，不能登录！")
                                    : QStringLiteral("密码输入错误，请重新输入！"));
        return;
    }
    // The examinee's own row, now that the server knows him.
    if (LoadExaminee(ctx_, remote::Caller::Examinee, category, examinee) < 1) {
        return;
    }
    showDetails();
}

void FrmKsDengLu::showDetails() {
    const app::ExamineeFields& e = ctx_.state.ExamineeRecord;
    // A box is editable only while its stored value is too short: name or department under 2
    // characters, phone under 6. E.g. a stored phone "12345" unlocks the phone box alone.
    const std::pair<QLineEdit*, bool> boxes[] = {{name_, e.Name.size() < 2},
                                                 {department_, e.Department.size() < 2},
                                                 {phone_, e.Phone.size() < 6}};
    name_->setText(e.Name);
    department_->setText(e.Department);
    phone_->setText(e.Phone);
    bool focused = false;
    // Focus goes to the first incomplete box, in the order name, department, phone.
    for (const auto& [box, incomplete] : boxes) {
        box->setEnabled(incomplete);
        if (incomplete && !focused) {
            box->setFocus();
            focused = true;
        }
    }
    // A later choice of an examinee enables fetching again.
    fetch_->setEnabled(false);
    start_->setEnabled(true);
    // Finished takes precedence. Otherwise a LoginCount of 0 marks a first exam and anything
    // higher a resumed one.
    if (e.Finished) {
        start_->setText(QStringLiteral("已完成了远程考试 --- 查看考试成绩"));
        start_->setToolTip(QStringLiteral("成绩查询"));
    } else if (e.LoginCount < 1) {
        start_->setText(QStringLiteral("输入并仔细核对信息后   开始远程考试"));
        start_->setToolTip(QStringLiteral("首次考试"));
    } else {
        start_->setText(QStringLiteral("上次考试因故中断，继续完成远程考试"));
        start_->setToolTip(QStringLiteral("继续考试"));
    }
}

// Only enabled boxes are trimmed and cut to 20 characters; locked boxes keep the server's text.
void FrmKsDengLu::cutDetails() {
    for (QLineEdit* box : {name_, department_, phone_}) {
        if (box->isEnabled()) {
            box->setText(text::left(box->text().trimmed(), kDetailLength));
        }
    }
}

QString FrmKsDengLu::detailsRefusal() const {
    // The password the server accepted is the one the box must still hold.
    if (ctx_.state.ExamSession.isEmpty() || password_->text() != ctx_.state.ExamSessionPassword) {
        return QStringLiteral("[密码]输入错误，请重新输入！");
    }
    // These are the same minimums that showDetails uses to unlock the boxes, so text cut by
    // cutDetails still passes.
    if (name_->text().size() < 2) {
        return QStringLiteral("[姓名]输入错误！要求输入2-20位真实姓名。");
    }
    if (department_->text().size() < 2) {
        return QStringLiteral("[部门]输入错误！要求输入2-20位部门简称。");
    }
    if (phone_->text().size() < 6) {
        return QStringLiteral("你的[电话号码]不能短于6位，请重新输入！");
    }
    return {};
}

void FrmKsDengLu::StartClicked() {
    // Cut first, so the checks see the text that will be sent.
    cutDetails();
    const QString refusal = detailsRefusal();
    if (!refusal.isEmpty()) {
        ctx_.dialogs.message(refusal);
        return;
    }
    {
        app::BusyPointer busy(ctx_.dialogs);
        // Read with the examinee's token. Both 0 and -1 stop the start, but only 0 gets a message
        // here.
        const int found =
            LoadExamCategory(ctx_, remote::Caller::Examinee, categories_->currentText());
        if (found == 0) {
            ctx_.dialogs.message(QStringLiteral("远程数据库中，无对应记录！出错了"));
            return;
        }
        if (found < 0) {
            return;
        }
        const int begun = BeginExam(ctx_, name_->text(), department_->text(), phone_->text());
        if (begun == 0) {
            ctx_.dialogs.message(QStringLiteral("[姓名]输入错误！要求输入2-20位真实姓名。"));
            return;
        }
        // -2 already showed RemoteOpenFailMessage inside BeginExam, so only -1 (no live token)
        // shows it here.
        if (begun < 0) {
            if (begun == -1) {
                ctx_.dialogs.message(ctx_.state.RemoteOpenFailMessage);
            }
            return;
        }
    }
    // The record takes the details only after the server has accepted them.
    app::ExamineeFields& e = ctx_.state.ExamineeRecord;
    e.Name = name_->text();
    e.Department = department_->text();
    e.Phone = phone_->text();
    openExam();
}

void FrmKsDengLu::openExam() {
    // The login dialog records Accepted and hides before the exam window runs as a modal of the
    // same parent.
    done(QDialog::Accepted);
    ctx_.state.ExamLoginPassed = true;
    FrmKsKaoShi exam(ctx_, parentWidget());
    if (dialogRunner) {
        dialogRunner(exam);
    } else {
        exam.exec();
    }
}

// ---- administrators ------------------------------------------------------------------------

void FrmKsDengLu::ConsoleClicked() {
    // The role is checked again at click time, not only when the buttons were shown at load.
    if (!app::Roles::of(ctx_.state).mayOpenConsoleFromExamLogin()) {
        ctx_.dialogs.message(QStringLiteral("你权力不足！"));
        return;
    }
    if (openSqlConsole) {
        openSqlConsole();
    }
}

void FrmKsDengLu::CategoriesClicked() {
    if (!app::Roles::of(ctx_.state).mayManageExamCategories()) {
        ctx_.dialogs.message(QStringLiteral("你权力不足！无法操作此栏目。"));
        return;
    }
    // dialogRunner is passed on, so the admin windows run the same way as the exam window.
    OpenCategoryWindow(ctx_, this, dialogRunner);
}

void FrmKsDengLu::ExamineesClicked() {
    if (!app::Roles::of(ctx_.state).mayManageExaminees()) {
        ctx_.dialogs.message(QStringLiteral("你权力不足！无法操作此栏目。"));
        return;
    }
    OpenExamineeWindow(ctx_, this, dialogRunner);
}

}  // namespace netexam

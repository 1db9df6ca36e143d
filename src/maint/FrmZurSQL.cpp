/*
 * A dialog around the SQL console functions: it builds the connection, read, write and
 * free-statement controls, passes their texts to the Console* calls and shows what they return. It
 * keeps two pieces of state: connectionText_, set by chooseConnection and used by every call, and
 * valueText_, which a read or takeOverText fills and a write stores. Text edited in the box
 * therefore reaches the database only after takeOverText, because write never reads the box
 * itself.
 */
#include "maint/FrmZurSQL.h"

#include "app/AppInfo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace maint {

namespace {

// The local tables first, then the two that only the server has.
const QStringList tableNames{
    QStringLiteral("总题库"), QStringLiteral("试卷库"), QStringLiteral("用户表"),
    QStringLiteral("考题库"), QStringLiteral("导出库"), QStringLiteral("格言表"),
    QStringLiteral("版本表"), QStringLiteral("列位置"), QStringLiteral("列阶段"),
    QStringLiteral("列类别"), QStringLiteral("列性质"), QStringLiteral("列难度"),
    QStringLiteral("考类表"), QStringLiteral("考生表")};

// Sets the object name and returns the same pointer, so a widget can be created and named in one
// expression.
template <typename Widget>
Widget* named(Widget* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

QComboBox* tableChoice(const QString& name, QWidget* parent) {
    auto* combo = named(new QComboBox(parent), name);
    combo->addItems(tableNames);
    // Any other table may be typed in.
    combo->setEditable(true);
    // Starts on the first listed table; a typed name replaces it in currentText().
    combo->setCurrentIndex(0);
    return combo;
}

}  // namespace

FrmZurSQL::FrmZurSQL(app::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("FrmZurSQL"));
    setWindowTitle(app::applicationTitle() + QStringLiteral(" - SQL维护"));
    buildControls();

    // Only the writing buttons depend on the role. Reading stays enabled, and ConsoleWrite and
    // ConsoleExecute repeat the role check together with the password.
    const bool mayWrite = MayWriteWithConsole(ctx_.state.CurrentUser);
    writeButton_->setEnabled(mayWrite);
    executeButton_->setEnabled(mayWrite);
    // The combo box got its items before its signal was connected, so no change signal has set
    // connectionText_ yet. This call fills it, and the shown text, for the local entry.
    chooseConnection(0);
}

void FrmZurSQL::buildControls() {
    connections_ = named(new QComboBox(this), QStringLiteral("ComboCnn"));
    connections_->addItems({QStringLiteral("本地数据库 Marnel.mdb"), QStringLiteral("远程服务器")});
    shownConnection_ = named(new QLineEdit(this), QStringLiteral("TextShowCnn"));
    shownConnection_->setReadOnly(true);
    password_ = named(new QLineEdit(this), QStringLiteral("TextMm"));
    password_->setEchoMode(QLineEdit::Password);
    password_->setPlaceholderText(QStringLiteral("写入密码"));
    // The shown connection takes the spare width of the top row.
    auto* top = new QHBoxLayout;
    top->addWidget(connections_);
    top->addWidget(shownConnection_, 1);
    top->addWidget(password_);

    value_ = named(new QPlainTextEdit(this), QStringLiteral("TextStrA"));
    auto* takeOver = named(new QPushButton(QStringLiteral("使用修改后的文本"), this),
                           QStringLiteral("CommandRead2"));
    statement_ = named(new QPlainTextEdit(this), QStringLiteral("TextZur"));
    statement_->setPlaceholderText(QStringLiteral("SQL语句"));
    executeButton_ =
        named(new QPushButton(QStringLiteral("执行语句"), this), QStringLiteral("CommandZur"));
    result_ = named(new QLineEdit(this), QStringLiteral("TextJieLun"));
    result_->setReadOnly(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buildReadRow());
    layout->addLayout(buildWriteRow());
    layout->addWidget(new QLabel(QStringLiteral("读出或写入的文本："), this));
    layout->addWidget(value_, 1);
    layout->addWidget(takeOver);
    layout->addWidget(new QLabel(QStringLiteral("任意SQL语句："), this));
    layout->addWidget(statement_, 1);
    layout->addWidget(executeButton_);
    layout->addWidget(result_);

    connect(connections_, &QComboBox::currentIndexChanged, this, &FrmZurSQL::chooseConnection);
    connect(takeOver, &QPushButton::clicked, this, &FrmZurSQL::takeOverText);
    connect(executeButton_, &QPushButton::clicked, this, &FrmZurSQL::execute);
    // Any edit of the statement replaces the result line, so a count from an earlier statement is
    // not read as this one's.
    connect(statement_, &QPlainTextEdit::textChanged, this,
            [this] { result_->setText(consoleTypingLine()); });
}

QLayout* FrmZurSQL::buildReadRow() {
    readTable_ = tableChoice(QStringLiteral("ComboBiao"), this);
    readField_ = named(new QLineEdit(this), QStringLiteral("TextZiDuan"));
    readField_->setPlaceholderText(QStringLiteral("字段"));
    readCondition_ = named(new QLineEdit(this), QStringLiteral("TextTiaoJian"));
    readCondition_->setPlaceholderText(QStringLiteral("Where ( 条件 )"));
    auto* button =
        named(new QPushButton(QStringLiteral("读出"), this), QStringLiteral("CommandRead"));
    connect(button, &QPushButton::clicked, this, &FrmZurSQL::read);
    auto* row = new QHBoxLayout;
    row->addWidget(readTable_);
    row->addWidget(readField_);
    row->addWidget(readCondition_, 1);
    row->addWidget(button);
    return row;
}

// Sets writeButton_, which the constructor enables or disables right after buildControls returns,
// so this must run first.
QLayout* FrmZurSQL::buildWriteRow() {
    writeTable_ = tableChoice(QStringLiteral("ComboBiao2"), this);
    writeField_ = named(new QLineEdit(this), QStringLiteral("TextZiDuan2"));
    writeField_->setPlaceholderText(QStringLiteral("字段"));
    writeCondition_ = named(new QLineEdit(this), QStringLiteral("TextTiaoJian2"));
    writeCondition_->setPlaceholderText(QStringLiteral("Where ( 条件 )"));
    writeButton_ =
        named(new QPushButton(QStringLiteral("写入"), this), QStringLiteral("CommandWrite"));
    connect(writeButton_, &QPushButton::clicked, this, &FrmZurSQL::write);
    auto* row = new QHBoxLayout;
    row->addWidget(writeTable_);
    row->addWidget(writeField_);
    row->addWidget(writeCondition_, 1);
    row->addWidget(writeButton_);
    return row;
}

// The shown text depends on the password typed at this moment and is recomputed only here, when
// the connection changes.
void FrmZurSQL::chooseConnection(int entry) {
    connectionText_ = ConsoleConnectionText(ctx_, entry);
    shownConnection_->setText(ShownConnectionText(ctx_, connectionText_, password_->text()));
}

// The box is set only when ConsoleRead succeeds. A selection without rows keeps valueText_ and
// puts it back into the box, replacing any edits not yet taken over.
void FrmZurSQL::read() {
    const FieldTarget target{readTable_->currentText(), readField_->text(), readCondition_->text()};
    if (ConsoleRead(ctx_, connectionText_, target, valueText_)) {
        value_->setPlainText(valueText_);
    }
}

// Copies the box into the text that the next write will store.
void FrmZurSQL::takeOverText() {
    valueText_ = value_->toPlainText();
    ctx_.dialogs.message(consoleTakeOverMessage());
}

// Stores valueText_, the last read or taken-over text, not what the box currently shows.
void FrmZurSQL::write() {
    const FieldTarget target{writeTable_->currentText(), writeField_->text(),
                             writeCondition_->text()};
    showResult(ConsoleWrite(ctx_, connectionText_, password_->text(), target, valueText_));
}

void FrmZurSQL::execute() {
    showResult(ConsoleExecute(ctx_, connectionText_, password_->text(), statement_->toPlainText()));
}

// No value means the author declined, and the line keeps its text; an empty string, from a
// database error, clears it.
void FrmZurSQL::showResult(const std::optional<QString>& line) {
    if (line) {
        result_->setText(*line);
    }
}

}  // namespace maint

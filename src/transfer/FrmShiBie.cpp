/*
 * Shows the outcome of the smart import for review before anything is written. The constructor
 * takes ownership of the result, builds the widgets, fills one table row per recognised question
 * and writes the counts. Because rows are sorted, order_ maps each row back to its question, and
 * chosen() reads the check boxes, type boxes and answer cells back through it into file order.
 * Every edit re-runs showCounts, which calls chosen() again, and importChosen passes the same list
 * to ImportSmartQuestions, closing the dialog only on a successful import.
 */
#include "transfer/FrmShiBie.h"

#include "app/AppInfo.h"
#include "question/QuestionType.h"
#include "transfer/SmartImport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace transfer {

namespace {

using smart::SmartQuestion;

// Options are lettered by slot rather than by position in the output, so options "x", "", "y" give
// "A. x  C. y". A knowledge-type question gives an empty string.
QString optionsText(const SmartQuestion& q) {
    QStringList parts;
    for (int k = 0; k < smart::kReadOptions; ++k) {
        const QString& option = q.options.at(static_cast<size_t>(k));
        if (!option.isEmpty() && !question::IsKnowledge(q.type)) {
            parts << QStringLiteral("%1. %2").arg(QChar(u'A' + k)).arg(option);
        }
    }
    return parts.join(QStringLiteral("  "));
}

// The choice of the type box: the offered type of the question's group.
int typeIndex(int type) {
    // The first offered choice in the same group is selected, and index 0 is used when no group
    // matches.
    const auto& choices = smart::TypeChoices();
    for (qsizetype i = 0; i < choices.size(); ++i) {
        if (question::GroupOf(choices.at(i).type) == question::GroupOf(type)) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

QTableWidgetItem* readOnly(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    // Only the editable flag is cleared, so the cell can still be selected. The tooltip shows the
    // full text of columns that are too narrow to show it all.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    item->setToolTip(text);
    return item;
}

}  // namespace

FrmShiBie::FrmShiBie(app::Context& ctx, const QString& fileName, smart::SmartResult result,
                     const ImportOptions& options, QWidget* parent)
    : QDialog(parent), ctx_(ctx), result_(std::move(result)), options_(options) {
    setObjectName(QStringLiteral("FrmShiBie"));
    setWindowTitle(app::applicationTitle() + QStringLiteral(" - 智能识别"));
    buildControls(fileName);
    fillTable();
    showCounts();
}

void FrmShiBie::buildControls(const QString& fileName) {
    auto* layout = new QVBoxLayout(this);
    auto* file = new QLabel(QStringLiteral("文件：") + fileName, this);
    file->setObjectName(QStringLiteral("LabWenJian"));
    layout->addWidget(file);
    counts_ = new QLabel(this);
    counts_->setObjectName(QStringLiteral("LabTongJi"));
    layout->addWidget(counts_);

    table_ = new QTableWidget(0, ColumnCount, this);
    table_->setObjectName(QStringLiteral("GridShiBie"));
    table_->setHorizontalHeaderLabels({QStringLiteral("导入"), QStringLiteral("编号"),
                                       QStringLiteral("题型"), QStringLiteral("题干"),
                                       QStringLiteral("选项"), QStringLiteral("答案"),
                                       QStringLiteral("行号"), QStringLiteral("提示")});
    table_->horizontalHeader()->setSectionResizeMode(Stem, QHeaderView::Stretch);
    table_->verticalHeader()->hide();
    // This signal covers both ticking the check box and editing the answer cell. It is blocked
    // while fillTable runs.
    connect(table_, &QTableWidget::itemChanged, this, [this] { showCounts(); });
    layout->addWidget(table_, 3);

    layout->addWidget(new QLabel(QStringLiteral("未识别或未导入的行："), this));
    skipped_ = new QPlainTextEdit(this);
    skipped_->setObjectName(QStringLiteral("TextWeiShiBie"));
    skipped_->setReadOnly(true);
    skipped_->setPlainText(skippedText());
    layout->addWidget(skipped_, 1);

    auto* buttons = new QHBoxLayout;
    import_ = new QPushButton(QStringLiteral("确认导入"), this);
    import_->setObjectName(QStringLiteral("dcBut确认导入"));
    import_->setEnabled(!result_.questions.isEmpty());
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("dcBut取消"));
    connect(import_, &QPushButton::clicked, this, &FrmShiBie::importChosen);
    connect(cancel, &QPushButton::clicked, this, &FrmShiBie::reject);
    buttons->addStretch(1);
    buttons->addWidget(import_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    resize(960, 640);
}

void FrmShiBie::fillTable() {
    order_.clear();
    for (int i = 0; i < result_.questions.size(); ++i) {
        order_ << i;
    }
    // Rows with warnings first, the least sure on top; otherwise the file's order.
    std::stable_sort(order_.begin(), order_.end(), [this](int a, int b) {
        const SmartQuestion& qa = result_.questions.at(a);
        const SmartQuestion& qb = result_.questions.at(b);
        if (qa.warnings.isEmpty() != qb.warnings.isEmpty()) {
            return !qa.warnings.isEmpty();
        }
        return qa.confidence < qb.confidence;
    });
    // Without the blocker, each setItem would run showCounts, and chosen() would read rows whose
    // cells are not set yet.
    const QSignalBlocker quiet(table_);
    table_->setRowCount(static_cast<int>(order_.size()));
    for (int row = 0; row < order_.size(); ++row) {
        fillRow(row, result_.questions.at(order_.at(row)));
    }
}

void FrmShiBie::fillRow(int row, const SmartQuestion& q) {
    auto* take = new QTableWidgetItem;
    // The check column is checkable but not editable, and every row starts out taken.
    take->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    take->setCheckState(Qt::Checked);
    table_->setItem(row, Take, take);
    table_->setItem(row, Number, readOnly(q.number > 0 ? QString::number(q.number) : QString()));
    auto* type = new QComboBox(table_);
    for (const smart::TypeChoice& choice : smart::TypeChoices()) {
        type->addItem(choice.name, choice.type);
    }
    // The index is set before the connection is made, so this first selection does not trigger a
    // recount.
    type->setCurrentIndex(typeIndex(q.type));
    connect(type, &QComboBox::currentIndexChanged, this, [this] { showCounts(); });
    table_->setCellWidget(row, Type, type);
    table_->setItem(row, Stem, readOnly(q.stem));
    table_->setItem(row, Options, readOnly(optionsText(q)));
    table_->setItem(row, Answer, new QTableWidgetItem(q.answer));
    table_->setItem(row, Lines,
                    readOnly(q.firstLine == q.lastLine
                                 ? QString::number(q.firstLine)
                                 : QStringLiteral("%1-%2").arg(q.firstLine).arg(q.lastLine)));
    table_->setItem(row, Warnings, readOnly(q.warnings.join(QStringLiteral("；"))));
    if (!q.warnings.isEmpty()) {
        // Only the read-only columns are shaded. Take, Type and Answer keep their normal look
        // because the user edits them.
        for (int column : {Number, Stem, Options, Lines, Warnings}) {
            table_->item(row, column)->setBackground(QColor(0xff, 0xf0, 0xd0));
        }
    }
}

QList<SmartQuestion> FrmShiBie::chosen() const {
    QList<std::pair<int, SmartQuestion>> kept;
    for (int row = 0; row < table_->rowCount(); ++row) {
        if (table_->item(row, Take)->checkState() != Qt::Checked) {
            continue;
        }
        const int index = order_.at(row);
        SmartQuestion q = result_.questions.at(index);
        const auto* type = qobject_cast<QComboBox*>(table_->cellWidget(row, Type));
        const int chosenType = type->currentData().toInt();
        // A choice from the question's own group keeps its finer recognised type. Only a change of
        // group replaces the type with the offered one.
        if (question::GroupOf(chosenType) != question::GroupOf(q.type)) {
            q.type = chosenType;
        }
        q.answer = table_->item(row, Answer)->text();
        // The edited type and answer are settled again on this copy, while result_ stays as it was
        // recognised.
        smart::SettleQuestion(q);
        kept.append({index, q});
    }
    // Indices are unique, so a plain sort restores file order.
    std::sort(kept.begin(), kept.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<SmartQuestion> out;
    for (const auto& [index, q] : kept) {
        out << q;
    }
    return out;
}

void FrmShiBie::showCounts() {
    // The imported total and the per-group figures follow the user's choices. The warned and
    // unrecognised counts come from the whole result and ignore which rows are ticked.
    const QList<SmartQuestion> questions = chosen();
    QString text = QStringLiteral("将导入 %1 道试题：").arg(questions.size());
    for (const auto& [name, count] : smart::CountByGroup(questions)) {
        if (count > 0) {
            text += QStringLiteral(" %1 %2 道").arg(name).arg(count);
        }
    }
    int doubtful = 0;
    for (const SmartQuestion& q : result_.questions) {
        doubtful += q.warnings.isEmpty() ? 0 : 1;
    }
    text += QStringLiteral("；有提示的 %1 道，未识别的行 %2 行。")
                .arg(doubtful)
                .arg(result_.skipped.size());
    counts_->setText(text);
    import_->setEnabled(!questions.isEmpty());
}

QString FrmShiBie::skippedText() const {
    // With neither questions nor skipped lines, one message replaces the list. With only skipped
    // lines, a heading line comes before them.
    if (result_.questions.isEmpty() && result_.skipped.isEmpty()) {
        return QStringLiteral("文件中没有内容。");
    }
    QStringList lines;
    if (result_.questions.isEmpty()) {
        lines << QStringLiteral("文件中没有可识别的试题。");
    }
    for (const smart::SkippedLine& line : result_.skipped) {
        lines << QStringLiteral("第 %1 行（%2）：%3").arg(line.line).arg(line.reason, line.text);
    }
    return lines.join(u'\n');
}

void FrmShiBie::importChosen() {
    const QList<SmartQuestion> questions = chosen();
    if (questions.isEmpty() ||
        !ctx_.dialogs.askYesNo(
            QStringLiteral("将向当前试卷导入 %1 道试题。\n\n"
                           "请确认：是否继续导入？ 执行导入操作后，无法逆转数据库！")
                .arg(questions.size()),
            QStringLiteral("是否继续导入试卷？"))) {
        return;
    }
    // The dialog is disabled while the import runs, because processEvents below handles input
    // every 50 questions.
    setEnabled(false);
    lastImport_ = ImportSmartQuestions(ctx_, questions, options_, [](int done, int) {
        if (done % 50 == 0) {
            QCoreApplication::processEvents();
        }
    });
    setEnabled(true);
    // On any other outcome the dialog stays open and lastImport_ holds the report for the caller.
    if (lastImport_.outcome == ImportOutcome::Imported) {
        accept();
    }
}

}  // namespace transfer

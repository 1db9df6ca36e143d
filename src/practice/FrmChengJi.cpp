/*
 * Builds the result dialog as a column of selectable labels filled from one ResultSummary,
 * followed by a button box with a print button and a close button that accepts the dialog. The
 * print button stays hidden until setPrint gives it an action, so the caller decides whether
 * printing is offered.
 */
#include "practice/FrmChengJi.h"

#include "app/Text.h"
#include "practice/PracticeSession.h"
#include "ui/NamedWidgets.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace practice {

FrmChengJi::FrmChengJi(const ResultSummary& s, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmChengJi"));
    setWindowTitle(QStringLiteral("考试成绩"));
    setMinimumWidth(480);
    auto* column = new QVBoxLayout(this);
    // Each line goes through line(), which names the label and enlarges it when large is true;
    // only the hundred-point score and the pass verdict are large.
    const auto add = [&](const char* name, const QString& text, bool large = false) {
        column->addWidget(line(name, text, large));
    };
    add("LabDeFen", ResultText(s.score, s.total));
    add("LabBaiFen", QStringLiteral("百分制成绩：%1 分").arg(text::formatFixed(s.percent, 2)),
        true);
    add("LabJiGe", PassText(s.score, s.total, s.passMark), true);
    QStringList groups;
    for (const ResultSummary::Group& g : s.groups) {
        groups << GroupLine(g);
    }
    // The unanswered count is added only when above zero, as the last entry after the per-group
    // lines.
    if (s.unanswered > 0) {
        groups << QStringLiteral("未答：%1 题").arg(s.unanswered);
    }
    add("LabTiXing", groups.join(u'\n'));
    add("LabYongShi", TimeUsedText(s.usedMinutes, s.allowedMinutes));
    add("LabTiShi", QStringLiteral("关闭本窗口后可逐题查看：绿色为答对，红色为答错或未答，"
                                   "每题下方显示解答。"));

    auto* buttons = new QDialogButtonBox(this);
    print_ =
        ui::makeButton(QStringLiteral("dcBut打印成绩"), QStringLiteral("打印成绩 / PDF"), this);
    print_->hide();
    auto* close = ui::makeButton(QStringLiteral("dcButGuanBi"), QStringLiteral("查看答卷"), this);
    close->setToolTip(QStringLiteral("关闭成绩窗口，逐题查看答卷 (Esc)"));
    close->setDefault(true);
    buttons->addButton(print_, QDialogButtonBox::ActionRole);
    buttons->addButton(close, QDialogButtonBox::AcceptRole);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(buttons);
}

QLabel* FrmChengJi::line(const char* name, const QString& text, bool large) {
    QLabel* label = ui::makeLabel(QString::fromUtf8(name), text, this);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (large) {
        QFont f = label->font();
        // Scales the label's font by 1.4 and makes it bold: 9 pt becomes 12.6 pt.
        f.setPointSizeF(f.pointSizeF() * 1.4);
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}

void FrmChengJi::setPrint(std::function<void()> print) {
    print_->setVisible(static_cast<bool>(print));
    // Every earlier clicked connection is removed first, so a second setPrint replaces the action
    // instead of adding one; an empty function leaves the button hidden and unconnected.
    disconnect(print_, &QPushButton::clicked, nullptr, nullptr);
    if (print) {
        connect(print_, &QPushButton::clicked, this, std::move(print));
    }
}

}  // namespace practice

#include "practice/ResultReport.h"

#include "app/Text.h"
#include "question/QuestionType.h"
#include "question/RichTextModel.h"

#include <QStringList>

namespace practice {

namespace {

const char* const kLetters = "ABCDE";

double percentOf(double score, double total) {
    return score / (total <= 0 ? 100 : total) * 100;
}

QString plain(const QString& rich) {
    return richtext::toPlainText(rich).trimmed().toHtmlEscaped().replace(u'\n',
                                                                         QStringLiteral("<br>"));
}

QString itemHtml(int number, const ExamItem& it) {
    const bool right = it.answered() && it.givenAnswer == it.answer;
    QString html = QStringLiteral("<h3>%1. [%2] %3</h3><p>%4</p>")
                       .arg(number)
                       .arg(question::GroupName(it.type).toHtmlEscaped())
                       .arg(right ? QStringLiteral("<span style='color:#1a7f37'>√ 正确</span>")
                                  : QStringLiteral("<span style='color:#c0392b'>Χ 错误</span>"))
                       .arg(plain(it.question));
    if (!question::IsTyped(it.type)) {
        QStringList options;
        for (int i = 0; i < 5; ++i) {
            const QString option = plain(it.options[static_cast<size_t>(i)]);
            if (!option.isEmpty()) {
                options << QStringLiteral("%1. %2").arg(QLatin1Char(kLetters[i])).arg(option);
            }
        }
        html +=
            QStringLiteral("<p>") + options.join(QStringLiteral("<br>")) + QStringLiteral("</p>");
    }
    html += QStringLiteral("<p>你的回答：<b>%1</b>　　正确答案：<b>%2</b>　　得分：%3 / %4</p>")
                .arg(it.answered() ? it.givenAnswer.toHtmlEscaped() : QStringLiteral("（未答）"))
                .arg(it.answer.toHtmlEscaped())
                .arg(text::formatFixed(it.scoreGot, 2))
                .arg(text::formatFixed(it.points, 2));
    const QString explanation = plain(it.explanation);
    if (!explanation.isEmpty()) {
        html += QStringLiteral("<p><i>解答：</i>") + explanation + QStringLiteral("</p>");
    }
    return html + QStringLiteral("<hr>");
}

}  // namespace

QString PassText(double score, double total, double passMark) {
    const bool passed = percentOf(score, total) >= passMark;
    return QStringLiteral("及格分：【 ") + text::formatFixed(passMark, 0) +
           QStringLiteral(" 分 】，本次测试") +
           (passed ? QStringLiteral("【合格】") : QStringLiteral("【不合格】")) + u'。';
}

QString ResultReportHtml(const PracticeSession& session, const QString& title, double passMark) {
    const PracticeSession::Totals t = session.totals();
    QString html =
        QStringLiteral("<html><body><h1>") + title.toHtmlEscaped() + QStringLiteral("</h1><p>") +
        ResultText(t.score, t.total).toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")) +
        QStringLiteral("</p><p><b>") + PassText(t.score, t.total, passMark) +
        QStringLiteral("</b></p><hr>");
    for (int i = 1; i <= session.count(); ++i) {
        html += itemHtml(i, session.item(i));
    }
    return html + QStringLiteral("</body></html>");
}

}  // namespace practice

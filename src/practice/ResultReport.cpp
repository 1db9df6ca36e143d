/*
 * Builds the result texts and the printable HTML of a submitted practice test from a
 * PracticeSession. SummariseResult walks the items once, addressed 1..count(), and groups them by
 * type-group name in the order the names first appear. For each group it adds up right answers,
 * scores and points, and it also counts unanswered items. GroupLine and TimeUsedText turn that
 * summary into lines. ResultReportHtml puts the score text, the pass verdict and those lines in a
 * header, then appends one itemHtml block per item, with all question texts reduced to escaped
 * plain text.
 */
#include "practice/ResultReport.h"

#include "app/Text.h"
#include "question/Answer.h"
#include "question/QuestionType.h"
#include "question/RichTextModel.h"

#include <QStringList>

#include <algorithm>

namespace practice {

namespace {

// Option letters indexed by option position; itemHtml reads kLetters[i] only for i below 5.
const char* const kLetters = "ABCDE";

// A total of 0 or less is read as 100, so 45 of total 0 gives 45 and 45 of total 90 gives 50.
double percentOf(double score, double total) {
    return score / (total <= 0 ? 100 : total) * 100;
}

QString plain(const QString& rich) {
    // Escaping happens before newlines become <br>, so the inserted tags themselves are not
    // escaped.
    return richtext::toPlainText(rich).trimmed().toHtmlEscaped().replace(u'\n',
                                                                         QStringLiteral("<br>"));
}

// One item's block: a heading with the number, the group name and a green or red verdict, then the
// question, the options of choice types, the answers with scores and the explanation if any. Every
// block ends with <hr>.
QString itemHtml(int number, const ExamItem& it, question::AnswerComparison how) {
    const bool right = it.isRight(how);
    QString html = QStringLiteral("<h3>%1. [%2] %3</h3><p>%4</p>")
                       .arg(number)
                       .arg(question::GroupName(it.type).toHtmlEscaped())
                       .arg(right ? QStringLiteral("<span style='color:#1a7f37'>√ 正确</span>")
                                  : QStringLiteral("<span style='color:#c0392b'>Χ 错误</span>"))
                       .arg(plain(it.question));
    // Typed items have no options to list.
    if (!question::IsTyped(it.type)) {
        QStringList options;
        for (int i = 0; i < 5; ++i) {
            const QString option = plain(it.options[static_cast<size_t>(i)]);
            // Empty option texts are skipped, but the others keep their own letter, so a blank C
            // still leaves D lettered D.
            if (!option.isEmpty()) {
                options << QStringLiteral("%1. %2").arg(QLatin1Char(kLetters[i])).arg(option);
            }
        }
        html +=
            QStringLiteral("<p>") + options.join(QStringLiteral("<br>")) + QStringLiteral("</p>");
    }
    // An unanswered item shows a placeholder instead of an empty answer; the scores and points are
    // printed with two decimals.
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
    // Same percentage rule as SummariseResult: a pass mark of 60 with 54 of 90 points gives 60%
    // and passes. The pass mark itself is printed without decimals.
    const bool passed = percentOf(score, total) >= passMark;
    return QStringLiteral("及格分：【 ") + text::formatFixed(passMark, 0) +
           QStringLiteral(" 分 】，本次测试") +
           (passed ? QStringLiteral("【合格】") : QStringLiteral("【不合格】")) + u'。';
}

ResultSummary SummariseResult(const PracticeSession& session, double passMark, long usedMinutes,
                              long allowedMinutes) {
    ResultSummary s;
    const PracticeSession::Totals t = session.totals();
    s.score = t.score;
    // The shown total gets the 100 fallback here, while percent is computed from the raw total
    // through percentOf, which applies the same fallback.
    s.total = t.total <= 0 ? 100 : t.total;
    s.percent = percentOf(t.score, t.total);
    s.passMark = passMark;
    s.passed = s.percent >= passMark;
    s.usedMinutes = usedMinutes;
    s.allowedMinutes = allowedMinutes;
    // The session's comparison decides rightness here, the same one the report's item blocks use.
    const question::AnswerComparison how = session.answerComparison();
    for (int i = 1; i <= session.count(); ++i) {
        const ExamItem& it = session.item(i);
        const QString name = question::GroupName(it.type);
        // Linear search by group name; a new group is appended when its name is first met, so
        // group order follows the items.
        auto group = std::find_if(s.groups.begin(), s.groups.end(),
                                  [&](const ResultSummary::Group& g) { return g.name == name; });
        if (group == s.groups.end()) {
            group = s.groups.insert(s.groups.end(), ResultSummary::Group{name});
        }
        group->count += 1;
        group->right += it.isRight(how) ? 1 : 0;
        group->score += static_cast<double>(it.scoreGot);
        group->points += static_cast<double>(it.points);
        s.unanswered += it.answered() ? 0 : 1;
    }
    return s;
}

QString GroupLine(const ResultSummary::Group& group) {
    // The two-argument arg fills %4 and %5 in one pass, both with two decimals.
    return QStringLiteral("%1：答对 %2 / %3 题，得分 %4 / %5")
        .arg(group.name)
        .arg(group.right)
        .arg(group.count)
        .arg(text::formatFixed(group.score, 2), text::formatFixed(group.points, 2));
}

QString TimeUsedText(long usedMinutes, long allowedMinutes) {
    return QStringLiteral("用时：%1 分钟（考试时间 %2 分钟）").arg(usedMinutes).arg(allowedMinutes);
}

QString OpenItemsText(int unanswered, int marked) {
    QStringList parts;
    // Each count is mentioned only when above zero; with both zero an empty QString is returned,
    // which callers can test with isEmpty.
    if (unanswered > 0) {
        parts << QStringLiteral("%1 道题未答").arg(unanswered);
    }
    if (marked > 0) {
        parts << QStringLiteral("%1 道题已标记").arg(marked);
    }
    return parts.isEmpty() ? QString()
                           : QStringLiteral("还有 ") + parts.join(u'，') + QStringLiteral("。");
}

QString ResultReportHtml(const PracticeSession& session, const QString& title, double passMark,
                         long usedMinutes, long allowedMinutes) {
    const PracticeSession::Totals t = session.totals();
    // Minutes are passed as 0 because only the summary's groups are used; the time line comes from
    // the arguments directly and is left out for a negative usedMinutes.
    const ResultSummary s = SummariseResult(session, passMark, 0, 0);
    QStringList groups;
    if (usedMinutes >= 0) {
        groups << TimeUsedText(usedMinutes, allowedMinutes).toHtmlEscaped();
    }
    for (const ResultSummary::Group& g : s.groups) {
        groups << GroupLine(g).toHtmlEscaped();
    }
    // ResultText is escaped and its newlines become <br>, whereas PassText is inserted unescaped
    // inside <b>.
    QString html =
        QStringLiteral("<html><body><h1>") + title.toHtmlEscaped() + QStringLiteral("</h1><p>") +
        ResultText(t.score, t.total).toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")) +
        QStringLiteral("</p><p><b>") + PassText(t.score, t.total, passMark) +
        QStringLiteral("</b></p><p>") + groups.join(QStringLiteral("<br>")) +
        QStringLiteral("</p><hr>");
    for (int i = 1; i <= session.count(); ++i) {
        html += itemHtml(i, session.item(i), session.answerComparison());
    }
    return html + QStringLiteral("</body></html>");
}

}  // namespace practice

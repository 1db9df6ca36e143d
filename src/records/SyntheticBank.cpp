/*
 * Fills the question bank with generated papers and questions for benchmarks. addSyntheticBank
 * reads the codes of three list tables and builds one random picture that every picture question
 * shares. It then inserts papers and their questions inside one transaction. All random values
 * come from one generator seeded from the options, so the same seed and the same list tables give
 * the same bank.
 */
#include "records/SyntheticBank.h"

#include "question/QuestionType.h"

#include <QRandomGenerator>
#include <QStringList>

namespace db::local {

namespace {

QStringList codes(Connection& c, const QString& table) {
    QStringList out;
    const Rows rows = c.query(QStringLiteral("SELECT 编号 FROM ") + table);
    for (int i = 0; i < rows.size(); ++i) {
        out << rows.text(i, QStringLiteral("编号"));
    }
    // An empty list table still yields one empty code, so pick() never draws from an empty list.
    if (out.isEmpty()) {
        out << QString();
    }
    return out;
}

QString pick(QRandomGenerator& random, const QStringList& list) {
    return list.at(static_cast<qsizetype>(random.bounded(static_cast<quint32>(list.size()))));
}

// Only the true/false and single-choice cases draw from `random`, so the mix of question types
// decides how far every later draw is shifted.
QString answerFor(int type, QRandomGenerator& random) {
    static const QStringList singles{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                     QStringLiteral("D")};
    if (question::IsKnowledge(type)) {
        return QStringLiteral("E");
    }
    if (question::IsTrueFalse(type)) {
        return random.bounded(2) == 0 ? QStringLiteral("A") : QStringLiteral("B");
    }
    if (question::IsSingle(type)) {
        return pick(random, singles);
    }
    if (question::IsMultiple(type)) {
        return QStringLiteral("ABD");
    }
    return QStringLiteral("参考答案");
}

void addPaper(Connection& c, const QString& id, int number, int questions) {
    c.exec(QStringLiteral(
               "INSERT INTO 试卷库 (编号, 名称, 排序, 用户号, 总题数, 修改否, 信誉度, 新建日期, "
               "修改日期) VALUES (?, ?, ?, '单机用户', ?, 1, 1, '2026-12-01', '2026-12-01')"),
           {id, QStringLiteral("合成试卷 %1").arg(number), 100 + number, questions});
}

}  // namespace

void addSyntheticBank(Connection& c, const SyntheticBankOptions& options) {
    QRandomGenerator random(static_cast<quint32>(options.seed));
    const QStringList stages = codes(c, QStringLiteral("列阶段"));
    const QStringList categories = codes(c, QStringLiteral("列类别"));
    const QStringList difficulties = codes(c, QStringLiteral("列难度"));
    QByteArray picture(options.pictureBytes, '\0');
    for (auto& b : picture) {
        b = static_cast<char>(random.bounded(256));
    }
    // The share is at least 1. For example, 100000 questions over 200 papers gives 500, while 5
    // questions over 200 papers gives 0, which is raised to 1.
    const int perPaper = qMax(1, options.questions / qMax(1, options.papers));
    Transaction transaction(c);
    int made = 0;
    // The loop ends on the question count, not on options.papers, so a truncated share makes extra
    // papers: 1050 questions over 200 papers gives 5 each and 210 papers. Paper p's id takes the
    // letter (p / 99) % 20 counted from A and the number p % 99 + 1, so p = 98 gives A99 and p =
    // 99 gives B01.
    for (int p = 1; made < options.questions; ++p) {
        // Keys as the key generator makes them: the owner, a stamp, a sequence number.
        const QString paperId = QStringLiteral("单机用户K26C%1%2")
                                    .arg(QChar(u'A' + (p / 99) % 20))
                                    .arg(p % 99 + 1, 2, 10, QLatin1Char('0'));
        // The last paper takes what is left: 1003 questions at 500 per paper give papers of 500,
        // 500 and 3.
        const int count = qMin(perPaper, options.questions - made);
        addPaper(c, paperId, p, count);
        for (int q = 1; q <= count; ++q, ++made) {
            const int type = made % question::kTypeCount;
            // Questions 7, 107, 207 and so on across the bank get the picture.
            const bool withPicture = made % 100 == 7;
            // The braced list is evaluated left to right, so the random draws keep the same order
            // in every run. The key is the paper id plus four digits, with q = 12 giving 0012.
            c.exec(QStringLiteral(
                       "INSERT INTO 总题库 (发表号, 试卷号, 排序, 用户号, 信誉度, 阶段, 类别, "
                       "性质, 难度, 答案, "
                       "图片, 答题秒数, 答题数, 答对数, 得分数, 随机数, 问TXT, 问题, 选A, 选B, "
                       "选C, 选D, "
                       "选E, 解答, 位图) VALUES (?, ?, ?, '单机用户', ?, ?, ?, ?, ?, ?, ?, 60, ?, "
                       "?, 1, ?, "
                       "?, ?, '选项甲', '选项乙', '选项丙', '选项丁', '选项戊', '合成解答', ?)"),
                   {paperId + QStringLiteral("%1").arg(q, 4, 10, QLatin1Char('0')), paperId, q * 10,
                    static_cast<int>(random.bounded(10)), pick(random, stages),
                    pick(random, categories), QString::number(type), pick(random, difficulties),
                    answerFor(type, random), withPicture ? QStringLiteral("png") : QString(),
                    static_cast<int>(random.bounded(20)), static_cast<int>(random.bounded(10)),
                    random.generateDouble(), QStringLiteral("合成试题 %1").arg(made),
                    QStringLiteral("合成试题 %1 的<b>题干</b>").arg(made),
                    withPicture ? QVariant(picture) : QVariant()});
        }
    }
    transaction.commit();
}

}  // namespace db::local

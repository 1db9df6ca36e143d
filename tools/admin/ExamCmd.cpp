// lanvik-admin server add-examinees / passwords / generate / collate: the examinee work of an
// exam, as an administrator account of the server.
#include "AdminSession.h"
#include "Commands.h"

#include "app/Csv.h"
#include "db/Rows.h"
#include "netexam/ExamAdmin.h"

#include <QFile>
#include <QSet>

#include <algorithm>

namespace admin {

namespace {

// The row column that holds the examinee id, and also the second header cell that isHeader
// expects.
const QString examineeColumn = QStringLiteral("考试人");

// One accepted CSV record: category and id are trimmed, and the remaining fields are kept as
// given, at most three because records over five fields are rejected.
struct Examinee {
    QString category;
    QString id;
    QStringList details;  // 姓名, 部门, 电话 (as many as given)
};

// Only the first record is tested against this, so a matching row later in the file is read as an
// examinee.
bool isHeader(const QStringList& record) {
    return record.size() >= 2 && record.at(0).trimmed() == QStringLiteral("考类") &&
           record.at(1).trimmed() == examineeColumn;
}

// Every record checked before anything is sent; false after a message.
bool readExaminees(const QString& path, QList<Examinee>& examinees) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err(QStringLiteral("无法读取文件 %1 (cannot read the file)").arg(path));
        return false;
    }
    // The whole file is decoded as UTF-8, and any parse error aborts before a single record is
    // checked.
    const app::csv::Table table = app::csv::parse(QString::fromUtf8(file.readAll()));
    if (!table.error.isEmpty()) {
        err(path + QStringLiteral("：") + table.error);
        return false;
    }
    // Record numbers in messages are 1-based and count the header row, so a bad third line is
    // reported as record 3; the first bad record returns false and the caller sends nothing.
    for (qsizetype i = 0; i < table.records.size(); ++i) {
        const QStringList& r = table.records.at(i);
        if (i == 0 && isHeader(r)) {
            continue;
        }
        if (r.size() < 2 || r.size() > 5 || r.at(0).trimmed().isEmpty() ||
            r.at(1).trimmed().isEmpty()) {
            err(QStringLiteral(
                    "%1 第 %2 条记录：须是 考类,考试人[,姓名,部门,电话]，考类和考试人不能为空；"
                    "未添加任何考生。\n"
                    "record %2: expected 考类,考试人[,姓名,部门,电话] with both ids "
                    "set; nobody was added.")
                    .arg(path)
                    .arg(i + 1));
            return false;
        }
        // r.mid(2) keeps fields three to five untrimmed.
        examinees << Examinee{r.at(0).trimmed(), r.at(1).trimmed(), r.mid(2)};
    }
    return true;
}

// 姓名, 部门, 电话 of every row of the examinee (NULL keeps a column).
void saveDetails(AdminSession& session, const Examinee& e) {
    // With no extra fields the examinee's rows are not even loaded.
    if (e.details.isEmpty()) {
        return;
    }
    const db::Rows rows = session.call(QStringLiteral("lanvik_load_examinee"), {e.category, e.id});
    for (int i = 0; i < rows.size(); ++i) {
        // Parameters are the row key, two NULLs, then three detail slots, each NULL where no value
        // was given, then eleven NULLs, for seventeen in all; details {"Li"} fill only the first
        // slot.
        db::Params params{rows.integer(i, QStringLiteral("主键")), QVariant(), QVariant()};
        for (int d = 0; d < 3; ++d) {
            params << (d < e.details.size() ? QVariant(e.details.at(d)) : QVariant());
        }
        for (int rest = 0; rest < 11; ++rest) {  // 设置日 … 总对数
            params << QVariant();
        }
        session.call(QStringLiteral("lanvik_save_examinee"), params);
    }
}

// The examinee ids of a category, each once, in the server's order.
QStringList examineeIds(AdminSession& session, const QString& category) {
    // Ids compare case-insensitively: "A7" and "a7" count once, keeping the spelling of the first
    // row seen.
    const db::Rows rows = session.call(QStringLiteral("lanvik_examinee_list"), {category, false});
    QStringList ids;
    QSet<QString> seen;
    for (int i = 0; i < rows.size(); ++i) {
        const QString id = rows.text(i, examineeColumn);
        if (!seen.contains(id.toLower())) {
            seen.insert(id.toLower());
            ids << id;
        }
    }
    return ids;
}

// Always returns false, so callers can write `return ok || usage(...)`.
bool usage(const QString& text) {
    err(QStringLiteral("usage: lanvik-admin server ") + text);
    return false;
}

// CONNECTION and the positional arguments left after the options; false after the usage.
bool positional(const AdminSession& session, const QStringList& args, qsizetype least,
                qsizetype most, const QString& usageText) {
    // A missing server, a wrong count, or any remaining argument beginning with -- each fails the
    // check.
    const bool ok = session.hasServer() && args.size() >= least && args.size() <= most &&
                    std::none_of(args.begin(), args.end(), [](const QString& a) {
                        return a.startsWith(QStringLiteral("--"));
                    });
    return ok || usage(usageText);
}

}  // namespace

int serverAddExaminees(QStringList args) {
    AdminSession session(args);
    QList<Examinee> examinees;
    // The CSV is fully validated before session.open() is called, so a bad file exits with 2.
    if (!positional(session, args, 1, 1,
                    QStringLiteral("add-examinees CONNECTION FILE.csv [--user ID]\n"
                                   "  FILE.csv: 考类,考试人[,姓名,部门,电话] per line, UTF-8")) ||
        !readExaminees(args.first(), examinees)) {
        return 2;
    }
    if (!session.open()) {
        return 1;
    }
    int added = 0;
    int existing = 0;
    for (const Examinee& e : examinees) {
        const int result = session.call(QStringLiteral("lanvik_add_examinee"), {e.category, e.id})
                               .value(0, 0)
                               .toInt();
        // -1 stops the loop at once, after earlier examinees were already sent; any result other
        // than 1 is counted as already present.
        if (result == -1) {
            err(refusedMessage(session.user(), false));
            return 1;
        }
        (result == 1 ? added : existing) += 1;
        // Details are saved for examinees that already existed as well as for new ones.
        saveDetails(session, e);
    }
    out(QStringLiteral("新增考生 %1 人，已有 %2 人 (%1 added, %2 already there)")
            .arg(added)
            .arg(existing));
    return 0;
}

int serverPasswords(QStringList args) {
    AdminSession session(args);
    CsvOutput output(args);
    if (!positional(session, args, 1, 1,
                    QStringLiteral("passwords CONNECTION 考类 [--user ID] [--output FILE.csv]"))) {
        return 2;
    }
    if (!session.open()) {
        return 1;
    }
    const QString category = args.first();
    // An empty result covers both an empty category and a missing permission; the two cannot be
    // told apart here.
    const db::Rows rows = session.call(QStringLiteral("lanvik_regenerate_passwords"), {category});
    if (rows.isEmpty()) {
        err(QStringLiteral("没有生成密码：考类 %1 没有考生，或 %2 无权管理考生 (no passwords: the "
                           "category has no examinees, or the account may not manage them)")
                .arg(category, session.user()));
        return 1;
    }
    QList<netexam::IssuedPassword> issued;
    for (int i = 0; i < rows.size(); ++i) {
        // Each row supplies the primary key, the examinee id and the new password, in that order.
        issued.append({static_cast<long>(rows.integer(i, QStringLiteral("主键"))),
                       rows.text(i, examineeColumn), rows.text(i, QStringLiteral("密码"))});
    }
    const QList<QStringList> records = netexam::PasswordTable(category, issued);
    // The status line is printed only after the table was written.
    if (!output.write(records)) {
        return 1;
    }
    output.status(QStringLiteral("已为 %1 位考生生成新密码，只显示这一次 (%1 new passwords, shown "
                                 "this once)")
                      .arg(rows.size()));
    return 0;
}

int serverGenerate(QStringList args) {
    AdminSession session(args);
    if (!positional(session, args, 1, 2,
                    QStringLiteral("generate CONNECTION 考类 [考试人] [--user ID]"))) {
        return 2;
    }
    if (!session.open()) {
        return 1;
    }
    const QString category = args.first();
    // An explicit examinee id limits generation to that one; otherwise every distinct id of the
    // category is used.
    const QStringList ids = args.size() == 2 ? args.mid(1) : examineeIds(session, category);
    qint64 items = 0;
    QStringList failed;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const int n =
            session.call(QStringLiteral("lanvik_generate_exam_set"), {category, ids.at(i)})
                .value(0, 0)
                .toInt();
        // -2 aborts the whole run; any other negative value only marks that examinee as failed,
        // and the loop goes on.
        if (n == -2) {
            err(refusedMessage(session.user(), false));
            return 1;
        }
        if (n < 0) {
            failed << ids.at(i);
        } else {
            items += n;
        }
        // Progress goes to stderr every 50 examinees and at the end, and only when there is more
        // than one: 120 ids print 50/120, 100/120 and 120/120.
        if (ids.size() > 1 && ((i + 1) % 50 == 0 || i + 1 == ids.size())) {
            err(QStringLiteral("%1/%2").arg(i + 1).arg(ids.size()));
        }
    }
    // Sets are ids minus failures, so 10 ids with 2 failed print 8.
    out(QStringLiteral("已生成试卷 %1 份，共 %2 题 (%1 sets, %2 items)")
            .arg(ids.size() - failed.size())
            .arg(items));
    // An empty id list also exits with 1, since it may mean the account lacks permission.
    if (ids.isEmpty() || !failed.isEmpty()) {
        err(ids.isEmpty()
                ? QStringLiteral("考类 %1 没有考生，或 %2 无权管理考生 (no examinees, or the "
                                 "account may not manage them)")
                      .arg(category, session.user())
                : QStringLiteral("未能生成（考类不存在或条件串有误，原有试题保留）：%1\n"
                                 "not generated (no such category, or a failing "
                                 "condition; the old sets stay): %1")
                      .arg(failed.join(QStringLiteral(", "))));
        return 1;
    }
    return 0;
}

int serverCollate(QStringList args) {
    AdminSession session(args);
    CsvOutput output(args);
    if (!positional(session, args, 1, 1,
                    QStringLiteral("collate CONNECTION 考类 [--user ID] [--output FILE.csv]"))) {
        return 2;
    }
    if (!session.open()) {
        return 1;
    }
    const QString category = args.first();
    const int collated =
        session.call(QStringLiteral("lanvik_collate_category"), {category}).value(0, 0).toInt();
    // Only a negative count counts as a refusal; zero collated examinees still produce the table.
    if (collated < 0) {
        err(refusedMessage(session.user(), false));
        return 1;
    }
    // Results and audit are read after collating; the list call passes true where examineeIds
    // passes false.
    const db::Rows rows = session.call(QStringLiteral("lanvik_examinee_list"), {category, true});
    const db::Rows audit = session.call(QStringLiteral("lanvik_exam_audit_list"), {category});
    const QList<QStringList> records = netexam::ResultTable(rows, audit);
    if (!output.write(records)) {
        return 1;
    }
    output.status(
        QStringLiteral("已核分并排名 %1 位考生 (%1 examinees collated and ranked)").arg(collated));
    return 0;
}

}  // namespace admin

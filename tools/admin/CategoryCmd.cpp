// lanvik-admin server category: creates or updates an exam category from a file of
// "字段=值" lines and/or such arguments, as an administrator account of the server.
#include "AdminSession.h"
#include "Commands.h"
#include "ServerAccess.h"

#include "db/Dialect.h"
#include "netexam/CategoryFields.h"
#include "db/Error.h"

#include <QFile>
#include <QMap>

#include <optional>

namespace admin {

namespace {

using Kind = netexam::CategoryField::Kind;

const QString nameField = QStringLiteral("考类");
const QString conditionField = QStringLiteral("条件串");

// "字段=值" into `values`; false after a message.
bool addAssignment(QMap<QString, QString>& values, const QString& text, const QString& where) {
    // eq must be positive, so "=x" with no name, or text with no "=", is rejected.
    const qsizetype eq = text.indexOf(u'=');
    const QString name = eq > 0 ? text.left(eq).trimmed() : QString();
    // Only the name field or a field known to CategoryFieldNamed is accepted.
    if (name.isEmpty() || (name != nameField && !netexam::CategoryFieldNamed(name))) {
        err(QStringLiteral("%1：“%2” 不是 考类表 的字段=值 (not a known field=value)")
                .arg(where, text));
        return false;
    }
    // QMap::insert replaces an earlier value, so a command-line argument read after the file
    // overrides the file's line for the same field.
    values.insert(name, text.mid(eq + 1).trimmed());
    return true;
}

bool readFile(QMap<QString, QString>& values, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err(QStringLiteral("无法读取文件 %1 (cannot read the file)").arg(path));
        return false;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i).trimmed();
        // A UTF-8 byte-order mark is removed from the first line only, where it would otherwise
        // become part of the first field name.
        if (i == 0 && line.startsWith(QChar(0xFEFF))) {
            line = line.mid(1);
        }
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        // The location names the file and its 1-based line.
        if (!addAssignment(values, line, QStringLiteral("%1 第 %2 行").arg(path).arg(i + 1))) {
            return false;
        }
    }
    return true;
}

// The value to send for one field: the given one (checked), else the stored text of an
// existing category, else NULL (the server keeps the stored number or its default).
std::optional<QVariant> parameter(const netexam::CategoryField& field,
                                  const QMap<QString, QString>& given, const db::Rows& existing) {
    // A field that was not given keeps an existing category's stored text, but number fields are
    // sent as NULL.
    if (!given.contains(field.name)) {
        if (field.kind == Kind::Text && !existing.isEmpty()) {
            return QVariant(existing.text(0, field.name));
        }
        return QVariant();
    }
    const QString text = given.value(field.name);
    const std::optional<QVariant> value = netexam::CategoryFieldValue(field, text);
    if (!value) {
        err(QStringLiteral("字段 %1 的值“%2”不对 (bad value for %1)").arg(field.name, text));
    }
    return value;
}

// The stored row of the category ("" rows when new); matched as the server matches names.
db::Rows existingRow(AdminSession& session, const QString& name) {
    const db::Rows all = session.call(QStringLiteral("lanvik_category_list"));
    for (int i = 0; i < all.size(); ++i) {
        // The names are compared ignoring case, and the single matching row is returned with all
        // columns.
        if (all.text(i, nameField).compare(name, Qt::CaseInsensitive) == 0) {
            return db::Rows(all.columns(), {all.row(i)});
        }
    }
    return {};
}

// The condition in the server's dialect, checked by the server; nullopt after a message.
std::optional<QString> serverCondition(AdminSession& session, const QString& condition) {
    const QString translated = db::translate(condition, db::Backend::Postgres);
    // An empty condition is returned without asking the server to count questions.
    if (translated.trimmed().isEmpty()) {
        return translated;
    }
    const qint64 count = session.call(QStringLiteral("lanvik_count_questions"), {translated})
                             .value(0, 0)
                             .toLongLong();
    // -2 means the user lacks the rights; any other negative count means the condition was
    // refused.
    if (count == -2) {
        err(refusedMessage(session.user(), true));
        return std::nullopt;
    }
    if (count < 0) {
        err(
            QStringLiteral("条件串有误，或服务器不接受（只能是对 总题库 的一个条件）；未保存。\n"
                           "The condition is malformed or refused by the server (one condition "
                           "on 总题库 only); nothing was saved."));
        return std::nullopt;
    }
    out(QStringLiteral("条件串选中 %1 题 (the condition selects %1 questions)").arg(count));
    return translated;
}

int save(AdminSession& session, const QMap<QString, QString>& given) {
    const QString name = given.value(nameField);
    // The parameters start with an empty string and the name, then take one value per field in
    // CategorySaveFields order.
    db::Params params{QString(), name};
    const db::Rows existing = existingRow(session, name);
    for (const netexam::CategoryField& field : netexam::CategorySaveFields()) {
        const auto value = parameter(field, given, existing);
        if (!value) {
            // An invalid field value returns 2, while a refusal from the server later returns 1.
            return 2;
        }
        params << *value;
    }
    if (given.contains(conditionField)) {
        const auto condition = serverCondition(session, given.value(conditionField));
        if (!condition) {
            return 1;
        }
        // Slot 4 of the parameters is overwritten with the condition checked by the server,
        // replacing the value parameter produced for it.
        params[4] = *condition;
    }
    const int result =
        session.call(QStringLiteral("lanvik_save_category"), params).value(0, 0).toInt();
    if (result == -1) {
        err(refusedMessage(session.user(), true));
        return 1;
    }
    if (result == -2) {
        err(
            QStringLiteral("结考时间必须晚于开考时间；未保存。(the closing time must follow the "
                           "opening time; nothing was saved)"));
        return 1;
    }
    // A result of 3 means the category was created; any other value that is not negative is
    // reported as an update.
    out(result == 3 ? QStringLiteral("已创建考类：%1 (category created)").arg(name)
                    : QStringLiteral("已更新考类：%1 (category updated)").arg(name));
    return 0;
}

}  // namespace

int serverCategory(QStringList args) {
    // The session must be built first, so that it takes CONNECTION and --user out of args before
    // --file and the assignments are read.
    AdminSession session(args);
    const QString file = takeOption(args, QStringLiteral("--file"));
    QMap<QString, QString> given;
    // The && chain stops at the first failure, so once a file or argument is rejected, no further
    // assignments are checked.
    bool ok = session.hasServer() && (file.isEmpty() || readFile(given, file));
    for (const QString& a : args) {
        ok = ok && addAssignment(given, a, QStringLiteral("参数"));
    }
    // The name field is required, whether it comes from the file or from an argument.
    if (!ok || given.value(nameField).isEmpty()) {
        err(QStringLiteral(
            "usage: lanvik-admin server category CONNECTION [--user ID] [--file FILE] "
            "[字段=值 ...]\n"
            "  fields of 考类表: 考类 (required), 单位, 条件串, 知识题数 … 解答题数, 知识题分 … "
            "解答题分, 多选半分, 总分钟数, 有效日 …,\n"
            "  开考时间 and 结考时间 (the scheduled window, yyyy-M-d H:m:s; 无 removes one);\n"
            "  FILE holds one 字段=值 per line (UTF-8, # comments); arguments override it.\n"
            "  条件串 is written as in the program ([性质], Newid()) and translated for the "
            "server."));
        return 2;
    }
    if (!session.open()) {
        return 1;
    }
    return save(session, given);
}

}  // namespace admin

/*
 * Holds a fixed map from each local table name to its column names, used to test names before they
 * are pasted into SQL text. CheckedTable and CheckedColumn either return the name unchanged or
 * throw db::Error, so a caller that builds its SQL inside attempt gets a failed outcome instead of
 * a statement. RecordExists uses both checks and returns false when either throws.
 */
#include "records/LocalSchema.h"

#include "db/Error.h"
#include "records/Access.h"

#include <QHash>
#include <QStringList>

namespace records {

namespace {

// Table and column names come from the callers as identifiers; only the local schema's own
// names may reach the SQL text.
const QHash<QString, QStringList>& localSchema() {
    // Built once, on the first call, and never changed afterwards; a table missing from the map
    // cannot pass CheckedTable.
    static const QHash<QString, QStringList> schema = [] {
        // The five list tables share these eleven columns; 列性质 adds 得分.
        const QString listColumns =
            QStringLiteral("编号 名称 英文名 排序 用否 用户号 父关联 父计数 平计数 子计数 释义");
        QHash<QString, QString> columns{
            {QStringLiteral("试卷库"),
             QStringLiteral("编号 名称 排序 用户号 父关联 位置 阶段 类别 性质 难度 位关联 总题数 "
                            "知识题数 判断题数 单选题数 多选题数 填空题数 解答题数 未审题数 "
                            "图片题数 修改否 信誉度 虚拟金 上传数 下载数 新建日期 修改日期 审核员 "
                            "审核日期 总分钟数 总得分数 备注")},
            {QStringLiteral("总题库"),
             QStringLiteral("发表号 试卷号 排序 用户号 表情号 信誉度 发表日期 修改日期 位置 阶段 "
                            "类别 性质 难度 近关联 答案 图片 图片2 答题秒数 修改数 答题数 答对数 "
                            "得分数 上传数 下载数 评价数 评价分 报错人 审核员 审核日期 评金员 "
                            "虚拟金 随机数 报错信息 问TXT 问题 选A 选B 选C 选D 选E 解答 位图 "
                            "位图2")},
            {QStringLiteral("用户表"),
             QStringLiteral(
                 "用户号 密码 信誉度 位关联 位置 阶段 类别 性质 难度 排序 考题数 考试分钟 "
                 "已用分钟 背景色 试卷号 总题号 考题号 得分选项 判断题数 单选题数 "
                 "多选题数 填空题数 解答题数 判断得分 单选得分 多选得分 填空得分 "
                 "解答得分 得分来源 知识选项 附加选项 及格分 中文判题")},
            {QStringLiteral("考题库"),
             QStringLiteral("主键 考类 顺序号 考试人 发表号 性质 正确答案 考试回答 答题秒数 得分数 "
                            "考试得分 考试时间 标记人 附加")},
            {QStringLiteral("导出库"),
             QStringLiteral("用户号 位置 阶段 类别 性质 难度 试卷号 排序 发表号 得分数 虚拟金 "
                            "随机数")},
            {QStringLiteral("格言表"), QStringLiteral("编号 格言 备注")},
            {QStringLiteral("答题记录"),
             QStringLiteral("主键 发表号 用户号 答题时间 答对 用时秒数 方式 自评")},
            {QStringLiteral("答题汇总"), QStringLiteral("用户号 发表号 答题数 答对数 总秒数")},
            {QStringLiteral("答题日计"), QStringLiteral("用户号 日期 答题数 答对数 总秒数")},
            {QStringLiteral("答题分类"), QStringLiteral("用户号 维度 编号 答题数 答对数 总秒数")},
            {QStringLiteral("错题本"),
             QStringLiteral("用户号 发表号 复习次数 间隔天数 易度 到期日 加入时间")},
            {QStringLiteral("考试记录"),
             QStringLiteral("主键 用户号 交卷时间 考试得分 总分 及格分 题数")},
            {QStringLiteral("版本表"),
             QStringLiteral("软件ID 软件名称 软件显示 英文名称 英文显示 版权人 下载次数 新版号 "
                            "新版日期 新版说明 原版号 原版日期 原版说明 SQL数据库 Sql串地址 "
                            "链接域名 链接页面 升级地址 备注 本机分钟 本机计数 初用人 初用日期 "
                            "前次人 前次日期 本次人 本次日期 格式串")},
            {QStringLiteral("列位置"), listColumns},
            {QStringLiteral("列阶段"), listColumns},
            {QStringLiteral("列类别"), listColumns},
            {QStringLiteral("列性质"), listColumns + QStringLiteral(" 得分")},
            {QStringLiteral("列难度"), listColumns},
        };
        // Each space-separated text becomes a QStringList, so a column name cannot contain a
        // space, and a doubled space would add an empty name.
        QHash<QString, QStringList> split;
        for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
            split.insert(it.key(), it.value().split(u' '));
        }
        return split;
    }();
    return schema;
}

}  // namespace

bool IsLocalTable(const QString& table) {
    return localSchema().contains(table);
}

bool IsLocalColumn(const QString& table, const QString& column) {
    const auto it = localSchema().constFind(table);
    // The column test is an exact, case-sensitive search through that table's list.
    return it != localSchema().cend() && it->contains(column);
}

QString CheckedTable(const QString& table) {
    if (!IsLocalTable(table)) {
        throw db::Error(QStringLiteral("not a table of the local database"));
    }
    return table;
}

QString CheckedColumn(const QString& table, const QString& column) {
    if (!IsLocalColumn(table, column)) {
        throw db::Error(QStringLiteral("not a column of the table"));
    }
    return column;
}

bool RecordExists(app::Context& ctx, const QString& table, const QString& column,
                  const QString& value) {
    return attemptValue("RecordExists", false, [&] {
        // Both names are checked before the SQL is built, so an unknown one throws here and the
        // query never runs; only `value` is bound.
        const QString sql = QStringLiteral("select * from ") + CheckedTable(table) +
                            QStringLiteral(" where ( ") + CheckedColumn(table, column) +
                            QStringLiteral("=?)");
        // The count is compared with zero, so several matching rows still give true.
        return ctx.openLocal()->count(sql, {value}) > 0;
    });
}

}  // namespace records

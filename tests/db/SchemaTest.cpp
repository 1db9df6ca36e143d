#include "db/SqliteConnection.h"
#include "support/TestEnv.h"
#include "question/RichTextModel.h"
#include "question/RichTextSanitiser.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Splits on single spaces and skips empty parts, so "a  b" gives two names and an empty string
// gives an empty list.
QStringList split(const char* columns) {
    return QString::fromUtf8(columns).split(u' ', Qt::SkipEmptyParts);
}

QSet<QString> columnsOf(db::Connection& c, const QString& table) {
    QSet<QString> names;
    const db::Rows rows = c.query(QStringLiteral("PRAGMA table_info(") + table + u')');
    for (int i = 0; i < rows.size(); ++i) {
        names.insert(rows.text(i, QStringLiteral("name")));
    }
    return names;
}

}  // namespace

TEST(Schema, EveryTableHasItsColumns) {
    // Shared by the four list tables checked below. 列性质 has these columns plus 得分, so it is
    // checked on its own after the loop.
    const char* list = "编号 名称 英文名 排序 用否 用户号 父关联 父计数 平计数 子计数 释义";
    const struct {
        const char* table;
        const char* columns;
    } tables[] = {
        {"总题库",
         "发表号 试卷号 排序 用户号 表情号 信誉度 发表日期 修改日期 位置 阶段 类别 性质 难度 "
         "近关联 问题 "
         "问TXT 选A 选B 选C 选D 选E 答案 解答 图片 位图 图片2 位图2 答题秒数 修改数 答题数 答对数 "
         "得分数 "
         "上传数 下载数 评价数 评价分 报错人 报错信息 审核员 审核日期 评金员 虚拟金 随机数"},
        {"试卷库",
         "编号 名称 排序 用户号 父关联 位置 阶段 类别 性质 难度 位关联 备注 总题数 知识题数 "
         "判断题数 单选题数 "
         "多选题数 填空题数 解答题数 未审题数 图片题数 修改否 信誉度 虚拟金 上传数 下载数 新建日期 "
         "修改日期 "
         "审核员 审核日期 总分钟数 总得分数"},
        {"用户表",
         "用户号 密码 信誉度 位关联 位置 阶段 类别 性质 难度 排序 考题数 考试分钟 已用分钟 背景色 "
         "试卷号 "
         "总题号 考题号 得分选项 判断题数 单选题数 多选题数 填空题数 解答题数 判断得分 单选得分 "
         "多选得分 "
         "填空得分 解答得分 得分来源 知识选项 附加选项 及格分 中文判题"},
        {"考题库",
         "主键 考类 顺序号 考试人 发表号 性质 正确答案 考试回答 答题秒数 得分数 考试得分 考试时间 "
         "标记人 附加"},
        {"导出库", "用户号 位置 阶段 类别 性质 难度 试卷号 排序 发表号 得分数 虚拟金 随机数"},
        {"格言表", "编号 格言 备注"},
        {"答题记录", "主键 发表号 用户号 答题时间 答对 用时秒数 方式 自评"},
        {"答题汇总", "用户号 发表号 答题数 答对数 总秒数"},
        {"答题日计", "用户号 日期 答题数 答对数 总秒数"},
        {"答题分类", "用户号 维度 编号 答题数 答对数 总秒数"},
        {"错题本", "用户号 发表号 复习次数 间隔天数 易度 到期日 加入时间"},
        {"考试记录", "主键 用户号 交卷时间 考试得分 总分 及格分 题数"},
        {"版本表",
         "软件ID 软件名称 软件显示 英文名称 英文显示 版权人 下载次数 新版号 新版日期 新版说明 "
         "原版号 原版日期 "
         "原版说明 SQL数据库 Sql串地址 链接域名 链接页面 升级地址 备注 本机分钟 本机计数 初用人 "
         "初用日期 前次人 "
         "前次日期 本次人 本次日期 格式串"},
        {"列位置", list},
        {"列阶段", list},
        {"列类别", list},
        {"列难度", list},
    };
    // Built with TestEnv::Data::SchemaOnly, so this test needs only the tables, not their rows.
    TestEnv env(TestEnv::Data::SchemaOnly);
    auto c = env.db();
    for (const auto& t : tables) {
        const QString table = QString::fromUtf8(t.table);
        const QStringList expected = split(t.columns);
        // Comparing sets ignores column order, and it still fails on a missing column as well as
        // on an extra one.
        EXPECT_EQ(columnsOf(*c, table), QSet<QString>(expected.begin(), expected.end())) << t.table;
    }
    // 列性质 is the shared list plus one column, 得分.
    QStringList typeColumns = split(list);
    typeColumns << QStringLiteral("得分");
    EXPECT_EQ(columnsOf(*c, QStringLiteral("列性质")),
              QSet<QString>(typeColumns.begin(), typeColumns.end()));
}

TEST(BaseData, ListsVersionRowUserAndMottos) {
    TestEnv env;
    // Counts only the rows whose 用否 flag is true, not every row in the table.
    EXPECT_EQ(env.scalar(QStringLiteral("SELECT COUNT(*) FROM 列性质 WHERE 用否 = true")).toInt(),
              16);
    EXPECT_EQ(env.scalar(QStringLiteral("SELECT 名称 FROM 列性质 WHERE 编号 = '2'")).toString(),
              QStringLiteral("单选题"));
    // EXPECT_DOUBLE_EQ allows a few ulps of difference, so a stored 5 compares equal whether it
    // reads back as an integer or a real.
    EXPECT_DOUBLE_EQ(
        env.scalar(QStringLiteral("SELECT 得分 FROM 列性质 WHERE 编号 = '15'")).toDouble(), 5.0);
    EXPECT_EQ(env.scalar(QStringLiteral("SELECT COUNT(*) FROM 格言表")).toInt(), 60);
    EXPECT_EQ(env.scalar(QStringLiteral("SELECT COUNT(*) FROM 版本表 WHERE 软件ID = 'QorTiKu100'"))
                  .toInt(),
              1);
    // Qt treats a null QString and an empty one as equal, so this passes whether the password is
    // NULL or ''.
    EXPECT_EQ(
        env.scalar(QStringLiteral("SELECT 密码 FROM 用户表 WHERE 用户号 = '单机用户'")).toString(),
        QString());
    // Child codes extend their parent's code, so prefix filters select whole branches.
    for (const char* table : {"列位置", "列阶段", "列类别", "列难度"}) {
        // "> ''" keeps only rows with a non-empty parent; NULL parents drop out too, because a
        // comparison with NULL is never true.
        const db::Rows rows =
            env.db()->query(QStringLiteral("SELECT 编号, 父关联 FROM ") + QString::fromUtf8(table) +
                            QStringLiteral(" WHERE 父关联 > ''"));
        for (int i = 0; i < rows.size(); ++i) {
            // For example, a parent code "1" admits the child "12", but not the child "21".
            EXPECT_TRUE(rows.text(i, QStringLiteral("编号"))
                            .startsWith(rows.text(i, QStringLiteral("父关联"))))
                << table << " " << qPrintable(rows.text(i, QStringLiteral("编号")));
        }
    }
}

TEST(BaseData, SamplePaperCoversEveryTypeGroup) {
    TestEnv env;
    auto c = env.db();
    const db::Rows paper =
        c->query(QStringLiteral("SELECT * FROM 试卷库 WHERE 编号 = ?"), {samplePaperId()});
    // ASSERT stops the test here, so the read of row 0 below never touches an empty result.
    ASSERT_EQ(paper.size(), 1);
    EXPECT_GE(paper.integer(0, QStringLiteral("总题数")), 40);
    // Each clause is appended after "AND". The picture clause wraps its OR in parentheses, because
    // AND binds tighter than OR and the check would otherwise match any row with a second picture.
    const struct {
        const char* where;
        int atLeast;
    } groups[] = {
        {"性质 = '0'", 1},
        {"性质 = '1'", 1},
        {"性质 IN ('2','4','6')", 1},
        {"性质 IN ('3','5','7')", 1},
        {"性质 IN ('8','10','12')", 1},
        {"性质 IN ('9','11','13')", 1},
        {"性质 = '14'", 1},
        {"性质 = '15'", 1},
        {"(图片 > ' ' OR 图片2 > ' ') AND length(位图) > 100", 3},
    };
    for (const auto& g : groups) {
        EXPECT_GE(c->scalar(QStringLiteral("SELECT COUNT(*) FROM 总题库 WHERE 试卷号 = ? AND ") +
                                QString::fromUtf8(g.where),
                            {samplePaperId()})
                      .toInt(),
                  g.atLeast)
            << g.where;
    }
    const db::Rows questions = c->query(
        QStringLiteral("SELECT 发表号, 问题, 选A, 解答, 问TXT FROM 总题库 WHERE 试卷号 = ?"),
        {samplePaperId()});
    for (int i = 0; i < questions.size(); ++i) {
        const QString id = questions.text(i, QStringLiteral("发表号"));
        // Question keys start with their paper's id, which the editing tests' questionKey relies
        // on.
        EXPECT_TRUE(id.startsWith(samplePaperId())) << qPrintable(id);
        EXPECT_GT(questions.text(i, QStringLiteral("解答")).size(), 0) << qPrintable(id);
        // Stored texts are already in the compact form.
        for (const char* column : {"问题", "选A", "解答"}) {
            const QString stored = questions.text(i, QString::fromUtf8(column));
            // Stored text must be a fixed point of sanitize: sanitising it again changes nothing.
            EXPECT_EQ(richtext::sanitize(stored), stored) << qPrintable(id) << column;
        }
        EXPECT_EQ(questions.text(i, QStringLiteral("问TXT")),
                  richtext::toPlainText(questions.text(i, QStringLiteral("问题"))));
    }
}

// The target folder name holds a space. QProcess passes it as one argument, so the tool must
// accept such a path as given.
TEST(AdminTool, InitDbMakesAProgramFolder) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("new folder"));
    QProcess admin;
    admin.start(QStringLiteral(LANVIK_ADMIN), {QStringLiteral("init-db"), target});
    // waitForFinished returns false on a timeout of 60 s or a failed start, and the ASSERT then
    // ends the test before the exit code is read.
    ASSERT_TRUE(admin.waitForFinished(60000));
    // On failure, the tool's standard error is printed with the message.
    EXPECT_EQ(admin.exitCode(), 0) << admin.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo(QDir(target).filePath(QStringLiteral("Marnel.mdb"))).isFile());
    EXPECT_TRUE(QFileInfo(QDir(target).filePath(QStringLiteral("TkPicS"))).isDir());
    EXPECT_TRUE(QFileInfo(QDir(target).filePath(QStringLiteral("KsPicS"))).isDir());
    // A second run refuses to overwrite the database.
    admin.start(QStringLiteral(LANVIK_ADMIN), {QStringLiteral("init-db"), target});
    ASSERT_TRUE(admin.waitForFinished(60000));
    // Any nonzero exit code passes; the test does not check which error occurred.
    EXPECT_NE(admin.exitCode(), 0);
}

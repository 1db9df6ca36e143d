/*
 * Tests how record keys are built. StampPrefix joins a trimmed user id, cut to 8 characters, with
 * K, the two-digit year, and month, day and hour each compressed to one character. NewPaperId
 * appends a two-digit number per hour, and NewQuestionId appends a four-digit number inside the
 * paper or uses a minute-and-second stamp. NewFallbackQuestionId adds a two-digit sequence to that
 * stamp, and ObtainQuestionKey turns to it when a key is taken or the paper is full.
 * RenameQuestionKey moves a question key along with the rows that refer to it.
 */
#include "records/RecordIds.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

// 2026-12-03 23:15:07, the test clock, as the standalone user's key prefix.
const QString standalonePrefix = QStringLiteral("单机用户K26C3N");

class RecordIds : public ::testing::Test {
protected:
    TestEnv env{TestEnv::Data::SchemaOnly};

    void addPaper(const QString& id) {
        env.exec(QStringLiteral("INSERT INTO 试卷库 (编号, 用户号) VALUES (?, 'x')"), {id});
    }
    void addQuestion(const QString& id, const QString& paper) {
        env.exec(QStringLiteral("INSERT INTO 总题库 (发表号, 试卷号) VALUES (?, ?)"), {id, paper});
    }
    // Fills a paper with questions n = 1..count keyed paper & "0000"-formatted n.
    void fillPaper(const QString& paper, int count) {
        // The recursive CTE yields 1 to count, so even 9999 rows go in with one statement.
        env.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                "WHERE i < ?) INSERT INTO 总题库 (发表号, 试卷号) "
                                "SELECT ? || printf('%04d', i), ? FROM n"),
                 {count, paper, paper});
    }
    qint64 rows(const QString& table) {
        // The argument is spliced after FROM, so a caller can append a WHERE clause to it.
        return env.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
    }
};

}  // namespace

TEST(CompressDigit, MapsNumbersToOneCharacterWithoutO) {
    // Only exact one- or two-digit forms of 0 to 34 map: 0 to 9 stay digits, and 10 upward run
    // through the letters without O, so 23 is N, 24 is P and 34 is Z. Anything else gives Z as
    // well, including empty, three digits, a space, a sign or a letter.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"0", "0"},  {"00", "0"}, {"1", "1"},   {"07", "7"}, {"9", "9"},  {"10", "A"},
                 {"12", "C"}, {"23", "N"}, {"24", "P"},  {"26", "R"}, {"33", "Y"}, {"34", "Z"},
                 {"99", "Z"}, {"", "Z"},   {"007", "Z"}, {" 7", "Z"}, {"-1", "Z"}, {"1a", "Z"}};
    for (const auto& c : cases) {
        EXPECT_EQ(records::CompressDigit(QString::fromUtf8(c.in)), QString::fromUtf8(c.out))
            << "input \"" << c.in << '"';
    }
}

TEST(StampPrefix, TrimsAndCutsTheUserIdAndCompressesTheDate) {
    // The id is trimmed and cut to 8 characters, followed by K, the year and the compressed month,
    // day and hour. Month 12 gives C and hour 23 gives N, and an empty id leaves just the stamp.
    const struct {
        const char* user;
        QDateTime at;
        const char* prefix;
    } cases[] = {
        {"单机用户", QDateTime(QDate(2026, 12, 3), QTime(23, 59, 59)), "单机用户K26C3N"},
        {"  li ", QDateTime(QDate(2000, 1, 1), QTime(0, 0)), "liK00110"},
        {"abcdefghijk", QDateTime(QDate(2026, 10, 31), QTime(9, 5)), "abcdefghK26AW9"},
        {"很长的用户名字九个", QDateTime(QDate(2026, 2, 28), QTime(12, 0)),
         "很长的用户名字九K262TC"},
        {"", QDateTime(QDate(2026, 12, 3), QTime(23, 0)), "K26C3N"},
    };
    for (const auto& c : cases) {
        const QString prefix = records::StampPrefix(QString::fromUtf8(c.user), c.at);
        EXPECT_EQ(prefix, QString::fromUtf8(c.prefix)) << "user \"" << c.user << '"';
        // 8 id characters, K and five stamp characters make 14 at most.
        EXPECT_LE(prefix.size(), 14);
    }
}

TEST_F(RecordIds, NewPaperIdCountsThisHoursPapersOfTheUser) {
    // With no paper this hour, numbering starts at 01.
    EXPECT_EQ(records::NewPaperId(env.ctx, QStringLiteral("单机用户")), standalonePrefix + "01");

    addPaper(standalonePrefix + "01");
    addPaper(standalonePrefix + "03");
    addPaper(QStringLiteral("单机用户K26C3M01"));  // the hour before
    // Two papers this hour: numbering goes on after them, and 03 is taken.
    EXPECT_EQ(records::NewPaperId(env.ctx, QStringLiteral("单机用户")), standalonePrefix + "04");
    // Successful numbering shows no dialog.
    EXPECT_TRUE(env.dialogs.shown.isEmpty());
}

TEST_F(RecordIds, NewPaperIdStopsAfter99PapersAnHour) {
    for (int n = 1; n <= 99; ++n) {
        addPaper(standalonePrefix + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
    }
    // With all 99 numbers of the hour taken, the id is empty and one dialog is shown instead.
    EXPECT_EQ(records::NewPaperId(env.ctx, QStringLiteral("单机用户")), QString());
    ASSERT_EQ(env.dialogs.shown.size(), 1);
    EXPECT_EQ(env.dialogs.shown[0].text,
              QStringLiteral("每小时最多可发布99套试卷，请过后再发布！"));
    EXPECT_EQ(env.dialogs.shown[0].title, QStringLiteral("试卷数超标："));
}

TEST_F(RecordIds, NewPaperIdTakesQuotesAndWildcardsInTheUserIdLiterally) {
    // Unescaped, "a%" and "a_" would count both of these papers as their own.
    addPaper(QStringLiteral("aXK26C3N01"));
    addPaper(QStringLiteral("aYK26C3N02"));
    EXPECT_EQ(records::NewPaperId(env.ctx, QStringLiteral("a%")), QStringLiteral("a%K26C3N01"));
    EXPECT_EQ(records::NewPaperId(env.ctx, QStringLiteral("a_")), QStringLiteral("a_K26C3N01"));

    // A broken quote would count nothing and hand out 01.
    addPaper(QStringLiteral("o'K26C3N02"));
    // One paper this hour would give 02, which is taken, so 03 comes back; NewPaperId inserts
    // nothing, as the unchanged row count shows.
    EXPECT_EQ(records::NewPaperId(env.ctx, QStringLiteral("o'")), QStringLiteral("o'K26C3N03"));
    EXPECT_EQ(rows(QStringLiteral("试卷库")), 3);
}

TEST_F(RecordIds, NewQuestionIdNumbersInsideThePaper) {
    const QString paper = standalonePrefix + "01";
    fillPaper(paper, 3);
    // Three questions give the count plus one, 0004.
    EXPECT_EQ(records::NewQuestionId(env.ctx, QStringLiteral("单机用户"), paper), paper + "0004");

    // 0003 was deleted and 0004 re-imported: three questions, 0004 taken, 0005 next.
    env.exec(QStringLiteral("DELETE FROM 总题库 WHERE 发表号 = ?"), {paper + "0003"});
    addQuestion(paper + "0004", paper);
    EXPECT_EQ(records::NewQuestionId(env.ctx, QStringLiteral("单机用户"), paper), paper + "0005");

    // Spaces around the paper id are trimmed before numbering.
    EXPECT_EQ(records::NewQuestionId(env.ctx, QStringLiteral("单机用户"), "  " + paper + " "),
              paper + "0005");
}

TEST_F(RecordIds, NewQuestionIdUsesATimeStampForKeysOfAnotherLength) {
    const QString stampKey = standalonePrefix + "1507";
    // Paper ids of 9 and 16 characters get four digits appended, while 8, 17 and empty get the
    // stamp key: the prefix plus the clock's minute and second.
    const struct {
        const char* paper;
        QString key;
    } cases[] = {
        {"12345678", stampKey},
        {"123456789", QStringLiteral("1234567890001")},
        {"1234567890123456", QStringLiteral("12345678901234560001")},
        {"12345678901234567", stampKey},
        {"", stampKey},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            records::NewQuestionId(env.ctx, QStringLiteral("单机用户"), QString::fromUtf8(c.paper)),
            c.key)
            << "paper \"" << c.paper << '"';
    }
}

TEST_F(RecordIds, NewQuestionIdStopsAt9999Questions) {
    const QString paper = standalonePrefix + "01";
    fillPaper(paper, 9999);
    // With 9999 questions no number is left, so the key is empty and one dialog is shown.
    EXPECT_EQ(records::NewQuestionId(env.ctx, QStringLiteral("单机用户"), paper), QString());
    ASSERT_EQ(env.dialogs.shown.size(), 1);
    EXPECT_EQ(env.dialogs.shown[0].text,
              QStringLiteral("每套试卷中最多可发布9999道试题，请更换试卷后再发布！"));
    EXPECT_EQ(env.dialogs.shown[0].title, QStringLiteral("试题数超标："));
}

TEST_F(RecordIds, NewQuestionIdTakesQuotesAndWildcardsInThePaperIdLiterally) {
    const QString paper = QStringLiteral("o'%K26C3N01");
    addQuestion(paper + "0001", paper);
    addQuestion(QStringLiteral("oXYK26C3N010001"), QStringLiteral("oXYK26C3N01"));
    // The quote and percent of the paper id match literally, so oXY's question is not counted and
    // 0002 follows 0001.
    EXPECT_EQ(records::NewQuestionId(env.ctx, QStringLiteral("o'%"), paper), paper + "0002");
    EXPECT_EQ(rows(QStringLiteral("总题库")), 2);
}

TEST_F(RecordIds, FallbackKeysCountWithinOneSecondAndStopAt99) {
    const QString stamp = standalonePrefix + "1507";
    // Within one clock second the two-digit sequence counts up from 00.
    EXPECT_EQ(records::NewFallbackQuestionId(env.ctx, QStringLiteral("单机用户")), stamp + "00");
    EXPECT_EQ(records::NewFallbackQuestionId(env.ctx, QStringLiteral("单机用户")), stamp + "01");

    env.clock.advanceSeconds(1);
    // A new second starts the sequence at 00 again.
    EXPECT_EQ(records::NewFallbackQuestionId(env.ctx, QStringLiteral("单机用户")),
              standalonePrefix + "150800");

    QString last;
    // 120 more calls in the same second end at 99: the sequence stops there instead of wrapping,
    // and FallbackSeq holds 99.
    for (int i = 0; i < 120; ++i) {
        last = records::NewFallbackQuestionId(env.ctx, QStringLiteral("单机用户"));
    }
    EXPECT_EQ(last, standalonePrefix + "150899");
    EXPECT_EQ(env.ctx.state.FallbackSeq, 99);
}

TEST_F(RecordIds, ObtainQuestionKeyFallsBackUntilTheKeyIsFree) {
    env.ctx.state.CurrentUser.UserId = QStringLiteral("单机用户");
    const QString paper = standalonePrefix + "01";
    fillPaper(paper, 2);
    EXPECT_EQ(records::ObtainQuestionKey(env.ctx, paper), paper + "0003");

    // Keys of an 8-character paper are time stamps: the second one in the same second
    // needs the fallback sequence.
    const QString stampKey = standalonePrefix + "1507";
    EXPECT_EQ(records::ObtainQuestionKey(env.ctx, QStringLiteral("12345678")), stampKey);
    addQuestion(stampKey, QStringLiteral("12345678"));
    addQuestion(stampKey + "00", QStringLiteral("12345678"));
    EXPECT_EQ(records::ObtainQuestionKey(env.ctx, QStringLiteral("12345678")), stampKey + "01");
}

TEST_F(RecordIds, ObtainQuestionKeyOfAFullPaperIsAFallbackKey) {
    env.ctx.state.CurrentUser.UserId = QStringLiteral("单机用户");
    const QString paper = standalonePrefix + "01";
    fillPaper(paper, 9999);
    // A full paper shows its dialog once, then falls back to the stamp with sequence 00.
    EXPECT_EQ(records::ObtainQuestionKey(env.ctx, paper), standalonePrefix + "150700");
    EXPECT_EQ(env.dialogs.shown.size(), 1);
}

TEST_F(RecordIds, RenameQuestionKeyMovesTheQuestionAndWhatPointsAtIt) {
    addQuestion(QStringLiteral("P0001"), QStringLiteral("P"));
    env.exec(QStringLiteral("INSERT INTO 用户表 (用户号, 总题号) VALUES ('u', 'P0001')"));
    env.exec(QStringLiteral("INSERT INTO 考题库 (发表号) VALUES ('P0001')"));
    env.exec(QStringLiteral("INSERT INTO 导出库 (发表号) VALUES ('P0001')"));
    env.ctx.state.CurrentUser.QuestionId = QStringLiteral("P0001");

    // The rename reaches 总题库, the 总题号 of 用户表, 考题库, 导出库 and the in-memory CurrentUser.QuestionId.
    ASSERT_TRUE(records::RenameQuestionKey(env.ctx, QStringLiteral("P0001"), QStringLiteral("N1")));
    for (const QString& sql :
         {QStringLiteral("SELECT 发表号 FROM 总题库"), QStringLiteral("SELECT 总题号 FROM 用户表"),
          QStringLiteral("SELECT 发表号 FROM 考题库"),
          QStringLiteral("SELECT 发表号 FROM 导出库")}) {
        EXPECT_EQ(env.scalar(sql).toString(), QStringLiteral("N1")) << sql.toStdString();
    }
    EXPECT_EQ(env.ctx.state.CurrentUser.QuestionId, QStringLiteral("N1"));

    // No question of that key: nothing changes, not even the references.
    env.exec(QStringLiteral("UPDATE 考题库 SET 发表号 = 'gone'"));
    // The outcome is NotFound, and the 考题库 row still reading gone shows the references were left
    // alone.
    EXPECT_EQ(
        records::RenameQuestionKey(env.ctx, QStringLiteral("gone"), QStringLiteral("N2")).kind(),
        app::Outcome::Kind::NotFound);
    EXPECT_EQ(env.scalar(QStringLiteral("SELECT 发表号 FROM 考题库")).toString(),
              QStringLiteral("gone"));
    // A key taken already: the database refuses and nothing changes.
    addQuestion(QStringLiteral("P0002"), QStringLiteral("P"));
    EXPECT_FALSE(
        records::RenameQuestionKey(env.ctx, QStringLiteral("P0002"), QStringLiteral("N1")));
    // The P0002 row is still there under its old key.
    EXPECT_EQ(rows(QStringLiteral("总题库 WHERE 发表号 = 'P0002'")), 1);
}

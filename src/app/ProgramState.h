#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <array>

// The process-wide record of plain fields that windows and operations share. Field names
// follow the names the rest of the program uses for them.
namespace app {

// "2010-1-1" is the date that means never.
inline QDateTime neverDate() {
    return QDateTime(QDate(2010, 1, 1), QTime(0, 0));
}

struct CurrentUserRecord {
    QString UserId;
    QString Password;
    int Credibility = 1;
    QString PosLink;
    QString LocationFilter, StageFilter, CategoryFilter, TypeFilter, DifficultyFilter;
    QString LocationName, StageName, CategoryName, TypeName, DifficultyName;
    long StudyOrder = 0;
    long TestQuestionCount = 100;
    long TestMinutes = 90;
    long UsedMinutes = 0;
    int BackColor = 0;
    QString PaperId;
    QString ExamItemId;
    QString QuestionId;
    float ScoreOption = 0;
    // The pass mark of a practice test on the hundred-point scale (用户表.及格分).
    double PassMark = 60;
    // Typed answers are checked the Chinese-aware way (用户表.中文判题); exactly when false.
    bool ChineseAnswerCheck = false;
};

// The server's row of the logged-in user. Password is the one typed at the login, kept in
// memory for this run only (the server never returns one).
struct RemoteUserRecord {
    QString UserId;
    QString Password;
    int Credibility = 0;
    QString PosLink;
    QString Location, Stage, Category, Type, Difficulty;
    double VirtualGold = 0;
    double Points = 0;
    QDateTime JoinDate = neverDate();
    // The previous login, as read before this one.
    QDateTime LoginDate = neverDate();
};

struct CurrentPaperRecord {
    long Order = 0;
    QString Id, Name, UserId, ParentLink;
    QString Location, Stage, Category, Type, Difficulty;
    QString PosLink, Note;
    long TotalCount = 0, KnowledgeCount = 0, TrueFalseCount = 0, SingleCount = 0;
    long MultipleCount = 0, BlankCount = 0, AnswerCount = 0, UnreviewedCount = 0;
    long PictureCount = 0;
    bool Modifiable = false;
    int Credibility = 0;
    int VirtualGold = 0;
    long UploadCount = 0, DownloadCount = 0;
    QDateTime CreatedDate = neverDate(), ModifiedDate = neverDate();
    QString Reviewer;
    QDateTime ReviewDate = neverDate();
};

struct VersionInfoRecord {
    QString SoftwareId, SoftwareName, SoftwareDisplay, EnglishName, EnglishDisplay;
    QString RightsHolder;
    long DownloadTimes = 0;
    float NewVersion = 1.0f;
    QDateTime NewVersionDate = neverDate();
    QString ScrambledServerPassword;
    float OldVersion = 1.0f;
    QDateTime OldVersionDate = neverDate();
    QString OwnServerAddress, SqlDatabase, SqlAddress, LinkDomain, LinkPage, UpgradeAddress;
    QString Note;
    long LocalMinutes = 0, LocalCount = 0;
    QString FirstUser;
    QDateTime FirstDate = neverDate();
    QString PreviousUser;
    QDateTime PreviousDate = neverDate();
    QString ThisUser;
    QDateTime ThisDate = neverDate();
    QString FormatString;
};

// The six item groups of an exam set, in the order the category and the reports list them:
// knowledge (type 0), true/false (1), single choice (2..7), multiple choice (8..13), fill-in
// (14), written answer (15).
enum class ExamGroup { Knowledge = 0, TrueFalse, Single, Multiple, Blank, Written };
constexpr int examGroupCount = 6;

// The row of 考类表 that names a category's question rule, counts and points.
struct ExamCategoryRecord {
    QString Name;          // 考类
    QString Organisation;  // 单位
    QString Selection;     // 选择串
    QString Condition;     // 条件串, in the program's dialect
    QString Ordering;      // 排序串
    QString Note;          // 说明
    int TotalCount = 60;
    // Items per group (知识题数 … 解答题数) and the points of one item (知识题分 … 解答题分).
    std::array<int, examGroupCount> Counts{0, 10, 20, 15, 10, 5};
    std::array<float, examGroupCount> Points{0.5f, 1.0f, 1.0f, 2.0f, 2.0f, 5.0f};
    float MultipleHalf = 0.5f;  // 多选半分
    int Minutes = 90;           // 总分钟数

    int count(ExamGroup g) const { return Counts[static_cast<size_t>(g)]; }
    float points(ExamGroup g) const { return Points[static_cast<size_t>(g)]; }
};

// Items and right answers of one group, or of the whole set.
struct ExamTally {
    int Items = 0;
    int Right = 0;
};

// An examinee's row of 考生表. The password is never read back: the server keeps only its
// hash and tells whether one is set.
struct ExamineeFields {
    QString Examinee;  // 考试人
    bool HasPassword = false;
    QString Name, Department, Phone;  // 姓名, 部门, 电话
    QDateTime SetupDate = neverDate(), ExamDate = neverDate(), ValidDate = neverDate();
    bool Finished = false;  // 考毕否
    float Percent = 0;      // 百分分
    float TotalPoints = 0;  // 总题分
    int LoginCount = 0;     // 登录次数
    int ExamMinutes = 0;    // 考试分钟
    int UsedMinutes = 0;    // 已用分钟
    int Rank = 0;           // 考类排名
    std::array<ExamTally, examGroupCount> Groups{};
    ExamTally Total;  // 总题数, 总对数
};

// One of the five list tables, rows in use in display order.
struct ListTable {
    long Count = 1;
    QList<QString> Codes{QString()};
    QList<QString> Names{QString()};
    QList<QString> Parents{QString()};
    QList<long> ChildCounts{0};

    void resize(long count);
};

enum class ListKind { Location = 0, Stage, Category, Type, Difficulty };
constexpr int listKindCount = 5;
QString listTableName(ListKind kind);
constexpr std::array<ListKind, listKindCount> allListKinds{
    ListKind::Location, ListKind::Stage, ListKind::Category, ListKind::Type, ListKind::Difficulty};

// Entry 0 is a placeholder; entries 1..Count are the papers in display order.
struct PaperListRecord {
    long Count = 0;
    QList<QString> Ids{QString()};
    QList<QString> Names{QString()};
    QList<long> Totals{0};
};

struct ProgramState {
    // Paths and connections. Directories end with "/".
    QString AppDir;
    QString QuestionPictureDir;
    QString ExamPictureDir;
    QString TempPictureFile1;
    QString TempPictureFile2;
    QString DatabasePath;
    QString DatabasePassword;
    QString LocalConnectionString;
    QString RemoteConnectionPrimary;
    QString RemoteConnectionFallback;
    QString RemoteConnectionString;
    QString RemoteConnectionDefault1;
    QString RemoteConnectionDefault2;
    bool RemoteLoggedIn = false;
    // Session token of the remote login; the server decides every right from it. Empty
    // without a login; choosing another server drops it.
    QString RemoteSession;
    // Who the session belongs to and the password typed at its login, kept in memory for
    // this run only, so that an expired session is renewed without asking again.
    QString RemoteSessionUser;
    QString RemoteSessionPassword;
    RemoteUserRecord RemoteUser;
    QDateTime ServerNow;
    float ServerVerVb6 = 0;
    float ServerVerSql = 0;
    QString RemoteOpenFailMessage;
    QDate StartDate;
    float ProgramVersion = 0;

    CurrentUserRecord CurrentUser;
    CurrentPaperRecord CurrentPaper;
    VersionInfoRecord VersionInfo;
    std::array<ListTable, listKindCount> Lists;
    // Points per question-type code (性质 0..15); start-up fills in the question model's
    // defaults (question::DefaultTypePoints).
    std::array<float, 16> TypeScores{};
    PaperListRecord PaperList;

    QString StudySql;
    QString StudyCaption;
    // The mode of the last study start ("顺序学习", "随机学习", "错题复习" …): the answer
    // history records it, and random study draws its order from it.
    QString StudyModeName;

    // Fallback question keys (see keys).
    QString LastFallbackStamp;
    long FallbackSeq = 0;

    // Networked exam state, cleared at start.
    bool ExamLoginPassed = false;
    // Exam token of the examinee login, bound to one category and examinee.
    QString ExamSession;
    // The category, examinee and password of that login, for renewing the token.
    QString ExamSessionCategory;
    QString ExamSessionExaminee;
    QString ExamSessionPassword;
    // The category and the examinee the exam windows work on.
    ExamCategoryRecord ExamCategory;
    ExamineeFields ExamineeRecord;

    ListTable& list(ListKind kind) { return Lists[static_cast<size_t>(kind)]; }
    const ListTable& list(ListKind kind) const { return Lists[static_cast<size_t>(kind)]; }
};

}  // namespace app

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

    ListTable& list(ListKind kind) { return Lists[static_cast<size_t>(kind)]; }
    const ListTable& list(ListKind kind) const { return Lists[static_cast<size_t>(kind)]; }
};

}  // namespace app

#pragma once

#include "app/Context.h"
#include "question/ExamItem.h"

#include <QList>
#include <QString>

#include <optional>

// The logged-in examinee's exam on the server, through his exam token: starting it with his
// details, reading his items, answering one (the server scores it), pausing, and fetching a
// question picture. Failures of the line are told to the caller, never shown here, so that
// the exam window decides how to keep an answer that did not arrive.
namespace netexam {

using app::Context;
using practice::ExamItem;

// Starts the exam: the server completes the details still too short and counts the login.
// 1 done, 0 a detail is still too short, -1 no live token, -2 the server could not be asked
// (RemoteOpenFailMessage shown).
int BeginExam(Context& ctx, const QString& name, const QString& department, const QString& phone);

// The examinee's items in set order, at most his 总题数; the right answers and explanations
// only after submission. nullopt when the server could not be asked (nothing shown).
std::optional<QList<ExamItem>> LoadExamItems(Context& ctx);

// The server's verdict on one answer.
enum class AnswerVerdict {
    Accepted,     // stored and scored
    NotHis,       // the item is not in the examinee's set
    NoSession,    // the token was refused even after a new login
    Submitted,    // the exam was submitted already
    TimeUp,       // the minutes allowed are used up
    Closed,       // the category's scheduled window has closed: the exam ended
    Unreachable,  // the server could not be asked: the answer did not arrive
};
// Sends the answer of the item `key` (主键 of 考题库). Sending the same answer twice is
// harmless: the server stores it again.
AnswerVerdict SendAnswer(Context& ctx, qint64 key, const QString& answer);

// The heartbeat of the open exam window without a message: the used minutes the server
// counted, or nullopt when it could not be asked or refused the token. The record takes the
// server's count.
std::optional<int> ExamHeartbeat(Context& ctx);

// Pause (封卷): the server counts the time up to now and the started minute and stops the
// clock. The used minutes, or nullopt (RemoteOpenFailMessage shown).
std::optional<int> PauseExam(Context& ctx);

// Copies picture `which` of a question of the examinee's set into ExamPictureDir +
// "MyTempTu." + the picture name's last three characters (the folder made when missing) and
// returns that file; "" when the question has no such picture or it cannot be fetched.
// FetchExamPicture then StoreExamPicture.
QString LoadExamPicture(Context& ctx, const QString& questionId, const QString& pictureName,
                        int which);
// The bytes of picture `which` (1 or 2) of a question of the examinee's set: empty when it
// has none, nullopt when the server could not be asked (nothing shown).
std::optional<QByteArray> FetchExamPicture(Context& ctx, const QString& questionId, int which);
// Writes fetched bytes where LoadExamPicture puts them and returns the file; "" when there
// are none (a stale picture of another question is removed) or they cannot be written.
QString StoreExamPicture(const QString& folder, const QString& pictureName,
                         const QByteArray& bytes);

}  // namespace netexam

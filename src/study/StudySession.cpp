/*
 * Walks the study set one question at a time for the study view. Every move goes through the
 * keyset cursor and then load(). load() copies the current row into question_, clears any pending
 * self-grade and restarts the answer timer. judge() checks an answer, writes the statistics and
 * the answer history, and may store that wrong answer so gradeSelfRight() can use it once.
 */
#include "study/StudySession.h"

#include "question/QuestionType.h"
#include "study/StudyView.h"
#include "records/AnswerHistory.h"
#include "records/AnswerStats.h"
#include "records/StudySet.h"

namespace study {

namespace {

// The option column names in order, so option i is read from kOptionColumns[i].
const char* const kOptionColumns[question::kMaxOptions] = {"选A", "选B", "选C", "选D", "选E"};

}  // namespace

StudySession::StudySession(Context& ctx) : ctx_(ctx), cursor_(ctx.openLocal(), ctx.state.StudySql) {
    if (ShuffledMode(ctx.state.StudyModeName)) {
        // Shuffling happens before moveFirst, so the first question shown comes from the shuffled
        // order.
        cursor_.shuffleKeys([&ctx] { return ctx.random.uniform(); });
    }
    cursor_.moveFirst();
    load();
}

void StudySession::load() {
    // Everything is reset before the row check, so an empty set or a position off the rows shows
    // an empty question with no stale self-grade. shownAt_ is the start of the answer time that
    // judge records.
    question_ = StudyQuestion{};
    selfGradable_.reset();
    shownAt_ = ctx_.clock.now();
    if (!onRow()) {
        return;
    }
    const db::Rows& rows = cursor_.current();
    if (rows.isEmpty()) {
        // The row went away since the keys were read; show an empty question.
        question_.id = cursor_.currentKey().toString();
        return;
    }
    // Every field comes from row 0 of the current key's rows.
    auto text = [&rows](const char* column) { return rows.text(0, QString::fromUtf8(column)); };
    question_.id = text("发表号");
    question_.owner = text("用户号");
    question_.paperId = text("试卷号");
    question_.typeText = text("性质");
    question_.type = question::TypeCode(question_.typeText);
    question_.question = text("问题");
    for (int i = 0; i < question::kMaxOptions; ++i) {
        question_.options[static_cast<size_t>(i)] = text(kOptionColumns[i]);
    }
    question_.picture = text("图片");
    question_.picture2 = text("图片2");
    question_.answer = text("答案");
    question_.explanation = text("解答");
    question_.location = text("位置");
    question_.stage = text("阶段");
    question_.category = text("类别");
    // typeCode is given the same text as typeText.
    question_.typeCode = question_.typeText;
    question_.difficulty = text("难度");
    question_.page = static_cast<long>(rows.integer(0, QStringLiteral("下载数")));
    question_.right = static_cast<long>(rows.integer(0, QStringLiteral("答对数")));
    question_.attempts = static_cast<long>(rows.integer(0, QStringLiteral("答题数")));
}

bool StudySession::next(long typedNumber) {
    const long n = ClampJump(typedNumber, count());
    // Typing the current number steps forward one question, and any other number jumps. On
    // question 3 of 10, typing 3 goes to 4, typing 7 goes to 7, and typing 50 is clamped to 10.
    if (n == position()) {
        if (!cursor_.eof()) {
            cursor_.moveNext();
        }
    } else {
        cursor_.moveTo(n);
    }
    bool wrapped = false;
    // Moving past the last question wraps to the first and reports it. An empty set never wraps.
    if (cursor_.eof() && count() > 0) {
        wrapped = true;
        cursor_.moveFirst();
    }
    load();
    return wrapped;
}

void StudySession::first() {
    cursor_.moveFirst();
    load();
}

void StudySession::last() {
    cursor_.moveLast();
    load();
}

bool StudySession::previous() {
    if (!cursor_.bof()) {
        cursor_.movePrevious();
    }
    // Calling this on the first question steps onto bof, returns to the first question and returns
    // true.
    const bool passed = cursor_.bof();
    if (passed) {
        cursor_.moveFirst();
    }
    load();
    return passed;
}

Verdict StudySession::judge(const question::OptionMarks& marks, const QString& typed) {
    Verdict v;
    v.chosen = question::ChosenLetters(marks);
    v.typed = question::NormaliseAnswer(typed, question::kStudyTyped);
    // The user's setting chooses between the Chinese comparison and the exact one.
    v.right = question::IsAnswerRight(question_.type, v.chosen, v.typed, question_.answer,
                                      ctx_.state.CurrentUser.ChineseAnswerCheck
                                          ? question::AnswerComparison::Chinese
                                          : question::AnswerComparison::Exact);
    // Statistics are written for right and wrong answers alike. counted only says whether the
    // write succeeded.
    v.counted =
        records::UpdateAnswerStats(ctx_, ctx_.state.DatabasePath, ctx_.state.DatabasePassword,
                                   QStringLiteral("总题库"), question_.id, v.right)
            .ok();
    const QDateTime now = ctx_.clock.now();
    const records::AnswerEvent event{question_.id,
                                     ctx_.state.CurrentUser.UserId,
                                     now,
                                     v.right,
                                     static_cast<int>(shownAt_.secsTo(now)),
                                     question::DefaultTypeSeconds(question_.type),
                                     ctx_.state.StudyModeName};
    const auto recorded = records::RecordAnswerKept(ctx_, event);
    // The reset comes first, so judging the same question again never leaves an earlier answer
    // open to a self-grade.
    selfGradable_.reset();
    // A self-grade is offered only for a wrong answer to a type without options, and only when the
    // history returned a record.
    if (!v.right && !question::OffersOptions(question_.type) && recorded) {
        selfGradable_ = Judged{event, *recorded};
        v.selfCheck = true;
    }
    return v;
}

bool StudySession::gradeSelfRight() {
    if (!selfGradable_) {
        return false;
    }
    const bool done =
        records::SelfGradeRight(ctx_, selfGradable_->event, selfGradable_->recorded).ok();
    // Cleared whether or not the grade succeeded, so each judged answer can be self-graded at most
    // once.
    selfGradable_.reset();
    return done;
}

bool StudySession::markDifficult() {
    return records::ResetQuestionStats(ctx_, question_.id).ok();
}

}  // namespace study

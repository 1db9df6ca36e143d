#pragma once

#include "app/Context.h"
#include "transfer/QuestionReader.h"

#include <functional>
#include <vector>

// Appending the questions of a question file to the current paper.
namespace transfer {

// A file may bring at most this many questions, and a paper hold at most kMaxPaperQuestions.
constexpr int kMaxImportQuestions = 1500;
constexpr long kMaxPaperQuestions = 9000;

// The four check boxes of the import window.
struct ImportOptions {
    bool preferFour = false;       // CheckGeShi "优先2*2格式"
    bool keepNumbers = false;      // CheckBianHao "附带试题编号"
    bool leadingBlankLine = true;  // CheckKongHang "内容前加空行"
    bool withExplanation = true;   // CheckJieDa "附带解答"
};

// One question on its way into 总题库, as plain texts; the save turns them into rich text.
struct StagedQuestion {
    int type = 0;
    QString question;
    QString options[5];
    QString explanation;
    QString searchText;  // TextNeiRong: everything without blanks and line breaks
    QString answer;
    long pageReference = 0;
    QByteArray picture;  // stored as the first picture when not empty
    QString pictureType;
};

// Steps 2..5 of the import of one parsed question: number, leading line, explanation, the
// search text, the answer and page reference.
StagedQuestion StageQuestion(const ParsedQuestion& parsed, const ImportOptions& options);

enum class ImportOutcome { Refused, Declined, Imported, Failed };

struct ImportReport {
    ImportOutcome outcome = ImportOutcome::Refused;
    int count = 0;     // questions in the file
    int failures = 0;  // questions that could not be saved
};

// Called after each question with the number done so far and the total.
using ImportProgress = std::function<void(int done, int total)>;

// The whole import of the file at `path` into the current paper (CurrentUser.PaperId), with
// every check, question and report through ctx.dialogs. All questions are written in one
// transaction, each under a savepoint: a question that cannot be saved is reported and
// skipped, and a crash leaves the paper as it was.
ImportReport ImportQuestions(app::Context& ctx, const QString& path, const ImportOptions& options,
                             const ImportProgress& progress = {});

// Appends questions that were read and checked elsewhere (the smart import) to the current
// paper: the paper's checks, the limits, one transaction and the report as above, without
// the file's checks and the confirmation (the caller asked already).
ImportReport ImportStagedQuestions(app::Context& ctx, const std::vector<StagedQuestion>& staged,
                                   const ImportProgress& progress = {});

// The example question file that comes with the program (every type the import reads, in
// the file format), as a resource; the help walks through it.
QString ExampleQuestionFile();
// Writes a copy of the example to `path`, replacing the file there; false when it cannot be
// written.
bool SaveExampleQuestionFile(const QString& path);

}  // namespace transfer

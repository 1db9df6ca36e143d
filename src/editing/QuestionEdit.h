#pragma once

#include "app/Context.h"
#include "records/EditSet.h"

#include <QString>
#include <QStringList>

#include <memory>

// The question editor's operations on the rows of 总题库 of one paper (or one question):
// opening the set, adding with the paper's defaults, saving with its checks and
// normalisations, deleting after two confirmations, and the answer rules per type.
namespace editing {

// The columns the editor reads and writes, in order (the pictures' bytes are not among them).
const QStringList& QuestionColumns();

// Rich text that the answer of a knowledge item leads to.
QString KnowledgeOptionText();
// Limit of a rich-text box, in characters of plain text.
constexpr int kMaxRichTextLength = 20000;

// Paper mode: the questions of `paperId` in order. Single mode: the one question.
std::unique_ptr<EditSet> OpenPaperQuestions(Context& ctx, const QString& paperId);
std::unique_ptr<EditSet> OpenSingleQuestion(Context& ctx, const QString& questionId);

// The answer list of a type and the answer kept or put in its place.
struct AnswerChoices {
    QStringList choices;  // empty for typed answers
    QString answer;
    bool typed = false;
};
AnswerChoices FillAnswerChoices(int type, const QString& answer);
// Every non-empty combination of the letters, by size, each size in alphabetical order.
QStringList LetterCombinations(const QString& letters);

// Knowledge items get their one option and answer E; a new true/false question its two
// options. Other types are left alone.
void ApplyTypeDefaults(Record& row, bool newRow);

// A new question of the current paper: key, owner, dates, the paper's codes, counts.
Record NewQuestionDefaults(const Context& ctx, const QString& key, long recordNumber,
                           bool paperHasQuestions);

// Starts a new row in the set. False (after the message) while editing, without a current
// paper, for another owner's paper, or when no key is free.
bool AddQuestion(Context& ctx, EditSet& set, bool editing);

// The number in a box, read as the editor reads numbers, kept inside low..high.
long NormaliseNumber(const QString& text, long low, long high);
// 问TXT: the plain texts of question, options and explanation without blanks, at most 250.
QString QuestionPlainText(const Record& row);

// Checks, normalises and writes the row (insert for a new row). `row` comes back with the
// values as stored, for the boxes. False after a message; nothing is written then.
bool SaveQuestion(Context& ctx, EditSet& set, Record& row);

// Deletes the current question after two Yes answers; false when refused or answered No.
bool DeleteQuestion(Context& ctx, EditSet& set);

// The right to change a question: owner's credibility rule, with the refusal shown.
bool MayChangeQuestion(Context& ctx, const QString& owner);

}  // namespace editing

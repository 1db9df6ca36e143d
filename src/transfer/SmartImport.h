#pragma once

#include "app/Context.h"
#include "transfer/OfficeDocument.h"
#include "transfer/QuestionImport.h"
#include "transfer/SmartReader.h"

#include <vector>

// The smart import: a question file of any shape the smart reader knows (.txt, .md, .csv,
// .tsv, .docx, .xlsx) read into questions that the user looks over before they are written.
// The import of QuestionImport stays as it is; this is the second way in.
namespace transfer {

// The file extensions the smart import reads, upper case.
const QStringList& SmartExtensions();
// The file dialog's filter of those files.
QString SmartFileFilter();

struct SmartFile {
    bool ok = false;
    QString message;  // why the file cannot be read, for the user
    QString title;
    smart::SmartResult result;
};

// Gives each question the first picture drawn on its lines (under the picture store's
// rules; a refused one leaves a warning).
void AttachPictures(const QList<office::OfficeText::Picture>& pictures, smart::SmartResult& result);

// Reads and understands the file at `path`; nothing is written.
SmartFile ReadSmartFile(const QString& path);

// One understood question in the form the import writes: options padded as the question
// file import pads them, an option F and its letter dropped, the number put back in front
// when the options ask to keep numbers, the four-option code when they prefer it.
StagedQuestion StageSmartQuestion(const smart::SmartQuestion& question,
                                  const ImportOptions& options);

// Writes the questions into the current paper in one transaction, with the messages of the
// question file import.
ImportReport ImportSmartQuestions(app::Context& ctx, const QList<smart::SmartQuestion>& questions,
                                  const ImportOptions& options,
                                  const ImportProgress& progress = {});

// A plain-text report: every question with its lines, type, answer and warnings, then every
// line that was not imported and why.
QString SmartReportText(const smart::SmartResult& result);

}  // namespace transfer

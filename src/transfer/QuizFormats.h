#pragma once

#include "transfer/SmartReader.h"

#include <QByteArray>
#include <QString>

// Two exchange formats of course sites: Moodle XML and GIFT. Questions of the types this
// program has are read into the smart reader's records (so the preview shows them) and a
// paper's questions are written in both. Pure functions.
namespace transfer::quiz {

// Reads a Moodle XML quiz. False (and what was read so far) when the XML is broken or
// declares a document type or an entity; such a file is refused, never expanded.
bool ReadMoodleXml(const QByteArray& xml, smart::SmartResult& result);

// An HTML fragment as plain text: paragraphs and <br> become line ends, tags go, the usual
// character references are decoded.
QString PlainOfHtml(const QString& html);

// Reads a GIFT text.
smart::SmartResult ReadGift(const QString& text);

// One question to write: plain texts, options A..E, the stored answer.
struct QuizQuestion {
    int type = 0;
    QString question;
    QString options[5];
    QString answer;
    QString explanation;
};

// The parts of an exported file: the opening, one question (numbered from 1) and the close.
QString MoodleXmlStart();
QString MoodleXmlQuestion(int index, const QuizQuestion& question);
QString MoodleXmlEnd();
QString GiftQuestion(int index, const QuizQuestion& question);

}  // namespace transfer::quiz

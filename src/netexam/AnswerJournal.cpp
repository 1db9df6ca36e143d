/*
 * Keeps the journal as a file of compact JSON objects, one per line, that is appended to and never
 * rewritten. A line is told apart by the key it holds: a header with the category and examinee, an
 * entry with seq, key and answer, or a settle note naming a seq. Reading replays the lines in
 * order, adding entries and dropping the settled ones. The constructor therefore restores the
 * pending list and the last sequence number after a restart.
 */
#include "netexam/AnswerJournal.h"

#include "app/Log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

namespace netexam {

namespace {

const QString kSuffix = QStringLiteral(".journal");

// Keys of the lines: the header names the exam, an entry an answer, a settle line its arrival.
const QString kCategory = QStringLiteral("category");
const QString kExaminee = QStringLiteral("examinee");
const QString kSeq = QStringLiteral("seq");
const QString kKey = QStringLiteral("key");
const QString kAnswer = QStringLiteral("answer");
const QString kSettled = QStringLiteral("settled");

// Compact JSON escapes newlines inside strings, so an answer with line breaks still takes exactly
// one line.
QByteArray lineOf(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// The lines of a journal file; a line that was cut off by a crash while it was being written
// does not parse and is skipped.
QList<QJsonObject> readLines(const QString& path) {
    QList<QJsonObject> out;
    QFile file(path);
    // A missing or unreadable file gives no lines, so a new journal starts with nothing pending
    // and seq 0.
    if (!file.open(QIODevice::ReadOnly)) {
        return out;
    }
    while (!file.atEnd()) {
        const QJsonDocument doc = QJsonDocument::fromJson(file.readLine());
        if (doc.isObject()) {
            out.append(doc.object());
        }
    }
    return out;
}

struct Contents {
    QString category;
    QString examinee;
    QList<JournalEntry> pending;
    qint64 lastSeq = 0;
};

Contents contentsOf(const QString& path) {
    Contents c;
    for (const QJsonObject& line : readLines(path)) {
        // A header is recognised first; a settle note holds no seq key, so the last branch sees
        // only entries.
        if (line.contains(kCategory)) {
            c.category = line.value(kCategory).toString();
            c.examinee = line.value(kExaminee).toString();
        } else if (line.contains(kSettled)) {
            const qint64 seq = line.value(kSettled).toInteger();
            c.pending.removeIf([seq](const JournalEntry& e) { return e.seq == seq; });
        } else if (line.contains(kSeq)) {
            JournalEntry e{line.value(kSeq).toInteger(), line.value(kKey).toInteger(),
                           line.value(kAnswer).toString()};
            // lastSeq counts settled entries too, so a seq is never reused. Example: entries 1 and
            // 2, then settled 1, leave pending [2] and lastSeq 2, and the next append writes seq
            // 3.
            c.lastSeq = qMax(c.lastSeq, e.seq);
            c.pending.append(e);
        }
    }
    return c;
}

}  // namespace

AnswerJournal::AnswerJournal(const QString& folder, const QString& category,
                             const QString& examinee)
    : path_(pathFor(folder, category, examinee)), category_(category), examinee_(examinee) {
    QDir().mkpath(folder);
    read();
}

// The names are lowercased, so pairs that differ only in case share a file. The file name is the
// first 20 hex digits of the SHA-1 digest.
QString AnswerJournal::pathFor(const QString& folder, const QString& category,
                               const QString& examinee) {
    // Names may hold any character; the file is named by a digest of the pair.
    const QByteArray id = QCryptographicHash::hash(
        (category.toLower() + u'\n' + examinee.toLower()).toUtf8(), QCryptographicHash::Sha1);
    return QDir(folder).filePath(QString::fromLatin1(id.toHex().left(20)) + kSuffix);
}

void AnswerJournal::read() {
    Contents c = contentsOf(path_);
    pending_ = std::move(c.pending);
    lastSeq_ = c.lastSeq;
}

// The file's existence is tested before opening, because opening in append mode creates it. A
// fresh file gets the header in the same write as its first line. flush hands Qt's buffer to the
// system, and fsync, when asked for, forces it to the disk.
bool AnswerJournal::writeLine(const QByteArray& line, bool sync) {
    const bool fresh = !QFile::exists(path_);
    QFile file(path_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        app::log::failed(app::log::netexam(), "AnswerJournal", file.errorString());
        return false;
    }
    QByteArray bytes;
    if (fresh) {
        bytes = lineOf({{kCategory, category_}, {kExaminee, examinee_}});
    }
    bytes += line;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        app::log::failed(app::log::netexam(), "AnswerJournal", file.errorString());
        return false;
    }
    if (sync && ::fsync(file.handle()) != 0) {
        app::log::failed(app::log::netexam(), "AnswerJournal", QStringLiteral("fsync failed"));
        return false;
    }
    return true;
}

bool AnswerJournal::append(qint64 key, const QString& answer, JournalEntry* entry) {
    // Memory changes only after the line is durable, so on failure the seq is not taken and
    // nothing becomes pending.
    const JournalEntry e{lastSeq_ + 1, key, answer};
    if (!writeLine(lineOf({{kSeq, e.seq}, {kKey, e.key}, {kAnswer, e.answer}}), true)) {
        return false;
    }
    lastSeq_ = e.seq;
    pending_.append(e);
    if (entry != nullptr) {
        *entry = e;
    }
    return true;
}

void AnswerJournal::settle(qint64 seq) {
    // Only what is still pending: nothing is written after remove().
    if (pending_.removeIf([seq](const JournalEntry& e) { return e.seq == seq; }) == 0) {
        return;
    }
    // A settle note lost in a crash only sends the answer once more, which the server
    // takes as the same answer: no sync needed.
    writeLine(lineOf({{kSettled, seq}}), false);
}

bool AnswerJournal::isPending(qint64 key) const {
    return std::any_of(pending_.begin(), pending_.end(),
                       [key](const JournalEntry& e) { return e.key == key; });
}

QString AnswerJournal::pendingAnswer(qint64 key) const {
    // Searched from the end, so the latest pending answer wins when an item was answered more than
    // once.
    for (auto it = pending_.crbegin(); it != pending_.crend(); ++it) {
        if (it->key == key) {
            return it->answer;
        }
    }
    return {};
}

// lastSeq_ is kept, so an append after this starts a new file with a header and continues the
// numbering.
void AnswerJournal::remove() {
    pending_.clear();
    QFile::remove(path_);
}

QList<AnswerJournal::Unfinished> AnswerJournal::findUnfinished(const QString& folder) {
    QList<Unfinished> out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*") + kSuffix}, QDir::Files)) {
        const Contents c = contentsOf(dir.filePath(name));
        if (!c.pending.isEmpty()) {
            out.append({c.category, c.examinee, static_cast<int>(c.pending.size())});
        }
    }
    return out;
}

}  // namespace netexam

#pragma once

#include <QList>
#include <QString>

// The examinee's answers on their way to the server, in a file of the program folder: each
// answer is appended and synced to the disk before it is sent, and its arrival is noted
// after. What has no arrival note is pending and is sent again, in order, when the server
// answers again or the exam is opened after a restart. The file holds the category, the
// examinee, item keys and answers; never a password or a token.
namespace netexam {

struct JournalEntry {
    qint64 seq = 0;  // order of writing, from 1
    qint64 key = 0;  // 主键 of the item in 考题库
    QString answer;
};

class AnswerJournal {
public:
    // The journal of one examinee's exam in `folder` (made when missing); what the file holds
    // already is read.
    AnswerJournal(const QString& folder, const QString& category, const QString& examinee);

    const QString& path() const { return path_; }
    const QString& category() const { return category_; }
    const QString& examinee() const { return examinee_; }

    // Appends the answer and syncs the file; false (nothing kept) when it could not be made
    // durable. The entry is pending from now on.
    bool append(qint64 key, const QString& answer, JournalEntry* entry = nullptr);
    // Notes that the entry reached the server (or was refused for good): no longer pending.
    void settle(qint64 seq);

    // Pending entries in the order they were written.
    const QList<JournalEntry>& pending() const { return pending_; }
    bool isPending(qint64 key) const;
    // The last pending answer of the item, "" when none.
    QString pendingAnswer(qint64 key) const;

    // Deletes the file: the exam was submitted and nothing is pending.
    void remove();

    // The journals in `folder` that still hold pending answers.
    struct Unfinished {
        QString category;
        QString examinee;
        int pending = 0;
    };
    static QList<Unfinished> findUnfinished(const QString& folder);

    // The file of an examinee's journal in `folder`.
    static QString pathFor(const QString& folder, const QString& category, const QString& examinee);

private:
    void read();
    bool writeLine(const QByteArray& line, bool sync);

    QString path_;
    QString category_;
    QString examinee_;
    QList<JournalEntry> pending_;
    qint64 lastSeq_ = 0;
};

}  // namespace netexam

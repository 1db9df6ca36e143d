/*
 * Sets up the logging categories and a file sink. startFile opens the log through a mutex-guarded
 * LogFile singleton and installs, only once, a message handler that writes each message as a
 * timestamped line and then passes it on to the handler that was installed before. The file is
 * rotated after each write that brings it to maxBytes. stopFile only closes the file: the handler
 * stays installed, drops lines while no file is open and still forwards them. caught and failed
 * turn an error into one warning line of operation and cause.
 */
#include "app/Log.h"

#include "db/Error.h"
#include "db/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include <memory>

namespace app::log {

// Each category is defined here; the accessor functions below are the only way other files reach
// them.
Q_LOGGING_CATEGORY(recordsCategory, "lanvik.records")
Q_LOGGING_CATEGORY(studyCategory, "lanvik.study")
Q_LOGGING_CATEGORY(practiceCategory, "lanvik.practice")
Q_LOGGING_CATEGORY(editingCategory, "lanvik.editing")
Q_LOGGING_CATEGORY(transferCategory, "lanvik.transfer")
Q_LOGGING_CATEGORY(remoteCategory, "lanvik.remote")
Q_LOGGING_CATEGORY(netexamCategory, "lanvik.netexam")
Q_LOGGING_CATEGORY(maintCategory, "lanvik.maint")
Q_LOGGING_CATEGORY(shellCategory, "lanvik.shell")

const QLoggingCategory& db() {
    return ::db::logCategory();
}
const QLoggingCategory& records() {
    return recordsCategory();
}
const QLoggingCategory& study() {
    return studyCategory();
}
const QLoggingCategory& practice() {
    return practiceCategory();
}
const QLoggingCategory& editing() {
    return editingCategory();
}
const QLoggingCategory& transfer() {
    return transferCategory();
}
const QLoggingCategory& remote() {
    return remoteCategory();
}

const QLoggingCategory& netexam() {
    return netexamCategory();
}
const QLoggingCategory& maint() {
    return maintCategory();
}
const QLoggingCategory& shell() {
    return shellCategory();
}

namespace {

// Number of rotated files kept beside lanvik.log: lanvik.1.log (the newest) to lanvik.3.log (the
// oldest).
constexpr int keptFiles = 3;

const char* levelName(QtMsgType type) {
    switch (type) {
        case QtDebugMsg:
            return "debug";
        case QtInfoMsg:
            return "info";
        case QtWarningMsg:
            return "warning";
        case QtCriticalMsg:
            return "critical";
        case QtFatalMsg:
            return "fatal";
    }
    // Reached only for a message type outside the listed values.
    return "?";
}

// The open log file; every access holds the mutex, since any thread may log.
class LogFile {
public:
    bool open(const QString& folder, qint64 maxBytes) {
        QMutexLocker lock(&mutex_);
        if (!QDir().mkpath(folder)) {
            return false;
        }
        folder_ = folder;
        maxBytes_ = maxBytes;
        file_ = std::make_unique<QFile>(QDir(folder).filePath(QStringLiteral("lanvik.log")));
        // If the file cannot be opened, file_ is reset, so write does nothing and path returns "".
        if (!file_->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            file_.reset();
            return false;
        }
        // A file that is already full from an earlier run is rotated at once, before anything is
        // appended to it.
        rotateIfFull();
        return file_ != nullptr;
    }

    void close() {
        QMutexLocker lock(&mutex_);
        file_.reset();
    }

    QString path() {
        QMutexLocker lock(&mutex_);
        return file_ ? file_->fileName() : QString();
    }

    void write(const QByteArray& line) {
        QMutexLocker lock(&mutex_);
        if (!file_) {
            return;
        }
        file_->write(line);
        // Flushing each line keeps the log complete up to the last message if the process dies,
        // and lets size() below see the real length.
        file_->flush();
        rotateIfFull();
    }

private:
    QString numbered(int n) const {
        return QDir(folder_).filePath(QStringLiteral("lanvik.%1.log").arg(n));
    }

    // Called with the mutex held and file_ open. Example with 3 kept files: lanvik.3.log is
    // deleted, 2 becomes 3, 1 becomes 2, and the current file becomes lanvik.1.log before a new
    // lanvik.log is opened.
    void rotateIfFull() {
        if (file_->size() < maxBytes_) {
            return;
        }
        const QString current = file_->fileName();
        file_->close();
        // The oldest file is removed first because rename does not overwrite, and each move up
        // needs its target free.
        QFile::remove(numbered(keptFiles));
        for (int n = keptFiles - 1; n >= 1; --n) {
            QFile::rename(numbered(n), numbered(n + 1));
        }
        QFile::rename(current, numbered(1));
        file_ = std::make_unique<QFile>(current);
        // If the new file cannot be opened, logging to the file stops until startFile is called
        // again.
        if (!file_->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            file_.reset();
        }
    }

    QMutex mutex_;
    QString folder_;
    qint64 maxBytes_ = 0;
    std::unique_ptr<QFile> file_;
};

LogFile& logFile() {
    // A function-local static is constructed on first use, so the handler never touches a LogFile
    // that does not exist yet.
    static LogFile file;
    return file;
}

QtMessageHandler& previousHandler() {
    static QtMessageHandler handler = nullptr;
    return handler;
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QString line =
        QStringLiteral("%1 %2 %3: %4\n")
            .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs),
                 QString::fromLatin1(levelName(type)),
                 QString::fromLatin1(context.category ? context.category : "-"), message);
    logFile().write(line.toUtf8());
    // The earlier handler still gets every message, so standard error output goes on while the
    // file is written.
    if (previousHandler() != nullptr) {
        previousHandler()(type, context, message);
    }
}

}  // namespace

QString defaultFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("log"));
}

bool startFile(const QString& folder, qint64 maxBytes) {
    if (!logFile().open(folder, maxBytes)) {
        return false;
    }
    // The static is initialised once, so calling startFile again reopens the file without
    // installing handler a second time and chaining it to itself.
    static const bool installed = [] {
        previousHandler() = qInstallMessageHandler(handler);
        return true;
    }();
    Q_UNUSED(installed);
    return true;
}

void stopFile() {
    logFile().close();
}

QString filePath() {
    return logFile().path();
}

QString causeOf(const std::exception& error) {
    // A db::Error gives its own cause, which leaves out the statement and its values.
    if (const auto* dbError = dynamic_cast<const ::db::Error*>(&error)) {
        return dbError->cause();
    }
    // Any other error gives only the first line of its text: "x\ny" gives "x".
    return QString::fromUtf8(error.what()).section(u'\n', 0, 0);
}

void caught(const QLoggingCategory& category, const char* operation, const std::exception& error) {
    failed(category, operation, causeOf(error));
}

void failed(const QLoggingCategory& category, const char* operation, const QString& cause) {
    qCWarning(category).noquote() << operation << "failed:" << cause;
}

}  // namespace app::log

/*
 * Writes questions into the current paper in one database transaction, either from a TXT question
 * file or from questions staged by the caller. Both paths check the paper, its owner and the
 * counts, then give writeAll a source of staged questions by 1-based index; writeAll runs saveAll,
 * which wraps each insert in a savepoint so a failed question is rolled back alone and the rest
 * commit together. For a file, StagingPipeline parses on a worker thread while the main thread
 * writes, handing questions over in batches. KeySource picks each 发表号 on the import's own
 * connection. ctx.state.CurrentPaper.TotalCount grows with each saved question, sets the next
 * question's 排序, and is put back when the run fails.
 */
#include "transfer/QuestionImport.h"

#include "app/Log.h"

#include "app/Roles.h"
#include "app/Text.h"
#include "records/UserState.h"
#include "db/Dialect.h"
#include "db/Error.h"
#include "records/Papers.h"
#include "records/RecordIds.h"
#include "db/Sql.h"
#include "question/RichTextModel.h"
#include "question/QuestionType.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace transfer {

namespace {

using app::Context;

// A question text shorter than this gets the leading empty line.
constexpr int kLeadingLineBelow = 110;

void say(Context& ctx, const QString& text, const QString& title) {
    ctx.dialogs.message(text, title);
}

// The checks of the paper; false after the refusal's message.
bool paperAllowed(Context& ctx) {
    // Loading fills ctx.state.CurrentPaper, which the limits, the keys and every saved row read
    // afterwards.
    const QString paperId = ctx.state.CurrentUser.PaperId;
    if (!text::isSet(paperId, QStringLiteral("   ")) || !app::LoadCurrentPaper(ctx, paperId)) {
        say(ctx, QStringLiteral("当前试卷不存在，用户参数设置异常！"),
            QStringLiteral("当前试卷错误！"));
        return false;
    }
    // Only a paper whose owner, its UserId, the current user may modify takes questions.
    if (!app::Roles::of(ctx.state).mayModify(ctx.state.CurrentPaper.UserId)) {
        say(ctx,
            QStringLiteral("这是他人的试卷，你仅能向本人的试卷中导入试题！\n\n"
                           "建议您先创建自己的试卷，再导入试题！"),
            QStringLiteral("提示："));
        return false;
    }
    return true;
}

// The checks before anything is read; false after the refusal's message.
bool paperAndFileAllowed(Context& ctx, const QString& path) {
    if (!paperAllowed(ctx)) {
        return false;
    }
    if (FileExtension(path) != QStringLiteral("TXT")) {
        say(ctx,
            QStringLiteral("请重新指定 .txt 格式文件。\n\n导入试卷必须使用软件支持的 .txt 文件。"),
            QStringLiteral("文件格式错误！"));
        return false;
    }
    if (!QFileInfo::exists(path)) {
        say(ctx,
            QStringLiteral(
                "左上角指定的文件不存在，无法读取试卷文件！\n\n请重新设置 .txt 源文件。"),
            QStringLiteral("文件不存在！"));
        return false;
    }
    return true;
}

// Reads and splits the file; false after the message when it holds no usable questions.
bool readQuestions(Context& ctx, const QString& path, QuestionList& list) {
    const QuestionFileText file = ReadQuestionFile(path);
    switch (file.status) {
        // A Missing status goes on to splitting like Ok; the file's existence was checked just
        // before by paperAndFileAllowed.
        case FileStatus::Ok:
        case FileStatus::Missing:
            break;
        case FileStatus::Unreadable:
            say(ctx,
                QStringLiteral(
                    "左上角指定的文件无法打开，请检查文件的读取权限！\n\n请重新设置 .txt "
                    "源文件。"),
                QStringLiteral("文件无法读取！"));
            return false;
        case FileStatus::TooLarge:
            say(ctx,
                QStringLiteral("文件太大（超过 %1 MB），不是软件支持的试题文件，无法读取试卷！")
                    .arg(kMaxQuestionFileBytes / (1024 * 1024)),
                QStringLiteral("文件太大！"));
            return false;
        case FileStatus::NotText:
            say(ctx, QStringLiteral("该文件不是文本文件，无法读取试卷！"),
                QStringLiteral("格式错误！"));
            return false;
    }
    if (!SplitQuestions(file.text, list)) {
        say(ctx, QStringLiteral("数据文件错误，无法读取试卷！"), QStringLiteral("格式错误！"));
        return false;
    }
    if (list.count < 1) {
        say(ctx, QStringLiteral("文件中无试题，无法读取相关信息！"), QStringLiteral("没有试题？"));
        return false;
    }
    return true;
}

// ImportStagedQuestions passes an empty kind, so its message starts at 文件中. The two limits are the
// size of one import and the paper's total after it.
bool withinLimits(Context& ctx, int count, const QString& fileKind = QStringLiteral("Txt")) {
    const QString title = QStringLiteral("试题数太多了！");
    if (count > kMaxImportQuestions) {
        say(ctx, fileKind + QStringLiteral("文件中试题数超过了1500道，请减少试题数后再导入！"),
            title);
        return false;
    }
    if (ctx.state.CurrentPaper.TotalCount + count > kMaxPaperQuestions) {
        say(ctx, QStringLiteral("导入后，试题总数将超过9000道，一套试卷不要超过9000道题！"), title);
        return false;
    }
    return true;
}

// Question keys inside the import's transaction: the keys written so far are not visible to
// other connections yet, so they are looked up on the import's own connection. The paper's
// sequence number is counted once and then carried on, as each save adds one question.
class KeySource {
public:
    KeySource(Context& ctx, db::Connection& connection, const QString& paperId)
        : ctx_(ctx),
          connection_(connection),
          paper_(text::trimSpaces(paperId)),
          existsSql_(
              db::translate(QStringLiteral("Select Top 1 发表号 From 总题库 Where ( 发表号=? )"),
                            connection.backend())) {}

    // "" when no free key turns up (the clock stands still and the fallback keys are used up).
    // The same key comes again until taken(key) says it was saved.
    QString next() {
        // The paper key comes first; each of up to 400 failed tries turns to a new fallback key.
        // Once FallbackSeq has reached 99, each try waits 10 ms first so the clock can move, so a
        // run with no free key gives up after about four seconds.
        QString key = paperKey();
        constexpr int maxAttempts = 400;
        constexpr unsigned long pauseMs = 10;
        for (int attempt = 0; attempt < maxAttempts; ++attempt) {
            // A key counts only when set and not already stored, either in the paper's loaded keys
            // or in the table.
            if (text::isSet(key) && !exists(key)) {
                return key;
            }
            if (ctx_.state.FallbackSeq >= 99) {
                QThread::msleep(pauseMs);
            }
            key = records::NewFallbackQuestionId(ctx_, ctx_.state.CurrentUser.UserId);
        }
        return {};
    }

    void taken(const QString& key) {
        // Only a saved key moves the sequence on and joins the loaded keys, so the key of a
        // question that failed is offered again to the next one.
        ++next_;
        if (paperKeys_) {
            paperKeys_->insert(key.toCaseFolded());
        }
    }

private:
    QString paperKey() {
        constexpr qsizetype shortestPaperKey = 9;
        constexpr qsizetype longestPaperKey = 16;
        constexpr long lastNumber = 9999;
        // Paper ids shorter than 9 or longer than 16 characters get a time-stamped key, the user's
        // stamp prefix plus minutes and seconds, instead of a numbered one.
        if (paper_.size() < shortestPaperKey || paper_.size() > longestPaperKey) {
            const QDateTime now = ctx_.clock.now();
            return records::StampPrefix(ctx_.state.CurrentUser.UserId, now) +
                   now.toString(QStringLiteral("mmss"));
        }
        // The first call loads the paper's keys and starts after the paper's row count: a paper
        // with 37 questions tries its id plus "0038" first, then "0039" when that is taken.
        if (next_ == 0) {
            loadPaperKeys();
            next_ =
                1 + static_cast<long>(connection_.count(
                        QStringLiteral("Select 发表号 From 总题库 Where ( 试卷号=? )"), {paper_}));
        }
        for (; next_ <= lastNumber; ++next_) {
            const QString candidate = paper_ + text::zeroPadded(next_, 4);
            if (!exists(candidate)) {
                return candidate;
            }
        }
        // Past 9999 the message shows once per run, and "" sends next() on to fallback keys.
        if (!fullShown_) {
            fullShown_ = true;
            say(ctx_, QStringLiteral("每套试卷中最多可发布9999道试题，请更换试卷后再发布！"),
                QStringLiteral("试题数超标："));
        }
        return {};
    }

    bool exists(const QString& key) {
        // Keys under the paper's prefix are answered from the set loaded once, with case folded on
        // both sides; all other keys, and every key when the set was never loaded, cost a query.
        if (paperKeys_ && key.startsWith(paper_, Qt::CaseInsensitive)) {
            return paperKeys_->contains(key.toCaseFolded());
        }
        return !connection_.queryNative(existsSql_, {key}).isEmpty();
    }

    // The keys that start with the paper's key, read once: the paper's numbered keys are
    // then checked without a query each.
    void loadPaperKeys() {
        paperKeys_.emplace();
        const db::Rows rows = connection_.query(
            QStringLiteral("Select 发表号 From 总题库 Where ( ") +
            db::sql::likePrefix(QStringLiteral("发表号"), paper_) + QStringLiteral(" )"));
        for (int i = 0; i < rows.size(); ++i) {
            paperKeys_->insert(rows.value(i, 0).toString().toCaseFolded());
        }
    }

    Context& ctx_;
    db::Connection& connection_;
    QString paper_;
    QString existsSql_;  // translated once: it may run for every question
    std::optional<QSet<QString>> paperKeys_;
    long next_ = 0;
    bool fullShown_ = false;
};

QString insertSql() {
    // The 23 ? marks take saveQuestion's values in order, the page reference going to 下载数; the
    // fixed values and empty strings fill the remaining columns.
    return QStringLiteral(
        "Insert Into 总题库 ( 用户号,表情号,信誉度,发表日期,修改日期,位置,阶段,类别,性质,难度,"
        "试卷号,排序,发表号,近关联,问题,问TXT,图片,选A,选B,选C,选D,选E,答案,图片2,解答,"
        "答题秒数,修改数,答题数,答对数,得分数,上传数,下载数,虚拟金,随机数 ) Values ( "
        "?,102,1,?,?,?,?,?,?,?,?,?,?,'',?,?,'',?,?,?,?,?,?,'',?,?,0,0,0,?,0,?,0,0 )");
}

float typePoints(const Context& ctx, int type) {
    // Unknown type codes score 0; a known one takes the user's stored score when above 0, else the
    // default for that type.
    if (!question::IsKnownType(type)) {
        return 0;
    }
    const float points = ctx.state.TypeScores.at(static_cast<size_t>(type));
    return points > 0 ? points : question::DefaultTypePoints().at(static_cast<size_t>(type));
}

// What every question of one run shares: the writer, the date and the paper's codes.
struct RunValues {
    explicit RunValues(const Context& ctx)
        // Reading the clock costs more than writing a row: one date for the whole run.
        : today(ctx.clock.now().toString(QStringLiteral("yyyy-MM-dd"))),
          location(text::trimSpaces(ctx.state.CurrentPaper.Location)),
          stage(text::trimSpaces(ctx.state.CurrentPaper.Stage)),
          category(text::trimSpaces(ctx.state.CurrentPaper.Category)),
          difficulty(text::trimSpaces(ctx.state.CurrentPaper.Difficulty)) {}
    QString today;
    QString location;
    QString stage;
    QString category;
    QString difficulty;
};

// Writes one question; throws db::Error.
void saveQuestion(Context& ctx, db::Connection& connection, const QString& insert,
                  const StagedQuestion& q, const QString& key, const RunValues& run) {
    const auto& paper = ctx.state.CurrentPaper;
    // The sort order follows the paper's count, which saveAll raises after each save: with 42
    // questions already there, the next three get 430, 440 and 450.
    const long order = (paper.TotalCount + 1) * 10;
    connection.execNative(insert, {ctx.state.CurrentUser.UserId,
                                   run.today,
                                   run.today,
                                   run.location,
                                   run.stage,
                                   run.category,
                                   QString::number(q.type),
                                   run.difficulty,
                                   paper.Id,
                                   static_cast<qlonglong>(order),
                                   key,
                                   richtext::fromPlainText(q.question),
                                   q.searchText,
                                   richtext::fromPlainText(q.options[0]),
                                   richtext::fromPlainText(q.options[1]),
                                   richtext::fromPlainText(q.options[2]),
                                   richtext::fromPlainText(q.options[3]),
                                   richtext::fromPlainText(q.options[4]),
                                   text::trimSpaces(q.answer),
                                   richtext::fromPlainText(q.explanation),
                                   question::DefaultTypeSeconds(q.type),
                                   typePoints(ctx, q.type),
                                   static_cast<qlonglong>(q.pageReference)});
    // The picture goes in a second statement under the same key, inside the caller's savepoint,
    // only when the question has one.
    if (!q.picture.isEmpty()) {
        connection.exec(QStringLiteral("Update 总题库 Set 位图 = ?, 图片 = ? Where( 发表号 = ? )"),
                        {q.picture, q.pictureType, key});
    }
}

// Parses and stages the blocks on a worker thread while the import writes those that are
// ready: where there is a second core, parsing costs the import no time of its own.
class StagingPipeline {
public:
    // staged_ has one slot more than the list so question i sits at index i.
    StagingPipeline(const QuestionList& list, const ImportOptions& options)
        : list_(list),
          options_(options),
          staged_(static_cast<size_t>(list.count) + 1),
          worker_([this] { run(); }) {}
    // stop_ ends the worker after its current question and join waits for it, so no staging
    // outlives the list and options it reads.
    ~StagingPipeline() {
        stop_ = true;
        worker_.join();
    }
    StagingPipeline(const StagingPipeline&) = delete;
    StagingPipeline& operator=(const StagingPipeline&) = delete;

    // Question i (1-based) once it is staged; nullptr when staging failed.
    const StagedQuestion* at(int i) {
        std::unique_lock lock(mutex_);
        // Blocks until the worker has published i; the mutex also makes the staged_ entries
        // written before publish visible here. An index past the staged count gets nullptr.
        ready_.wait(lock, [this, i] { return done_ >= i; });
        return i <= stagedCount_ ? &staged_[static_cast<size_t>(i)] : nullptr;
    }

private:
    void run() {
        int i = 1;
        try {
            for (; i <= list_.count && !stop_; ++i) {
                ParsedQuestion parsed;
                ParseQuestion(list_.blocks.at(i), options_.preferFour, parsed);
                staged_[static_cast<size_t>(i)] = StageQuestion(parsed, options_);
                // Hand-over every 16 questions and at the last one: with 40 questions, the writer
                // wakes at 16, 32 and 40.
                if (i % kBatch == 0 || i == list_.count) {
                    publish(i, i);
                }
            }
        } catch (const std::exception& error) {
            // Publishing everything as done wakes any waiting at(); indexes past i - 1 get
            // nullptr, which saveAll counts as failures.
            app::log::caught(app::log::transfer(), "saveQuestion", error);
            // Out of memory: the questions from i on are reported as not saved.
            publish(list_.count, i - 1);
        }
    }

    void publish(int done, int staged) {
        {
            const std::lock_guard lock(mutex_);
            done_ = done;
            stagedCount_ = staged;
        }
        ready_.notify_one();
    }

    // Questions handed over at a time: fewer hand-overs, less locking.
    static constexpr int kBatch = 16;

    // The list is borrowed: ImportQuestions declares it before the pipeline, so it outlives the
    // worker; the options are copied.
    const QuestionList& list_;
    const ImportOptions options_;
    std::vector<StagedQuestion> staged_;
    std::mutex mutex_;
    std::condition_variable ready_;
    int done_ = 0;
    int stagedCount_ = 0;
    std::atomic<bool> stop_{false};
    std::thread worker_;  // last: starts once everything above is ready
};

// Question i (1-based) of a run, nullptr when it could not be staged.
using StagedSource = std::function<const StagedQuestion*(int i)>;

// Saves every question under its own savepoint; returns the failures.
int saveAll(Context& ctx, db::Connection& connection, int count, const StagedSource& source,
            const ImportProgress& progress) {
    // The keys, the translated insert and the run values are made once per run and shared by every
    // question.
    KeySource keys(ctx, connection, ctx.state.CurrentPaper.Id);
    const QString savepoint = QStringLiteral("question");
    const QString insert = db::translate(insertSql(), connection.backend());
    const RunValues run(ctx);
    int failures = 0;
    for (int i = 1; i <= count; ++i) {
        // For a file import this may block until the worker has staged question i.
        const StagedQuestion* staged = source(i);
        connection.savepoint(savepoint);
        try {
            // Throwing here sends a missing question or key through the same rollback, count and
            // message as a failed insert.
            if (staged == nullptr) {
                throw db::Error(QStringLiteral("question not staged"));
            }
            const QString key = keys.next();
            if (key.isEmpty()) {
                throw db::Error(QStringLiteral("no free question key"));
            }
            saveQuestion(ctx, connection, insert, *staged, key, run);
            keys.taken(key);
            connection.releaseSavepoint(savepoint);
            // Raising the count after the release makes the next question's 排序 follow this one.
            ++ctx.state.CurrentPaper.TotalCount;
        } catch (const std::exception& error) {
            app::log::caught(app::log::transfer(), "saveAll", error);
            // Rolling back to the savepoint undoes this question's insert and picture update
            // alone; an exception from the rollback itself leaves saveAll and writeAll marks the
            // whole run failed.
            connection.rollbackToSavepoint(savepoint);
            connection.releaseSavepoint(savepoint);
            ++failures;
            say(ctx, QStringLiteral("第 %1 题，保存数据异常！").arg(i),
                QStringLiteral("存储异常？"));
        }
        // Progress is reported after every question, saved or not.
        if (progress) {
            progress(i, count);
        }
    }
    return failures;
}

QString withoutBlanks(QString text) {
    // Tabs stay; the result feeds the search text.
    text.remove(QChar(0x3000)).remove(u' ').remove(u'\n').remove(u'\r');
    return text;
}

void report(Context& ctx, const ImportReport& result) {
    if (result.outcome == ImportOutcome::Failed) {
        say(ctx, QStringLiteral("保存数据异常，本次导入的试题均未写入数据库！"),
            QStringLiteral("存储异常？"));
    } else if (result.failures > 0) {
        say(ctx,
            QStringLiteral("成功导入 %1 道试题！\n\n但有 %2 道试题无法导入！ 未知错误？")
                .arg(result.count - result.failures)
                .arg(result.failures),
            QStringLiteral("异常："));
    } else {
        say(ctx, QStringLiteral("已成功导入 %1 道试题！").arg(result.count),
            QStringLiteral("O K !"));
    }
}

// Writes questions 1..result.count in one transaction and reports: a crash or a failed
// commit leaves the paper as it was.
void writeAll(Context& ctx, ImportReport& result, const StagedSource& source,
              const ImportProgress& progress) {
    ctx.dialogs.busy(true);
    // The count is raised per saved question inside the transaction, so a failed run puts it back
    // to what the paper held before.
    const long before = ctx.state.CurrentPaper.TotalCount;
    try {
        db::ConnectionPtr connection = ctx.openLocal();
        if (connection->backend() == db::Backend::Sqlite) {
            // A savepoint keeps the pages it changes in a sub-journal; in memory that costs
            // next to nothing, in a temporary file it doubles the writes of the import.
            connection->execNative(QStringLiteral("PRAGMA temp_store = MEMORY"), {});
        }
        db::Transaction transaction(*connection);
        result.failures = saveAll(ctx, *connection, result.count, source, progress);
        transaction.commit();
        result.outcome = ImportOutcome::Imported;
    } catch (const std::exception& error) {
        app::log::caught(app::log::transfer(), "ImportQuestions", error);
        ctx.state.CurrentPaper.TotalCount = before;
        result.outcome = ImportOutcome::Failed;
        // A failed run reports every question as failed.
        result.failures = result.count;
    }
    ctx.dialogs.busy(false);
    report(ctx, result);
    // The recount brings the paper's figures back in line with the database after either outcome.
    records::RecountPaper(ctx, ctx.state.CurrentPaper.Id);
}

}  // namespace

StagedQuestion StageQuestion(const ParsedQuestion& parsed, const ImportOptions& options) {
    StagedQuestion q;
    q.type = parsed.type;
    const QString question =
        options.keepNumbers ? parsed.question : StripQuestionNumber(parsed.question);
    // Example: an 80-character question becomes "\r\n" plus the question; one of 110 characters or
    // more is left alone.
    q.question = options.leadingBlankLine && question.size() < kLeadingLineBelow
                     ? QStringLiteral("\r\n") + question
                     : question;
    // The search text joins question, options and, when kept, the explanation with no separators,
    // then drops blanks and line breaks.
    QString plain = q.question;
    for (int k = 0; k < 5; ++k) {
        q.options[k] = parsed.options[k];
        plain += parsed.options[k];
    }
    if (options.withExplanation) {
        q.explanation = parsed.explanation;
        plain += parsed.explanation;
    }
    q.searchText = text::trimSpaces(withoutBlanks(plain));
    q.answer = text::trimSpaces(parsed.answer);
    // The page reference is read from the explanation even when the explanation itself is not
    // kept.
    q.pageReference = QuestionPageReference(parsed.explanation);
    return q;
}

ImportReport ImportQuestions(Context& ctx, const QString& path, const ImportOptions& options,
                             const ImportProgress& progress) {
    const QString file = text::trimSpaces(path);
    // Recounting before the checks makes the limits work on the paper's current total.
    records::RecountPaper(ctx, ctx.state.CurrentUser.PaperId);
    ImportReport result;
    if (!paperAndFileAllowed(ctx, file)) {
        return result;
    }
    ctx.dialogs.busy(true);
    QuestionList list;
    const bool read = readQuestions(ctx, file, list);
    ctx.dialogs.busy(false);
    if (!read) {
        return result;
    }
    // The count is set before the confirmation so a declined import still reports it.
    result.count = list.count;
    if (!ctx.dialogs.askYesNo(
            QStringLiteral("初步查明，源文件中共有 %1 道试题。\n\n"
                           "请确认：是否继续导入？ 执行导入操作后，无法逆转数据库！")
                .arg(list.count),
            QStringLiteral("是否继续导入试卷？"))) {
        result.outcome = ImportOutcome::Declined;
        return result;
    }
    if (!withinLimits(ctx, list.count)) {
        return result;
    }
    // Started by the first question, inside the run's error handling.
    std::optional<StagingPipeline> staging;
    writeAll(
        ctx, result,
        [&](int i) {
            // The first call creates the pipeline, so its thread starts inside writeAll's error
            // handling and only after the user agreed; the optional is destroyed, joining the
            // worker, when this function returns.
            if (!staging) {
                staging.emplace(list, options);
            }
            return staging->at(i);
        },
        progress);
    return result;
}

ImportReport ImportStagedQuestions(Context& ctx, const std::vector<StagedQuestion>& staged,
                                   const ImportProgress& progress) {
    records::RecountPaper(ctx, ctx.state.CurrentUser.PaperId);
    ImportReport result;
    if (!paperAllowed(ctx)) {
        return result;
    }
    result.count = static_cast<int>(staged.size());
    if (result.count < 1) {
        say(ctx, QStringLiteral("没有要导入的试题！"), QStringLiteral("没有试题？"));
        return result;
    }
    if (!withinLimits(ctx, result.count, QString())) {
        return result;
    }
    writeAll(
        ctx, result, [&staged](int i) { return &staged.at(static_cast<size_t>(i - 1)); }, progress);
    return result;
}

QString ExampleQuestionFile() {
    // A Qt resource path, read from the program's resources rather than from disk.
    return QStringLiteral(":/data/examples/question-import-example.txt");
}

bool SaveExampleQuestionFile(const QString& path) {
    QFile example(ExampleQuestionFile());
    // Failures here and below are only logged; nothing is shown to the user.
    if (!example.open(QIODevice::ReadOnly)) {
        qCWarning(app::log::transfer) << "the example question file is missing";
        return false;
    }
    QSaveFile file(path);
    const bool saved =
        file.open(QIODevice::WriteOnly) && file.write(example.readAll()) >= 0 && file.commit();
    if (!saved) {
        qCWarning(app::log::transfer)
            << "saving the example question file failed:" << file.errorString();
    }
    return saved;
}

}  // namespace transfer

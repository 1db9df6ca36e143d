// lanvik-admin import / export: the question file import and export of the program, run on a
// program folder without windows. Questions are answered yes unless a --no flag says
// otherwise; every message is printed.
#include "Commands.h"

#include "shell/Startup.h"
#include "records/UserState.h"
#include "transfer/QuestionExport.h"
#include "transfer/QuestionImport.h"
#include "transfer/QuestionReader.h"
#include "transfer/SmartImport.h"

#include <QFileInfo>
#include <QSaveFile>

#include <optional>

namespace admin {

namespace {

// Implements app::Dialogs for a console run. Messages and yes/no answers are printed to stdout,
// text prompts and file choosers always decline, and beep and busy do nothing.
class PrintingDialogs final : public app::Dialogs {
public:
    // Used only for questions recognised as overwrite questions. Export sets it from
    // --no-overwrite; import leaves it true.
    bool overwrite = true;

    void message(const QString& text, const QString& title) override { print(text, title); }
    bool askYesNo(const QString& text, const QString& title) override {
        // An overwrite question is recognised only by this exact title. Every other yes/no
        // question is answered yes.
        const bool isOverwrite = title == QStringLiteral("是否覆盖？");
        const bool answer = !isOverwrite || overwrite;
        print(text + (answer ? QStringLiteral(" -> 是") : QStringLiteral(" -> 否")), title);
        return answer;
    }
    // Declining the text prompt and returning empty paths from both file choosers means any flow
    // that needs them gets no answer.
    bool askText(const QString&, QString&, const QString&) override { return false; }
    QString chooseOpenFile(const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&) override { return {}; }
    void beep() override {}
    void busy(bool) override {}

private:
    // A titled message prints as "[title] text"; an untitled one prints bare.
    static void print(const QString& text, const QString& title) {
        out(title.isEmpty() ? text : QStringLiteral("[") + title + QStringLiteral("] ") + text);
    }
};

// Takes "--name" from the arguments; true when it was there.
bool takeFlag(QStringList& args, const QString& name) {
    return args.removeAll(name) > 0;
}

// Takes "--name VALUE"; nullopt when absent, "" when the value is missing.
std::optional<QString> takeOption(QStringList& args, const QString& name) {
    // Only the first occurrence is taken, and whatever follows it, even another flag, becomes the
    // value. Example: ["--x","v","b"] gives "v" and leaves ["b"]; ["a","--x"] gives "" and leaves
    // ["a"].
    const qsizetype at = args.indexOf(name);
    if (at < 0) {
        return std::nullopt;
    }
    const QString value = at + 1 < args.size() ? args.at(at + 1) : QString();
    args.remove(at, at + 1 < args.size() ? 2 : 1);
    return value;
}

// The program folder opened as the program opens it, with `user` as current user and
// `paper` as current paper. Returns false after a message.
bool openFolder(app::Context& ctx, const QString& dir, const app::SingleInstance& instance,
                const QString& user, const QString& paper) {
    // LoadUser runs before the user and paper are written into ctx.state.
    if (app::startProgram(ctx, dir, instance) != app::StartResult::Ready) {
        return false;
    }
    app::LoadUser(ctx, user);
    ctx.state.CurrentUser.UserId = user;
    ctx.state.CurrentUser.PaperId = paper;
    return true;
}

// Arguments shared by import and export. The user falls back to the standalone account name when
// --user is absent.
struct Common {
    QString dir;
    QString paper;
    QString file;
    QString user = QStringLiteral("单机用户");
};

// DIR --paper ID FILE [--user ID]; the rest stays in `args`.
std::optional<Common> takeCommon(QStringList& args) {
    Common common;
    const auto paper = takeOption(args, QStringLiteral("--paper"));
    const auto user = takeOption(args, QStringLiteral("--user"));
    // --paper must be present and non-empty; --user may be absent but not empty. Both are taken
    // out before the positional arguments are counted.
    if (!paper || paper->isEmpty() || (user && user->isEmpty())) {
        return std::nullopt;
    }
    common.paper = *paper;
    if (user) {
        common.user = *user;
    }
    // Anything not starting with "--" counts as positional, including the value of an unknown
    // flag, so "--foo bar" makes three positionals and the line is rejected. Unknown flags
    // themselves stay in args for the caller's emptiness check.
    QStringList positional;
    for (const QString& a : args) {
        if (!a.startsWith(QStringLiteral("--"))) {
            positional << a;
        }
    }
    if (positional.size() != 2) {
        return std::nullopt;
    }
    common.dir = positional.at(0);
    common.file = positional.at(1);
    // removeOne deletes the first equal entry on each pass, so a DIR and FILE with the same text
    // are both removed.
    for (const QString& p : positional) {
        args.removeOne(p);
    }
    return common;
}

bool writeReport(const QString& path, const QString& text) {
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier report in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        err(QStringLiteral("import: the report cannot be written to ") + path);
        return false;
    }
    return true;
}

// The smart import without its preview: every question understood is written, and the
// report (when asked for) says what was understood and what was not.
int importSmart(app::Context& ctx, const Common& common, const transfer::ImportOptions& options,
                const std::optional<QString>& reportPath) {
    // A file that cannot be read is shown through the console dialogs and exits with 1.
    const transfer::SmartFile file = transfer::ReadSmartFile(common.file);
    if (!file.ok) {
        ctx.dialogs.message(file.message, file.title);
        return 1;
    }
    // The report is written before the question check, so a file with no usable questions still
    // gets its report. Only the report's first line is printed.
    const QString report = transfer::SmartReportText(file.result);
    if (reportPath && !writeReport(*reportPath, report)) {
        return 1;
    }
    out(report.section(u'\n', 0, 0));
    if (file.result.questions.isEmpty()) {
        ctx.dialogs.message(QStringLiteral("文件中没有可识别的试题，未导入任何内容。"),
                            QStringLiteral("没有试题？"));
        return 1;
    }
    const transfer::ImportReport result =
        transfer::ImportSmartQuestions(ctx, file.result.questions, options);
    // Success needs an Imported outcome and zero failures; a partial import exits with 1.
    return result.outcome == transfer::ImportOutcome::Imported && result.failures == 0 ? 0 : 1;
}

}  // namespace

int importQuestions(const QStringList& arguments) {
    QStringList args = arguments;
    transfer::ImportOptions options;
    // The --no-... flags turn off options that are on by default.
    options.keepNumbers = takeFlag(args, QStringLiteral("--keep-numbers"));
    options.leadingBlankLine = !takeFlag(args, QStringLiteral("--no-blank-line"));
    options.withExplanation = !takeFlag(args, QStringLiteral("--no-explanations"));
    options.preferFour = takeFlag(args, QStringLiteral("--prefer-four"));
    const bool smart = takeFlag(args, QStringLiteral("--smart"));
    const auto reportPath = takeOption(args, QStringLiteral("--report"));
    const auto common = takeCommon(args);
    // --report is valid only together with --smart and needs a value. Any argument still left
    // after all the takes is an error.
    if (!common || !args.isEmpty() || (reportPath && (!smart || reportPath->isEmpty()))) {
        err(QStringLiteral(
            "usage: lanvik-admin import DIR --paper ID FILE [--user ID] [--keep-numbers] "
            "[--no-blank-line] [--no-explanations] [--prefer-four] [--smart [--report FILE]]\n"
            "  --smart reads .txt .md .csv .tsv .docx .xlsx .xml (Moodle) .gift files of any usual "
            "shape"));
        return 2;
    }
    // The SingleInstance is built from the folder and stays alive until the command returns,
    // across both the opening and the import.
    PrintingDialogs dialogs;
    app::SystemClock clock;
    app::Context ctx(app::Settings::load(), dialogs, clock);
    const app::SingleInstance instance(common->dir);
    if (!openFolder(ctx, common->dir, instance, common->user, common->paper)) {
        return 1;
    }
    if (smart) {
        return importSmart(ctx, *common, options, reportPath);
    }
    const transfer::ImportReport report = transfer::ImportQuestions(ctx, common->file, options);
    return report.outcome == transfer::ImportOutcome::Imported && report.failures == 0 ? 0 : 1;
}

int exportQuestions(const QStringList& arguments) {
    QStringList args = arguments;
    transfer::ExportRequest request;
    const bool rtf = takeFlag(args, QStringLiteral("--rtf"));
    const auto format = takeOption(args, QStringLiteral("--format"));
    static const QStringList formats = {QStringLiteral("txt"), QStringLiteral("rtf"),
                                        QStringLiteral("xml"), QStringLiteral("gift")};
    // --format wins, then --rtf, then txt. Combining --rtf with any --format other than rtf is
    // rejected: "--rtf --format xml" fails, while "--rtf --format rtf" passes.
    const QString chosen = format ? *format : (rtf ? QStringLiteral("rtf") : QStringLiteral("txt"));
    const bool formatOk = formats.contains(chosen) && !(rtf && format && chosen != u"rtf");
    request.options.randomOrder = takeFlag(args, QStringLiteral("--random"));
    request.options.numbers = !takeFlag(args, QStringLiteral("--no-numbers"));
    request.options.explanations = !takeFlag(args, QStringLiteral("--no-explanations"));
    request.options.answers = !takeFlag(args, QStringLiteral("--no-answers"));
    const bool overwrite = !takeFlag(args, QStringLiteral("--no-overwrite"));
    const auto count = takeOption(args, QStringLiteral("--count"));
    const auto share = takeOption(args, QStringLiteral("--share"));
    // toInt gives 0 for non-numbers, so --count must be "all" or a positive integer. --share must
    // parse as a number in 0..100 and defaults to 50.
    const bool countOk = !count || *count == QStringLiteral("all") || count->toInt() > 0;
    bool shareNumber = true;
    const int shareValue = share ? share->toInt(&shareNumber) : 0;
    const bool shareOk = shareNumber && shareValue >= 0 && shareValue <= 100;
    // The count passed on is the number as typed, or the all-text when --count is absent or "all".
    request.countText = count && *count != QStringLiteral("all") ? *count : QStringLiteral("全 部");
    request.shareText = share ? *share : QStringLiteral("50");
    const auto common = takeCommon(args);
    if (!common || !args.isEmpty() || !countOk || !shareOk || !formatOk) {
        err(QStringLiteral(
            "usage: lanvik-admin export DIR --paper ID FILE [--rtf | --format txt|rtf|xml|gift] "
            "[--random] [--count N|all] "
            "[--share P] [--no-numbers] [--no-explanations] [--no-answers] [--no-overwrite] "
            "[--user ID]\n  FILE gets the format's extension (.txt by default) when it has none; "
            "xml is "
            "Moodle XML; "
            "--count defaults to all, --share (0..100) to 50"));
        return 2;
    }
    request.path = common->file;
    // A FILE without an extension gets "." plus the format, so "q" with --format gift becomes
    // "q.gift". Otherwise the extension is compared with the format in upper case, and a mismatch
    // such as out.rtf with the default txt format ends with 2.
    const QString extension = transfer::FileExtension(QFileInfo(request.path).fileName());
    if (extension.isEmpty()) {
        request.path += u'.' + chosen;
    } else if (extension != chosen.toUpper()) {
        err(QStringLiteral("export: the file's extension and the format disagree"));
        return 2;
    }
    PrintingDialogs dialogs;
    // With --no-overwrite the console dialogs answer no to the export's overwrite question.
    dialogs.overwrite = overwrite;
    app::SystemClock clock;
    app::Context ctx(app::Settings::load(), dialogs, clock);
    const app::SingleInstance instance(common->dir);
    if (!openFolder(ctx, common->dir, instance, common->user, common->paper)) {
        return 1;
    }
    // The exit code depends only on whether the file was written.
    return transfer::ExportPaper(ctx, common->paper, request).written ? 0 : 1;
}

}  // namespace admin

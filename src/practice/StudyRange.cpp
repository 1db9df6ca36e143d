/*
 * Serves the test settings window's study range. It turns three filter codes into an SQL condition
 * and counts the papers, questions and picture questions that condition selects. It also reloads
 * or clears the current paper, resets the bank's answer statistics, and reads, checks and writes
 * the program title. The functions with a try block log database exceptions and answer false.
 */
#include "practice/StudyRange.h"

#include "app/Log.h"

#include "app/AppInfo.h"
#include "app/Text.h"
#include "records/UserState.h"
#include "db/Error.h"
#include "records/Papers.h"
#include "records/AnswerStats.h"
#include "db/Sql.h"
#include "records/StudySet.h"

#include <QStringList>

#include <exception>
#include <utility>

namespace practice {

QString RangeCondition(const QString& difficulty, const QString& stage, const QString& category) {
    const std::pair<QString, QString> filters[] = {
        {QStringLiteral("难度"), difficulty},
        {QStringLiteral("阶段"), stage},
        {QStringLiteral("类别"), category},
    };
    QStringList terms;
    for (const auto& [column, raw] : filters) {
        // Codes are trimmed first; a code that is still not set adds no term, and with all three
        // blank the result is empty, which CountRange reads as no filter.
        const QString code = text::trimSpaces(raw);
        if (text::isSet(code)) {
            terms << db::sql::likePrefix(column, code);
        }
    }
    return terms.join(QStringLiteral(" And "));
}

RangeCounts CountRange(Context& ctx, const QString& condition) {
    const bool filtered = text::isSet(condition);
    // The same condition is used on both tables; the picture count adds a test that either picture
    // column holds something above a space.
    const QString where =
        filtered ? QStringLiteral(" Where ( ") + condition + QStringLiteral(" ) ") : QString();
    const QString pictures = filtered ? QStringLiteral(" Where ( ") + condition +
                                            QStringLiteral(" And (图片 > ' ' or 图片2 > ' ') ) ")
                                      : QStringLiteral(" Where (图片 > ' ' or 图片2 > ' ') ");
    RangeCounts counts;
    counts.papers = study::CountRecords(ctx, QStringLiteral("Select 编号 From 试卷库 ") + where);
    counts.questions =
        study::CountRecords(ctx, QStringLiteral("Select 发表号 From 总题库 ") + where);
    counts.pictures =
        study::CountRecords(ctx, QStringLiteral("Select 发表号 From 总题库 ") + pictures);
    return counts;
}

bool LoadRangePaper(Context& ctx) {
    // The stored paper is recounted before it is loaded; an unset id or a failed load clears both
    // the user's paper id and the loaded paper.
    const QString id = ctx.state.CurrentUser.PaperId;
    if (text::isSet(id)) {
        records::RecountPaper(ctx, id);
        if (app::LoadCurrentPaper(ctx, id)) {
            return true;
        }
    }
    ctx.state.CurrentUser.PaperId.clear();
    app::ClearCurrentPaper(ctx);
    return false;
}

bool ResetAnswerStatistics(Context& ctx) {
    // ClearAnswerStats also answers false for a bank without questions, so the outcome is read
    // from the bank itself: no answer counts may be left.
    records::ClearAnswerStats(ctx, QStringLiteral("总题库"), QString());
    // The bank is checked only after every paper was recounted; any question still carrying a
    // nonzero answer or right count makes the result false.
    if (!records::RecountAllPapers(ctx)) {
        return false;
    }
    try {
        return ctx.openLocal()
                   ->scalar(QStringLiteral(
                       "select count(*) from 总题库 where ( 答题数 <> 0 or 答对数 <> 0 )"))
                   .toLongLong() == 0;
    } catch (const std::exception& error) {
        app::log::caught(app::log::practice(), "ResetAnswerStatistics", error);
        return false;
    }
}

QString DefaultSoftwareTitle() {
    return app::applicationTitle();
}

bool SoftwareTitleFits(const QString& title) {
    // Length in UTF-16 code units, 4 to 12 inclusive.
    return title.size() >= 4 && title.size() <= 12;
}

bool WriteSoftwareTitle(Context& ctx, const QString& title) {
    try {
        // True only when at least one row with this software id was updated; an id with no row
        // gives false.
        return ctx.openLocal()->exec(
                   QStringLiteral("update 版本表 set 软件显示 = ? where ( 软件ID = ? )"),
                   {title, app::softwareId()}) > 0;
    } catch (const std::exception& error) {
        app::log::caught(app::log::practice(), "WriteSoftwareTitle", error);
        return false;
    }
}

}  // namespace practice

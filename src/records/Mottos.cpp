/*
 * Reads one motto by number from 格言表; the empty QString passed to attemptValue is the result on
 * failure.
 */
#include "records/Mottos.h"

#include "records/Access.h"

namespace records {

QString MottoText(app::Context& ctx, long number) {
    return attemptValue("MottoText", QString(), [&] {
        return ctx.openLocal()
            ->scalar(QStringLiteral("Select 格言,备注 From 格言表 Where ( 编号 = ?)"),
                     {static_cast<qlonglong>(number)})
            .toString();
    });
}

}  // namespace records

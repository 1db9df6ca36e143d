#include "app/AppInfo.h"

namespace app {

float programVersionNumber(int major, int minor, int revision) {
    const QString digits =
        QString::number(major) + u'.' + QString::number(minor) + QString::number(revision);
    return digits.toFloat();
}

}  // namespace app

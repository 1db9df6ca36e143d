/*
 * Shows the local and server versions of the main program and of the base data, syncs the base
 * data from the server, and opens the upgrade, search and site pages. showVersions reads the four
 * versions from ctx_.state and asks CompareVersions for the status texts and for the three
 * action-button states. It runs at construction and after each sync that reaches SyncBaseData.
 * synchronise runs SyncBaseData on the window's thread. Author tools, visible only to author
 * roles, probe connection strings and write version data after a second permission check.
 */
#include "remote/FrmFar.h"

#include "app/AppInfo.h"
#include "app/Roles.h"
#include "app/Text.h"
#include "remote/RemoteConnection.h"
#include "remote/VersionSync.h"
#include "ui/AboutWindow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace remote {

namespace {

// Fixed search address opened by webSearch_ when CompareVersions enables that button.
const QString kWebSearch = QStringLiteral(
    "https://www.bing.com/search?q=Lanvik%E7%BB%BC%E5%90%88%E5%9F%B9%E8%AE%AD%E7%B3%BB%E7%BB%9F");
// Appended to both sync failure messages.
const QString kTryLater = QStringLiteral("\n\n-- 请过会儿再进行该项操作？");

// All four version labels go through this one formatter, with 3 passed as the precision to
// text::formatFixed.
QString versionText(float value) {
    return text::formatFixed(value, 3);
}

QLabel* versionLabel(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold; color: #1a4f8b;"));
    return label;
}

QLabel* statusLabel(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setMinimumHeight(40);
    return label;
}

}  // namespace

FrmFar::FrmFar(app::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("FrmFar"));
    setWindowTitle(app::applicationTitle() + QStringLiteral(" - 版本与同步"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildVersions());
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("ProgressSync"));
    // The bar counts sync steps from 0 to kSyncSteps and stays hidden until synchronise shows it.
    progress_->setRange(0, kSyncSteps);
    progress_->setValue(0);
    progress_->hide();
    layout->addWidget(progress_);
    authorTools_ = buildAuthorTools();
    layout->addWidget(authorTools_);
    setMinimumWidth(720);
    // Runs after both builders because it writes to the labels and buttons they create.
    showVersions();
}

QWidget* FrmFar::buildVersions() {
    auto* box = new QGroupBox(QStringLiteral("版本"), this);
    auto* grid = new QGridLayout(box);
    programVersion_ = versionLabel(QStringLiteral("LabPrgVer"), box);
    serverProgramVersion_ = versionLabel(QStringLiteral("LabFarPrgVer"), box);
    dataVersion_ = versionLabel(QStringLiteral("LabSqlVer"), box);
    serverDataVersion_ = versionLabel(QStringLiteral("LabFarSqlVer"), box);
    grid->addWidget(new QLabel(QStringLiteral("本地主程序："), box), 0, 0);
    grid->addWidget(programVersion_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("远程主程序："), box), 0, 2);
    grid->addWidget(serverProgramVersion_, 0, 3);
    // read1_ and read2_ span all four columns under their version row and receive the program and
    // base-data texts from CompareVersions.
    read1_ = statusLabel(QStringLiteral("LabelRead1"), box);
    grid->addWidget(read1_, 1, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("本地基础数据："), box), 2, 0);
    grid->addWidget(dataVersion_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("远程基础数据："), box), 2, 2);
    grid->addWidget(serverDataVersion_, 2, 3);
    read2_ = statusLabel(QStringLiteral("LabelRead2"), box);
    grid->addWidget(read2_, 3, 0, 1, 4);
    auto* note = statusLabel(QStringLiteral("LabelNote"), box);
    note->setText(ctx_.state.VersionInfo.Note);
    note->setStyleSheet(QStringLiteral("color: #666;"));
    grid->addWidget(note, 4, 0, 1, 4);
    read3_ = new QLabel(box);
    read3_->setObjectName(QStringLiteral("LabelRead3"));
    read3_->setText(QStringLiteral("<a href=\"#\">访问网站</a>"));
    done_ = new QLabel(box);
    done_->setObjectName(QStringLiteral("LabelOK"));
    done_->setStyleSheet(QStringLiteral("color: #1a8b2a; font-weight: bold;"));

    update_ = new QPushButton(QStringLiteral("同步基础参数"), box);
    update_->setObjectName(QStringLiteral("dcButUpdate"));
    upgradePage_ = new QPushButton(QStringLiteral("升级主程序"), box);
    upgradePage_->setObjectName(QStringLiteral("dcButUpgrade"));
    webSearch_ = new QPushButton(QStringLiteral("网上搜索"), box);
    webSearch_->setObjectName(QStringLiteral("dcButSearch"));
    auto* about = new QPushButton(QStringLiteral("关于本程序"), box);
    about->setObjectName(QStringLiteral("dcButAbout"));
    // The about window is modal and lives only for the exec call.
    connect(about, &QPushButton::clicked, this, [this] {
        ui::AboutWindow window(ctx_.state.VersionInfo, this);
        window.exec();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(read3_);
    buttons->addWidget(about);
    buttons->addWidget(done_);
    buttons->addStretch(1);
    buttons->addWidget(update_);
    buttons->addWidget(upgradePage_);
    buttons->addWidget(webSearch_);
    grid->addLayout(buttons, 5, 0, 1, 4);
    // Only the two value columns stretch, so the captions keep their natural width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    connect(update_, &QPushButton::clicked, this, &FrmFar::synchronise);
    connect(upgradePage_, &QPushButton::clicked, this,
            [this] { openPage(ctx_.state.VersionInfo.UpgradeAddress); });
    connect(webSearch_, &QPushButton::clicked, this, [this] { openPage(kWebSearch); });
    connect(read3_, &QLabel::linkActivated, this,
            [this] { openPage(ctx_.state.VersionInfo.LinkDomain); });
    return box;
}

QWidget* FrmFar::buildAuthorTools() {
    auto* box = new QGroupBox(QStringLiteral("程序员工具"), this);
    box->setObjectName(QStringLiteral("FrameAuthor"));
    auto* row = new QHBoxLayout(box);
    // Eight buttons. Indexes 0 to 6 use the dcButTest pattern, and index 7 gets its own name and
    // caption. runAuthorTool receives the same index, where 7 falls to the default branch.
    for (int i = 0; i <= 7; ++i) {
        const QString name =
            i < 7 ? QStringLiteral("dcButTest%1").arg(i) : QStringLiteral("dcBut初始化版本表");
        const QString caption =
            i < 7 ? QStringLiteral("测试%1").arg(i) : QStringLiteral("初始化版本表");
        auto* button = new QPushButton(caption, box);
        button->setObjectName(name);
        row->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, i] { runAuthorTool(i); });
    }
    // This only hides or shows the row. The write tools still check mayPublishVersion through
    // authorMayWrite when clicked.
    box->setVisible(app::Roles::of(ctx_.state).isAuthor());
    return box;
}

void FrmFar::showVersions() {
    const app::ProgramState& s = ctx_.state;
    programVersion_->setText(versionText(s.ProgramVersion));
    serverProgramVersion_->setText(versionText(s.ServerVerVb6));
    dataVersion_->setText(versionText(s.VersionInfo.NewVersion));
    serverDataVersion_->setText(versionText(s.ServerVerSql));
    const VersionStatus status =
        CompareVersions(s.ProgramVersion, s.ServerVerVb6, s.VersionInfo.NewVersion, s.ServerVerSql);
    read1_->setText(status.programText);
    read2_->setText(status.baseDataText);
    upgradePage_->setEnabled(status.upgradePage);
    webSearch_->setEnabled(status.webSearch);
    update_->setEnabled(status.update);
}

bool FrmFar::synchronise() {
    // Checks run in order: network, remote open, then the user's confirmation. An early return
    // leaves the bar hidden and the buttons as they were.
    if (!IsOnline(ctx_)) {
        ctx_.dialogs.message(QStringLiteral("请检查网络连接是否正常？等网络恢复正常后再操作！"));
        return false;
    }
    if (!OpenRemote(ctx_)) {
        return false;
    }
    if (!ctx_.dialogs.askYesNo(
            QStringLiteral(" 是否要连接远程服务器，来同步本地的基础参数数据库？\n\n"
                           " 参数同步后，如本地试卷运行出错，需删除此试卷后重新下载。\n\n"
                           " 这需花费几分钟时间，请耐心等待，期间不要操作或中断程序！"),
            QStringLiteral("同步公用参数？"))) {
        return false;
    }
    progress_->setValue(0);
    progress_->show();
    // Disabled for the sync. It regains a state only through showVersions, which every path after
    // SyncBaseData calls.
    update_->setEnabled(false);
    // The callback moves the bar and processes pending events except user input, so the window
    // repaints while clicks cannot re-enter the dialog. The total argument is ignored because the
    // range is fixed to kSyncSteps.
    const SyncResult result = SyncBaseData(ctx_, [this](int done, int) {
        progress_->setValue(done);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    progress_->hide();
    if (result == SyncResult::ListsFailed) {
        ctx_.dialogs.message(QStringLiteral("进行【同步五个列表参数】过程中出现错误？") +
                             kTryLater);
        showVersions();
        return false;
    }
    if (result == SyncResult::VersionFailed) {
        ctx_.dialogs.message(QStringLiteral("进行【同步版本参数】过程中出现错误？") + kTryLater);
        showVersions();
        return false;
    }
    ctx_.dialogs.message(
        QStringLiteral("已顺利完成【同步公用参数】任务！（包括五个列表及版本表数据）\n\n"
                       "如本地某试卷运行出错，需删除此试卷后，重新下载此试卷。"),
        QStringLiteral("提示："));
    showVersions();
    // Marks the data current once the server base-data version is not above the local one. For
    // example, server 2.105 and local 2.105 after the sync show the OK text.
    if (ctx_.state.ServerVerSql <= ctx_.state.VersionInfo.NewVersion) {
        done_->setText(QStringLiteral("OK OK OK !"));
    }
    return true;
}

// Reports whether ProbeServer succeeded for the given string, showing the string cut by text::left
// at 30.
void FrmFar::probe(const QString& connectionString) {
    const bool ok = ProbeServer(ctx_, connectionString);
    ctx_.dialogs.message((ok ? QStringLiteral("OK OK OK OK") : QStringLiteral("Error  Error")) +
                         QStringLiteral("\n\n") + text::left(connectionString, 30));
}

// Gate for the write tools: true only for roles that may publish the version; otherwise the user
// is told special rights are needed.
bool FrmFar::authorMayWrite() {
    if (app::Roles::of(ctx_.state).mayPublishVersion()) {
        return true;
    }
    ctx_.dialogs.message(QStringLiteral("需要特殊权限！"));
    return false;
}

// Indexes 0 to 3 probe the four stored connection strings. Index 4 shows the lead of the current
// string. Indexes 5 and 6 ask before acting. Any other index, in practice 7, resets version usage.
void FrmFar::runAuthorTool(int index) {
    const app::ProgramState& s = ctx_.state;
    switch (index) {
        case 0:
            return probe(s.RemoteConnectionPrimary);
        case 1:
            return probe(s.RemoteConnectionFallback);
        case 2:
            return probe(s.RemoteConnectionDefault1);
        case 3:
            return probe(s.RemoteConnectionDefault2);
        case 4:
            ctx_.dialogs.message(QStringLiteral("前导字串为：") +
                                 text::left(s.RemoteConnectionString, 30));
            return;
        case 5:
            // authorMayWrite is evaluated first, so without the right no question is asked.
            if (authorMayWrite() &&
                ctx_.dialogs.askYesNo(
                    QStringLiteral("是否将几个参数（程序代码中单独定制）写入本地版本表中？"),
                    QStringLiteral("程序员：写入本地版本表?"))) {
                ctx_.dialogs.message(QStringLiteral("已写入本地版本表几个参数： False"));
            }
            return;
        case 6:
            if (authorMayWrite() &&
                ctx_.dialogs.askYesNo(
                    QStringLiteral("是否将本地版本表的几个主要参数，上传同步到服务器？"),
                    QStringLiteral("程序员：上传版本表的主要信息？"))) {
                const bool ok = PublishVersionTable(ctx_);
                ctx_.dialogs.message(QStringLiteral("上传版本表的四个主要信息： ") +
                                     (ok ? QStringLiteral("True") : QStringLiteral("False")));
            }
            return;
        default:
            if (authorMayWrite()) {
                ResetVersionUsage(ctx_);
                ctx_.dialogs.message(QStringLiteral("已经初始化！"));
            }
            return;
    }
}

void FrmFar::openPage(const QString& address) {
    // An unset address does nothing. fromUserInput adds a scheme to a bare host name before the
    // system browser opens it.
    if (text::isSet(address)) {
        QDesktopServices::openUrl(QUrl::fromUserInput(address));
    }
}

}  // namespace remote

/*
 * The main window from which study, practice tests, editing, import, statistics and remote work
 * are started. The constructor builds the controls, selects the default seconds and the first size
 * option, then fills the header, the user line, the due count and the motto. A timer replaces the
 * motto every minute. Child windows run modally, either through runDialog or through replaceable
 * callables (studyRunner, settingsRunner, dialogRunner, the editor openers). After such a window,
 * childWindowClosed recounts and reloads the current paper and refreshes the displays. Labels
 * behave as buttons through an event filter keyed on their object names, so renaming a label
 * changes what a click on it does.
 */
#include "shell/FrmLogin.h"

#include "app/Log.h"

#include "app/AppInfo.h"
#include "app/Text.h"
#include "records/CurrentPaper.h"
#include "records/UserState.h"
#include "db/Error.h"
#include "records/ListTables.h"
#include "records/Papers.h"
#include "records/Mottos.h"
#include "records/StudySet.h"
#include "records/Users.h"
#include "editing/FrmShiJuanEdit.h"
#include "editing/FrmTianJia.h"
#include "maint/FrmSuoJian.h"
#include "maint/FrmZurSQL.h"
#include "netexam/FrmKsDengLu.h"
#include "practice/FrmSetKS.h"
#include "remote/FrmCnnLocal.h"
#include "remote/FrmFar.h"
#include "remote/FrmYcUser1.h"
#include "remote/FrmYcZhuCe.h"
#include "remote/FrmShiJuanUp.h"
#include "remote/FrmXiaZaiSJ.h"
#include "remote/RemoteConnection.h"
#include "remote/VersionSync.h"
#include "study/FrmKuanPing.h"
#include "records/WrongBook.h"
#include "stats/FrmTongJi.h"
#include "stats/ProgressStats.h"
#include "app/Roles.h"
#include "study/StudyLayout.h"
#include "study/StudyView.h"
#include "transfer/FrmDaoRuChu.h"
#include "transfer/FrmGeShi.h"
#include "ui/HelpWindow.h"
#include "ui/NamedWidgets.h"
#include "ui/ScreenFit.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace study {

namespace {

// How long each motto stays before ShowMotto replaces it: one minute.
constexpr int kMottoIntervalMs = 60000;
// A long paper name is cut in the header (its tooltip has it whole) rather than widening the
// window past a small screen.
constexpr int kCurrentPaperWidth = 320;

// Shown in the title at start-up, and again by ShowSelection whenever no paper is set.
QString kNoPaperTitle() {
    return QStringLiteral("* * * * * * * * * * 点击此处设置当前试卷　　　");
}

using ui::makeLabel;

}  // namespace

FrmLogin::FrmLogin(Context& ctx, QWidget* parent) : QMainWindow(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("FrmLogin"));
    // The openers are callables that another caller can replace. By default they open the editors
    // modally from this window.
    questionEditorOpener = [this](const app::EditTarget& t) { runQuestionEditor(t); };
    paperEditorOpener = [this](const app::EditTarget& t) { runPaperEditor(t); };
    buildControls();
    // Window load.
    seconds_->setCurrentIndex(kDefaultSecondsItem);
    ChooseSeconds(kDefaultSecondsItem);
    // Enables only the size options that fit this screen, then selects option 0.
    applyScreenSize(screenPixels());
    ShowMotto();
    // Loads the current user, or the standalone user when no user id is set.
    app::LoadUser(ctx_, text::orDefault(ctx_.state.CurrentUser.UserId, app::standaloneUser()));
    dbVersion_->setText(text::formatFixed(ctx_.state.VersionInfo.NewVersion, 2) +
                        QStringLiteral(" K"));
    ShowTitles();
    Activate();
    mottoTimer_->start();
}

// ---- building ------------------------------------------------------------------------------

void FrmLogin::buildControls() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* main = new QVBoxLayout(central);
    main->addWidget(buildHeader());
    title_ = makeLabel(QStringLiteral("Lab标题"), kNoPaperTitle(), central);
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    title_->setCursor(Qt::PointingHandCursor);
    title_->setStyleSheet(QStringLiteral("font-size: 20pt; font-weight: bold; color: #1a4f8b;"));
    title_->setToolTip(QStringLiteral("点击选择当前试卷"));
    main->addWidget(title_);
    paperList_ = new QListWidget(central);
    paperList_->setObjectName(QStringLiteral("ListTop"));
    paperList_->hide();
    connect(paperList_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ChooseCurrentPaper(paperList_->row(item)); });
    main->addWidget(paperList_, 1);
    main->addWidget(buildSelection());
    main->addWidget(buildStatus());
    motto_ = makeLabel(QStringLiteral("LabGeYan"), QString(), central);
    motto_->setWordWrap(true);
    motto_->setAlignment(Qt::AlignCenter);
    motto_->setStyleSheet(QStringLiteral("font-size: 13pt; color: #6b4e16;"));
    main->addWidget(motto_);
    main->addWidget(buildSettings());
    main->addWidget(buildButtons());
    auto* busyRow = new QHBoxLayout;
    busyText_ = makeLabel(QStringLiteral("LabelJiaZai"), QString(), central);
    busyAnim_ = new QProgressBar(central);
    busyAnim_->setObjectName(QStringLiteral("AniGIF3"));
    // A range of 0 to 0 makes the bar run without a value, as a busy indicator.
    busyAnim_->setRange(0, 0);
    busyAnim_->setMaximumWidth(160);
    busyText_->hide();
    busyAnim_->hide();
    busyRow->addStretch(1);
    busyRow->addWidget(busyAnim_);
    busyRow->addWidget(busyText_);
    main->addLayout(busyRow);

    mottoTimer_ = new QTimer(this);
    mottoTimer_->setObjectName(QStringLiteral("TimerGY"));
    mottoTimer_->setInterval(kMottoIntervalMs);
    connect(mottoTimer_, &QTimer::timeout, this, &FrmLogin::ShowMotto);

    // Runs once after all labels exist, so labels added later would not react to clicks. Every
    // label is filtered, and clicks on labels with no action still hide the paper list.
    for (QLabel* label : findChildren<QLabel*>()) {
        label->installEventFilter(this);
    }
    // The window is fitted to the screen at a preferred size of 1024×720.
    ui::fitOnScreen(*this, QSize(1024, 720));
}

QWidget* FrmLogin::buildHeader() {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    // The object names given to these header labels are the keys labelClicked uses to toggle the
    // paper list.
    top01_ = makeLabel(QStringLiteral("LabTop01"), QString(), box);
    top01_->setStyleSheet(QStringLiteral("font-size: 15pt; font-weight: bold;"));
    auto* top02 = makeLabel(QStringLiteral("LabTop02"), QStringLiteral("当前试卷："), box);
    currentPaper_ = makeLabel(QStringLiteral("Lab当前试卷"), QString(), box);
    currentPaper_->setCursor(Qt::PointingHandCursor);
    currentPaper_->setMaximumWidth(kCurrentPaperWidth);
    version_ = makeLabel(QStringLiteral("Lab版本"), QString(), box);
    auto* sjk1 = makeLabel(QStringLiteral("LabSjk1"), QStringLiteral("题库版本："), box);
    dbVersion_ = makeLabel(QStringLiteral("LabSjk2"), QString(), box);
    row->addWidget(top01_);
    row->addStretch(1);
    row->addWidget(new QLabel(QStringLiteral("程序版本："), box));
    row->addWidget(version_);
    row->addSpacing(16);
    row->addWidget(sjk1);
    row->addWidget(dbVersion_);
    row->addSpacing(16);
    row->addWidget(top02);
    row->addWidget(currentPaper_);
    return box;
}

QWidget* FrmLogin::buildSelection() {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    // Six labels form three caption and value pairs: even indexes hold captions, odd ones hold
    // values, with a gap after each pair. ShowSelection fills them by index.
    for (int i = 0; i < 6; ++i) {
        lx_[i] = makeLabel(QStringLiteral("LabelLx0%1").arg(i + 1), QString(), box);
        lx_[i]->setStyleSheet(i % 2 == 0 ? QStringLiteral("color: #555;")
                                         : QStringLiteral("font-weight: bold;"));
        row->addWidget(lx_[i]);
        if (i % 2 == 1) {
            row->addSpacing(24);
        }
    }
    // Only the first pair shows a hand cursor. A click on it opens the test settings in
    // labelClicked.
    lx_[0]->setCursor(Qt::PointingHandCursor);
    lx_[1]->setCursor(Qt::PointingHandCursor);
    row->addStretch(1);
    return box;
}

QWidget* FrmLogin::buildStatus() {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(makeLabel(QStringLiteral("Lab用户"), QStringLiteral("用户："), box));
    user_ = makeLabel(QStringLiteral("LabUser"), QString(), box);
    row->addWidget(user_);
    row->addSpacing(16);
    row->addWidget(makeLabel(QStringLiteral("Lab信誉"), QStringLiteral("信誉度："), box));
    credibility_ = makeLabel(QStringLiteral("LabXYD"), QString(), box);
    row->addWidget(credibility_);
    row->addSpacing(16);
    net_ = makeLabel(QStringLiteral("LabNet"), QString(), box);
    row->addWidget(net_);
    row->addStretch(1);
    return box;
}

QWidget* FrmLogin::buildSettings() {
    auto* box = new QGroupBox(QStringLiteral("学习设置"), this);
    auto* grid = new QGridLayout(box);
    grid->addWidget(makeLabel(QStringLiteral("LabelJingSai"), QStringLiteral("每题限时："), box), 0,
                    0);
    seconds_ = new QComboBox(box);
    seconds_->setObjectName(QStringLiteral("ComboJingSai"));
    seconds_->addItems(QuestionSecondsItems());
    connect(seconds_, &QComboBox::activated, this, &FrmLogin::ChooseSeconds);
    grid->addWidget(seconds_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("学习界面尺寸："), box), 1, 0);
    sizes_ = new QButtonGroup(this);
    auto* sizeRow = new QHBoxLayout;
    // The button ids equal the option indexes, which ChooseSize and the numeric suffix in the
    // LabelXS names both rely on.
    for (int i = 0; i < kSizeOptionCount; ++i) {
        auto* option = new QRadioButton(box);
        option->setObjectName(QStringLiteral("OptionXS%1").arg(i));
        sizes_->addButton(option, i);
        auto* caption = makeLabel(QStringLiteral("LabelXS%1").arg(i), SizeOptionAt(i).caption, box);
        sizeRow->addWidget(option);
        sizeRow->addWidget(caption);
    }
    sizeRow->addStretch(1);
    connect(sizes_, &QButtonGroup::idClicked, this, &FrmLogin::ChooseSize);
    grid->addLayout(sizeRow, 1, 1, 1, 3);
    due_ = makeLabel(QStringLiteral("LabDue"), QString(), box);
    due_->setStyleSheet(QStringLiteral("color: #b03a2e; font-weight: bold;"));
    grid->addWidget(due_, 0, 2);
    grid->setColumnStretch(3, 1);
    return box;
}

QPushButton* FrmLogin::addButton(const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption, buttonBox_);
    button->setObjectName(name);
    button->setMinimumHeight(36);
    // Connected before the caller's own connection, so Qt hides the paper list before the button's
    // action runs.
    connect(button, &QPushButton::clicked, paperList_, &QWidget::hide);
    return button;
}

void FrmLogin::disableUntilBuilt(QPushButton* button, const QString& tooltip) {
    button->setEnabled(false);
    button->setToolTip(tooltip);
}

QWidget* FrmLogin::buildButtons() {
    buttonBox_ = new QWidget(this);
    auto* grid = new QGridLayout(buttonBox_);
    grid->setContentsMargins(0, 0, 0, 0);

    auto* sequential = addButton(QStringLiteral("dcBut顺序学习"), QStringLiteral("顺序学习"));
    auto* difficult = addButton(QStringLiteral("dcBut难点学习"), QStringLiteral("难点学习"));
    auto* random = addButton(QStringLiteral("dcBut随机学习"), QStringLiteral("随机学习"));
    auto* review = addButton(QStringLiteral("dcBut错题复习"), QStringLiteral("错题复习"));
    review->setToolTip(QStringLiteral("复习错题本中今天到期的题目"));
    connect(review, &QPushButton::clicked, this, [this] { StartStudy(StudyMode::Review); });
    connect(sequential, &QPushButton::clicked, this, [this] { StartStudy(StudyMode::Sequential); });
    connect(difficult, &QPushButton::clicked, this, [this] { StartStudy(StudyMode::Difficult); });
    connect(random, &QPushButton::clicked, this, [this] { StartStudy(StudyMode::Random); });
    auto* practice = addButton(QStringLiteral("dcBut模拟测试"), QStringLiteral("模拟测试"));
    auto* settings = addButton(QStringLiteral("dcBut设置"), QStringLiteral("设置"));
    connect(practice, &QPushButton::clicked, this,
            [this] { OpenTestSettings(QStringLiteral("模拟测试")); });
    connect(settings, &QPushButton::clicked, this,
            [this] { OpenTestSettings(QStringLiteral("设置参数")); });

    auto* entry = addButton(QStringLiteral("dcBut录入试题"), QStringLiteral("录入试题"));
    auto* papers = addButton(QStringLiteral("dcBut编辑试卷"), QStringLiteral("编辑试卷"));
    auto* import = addButton(QStringLiteral("dcBut导入试题"), QStringLiteral("导入试题"));
    connect(entry, &QPushButton::clicked, this, [this] { OpenQuestionEditor(screenPixels()); });
    connect(papers, &QPushButton::clicked, this, [this] { OpenPaperEditor(); });
    connect(import, &QPushButton::clicked, this, [this] { OpenImport(); });

    auto* upload = addButton(QStringLiteral("dcBut上传试题"), QStringLiteral("上传试题"));
    auto* download = addButton(QStringLiteral("dcBut下载试题"), QStringLiteral("下载试题"));
    auto* online = addButton(QStringLiteral("dcBut在线考试"), QStringLiteral("在线考试"));
    auto* server = addButton(QStringLiteral("dcBut服务器"), QStringLiteral("服务器"));
    remoteAccount_ = addButton(QStringLiteral("dcBut远程登录"), QStringLiteral("远程登录"));
    connect(online, &QPushButton::clicked, this, &FrmLogin::OpenOnlineExam);
    connect(remoteAccount_, &QPushButton::clicked, this, &FrmLogin::openRemoteAccount);
    connect(upload, &QPushButton::clicked, this, &FrmLogin::OpenPaperUpload);
    connect(download, &QPushButton::clicked, this, &FrmLogin::OpenPaperDownload);
    connect(server, &QPushButton::clicked, this, &FrmLogin::OpenServerChoice);
    auto* link = addButton(QStringLiteral("dcBut联机服务"), QStringLiteral("联机服务"));
    connect(link, &QPushButton::clicked, this, [this] {
        QDesktopServices::openUrl(QUrl::fromUserInput(ctx_.state.VersionInfo.LinkDomain));
    });
    // Decided once, while the window is built; a LinkDomain set later does not enable the button.
    link->setEnabled(text::isSet(ctx_.state.VersionInfo.LinkDomain));
    auto* help = addButton(QStringLiteral("dcBut帮助"), QStringLiteral("帮助 (F1)"));
    connect(help, &QPushButton::clicked, this, [this] { ui::showHelp(this); });
    auto* compact = addButton(QStringLiteral("dcButYaSuo"), QStringLiteral("压缩数据库"));
    auto* statistics = addButton(QStringLiteral("dcBut学习统计"), QStringLiteral("学习统计"));
    connect(statistics, &QPushButton::clicked, this, &FrmLogin::OpenStatistics);
    connect(compact, &QPushButton::clicked, this, &FrmLogin::OpenCompaction);

    // Three rows of six buttons; each button's grid cell follows its place in this list.
    const QList<QList<QPushButton*>> rows{
        {sequential, difficult, random, review, practice, settings},
        {entry, papers, import, statistics, help, compact},
        {upload, download, online, server, remoteAccount_, link}};
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            grid->addWidget(rows[r][c], r, c);
        }
    }
    for (QPushButton* b : {sequential, difficult, random}) {
        b->setStyleSheet(QStringLiteral("font-size: 13pt; font-weight: bold;"));
    }
    return buttonBox_;
}

// ---- showing -------------------------------------------------------------------------------

void FrmLogin::ShowTitles() {
    const QString display = ctx_.state.VersionInfo.SoftwareDisplay;
    setWindowTitle(QStringLiteral(" ") + app::applicationTitle() + QStringLiteral("　----　") +
                   display);
    top01_->setText(display);
    version_->setText(QStringLiteral("%1.%2%3")
                          .arg(app::versionMajor)
                          .arg(app::versionMinor)
                          .arg(app::versionRevision));
}

void FrmLogin::Activate() {
    ShowSelection();
    showUser();
    ShowDueCount();
    ShowTitles();
    showOnlineFlags();
}

void FrmLogin::childWindowClosed() {
    refreshCurrentPaper();
    Activate();
}

// Recounts the paper only when one is set. It then loads it even when it is not set, which also
// restores the user's own paper after a window that loaded another.
void FrmLogin::refreshCurrentPaper() {
    const QString id = ctx_.state.CurrentUser.PaperId;
    if (records::HasCurrentPaper(id)) {
        records::RecountPaper(ctx_, id);
    }
    // Also puts back the user's own paper after a window that loaded another one.
    app::LoadCurrentPaper(ctx_, id);
}

void FrmLogin::ShowDueCount() {
    const long due =
        records::DueCount(ctx_, ctx_.state.CurrentUser.UserId, ctx_.clock.now().date());
    due_->setText(QStringLiteral("今日待复习错题：%1 道").arg(due));
}

void FrmLogin::showOnlineFlags() {
    const bool online = remote::IsOnline(ctx_);
    // Offline buttons are only greyed, not disabled. The actions behind them check IsOnline
    // themselves.
    for (const QString& name : {QStringLiteral("dcBut上传试题"), QStringLiteral("dcBut下载试题"),
                                QStringLiteral("dcBut在线考试"), QStringLiteral("dcBut服务器"),
                                QStringLiteral("dcBut联机服务")}) {
        auto* button = buttonBox_->findChild<QPushButton*>(name);
        // A name with no matching button is skipped.
        if (button == nullptr) {
            continue;
        }
        button->setProperty("online", online);
        button->setStyleSheet(online ? QString() : QStringLiteral("color: #9a9a9a;"));
    }
}

void FrmLogin::showUser() {
    const auto& user = ctx_.state.CurrentUser;
    user_->setText(user.UserId);
    credibility_->setText(QString::number(user.Credibility));
    // The network label and the remote button caption both follow RemoteLoggedIn.
    const bool remote = ctx_.state.RemoteLoggedIn;
    net_->setText(remote ? QStringLiteral("( 远程 )") : QStringLiteral("( 本地 )"));
    net_->setStyleSheet(remote ? QStringLiteral("color: #1a8b2a;")
                               : QStringLiteral("color: #6a6a6a;"));
    remoteAccount_->setText(remote ? QStringLiteral("远程编辑") : QStringLiteral("远程登录"));
}

void FrmLogin::ShowSelection() {
    const auto& user = ctx_.state.CurrentUser;
    const auto& paper = ctx_.state.CurrentPaper;
    // A paper counts as unset when either its id or its name is blank. The pairs then show the
    // user's filter scope and the counts from FilterStatistics.
    const bool none = !text::isSet(paper.Id) || !text::isSet(paper.Name);
    currentPaper_->setText(none ? QStringLiteral("（未设置）") : paper.Name);
    currentPaper_->setToolTip(none ? QStringLiteral("点击选择当前试卷") : paper.Name);
    if (none) {
        title_->setText(kNoPaperTitle());
        lx_[0]->setText(QStringLiteral("范围:"));
        QString scope = text::trimSpaces(user.CategoryName);
        // A string comparison, so a filter of "2" is greater than "0" and adds the stage name,
        // while "0" or an empty filter does not.
        if (user.StageFilter > QStringLiteral("0")) {
            scope += QStringLiteral("～") + text::trimSpaces(user.StageName);
        }
        lx_[1]->setText(scope);
        lx_[2]->setText(QStringLiteral("题数："));
        lx_[4]->setText(QStringLiteral("图片题："));
        const FilterStats stats = FilterStatistics(ctx_);
        lx_[3]->setText(QString::number(stats.total) + QStringLiteral(" 道"));
        lx_[5]->setText(QString::number(stats.withPictures) + QStringLiteral(" 道"));
        return;
    }
    title_->setText(paper.Name);
    lx_[0]->setText(QStringLiteral("类别:"));
    lx_[1]->setText(records::ListName(ctx_, app::ListKind::Category, paper.Category));
    lx_[2]->setText(QStringLiteral("题数："));
    lx_[3]->setText(QString::number(paper.TotalCount) + QStringLiteral(" 道"));
    lx_[4]->setText(QStringLiteral("图片题："));
    lx_[5]->setText(QString::number(paper.PictureCount) + QStringLiteral(" 道"));
}

void FrmLogin::ShowMotto() {
    motto_->setText(records::MottoText(ctx_, MottoNumberAt(ctx_.clock.now())));
}

// ---- the paper list ------------------------------------------------------------------------

void FrmLogin::TogglePaperList() {
    if (paperList_->isVisibleTo(this)) {
        paperList_->hide();
        return;
    }
    // The list is read again each time it opens, so it reflects papers created in child windows.
    records::LoadPaperList(ctx_);
    paperList_->clear();
    paperList_->addItem(QStringLiteral(" - - - - - - - - - - - - - - - - - - - -"));
    const auto& list = ctx_.state.PaperList;
    // The list is 1-based. Widget row 0 is a separator, so widget row i matches index i of Ids,
    // Names and Totals.
    for (long i = 1; i <= list.Count; ++i) {
        // Totals are padded to three digits, so 7 shows as "007道 - " followed by the name.
        paperList_->addItem(text::zeroPadded(list.Totals.at(i), 3) + QStringLiteral("道 - ") +
                            list.Names.at(i));
    }
    paperList_->raise();
    paperList_->show();
}

void FrmLogin::ChooseCurrentPaper(int row) {
    const auto& list = ctx_.state.PaperList;
    // The separator row, or any row outside 1..Count, passes an empty id to
    // records::ChooseCurrentPaper.
    const QString id = row > 0 && row <= list.Count ? list.Ids.at(row) : QString();
    paperList_->hide();
    if (!records::ChooseCurrentPaper(ctx_, id)) {
        ctx_.dialogs.message(QStringLiteral("[设置当前试卷]时出错了，请联系程序员！"));
    }
    ShowSelection();
}

// ---- study ---------------------------------------------------------------------------------

void FrmLogin::StartStudy(StudyMode mode) {
    paperList_->hide();
    // prepareStudy decides whether the chosen mode has questions to show. When it is not ready,
    // nothing opens.
    if (!prepareStudy(ctx_, mode).ready) {
        return;
    }
    runStudyView();
}

void FrmLogin::OpenStatistics() {
    paperList_->hide();
    QString chosen;
    stats::ProgressStats loaded;
    {
        // The busy pointer covers only the loading, because its scope ends before the window
        // opens.
        const app::BusyPointer busy(ctx_.dialogs);
        loaded = stats::LoadProgressStats(ctx_, ctx_.state.CurrentUser.UserId);
    }
    stats::FrmTongJi window(ctx_, std::move(loaded), this);
    // Picking a question records its id and closes the statistics window. Study of that question
    // starts only after runDialog returns.
    window.studyQuestion = [&window, &chosen](const QString& id) {
        chosen = id;
        window.accept();
    };
    window.resize(1200, 700);
    runDialog(window);
    if (!chosen.isEmpty() && prepareQuestionStudy(ctx_, chosen).ready) {
        runStudyView();
    }
}

void FrmLogin::runStudyView() {
    try {
        // Built with the seconds and layout size currently chosen. A db::Error while building or
        // running is shown to the user, and childWindowClosed runs in either case.
        FrmKuanPing view(ctx_, questionSeconds_, layoutSize_, this);
        view.openEditor = [this](const QString& id) {
            questionEditorOpener(app::EditTarget::question(id));
        };
        if (studyRunner) {
            studyRunner(view);
        } else {
            view.exec();
        }
    } catch (const db::Error& e) {
        app::log::caught(app::log::shell(), "StartStudy", e);
        ctx_.dialogs.message(e.message());
    }
    childWindowClosed();
}

void FrmLogin::ChooseSeconds(int index) {
    // Takes the number at the start of the item's text, so an item beginning with 30 gives 30
    // seconds per question.
    questionSeconds_ = static_cast<int>(text::leadingNumber(seconds_->itemText(index)));
}

void FrmLogin::ChooseSize(int index) {
    const SizeOption& option = SizeOptionAt(index);
    // An option with no pixel size means the layout detected for this screen.
    layoutSize_ = option.pixels.isValid() ? option.pixels : detectedLayout_;
    // Checks the radio button as well, so a click on a caption label moves the selection too.
    if (QAbstractButton* button = sizes_->button(index)) {
        button->setChecked(true);
    }
}

void FrmLogin::applyScreenSize(const QSize& pixels) {
    const ScreenClass screen = DetectScreenClass(pixels);
    detectedLayout_ = screen.layout;
    for (int i = 0; i < kSizeOptionCount; ++i) {
        sizes_->button(i)->setEnabled(SizeOptionFits(i, screen));
    }
    // Starts with option 0.
    ChooseSize(0);
}

QSize FrmLogin::screenPixels() const {
    const QScreen* s = screen();
    // 1024×768 is used when the window has no screen.
    return s != nullptr ? s->size() : QSize(1024, 768);
}

// Busy only shows or hides the bar and its text. It also closes the paper list when turned on.
void FrmLogin::Busy(bool on) {
    if (on) {
        paperList_->hide();
        busyAnim_->show();
        busyText_->setText(QStringLiteral("正跑呢，请稍等 ..."));
        busyText_->show();
        return;
    }
    busyText_->setText(QStringLiteral("加载完毕了！"));
    busyText_->hide();
    busyAnim_->hide();
}

// ---- practice tests ------------------------------------------------------------------------

void FrmLogin::OpenTestSettings(const QString& mode) {
    paperList_->hide();
    // Only the text 设置参数 opens the settings mode; any other text opens a test.
    practice::FrmSetKS settings(ctx_,
                                mode == QStringLiteral("设置参数")
                                    ? practice::FrmSetKS::Mode::Settings
                                    : practice::FrmSetKS::Mode::Test,
                                this);
    // Shares this window's opener, so a replaced opener also serves the settings window.
    settings.questionEditorOpener = questionEditorOpener;
    if (settingsRunner) {
        settingsRunner(settings);
    } else {
        settings.exec();
    }
    childWindowClosed();
}

// ---- the guards of the editing windows -----------------------------------------------------

bool FrmLogin::CurrentPaperGuard() {
    // The busy state is cleared on every path before a message appears.
    ctx_.dialogs.busy(true);
    const QString id = ctx_.state.CurrentUser.PaperId;
    bool ok = records::HasCurrentPaper(id);
    if (ok) {
        records::RecountPaper(ctx_, id);
        // ok now reflects only whether the paper loaded.
        ok = app::LoadCurrentPaper(ctx_, id);
        ctx_.dialogs.busy(false);
        if (!ok) {
            ctx_.dialogs.message(
                QStringLiteral("原设置的{当前试卷}无法读取，请重新设置{当前试卷}。"),
                QStringLiteral("读{当前试卷}错误！"));
        }
        return ok;
    }
    ctx_.dialogs.busy(false);
    ctx_.dialogs.message(
        QStringLiteral("管理试题前，必须设置{当前试卷}，试题必须归属于试卷。\n\n---- "
                       "强烈建议您，设置{当前试卷}，之后再{管理试题}！"),
        QStringLiteral("没有设置{当前试卷}！"));
    return false;
}

bool FrmLogin::OpenQuestionEditor(const QSize& pixels) {
    paperList_->hide();
    // The screen check comes before the paper guard. The note about editing another user's paper
    // is shown but does not stop the editor.
    if (!EditorScreenFits(pixels)) {
        ctx_.dialogs.message(
            QStringLiteral("编辑试题时，屏幕分辨率需大于1240*720。\n\n请调整屏幕分辨率！"),
            QStringLiteral("注意屏幕分辨率："));
        return false;
    }
    if (!CurrentPaperGuard()) {
        return false;
    }
    if (ctx_.state.CurrentPaper.UserId != ctx_.state.CurrentUser.UserId) {
        ctx_.dialogs.message(QStringLiteral("你欲查看并修改他人的已有试卷。\n\n"
                                            "如要新录入自己的试题，需要先创建自己的试卷。"),
                             QStringLiteral("提示:"));
    }
    // Without an opener the method still returns true, having opened nothing.
    if (questionEditorOpener) {
        questionEditorOpener(app::EditTarget::currentPaper());
        childWindowClosed();
    }
    return true;
}

void FrmLogin::runQuestionEditor(const app::EditTarget& target) {
    try {
        editing::FrmTianJia editor(ctx_, target, this);
        // Goes through the member, so a replaced paperEditorOpener is used from inside the
        // question editor as well.
        editor.paperEditorOpener = [this](const app::EditTarget& t) { paperEditorOpener(t); };
        runDialog(editor);
    } catch (const db::Error& e) {
        app::log::caught(app::log::shell(), "runQuestionEditor", e);
        ctx_.dialogs.message(e.message());
    }
}

void FrmLogin::runPaperEditor(const app::EditTarget& target) {
    try {
        editing::FrmShiJuanEdit editor(ctx_, target, this);
        runDialog(editor);
    } catch (const db::Error& e) {
        app::log::caught(app::log::shell(), "runPaperEditor", e);
        ctx_.dialogs.message(e.message());
    }
}

bool FrmLogin::OpenPaperEditor() {
    paperList_->hide();
    const QString id = ctx_.state.CurrentUser.PaperId;
    // With no current paper, the target keeps an empty paper id.
    app::EditTarget target = app::EditTarget::paper(QString());
    if (records::HasCurrentPaper(id)) {
        target.paperId = id;
        records::RecountPaper(ctx_, id);
    }
    if (paperEditorOpener) {
        paperEditorOpener(target);
        childWindowClosed();
    }
    return true;
}

bool FrmLogin::OpenImport() {
    paperList_->hide();
    if (!CurrentPaperGuard()) {
        return false;
    }
    // The importOpener path does not go through runDialog, so childWindowClosed is called here
    // directly.
    if (importOpener) {
        importOpener();
        childWindowClosed();
    } else {
        transfer::FrmDaoRuChu window(ctx_, transfer::FrmDaoRuChu::Mode::Import, this);
        runDialog(window);
    }
    return true;
}

// ---- events --------------------------------------------------------------------------------

bool FrmLogin::event(QEvent* e) {
    // Each activation of this window, including a return from another application, refreshes all
    // displays.
    if (e->type() == QEvent::WindowActivate) {
        Activate();
    }
    return QMainWindow::event(e);
}

bool FrmLogin::eventFilter(QObject* watched, QEvent* e) {
    // Clicks act on release. The event is still passed on.
    if (e->type() == QEvent::MouseButtonRelease) {
        labelClicked(watched);
    }
    return QMainWindow::eventFilter(watched, e);
}

void FrmLogin::labelClicked(QObject* label) {
    const QString name = label->objectName();
    // These six labels toggle the list open or closed; every other label closes it.
    static const QStringList paperLabels{QStringLiteral("Lab标题"),  QStringLiteral("LabTop01"),
                                         QStringLiteral("LabTop02"), QStringLiteral("Lab当前试卷"),
                                         QStringLiteral("LabSjk1"),  QStringLiteral("LabSjk2")};
    if (paperLabels.contains(name)) {
        TogglePaperList();
        return;
    }
    paperList_->hide();
    const auto& user = ctx_.state.CurrentUser;
    if (name.startsWith(QStringLiteral("LabelXS"))) {
        // The prefix LabelXS has 7 characters, so LabelXS2 selects option 2. A disabled option is
        // ignored.
        const int index = name.mid(7).toInt();
        if (sizes_->button(index)->isEnabled()) {
            ChooseSize(index);
        }
    } else if (name == QStringLiteral("LabelLx01") || name == QStringLiteral("LabelLx02")) {
        OpenTestSettings(QStringLiteral("设置参数"));
    } else if (name == QStringLiteral("LabXYD") && app::Roles::of(user).isMakerOrAuthor()) {
        ui::showHelp(this);
    } else if (name == QStringLiteral("LabelJingSai")) {
        OpenSqlConsole();
    } else if (name == QStringLiteral("Lab用户") && app::Roles::of(user).isMakerOrAuthor()) {
        transfer::FrmGeShi window(ctx_, this);
        runDialog(window);
    } else if (name == QStringLiteral("Lab信誉")) {
        OpenVersionWindow();
    }
}

void FrmLogin::runDialog(QDialog& dialog) {
    if (dialogRunner) {
        dialogRunner(dialog);
    } else {
        dialog.exec();
    }
    // Runs after every dialog, whichever runner ran it, so all displays are refreshed.
    childWindowClosed();
}

void FrmLogin::OpenServerChoice() {
    if (!remote::IsOnline(ctx_)) {
        ctx_.dialogs.message(QStringLiteral("无网络连接，请查看电脑的网络连接是否正常？"));
        return;
    }
    remote::FrmCnnLocal window(ctx_, this);
    runDialog(window);
}

void FrmLogin::openRemoteAccount() {
    paperList_->hide();
    Busy(true);
    if (!remote::IsOnline(ctx_)) {
        Busy(false);
        ctx_.dialogs.message(QStringLiteral("无网络连接，请查看电脑的网络连接是否正常？"));
        return;
    }
    // OpenRemote tells the user itself why the server cannot be reached.
    const bool reached = remote::OpenRemote(ctx_);
    Busy(false);
    if (!reached) {
        return;
    }
    const auto& s = ctx_.state;
    // The standalone user, or anyone not logged in remotely, gets the registration and login
    // window; a logged-in user gets the account window.
    if (s.CurrentUser.UserId != app::standaloneUser() && s.RemoteLoggedIn) {
        remote::FrmYcUser1 window(ctx_, this);
        runDialog(window);
    } else {
        remote::FrmYcZhuCe window(ctx_, this);
        runDialog(window);
    }
}

bool FrmLogin::OpenVersionWindow() {
    if (!app::Roles::of(ctx_.state).isMakerOrAuthor()) {
        return false;
    }
    Busy(true);
    // The server versions are read again before the window shows them.
    remote::RefreshServerVersions(ctx_);
    Busy(false);
    remote::FrmFar window(ctx_, this);
    runDialog(window);
    return true;
}

bool FrmLogin::remoteReady() {
    // Returns false, so the caller stops, whenever the user first has to log in, even if that
    // login then succeeds.
    app::BusyPointer busy(ctx_.dialogs);
    if (!remote::IsOnline(ctx_)) {
        ctx_.dialogs.message(QStringLiteral("无网络连接，请查看电脑的网络连接是否正常？"));
        return false;
    }
    if (!remote::OpenRemote(ctx_)) {
        return false;
    }
    const auto& user = ctx_.state.CurrentUser;
    if (user.UserId == app::standaloneUser() || !ctx_.state.RemoteLoggedIn) {
        // Released before openRemoteAccount, which runs its own busy display.
        busy.release();
        openRemoteAccount();
        return false;
    }
    return true;
}

bool FrmLogin::OpenPaperUpload() {
    if (!remoteReady()) {
        return false;
    }
    const auto& user = ctx_.state.CurrentUser;
    const app::Roles roles = app::Roles::of(user);
    // Makers, authors and reviewers count every local paper; other users count only their own.
    const bool everyPaper = roles.isMakerOrAuthor() || roles.isReviewer();
    const long papers = everyPaper
                            ? study::CountRecords(ctx_, QStringLiteral("Select 编号 From 试卷库 "))
                            : records::CountUserPapers(ctx_, user.UserId);
    // With nothing to upload, the window never opens.
    if (papers <= 0) {
        ctx_.dialogs.message(
            QStringLiteral("本地[试卷库]中没有你可上传的试卷，请进行其它操作！\r\n\r\n"
                           "请尝试执行{编辑试卷}--[把单机试题全归属给注册用户]命令！"));
        return false;
    }
    remote::FrmShiJuanUp window(ctx_, this);
    runDialog(window);
    return true;
}

bool FrmLogin::OpenPaperDownload() {
    if (!remoteReady()) {
        return false;
    }
    remote::FrmXiaZaiSJ window(ctx_, this);
    runDialog(window);
    return true;
}

bool FrmLogin::OpenOnlineExam() {
    paperList_->hide();
    {
        app::BusyPointer busy(ctx_.dialogs);
        if (!remote::IsOnline(ctx_)) {
            // Released before the message, so the busy pointer does not stay over the dialog.
            busy.release();
            ctx_.dialogs.message(QStringLiteral("无网络连接，请查看电脑的网络连接是否正常？"));
            return false;
        }
        // OpenRemote tells the user itself why the server cannot be reached.
        if (!remote::OpenRemote(ctx_)) {
            return false;
        }
    }
    netexam::FrmKsDengLu window(ctx_, this);
    window.openSqlConsole = [this] { OpenSqlConsole(); };
    // Passes on the dialog runner, so the exam window's own dialogs run the same way as this
    // window's.
    window.dialogRunner = dialogRunner;
    runDialog(window);
    return true;
}

void FrmLogin::OpenCompaction() {
    maint::FrmSuoJian window(ctx_, this);
    runDialog(window);
}

bool FrmLogin::OpenSqlConsole() {
    // Users without the role get no message; the method returns false.
    if (!app::Roles::of(ctx_.state).mayUseSqlConsole()) {
        return false;
    }
    maint::FrmZurSQL window(ctx_, this);
    runDialog(window);
    return true;
}

void FrmLogin::mousePressEvent(QMouseEvent* e) {
    // A click on the window background closes the paper list.
    paperList_->hide();
    QMainWindow::mousePressEvent(e);
}

void FrmLogin::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F1) {
        ui::showHelp(this);
        return;
    }
    QMainWindow::keyPressEvent(e);
}

}  // namespace study

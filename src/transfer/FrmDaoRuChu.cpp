/*
 * Provides the dialog that imports questions into the current paper or exports the paper. The
 * constructor builds the widgets, sets a default file and shows the paper, then calls setMode.
 * setMode relabels the four shared check boxes and makes the file name fit the mode. run() passes
 * control to ImportQuestions or ExportPaper. Those and SmartImport wrap the work in setWorking,
 * which disables the controls and blocks closing while progress callbacks process events. The
 * results are kept in lastImport_ and lastExport_.
 */
#include "transfer/FrmDaoRuChu.h"

#include "app/AppInfo.h"
#include "app/Text.h"
#include "transfer/FrmShiBie.h"
#include "transfer/QuestionReader.h"
#include "transfer/SmartImport.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace transfer {

namespace {

// Indices into flags_ and tips_, named after the import captions. In export mode the same boxes
// mean something else: KongHang is random order and GeShi is answers.
enum Flag { KongHang = 0, BianHao = 1, JieDa = 2, GeShi = 3 };

// Where a file name without the right extension is pointed to: the user's home folder.
QString defaultImportFile() {
    return QDir::home().filePath(QStringLiteral("TK100A.txt"));
}

QString defaultExportFile() {
    return QDir::home().filePath(QStringLiteral("TK100B.rtf"));
}

// Events are handled every few questions: often enough to repaint and move the bar, rarely
// enough to cost nothing.
constexpr int kEventsEvery = 10;

}  // namespace

FrmDaoRuChu::FrmDaoRuChu(app::Context& ctx, Mode mode, QWidget* parent)
    : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("FrmDaoRuChu"));
    setWindowTitle(app::applicationTitle() + QStringLiteral(" - 导入导出试题"));
    buildControls();
    // The widgets must exist before this and before setMode, which reads and changes them.
    file_->setText(mode == Mode::Import ? defaultImportFile() : defaultExportFile());
    showPaper();
    setMode(mode);
}

void FrmDaoRuChu::buildControls() {
    auto* layout = new QVBoxLayout(this);
    auto* modes = new QHBoxLayout;
    optionDaoRu_ = new QRadioButton(QStringLiteral("从Txt文件智能导入试题"), this);
    optionDaoRu_->setObjectName(QStringLiteral("OptionDaoRu"));
    optionDaoChu_ = new QRadioButton(QStringLiteral("智能导出试题至格式文件"), this);
    optionDaoChu_->setObjectName(QStringLiteral("OptionDaoChu"));
    modes->addWidget(optionDaoRu_);
    modes->addWidget(optionDaoChu_);
    layout->addLayout(modes);
    // Only clicked is connected, so the setChecked calls in setMode do not trigger setMode again.
    connect(optionDaoRu_, &QRadioButton::clicked, this, [this] { setMode(Mode::Import); });
    connect(optionDaoChu_, &QRadioButton::clicked, this, [this] { setMode(Mode::Export); });

    auto* fileRow = new QHBoxLayout;
    file_ = new QLineEdit(this);
    file_->setObjectName(QStringLiteral("TxtWenJian"));
    browse_ = new QPushButton(QStringLiteral("浏览..."), this);
    browse_->setObjectName(QStringLiteral("dcBut浏览"));
    connect(browse_, &QPushButton::clicked, this, &FrmDaoRuChu::browse);
    fileRow->addWidget(new QLabel(QStringLiteral("文件："), this));
    fileRow->addWidget(file_, 1);
    fileRow->addWidget(browse_);
    layout->addLayout(fileRow);

    auto* paperRow = new QHBoxLayout;
    paper_ = new QLineEdit(this);
    paper_->setObjectName(QStringLiteral("TxtShiJuan"));
    // Read-only, because it always shows the context's current paper.
    paper_->setReadOnly(true);
    paperCount_ = new QLabel(this);
    paperCount_->setObjectName(QStringLiteral("LabShiJuan"));
    paperRow->addWidget(new QLabel(QStringLiteral("当前试卷："), this));
    paperRow->addWidget(paper_, 1);
    paperRow->addWidget(paperCount_);
    layout->addLayout(paperRow);

    you1_ = new QLabel(this);
    you1_->setObjectName(QStringLiteral("LabelYou1"));
    layout->addWidget(you1_);
    layout->addWidget(buildFlags());

    exportBox_ = new QWidget(this);
    auto* exportRow = new QHBoxLayout(exportBox_);
    exportRow->setContentsMargins(0, 0, 0, 0);
    count_ = new QComboBox(exportBox_);
    count_->setObjectName(QStringLiteral("Combo题数"));
    // The count choices depend on the current user's credibility. Both drop-downs start at
    // kFirstExportChoice.
    count_->addItems(exportCountChoices(ctx_.state.CurrentUser.Credibility));
    count_->setCurrentIndex(kFirstExportChoice);
    share_ = new QComboBox(exportBox_);
    share_->setObjectName(QStringLiteral("Combo比例"));
    share_->addItems(exportShareChoices());
    share_->setCurrentIndex(kFirstExportChoice);
    exportRow->addWidget(new QLabel(QStringLiteral("导出题数："), exportBox_));
    exportRow->addWidget(count_);
    exportRow->addWidget(new QLabel(QStringLiteral("判断及单选题比例："), exportBox_));
    exportRow->addWidget(share_);
    exportRow->addStretch(1);
    layout->addWidget(exportBox_);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("ProgressDaoRu"));
    progress_->setFormat(QStringLiteral("%v / %m 道"));
    // Hidden until the first progress callback sets its range.
    progress_->hide();
    layout->addWidget(progress_);

    auto* buttons = new QHBoxLayout;
    run_ = new QPushButton(this);
    run_->setObjectName(QStringLiteral("dcBut执行"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("dcBut关闭"));
    connect(run_, &QPushButton::clicked, this, &FrmDaoRuChu::run);
    // The close button goes through reject(), which does nothing during a run.
    connect(close, &QPushButton::clicked, this, &FrmDaoRuChu::reject);
    smart_ = new QPushButton(QStringLiteral("智能识别"), this);
    smart_->setObjectName(QStringLiteral("dcBut智能识别"));
    smart_->setToolTip(QStringLiteral(
        "读取各种常见格式的试题文件（.txt .md .csv .tsv .docx .xlsx），预览并修改后再导入。"));
    connect(smart_, &QPushButton::clicked, this, &FrmDaoRuChu::SmartImport);
    example_ = new QPushButton(QStringLiteral("示例文件"), this);
    example_->setObjectName(QStringLiteral("dcBut示例文件"));
    example_->setToolTip(
        QStringLiteral("保存一份示例试题文件：各种题型的写法都在其中，可直接导入试用；"
                       "帮助中“导入与导出”一节有逐项说明。"));
    connect(example_, &QPushButton::clicked, this, &FrmDaoRuChu::SaveExample);
    buttons->addWidget(example_);
    buttons->addStretch(1);
    buttons->addWidget(smart_);
    buttons->addWidget(run_);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

QWidget* FrmDaoRuChu::buildFlags() {
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    // Object names are given in Flag order.
    const char* names[4] = {"CheckKongHang", "CheckBianHao", "CheckJieDa", "CheckGeShi"};
    for (int k = 0; k < 4; ++k) {
        flags_[k] = new QCheckBox(box);
        flags_[k]->setObjectName(QString::fromLatin1(names[k]));
        tips_[k] = new QLabel(box);
        tips_[k]->setObjectName(QStringLiteral("LabTip%1").arg(k + 1));
        tips_[k]->setStyleSheet(QStringLiteral("color: #6a6a6a;"));
        grid->addWidget(flags_[k], k, 0);
        grid->addWidget(tips_[k], k, 1);
    }
    // Carried for the file's users; the reader already collapses blanks itself.
    auto* hanzi = new QCheckBox(QStringLiteral("清除汉字空格"), box);
    hanzi->setObjectName(QStringLiteral("Check汉字空格"));
    auto* runs = new QCheckBox(QStringLiteral("删除连续空格"), box);
    runs->setObjectName(QStringLiteral("Check连续空格"));
    grid->addWidget(hanzi, 4, 0);
    grid->addWidget(runs, 4, 1);
    return box;
}

void FrmDaoRuChu::showPaper() {
    const auto& paper = ctx_.state.CurrentPaper;
    paper_->setText(paper.Name);
    paper_->setToolTip(paper.Id);
    paperCount_->setText(QStringLiteral("%1 道").arg(paper.TotalCount));
}

void FrmDaoRuChu::setMode(Mode mode) {
    mode_ = mode;
    const bool import = mode == Mode::Import;
    optionDaoRu_->setChecked(import);
    optionDaoChu_->setChecked(!import);
    const QStringList captions =
        import ? QStringList{QStringLiteral("内容前加空行"), QStringLiteral("附带试题编号"),
                             QStringLiteral("附带解答"), QStringLiteral("优先2*2格式")}
               : QStringList{QStringLiteral("随机导出试题"), QStringLiteral("附带试题编号"),
                             QStringLiteral("附带解答"), QStringLiteral("输出答案项")};
    const QStringList tips =
        import ? QStringList{QStringLiteral("试卷内容较少时，为了美观，建议在前面增加一空行。"),
                             QStringLiteral("原Txt编号可能与软件编号冲突，建议忽略原编号。"),
                             QStringLiteral("导入试卷过程中，建议也导入解答信息。"),
                             QStringLiteral("对于四个选项的短选择题，可优先采用2*2排列格式。")}
               : QStringList{QStringLiteral("建议优先采用随机出题模式。"),
                             QStringLiteral("选择是否输出试题编号。"),
                             QStringLiteral("选择是否输出解答信息。"),
                             QStringLiteral("选择是否输出正确答案。")};
    // Import turns on the blank line and explanations and leaves numbers and 2*2 off. Export turns
    // on random order and explanations and leaves numbers and answers off.
    const bool checked[4] = {true, !import, true, !import};
    for (int k = 0; k < 4; ++k) {
        flags_[k]->setText(captions.at(k));
        flags_[k]->setChecked(checked[k]);
        tips_[k]->setText(tips.at(k));
    }
    you1_->setText(import ? QStringLiteral("可向当前试卷中智能追加新试题。")
                          : QStringLiteral("导出"));
    // The export drop-downs show only when exporting; the smart-import and example buttons show
    // only when importing.
    exportBox_->setVisible(!import);
    smart_->setVisible(import);
    example_->setVisible(import);
    run_->setText(import ? QStringLiteral("执行 -- 智能导入") : QStringLiteral("执行 -- 智能导出"));
    fitFileToMode();
}

void FrmDaoRuChu::fitFileToMode() {
    const bool import = mode_ == Mode::Import;
    const QString extension = FileExtension(text::trimSpaces(file_->text()));
    // Importing accepts only a TXT extension, and any other name is replaced by the default import
    // file. Exporting accepts whatever ExportKindOf recognises and otherwise falls back to the
    // default export file.
    if (import && extension != QStringLiteral("TXT")) {
        file_->setText(defaultImportFile());
    } else if (ExportKind kind{}; !import && !ExportKindOf(extension, kind)) {
        file_->setText(defaultExportFile());
    }
}

ImportOptions FrmDaoRuChu::importOptions() const {
    // Each box is read by its import meaning.
    return {.preferFour = flags_[GeShi]->isChecked(),
            .keepNumbers = flags_[BianHao]->isChecked(),
            .leadingBlankLine = flags_[KongHang]->isChecked(),
            .withExplanation = flags_[JieDa]->isChecked()};
}

ExportRequest FrmDaoRuChu::exportRequest() const {
    ExportRequest request;
    request.path = file_->text();
    request.countText = count_->currentText();
    request.shareText = share_->currentText();
    // The same four boxes are read by their export meanings.
    request.options = {.randomOrder = flags_[KongHang]->isChecked(),
                       .numbers = flags_[BianHao]->isChecked(),
                       .explanations = flags_[JieDa]->isChecked(),
                       .answers = flags_[GeShi]->isChecked()};
    return request;
}

void FrmDaoRuChu::run() {
    // While a run is going, run() returns at once.
    if (running_) {
        return;
    }
    if (mode_ == Mode::Import) {
        ImportQuestions();
    } else {
        ExportPaper();
    }
}

void FrmDaoRuChu::ImportQuestions() {
    setWorking(true);
    // The callback moves the progress bar as questions are added.
    lastImport_ =
        transfer::ImportQuestions(ctx_, file_->text(), importOptions(),
                                  [this](int done, int total) { importProgress(done, total); });
    setWorking(false);
    // Refreshed because the import changes the paper's count.
    showPaper();
}

void FrmDaoRuChu::SmartImport() {
    QString path = text::trimSpaces(file_->text());
    // A file is asked for when the typed path has an unsupported extension or does not exist. A
    // cancelled dialog ends the call.
    if (!SmartExtensions().contains(FileExtension(path)) || !QFileInfo::exists(path)) {
        path = ctx_.dialogs.chooseOpenFile(QStringLiteral("智能识别 --- 选择试题文件"),
                                           SmartFileFilter());
        if (path.isEmpty()) {
            return;
        }
        file_->setText(QDir::toNativeSeparators(path));
    }
    setWorking(true);
    ctx_.dialogs.busy(true);
    SmartFile file = ReadSmartFile(path);
    ctx_.dialogs.busy(false);
    setWorking(false);
    if (!file.ok) {
        ctx_.dialogs.message(file.message, file.title);
        return;
    }
    // The preview dialog is modal. Its last import result is copied once it closes, and the paper
    // display is then refreshed.
    FrmShiBie preview(ctx_, QFileInfo(path).fileName(), std::move(file.result), importOptions(),
                      this);
    preview.exec();
    lastImport_ = preview.lastImport();
    showPaper();
}

void FrmDaoRuChu::SaveExample() {
    QString path = ctx_.dialogs.chooseSaveFile(QStringLiteral("保存示例文件 --- 试题文件格式示例"),
                                               QStringLiteral("文本文件 (*.txt)"));
    // An empty or blank path means the save dialog was cancelled.
    if (text::trimSpaces(path).isEmpty()) {
        return;
    }
    // Without a TXT extension ".txt" is added, so "例" is saved as "例.txt".
    if (FileExtension(path) != QStringLiteral("TXT")) {
        path += QStringLiteral(".txt");
    }
    if (!SaveExampleQuestionFile(path)) {
        ctx_.dialogs.message(
            QStringLiteral("无法保存示例文件：%1\n\n请检查文件夹是否存在、是否允许写入。")
                .arg(path),
            QStringLiteral("保存失败！"));
        return;
    }
    file_->setText(QDir::toNativeSeparators(path));
    ctx_.dialogs.message(
        QStringLiteral("示例文件已保存：%"
                       "1\n\n可用记事本打开查看各种题型的写法（帮助中“导入与导出”一节有逐项说明），"
                       "也可点击“执行 -- 智能导入”把其中的试题导入当前试卷试用。")
            .arg(QDir::toNativeSeparators(path)),
        QStringLiteral("示例文件"));
}

void FrmDaoRuChu::importProgress(int done, int total) {
    // The first callback of a run sets the range from total and shows the bar; later ones only
    // move the value.
    if (progress_->isHidden()) {
        progress_->setRange(0, total);
        progress_->show();
    }
    progress_->setValue(done);
    // The count is read each time because the import is raising it.
    paperCount_->setText(QStringLiteral("%1 道").arg(ctx_.state.CurrentPaper.TotalCount));
    // Events are processed every tenth question and at the end, so a run of 25 processes them at
    // 10, 20 and 25.
    if (done % kEventsEvery == 0 || done == total) {
        QCoreApplication::processEvents();
    }
}

void FrmDaoRuChu::ExportPaper() {
    setWorking(true);
    // The export uses the current user's PaperId from the context.
    lastExport_ = transfer::ExportPaper(ctx_, ctx_.state.CurrentUser.PaperId, exportRequest());
    setWorking(false);
    showPaper();
}

void FrmDaoRuChu::setWorking(bool on) {
    running_ = on;
    // The controls stay disabled while events are handled during a run, so nothing can
    // start a second run or change the options underneath it.
    for (QWidget* w : findChildren<QWidget*>()) {
        // Only direct children other than the bar are switched. exportBox_ and the flag box are
        // direct children, so their contents go with them.
        if (w != progress_ && w->parentWidget() == this) {
            w->setEnabled(!on);
        }
    }
    if (!on) {
        // Hiding the bar at the end lets the next run's first callback set a fresh range.
        progress_->hide();
    }
}

void FrmDaoRuChu::browse() {
    const bool import = mode_ == Mode::Import;
    const QString chosen =
        import ? ctx_.dialogs.chooseOpenFile(QStringLiteral("加载文件 --- 提取文本文件的内容"),
                                             QStringLiteral("所有（*.txt）文本文件 (*.txt)"))
               : ctx_.dialogs.chooseSaveFile(
                     QStringLiteral("存储文件 --- 保存为Rtf或Txt文件"),
                     QStringLiteral("所有（.rtf及.txt）文本文件 (*.rtf *.txt);;"
                                    "Moodle XML 试题文件 (*.xml);;GIFT 试题文件 (*.gift)"));
    // A cancelled dialog keeps the current name. A chosen name still goes through fitFileToMode.
    if (!chosen.isEmpty()) {
        file_->setText(QDir::toNativeSeparators(chosen));
        fitFileToMode();
    }
}

void FrmDaoRuChu::closeEvent(QCloseEvent* event) {
    if (running_) {
        // The close request is refused during a run.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void FrmDaoRuChu::reject() {
    // Escape and the close button both end here, so neither closes the dialog during a run.
    if (!running_) {
        QDialog::reject();
    }
}

}  // namespace transfer

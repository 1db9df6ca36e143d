// The smart import's reading of a 5 000-question Word document (unzip, XML, the reader)
// against inflating the same document part alone. It must stay under two seconds.
#include "Transfer.h"

#include "transfer/SmartImport.h"

#include <quazip.h>
#include <quazipfile.h>

#include <QTemporaryDir>

#include <cstdio>

namespace {

// The count of generated questions; it is checked against what the reader returns.
constexpr int kQuestions = 5000;

QString paragraph(const QString& text, bool bold = false) {
    // Each paragraph is a single run. xml:space="preserve" keeps the spaces and tab inside the
    // text, and bold adds a w:b run property.
    return QStringLiteral("<w:p><w:r>%1<w:t xml:space=\"preserve\">%2</w:t></w:r></w:p>")
        .arg(bold ? QStringLiteral("<w:rPr><w:b/></w:rPr>") : QString(), text);
}

QByteArray document() {
    // Emits one bold heading, then four paragraphs per question. The stem carries its answer in
    // the brackets: B for even i, BD for odd i.
    QString body;
    body += paragraph(QStringLiteral("一、单选题"), true);
    for (int i = 1; i <= kQuestions; ++i) {
        body += paragraph(
            QStringLiteral("%1. 在额定电压为 380V 的低压配电线路上，下列做法正确的是（ %2 ）。")
                .arg(i)
                .arg(i % 2 == 0 ? QStringLiteral("B") : QStringLiteral("BD")));
        // Options A and B share one paragraph, separated by a tab; C and D do the same.
        body += paragraph(QStringLiteral("A. 停电后立即作业\tB. 验电并装设接地线后作业"));
        body += paragraph(QStringLiteral("C. 带电作业\tD. 只断开开关"));
        body += paragraph(QStringLiteral("解析：参见教材第%1页，保证安全的技术措施。").arg(i));
    }
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\""
                           "http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                           "<w:body>") +
            body + QStringLiteral("</w:body></w:document>"))
        .toUtf8();
}

bool writeDocx(const QString& path) {
    // The archive holds only word/document.xml. It returns false if either the zip or that entry
    // cannot be opened.
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate)) {
        return false;
    }
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("word/document.xml")))) {
        return false;
    }
    file.write(document());
    file.close();
    zip.close();
    return true;
}

}  // namespace

TransferTimes benchSmartDocx5000(const TransferTimer& time) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bank.docx"));
    if (!writeDocx(path)) {
        std::printf("smart-docx-5000: the document cannot be written\n");
        return {};
    }
    TransferTimes t;
    qsizetype read = 0;
    // read keeps the question count from the last timed run; it is compared with kQuestions once
    // both timings are done.
    t.ours = time([] {}, [&] { read = transfer::ReadSmartFile(path).result.questions.size(); });
    t.bare = time([] {},
                  [&] {
                      // The bare way only unzips and inflates the document part, without parsing
                      // it.
                      QuaZip zip(path);
                      zip.open(QuaZip::mdUnzip);
                      zip.setCurrentFile(QStringLiteral("word/document.xml"));
                      QuaZipFile file(&zip);
                      file.open(QIODevice::ReadOnly);
                      file.readAll();
                  });
    if (read != kQuestions) {
        std::printf("smart-docx-5000: %lld questions instead of %d\n", static_cast<long long>(read),
                    kQuestions);
    }
    // t.ours is in milliseconds, so 2000 is the two-second limit.
    if (t.ours >= 2000) {
        std::printf("smart-docx-5000: %.0f ms, over the 2 s it may take\n", t.ours);
    }
    return t;
}

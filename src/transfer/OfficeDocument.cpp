/*
 * Opens a Word or Excel package from a device with QuaZip, pulls out only the XML parts each
 * reader needs, and hands them to DocxText, DocxRelations and XlsxRows. Every step writes into one
 * OfficeStatus carried in the returned OfficeText, and each reader stops at the first step that
 * leaves it other than Ok, so the caller sees the first failure. Parts are inflated in chunks and
 * checked against kMaxPartBytes before any XML is parsed. For Word, the relation ids of drawn
 * pictures are resolved through the relations part and their bytes read under one shared budget.
 */
#include "transfer/OfficeDocument.h"

#include "app/Log.h"
#include "transfer/OfficeParts.h"

#include <quazip.h>
#include <quazipfile.h>

#include <QIODevice>

#include <optional>

namespace transfer::office {

namespace {

// The whole part `name`, inflated at most to kMaxPartBytes; nullopt with the status set
// when it is missing, damaged or too large. `optional` parts may be missing.
std::optional<QByteArray> readPart(QuaZip& zip, const QString& name, OfficeStatus& status,
                                   bool optional = false) {
    // setCurrentFile fails both for an absent name, where the zip error stays UNZ_OK, and for an
    // unreadable archive; only a required part turns that into MissingPart or NotZip, while an
    // optional one leaves the status as it was.
    if (!zip.setCurrentFile(name)) {
        if (!optional) {
            status = zip.getZipError() == UNZ_OK ? OfficeStatus::MissingPart : OfficeStatus::NotZip;
        }
        return std::nullopt;
    }
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly)) {
        status = OfficeStatus::NotZip;
        return std::nullopt;
    }
    QByteArray bytes;
    // Reading in 256 KiB pieces checks the limit before the buffer grows: with a 64 MiB limit, 256
    // full pieces fill it exactly and a 257th non-empty piece gives TooLarge, so the buffer never
    // holds more than kMaxPartBytes.
    constexpr qint64 chunk = 256 * 1024;
    for (;;) {
        const QByteArray piece = file.read(chunk);
        if (piece.isEmpty()) {
            break;
        }
        if (bytes.size() + piece.size() > kMaxPartBytes) {
            status = OfficeStatus::TooLarge;
            return std::nullopt;
        }
        bytes += piece;
    }
    file.close();
    // Damaged data shows up in the zip error once the stream is closed, so bytes already read are
    // dropped as NotZip.
    if (file.getZipError() != UNZ_OK) {
        status = OfficeStatus::NotZip;
        return std::nullopt;
    }
    return bytes;
}

bool openZip(QuaZip& zip, OfficeStatus& status) {
    if (!zip.open(QuaZip::mdUnzip)) {
        app::log::failed(app::log::transfer(), "openZip",
                         QStringLiteral("zip error %1").arg(zip.getZipError()));
        status = OfficeStatus::NotZip;
        return false;
    }
    return true;
}

// The first worksheet: sheet1.xml, or the first sheet part there is.
QString firstSheet(QuaZip& zip) {
    // Returns sheet1.xml as soon as the listing shows it; otherwise the first sheet part by name
    // sorted as text, or sheet1.xml again when there is none, so readPart then reports
    // MissingPart.
    const QString usual = QStringLiteral("xl/worksheets/sheet1.xml");
    QStringList sheets;
    for (const QString& name : zip.getFileNameList()) {
        if (name == usual) {
            return usual;
        }
        if (name.startsWith(QStringLiteral("xl/worksheets/sheet")) && name.endsWith(".xml")) {
            sheets << name;
        }
    }
    sheets.sort();
    return sheets.value(0, usual);
}

// The pictures drawn in the document, each part read once; together they stay within one
// part's limit, and a picture beyond it is listed without bytes.
void readPictures(QuaZip& zip, const QList<std::pair<int, QString>>& drawn, OfficeText& out) {
    // The relations get their own status, so a missing or broken relations part never fails the
    // document; it only leaves the targets empty and every picture skipped.
    OfficeStatus relStatus = OfficeStatus::Ok;
    const auto rels =
        readPart(zip, QStringLiteral("word/_rels/document.xml.rels"), relStatus, true);
    const QHash<QString, QString> targets =
        rels ? DocxRelations(*rels, relStatus) : QHash<QString, QString>();
    QHash<QString, QByteArray> read;
    qint64 total = 0;
    for (const auto& [line, id] : drawn) {
        const QString target = targets.value(id);
        // An unknown id gives an empty target; a target holding ".." is skipped so every name
        // built below stays under the package's own paths.
        if (target.isEmpty() || target.contains(QStringLiteral(".."))) {
            continue;
        }
        // Targets are relative to word/: "media/image1.png" becomes word/media/image1.png, while
        // "/word/media/x.png" only loses its leading slash.
        const QString name =
            target.startsWith(u'/') ? target.mid(1) : QStringLiteral("word/") + target;
        if (!read.contains(name)) {
            OfficeStatus partStatus = OfficeStatus::Ok;
            const auto bytes = readPart(zip, name, partStatus, true);
            const qint64 size = bytes ? bytes->size() : 0;
            // A missing part, or one that would push the running total past the limit, is stored
            // as empty bytes; a picture drawn twice is read and counted once.
            read.insert(name, bytes && total + size <= kMaxPartBytes ? *bytes : QByteArray());
            total += read.value(name).size();
        }
        out.pictures.append({line, name, read.value(name)});
    }
}

}  // namespace

OfficeText ReadDocx(QIODevice* device) {
    OfficeText out;
    QuaZip zip(device);
    if (!openZip(zip, out.status)) {
        return out;
    }
    const auto document = readPart(zip, QStringLiteral("word/document.xml"), out.status);
    if (!document) {
        return out;
    }
    const auto numbering = readPart(zip, QStringLiteral("word/numbering.xml"), out.status, true);
    // An optional part can still fail once it is found (TooLarge, NotZip), which this check
    // catches.
    if (out.status != OfficeStatus::Ok) {
        return out;
    }
    QList<std::pair<int, QString>> drawn;
    out.text = DocxText(*document, numbering.value_or(QByteArray()), out.status, &drawn);
    if (out.status == OfficeStatus::Ok && !drawn.isEmpty()) {
        readPictures(zip, drawn, out);
    }
    return out;
}

OfficeText ReadXlsx(QIODevice* device) {
    OfficeText out;
    QuaZip zip(device);
    if (!openZip(zip, out.status)) {
        return out;
    }
    const auto shared = readPart(zip, QStringLiteral("xl/sharedStrings.xml"), out.status, true);
    if (out.status != OfficeStatus::Ok) {
        return out;
    }
    const auto sheet = readPart(zip, firstSheet(zip), out.status);
    if (!sheet) {
        return out;
    }
    out.rows = XlsxRows(*sheet, shared.value_or(QByteArray()), out.status);
    return out;
}

QString OfficeStatusMessage(OfficeStatus status) {
    switch (status) {
        case OfficeStatus::Ok:
            return {};
        case OfficeStatus::NotZip:
            return QStringLiteral(
                "该文件不是有效的 Word/Excel 文档（文件已损坏或并非 zip 格式），无法读取！");
        case OfficeStatus::MissingPart:
            return QStringLiteral("文档中缺少正文内容，无法读取！");
        case OfficeStatus::TooLarge:
            return QStringLiteral("文档解压后的内容过大（超过 %1 MB），无法读取！")
                .arg(kMaxPartBytes / (1024 * 1024));
        case OfficeStatus::BadXml:
            return QStringLiteral("文档内容格式错误或含有不允许的声明，无法读取！");
    }
    return {};
}

}  // namespace transfer::office

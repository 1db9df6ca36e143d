#pragma once

#include <quazip.h>
#include <quazipfile.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <utility>

// Small Word and Excel documents written by the tests: a zip of the given parts.
inline void writeZip(const QString& path, const QList<std::pair<QString, QByteArray>>& parts) {
    QuaZip zip(path);
    ASSERT_TRUE(zip.open(QuaZip::mdCreate));
    for (const auto& [name, bytes] : parts) {
        QuaZipFile file(&zip);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)));
        file.write(bytes);
        file.close();
    }
    zip.close();
}

// A document.xml whose body is `body` (paragraphs and tables in WordprocessingML).
inline QByteArray wordDocument(const QString& body) {
    return (QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/"
                "2006/main\"><w:body>") +
            body + QStringLiteral("</w:body></w:document>"))
        .toUtf8();
}

// One paragraph of plain runs; "*x*" marks a bold run, "_x_" an underlined one.
inline QString paragraph(const QString& text, const QString& properties = {}) {
    QString runs;
    const QStringList pieces = text.split(u'|');
    for (const QString& piece : pieces) {
        QString rPr;
        QString t = piece;
        if (t.size() > 2 && t.startsWith(u'*') && t.endsWith(u'*')) {
            rPr = QStringLiteral("<w:rPr><w:b/></w:rPr>");
            t = t.mid(1, t.size() - 2);
        } else if (t.size() > 2 && t.startsWith(u'_') && t.endsWith(u'_')) {
            rPr = QStringLiteral("<w:rPr><w:u w:val=\"single\"/></w:rPr>");
            t = t.mid(1, t.size() - 2);
        }
        runs += QStringLiteral("<w:r>%1<w:t xml:space=\"preserve\">%2</w:t></w:r>").arg(rPr, t);
    }
    return QStringLiteral("<w:p>%1%2</w:p>").arg(properties, runs);
}

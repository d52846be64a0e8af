// Reading a printed PDF back for the print tests: poppler's pdftotext gives the text of each page
// as laid out, and the words with their boxes in points (origin at the page's top-left corner).
// Tests skip when pdftotext is not installed.
#pragma once

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSizeF>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

namespace printtest {

inline QString pdftotext() {
    return QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
}

#define SKIP_WITHOUT_PDFTOTEXT()                                                                   \
    do {                                                                                           \
        if (printtest::pdftotext().isEmpty())                                                      \
            QSKIP("pdftotext (poppler-utils) is not installed");                                   \
    } while (false)

inline QString runPdftotext(const QStringList& args) {
    QProcess p;
    p.start(pdftotext(), args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    // Ligatures ("ﬀ") come back as themselves; compare plain letters.
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

// The layout text of every page, in order.
inline QStringList pdfPages(const QString& pdf) {
    QStringList pages = runPdftotext({QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                            .split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

struct PdfWord {
    int page = 0; // from 1
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// Every word with its box.
inline std::vector<PdfWord> pdfWords(const QString& pdf) {
    const QString html = runPdftotext({QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression token(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<PdfWord> words;
    int page = 0;
    for (auto it = token.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        PdfWord w;
        w.page = page;
        w.xMin = m.captured(1).toDouble();
        w.yMin = m.captured(2).toDouble();
        w.xMax = m.captured(3).toDouble();
        w.yMax = m.captured(4).toDouble();
        w.text = m.captured(5).replace(QLatin1String("&amp;"), QLatin1String("&"));
        words.push_back(w);
    }
    return words;
}

// The size of every page in points.
inline std::vector<QSizeF> pdfPageSizes(const QString& pdf) {
    const QString html = runPdftotext({QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression page(
        QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
    std::vector<QSizeF> sizes;
    for (auto it = page.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        sizes.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return sizes;
}

// The first word of `page` that reads `text`; null when there is none.
inline const PdfWord* findWord(const std::vector<PdfWord>& words, int page, const QString& text) {
    for (const PdfWord& w : words)
        if (w.page == page && w.text == text)
            return &w;
    return nullptr;
}

} // namespace printtest

// The stored preferences and recent documents. Choices are stored by their command
// line names ("actuarial", "monthly", "365"), so the file reads plainly and survives any
// renumbering of the codes.
#include "window/Preferences.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSettings>

#include <string>

#include "document/DocumentState.h"

namespace amortiva {

namespace {

const QString kMethodKey = QStringLiteral("NewDocument/Method");
const QString kCompoundingKey = QStringLiteral("NewDocument/CompoundFrequency");
const QString kPaymentKey = QStringLiteral("NewDocument/PaymentFrequency");
const QString kBasisKey = QStringLiteral("NewDocument/DayCountBasis");
const QString kAutoKey = QStringLiteral("NewDocument/AutoCalculate");
const QString kFontKey = QStringLiteral("Schedule/Font");
const QString kSeparatorsKey = QStringLiteral("Schedule/ThousandsSeparators");
const QString kRecentKey = QStringLiteral("Files/Recent");

std::uint32_t loadChoice(const QSettings& settings, const QString& key, ChoiceGroup group,
                         std::uint32_t fallback) {
    const std::string name = settings.value(key).toString().toStdString();
    const Choice* choice = findChoiceByName(group, name);
    return choice ? choice->code : fallback;
}

void saveChoice(QSettings& settings, const QString& key, std::uint32_t c) {
    if (const Choice* choice = findChoice(c))
        settings.setValue(key, QString::fromLatin1(choice->name));
}

QString canonical(const QString& path) {
    const QFileInfo file(path);
    const QString c = file.canonicalFilePath();
    return c.isEmpty() ? file.absoluteFilePath() : c;
}

void storeRecent(const QStringList& list) {
    QSettings settings;
    if (list.isEmpty())
        settings.remove(kRecentKey);
    else
        settings.setValue(kRecentKey, list);
}

} // namespace

Preferences Preferences::load() {
    const QSettings settings;
    const Preferences f = factory();
    Preferences p;
    p.method = loadChoice(settings, kMethodKey, ChoiceGroup::Method, f.method);
    p.compounding = loadChoice(settings, kCompoundingKey, ChoiceGroup::Compounding, f.compounding);
    p.paymentFrequency =
        loadChoice(settings, kPaymentKey, ChoiceGroup::PaymentFrequency, f.paymentFrequency);
    p.basis = loadChoice(settings, kBasisKey, ChoiceGroup::Basis, f.basis);
    p.autoCalculate = settings.value(kAutoKey, f.autoCalculate).toBool();
    p.tableFont = settings.value(kFontKey, f.tableFont).toString();
    p.thousandsSeparators = settings.value(kSeparatorsKey, f.thousandsSeparators).toBool();
    return p;
}

void Preferences::save() const {
    QSettings settings;
    saveChoice(settings, kMethodKey, method);
    saveChoice(settings, kCompoundingKey, compounding);
    saveChoice(settings, kPaymentKey, paymentFrequency);
    saveChoice(settings, kBasisKey, basis);
    settings.setValue(kAutoKey, autoCalculate);
    if (tableFont.isEmpty())
        settings.remove(kFontKey);
    else
        settings.setValue(kFontKey, tableFont);
    settings.setValue(kSeparatorsKey, thousandsSeparators);
}

QFont Preferences::font(const QFont& fallback) const {
    QFont f;
    if (tableFont.isEmpty() || !f.fromString(tableFont))
        return fallback;
    return f;
}

QStringList recentDocuments() {
    QStringList list = QSettings().value(kRecentKey).toStringList();
    list.removeAll(QString());
    if (list.size() > kMaxRecentDocuments)
        list.erase(list.begin() + kMaxRecentDocuments, list.end());
    return list;
}

void addRecentDocument(const QString& path) {
    const QString file = canonical(path);
    QStringList list = recentDocuments();
    list.removeAll(file);
    list.prepend(file);
    while (list.size() > kMaxRecentDocuments)
        list.removeLast();
    storeRecent(list);
}

void removeRecentDocument(const QString& path) {
    QStringList list = recentDocuments();
    list.removeAll(path);
    list.removeAll(canonical(path));
    storeRecent(list);
}

void clearRecentDocuments() {
    storeRecent({});
}

} // namespace amortiva

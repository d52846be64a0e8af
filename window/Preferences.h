// What the program keeps for its user between runs, with QSettings in the user's configuration
// folder: the preferences (the settings a new document starts with, the schedule table's font,
// thousands separators on screen) and the documents opened last (File > Open Recent). Nothing
// here reaches a document, an export or a report. (The last folder of the file dialogs is kept by
// platform/DialogFolder.)
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QFont>

#include <cstdint>

#include "codes/CommandCodes.h"

namespace amortiva {

struct Preferences {
    // The choices a new document starts with: Compute Method, Compound Frequency, Payment
    // Frequency and Day Count Basis codes, and whether it calculates after every change.
    std::uint32_t method = code::SMac;
    std::uint32_t compounding = code::COmo;
    std::uint32_t paymentFrequency = code::PAmo;
    std::uint32_t basis = code::D365;
    bool autoCalculate = false;
    // The schedule table's font, as QFont::toString() writes it; empty for the program's font.
    QString tableFont;
    // Whether the table's amounts show thousands separators.
    bool thousandsSeparators = false;

    // The preferences of a program never set up: a new document as the program has always made it.
    static Preferences factory() { return {}; }
    // The stored preferences; a value missing or not understood takes its factory setting.
    static Preferences load();
    void save() const;

    // The table's font: the stored one, or `fallback` when none is stored or it is unreadable.
    QFont font(const QFont& fallback) const;

    bool operator==(const Preferences&) const = default;
};

// File > Open Recent: the last documents opened or saved, the latest first, at most this many.
inline constexpr int kMaxRecentDocuments = 10;
QStringList recentDocuments();
// Puts `path` at the top of the list (once, by its canonical path).
void addRecentDocument(const QString& path);
void removeRecentDocument(const QString& path);
void clearRecentDocuments();

} // namespace amortiva

#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace Platform {

// What a later start of the program asks of the running one: to open files,
// or only to be started (which changes nothing there).
struct Activation {
    enum class Kind { Launch, File };

    Kind kind = Kind::Launch;
    // Absolute paths, in the order given; empty for a launch.
    QStringList files;

    bool operator==(const Activation&) const = default;
};

// Longest line the running instance reads; a longer one is dropped.
constexpr qsizetype kMaximumActivationLineLength = 64 * 1024;

// The activation of a start with these file arguments: a launch when there
// are none, else their absolute paths, a relative one taken against the
// working folder of that start.
Activation ActivationFromArguments(const QStringList& fileArguments, const QString& workingFolder);

// One line of compact JSON, line end included:
// {"kind":"launch"} or {"kind":"file","files":["/abs/path",...]}.
QByteArray FormatActivationLine(const Activation& activation);

// The activation of one line without its line end. A line that is too long,
// not of the two shapes (an object that repeats a key is neither), or names
// a path that is not absolute gives nothing and is logged.
std::optional<Activation> ParseActivationLine(const QByteArray& line);

}  // namespace Platform

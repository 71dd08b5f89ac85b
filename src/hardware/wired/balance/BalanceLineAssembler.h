#pragma once

#include <QtCore/QString>

#include <functional>

// Cuts a balance's byte stream into lines: CR or LF ends a line, empty
// lines are skipped, and a line keeps at most its first 31 characters (the
// rest up to the terminator is dropped).
class BalanceLineAssembler {
public:
    static constexpr int MaxLineLength = 31;
    using LineHandler = std::function<void(const QString& line)>;

    // Calls onLine for every line the bytes complete, as it came.
    void Feed(const char* data, int length, const LineHandler& onLine);

private:
    char m_line[MaxLineLength + 1] = {};
    int m_fill = 0;
};

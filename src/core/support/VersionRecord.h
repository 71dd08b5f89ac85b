#pragma once

#include <QtCore/QString>

// A version number as four integers.
struct VersionRecord {
    int major = 0;
    int minor = 0;
    int build = 0;
    int revision = 0;

    friend bool operator==(const VersionRecord&, const VersionRecord&) = default;
};

// Splits the text at "." keeping empty parts; the first four parts become the
// fields (a part that is not a decimal integer gives 0), missing parts are 0
// and further parts are ignored: "2..7" gives {2, 0, 7, 0}.
VersionRecord SplitVersionString(const QString& text);

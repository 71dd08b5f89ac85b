#pragma once

#include "app/bridge/JsonValue.h"

#include <map>
#include <string>
#include <vector>

namespace KelvanePage {

// The checks of a whole session, each computing what it expects from data
// the page read itself: the sensor data blocks of a run, decoded and kept
// under a name ("keepRun"), are the reference for what the displays, the
// fit, the calculated column, the reopened workbook and the exported file
// show.

// One column as its sensor data block gave it: the time of the first
// sample, the index of the first value and every value (NaN where a value
// is not present).
struct ReadColumn {
    double timeOffset = 0.0;
    int start = 0;
    std::vector<double> values;
};
// The columns of one read, by measurement EUID.
using ReadRun = std::map<std::string, ReadColumn>;
// The reads kept by the script, by name.
using ReadRuns = std::map<std::string, ReadRun>;

// Every block of a sensor data result ({"data": [{"EUID", "start",
// "count", "timeOffset", "data"}, ...]}, Base64 of 12-byte records: an
// attribute word, then a little-endian double); false with the reason for a
// result or block that is not one.
bool DecodeSensorBlocks(const JsonValue& result, ReadRun& run, std::string& error);

struct CheckOutcome {
    // Empty when the check passed.
    std::string failure;
    // What the check found, for the session's summary ("300 samples");
    // empty when it adds nothing.
    std::string summary;
};

// Runs a check (substituted already) on the subject, the result of a
// request or the body of an event. A check is an object with one member
// naming its kind; every kind names the kept read it compares with
// ("run"). Values of the subject are named as captures are (a member, a
// JSON pointer, or {"where": pattern, "member": name}, see CaptureFrom).
//   "samples": {"run", "count": [lo, hi], "samplePeriod": s}
//       every column holds lo to hi present values, all columns as many,
//       the first at time 0 and index 0 (so value i is at time i·s)
//   "sameRun": {"run", "as": name}
//       the read holds the same columns with the same values as the read
//       kept under that name
//   "axisRange": {"run", "EUID", "margin": m, "min": value, "max": value}
//       scale to fit: the column's minimum and maximum widened by m of
//       their span (1 for a span of about nothing), to 1e-9 relative
//   "linearFit": {"run", "EUID", "samplePeriod": s, "slope": value,
//                 "intercept": value, "relative": r}
//       the least-squares line of the column against its times
//   "shownColumns": {"run", "columns": [column, ...], "cells": value,
//                    "rows": n}
//       the cells (an array of columns, each an array of texts) show the
//       first n rows of each described column to the digits they show; a
//       column is {"time": s} (the run's times at period s), {"polynomial":
//       [c0, c1, ...]} (c0 + c1·row + c2·row² ..., a device's calibration
//       of its pixels), {"EUID": e} or {"EUID": e, "factor": f} (f times
//       that column), or null when not checked; "run" is needed only for
//       columns of a read
//   "shownLast": {"run", "EUID", "text": value}
//       the text shows the column's last value
//   "csvFile": {"run", "file": path, "columns": [column, ...]}
//       the file (UTF-8, a byte-order mark, a header line) holds one row
//       per sample whose cells, by position, show the described columns
//   "spectrumFile": {"file": path, "rows": n, "heading": [text, ...],
//                    "columns": [column, ...],
//                    "peak": {"column": c, "at": x, "within": d}}
//       the spectra export (a header line, then one row per pixel) holds n
//       rows whose cells, by position, show the described columns, the
//       first a "polynomial"; its first heading holds every text; the
//       greatest number of column c stands on a row whose first described
//       value lies within d of x (the peak is optional)
CheckOutcome RunSessionCheck(const JsonValue& check, const JsonValue& subject, const ReadRuns& runs);

// Whether a displayed number shows the value: the text reads as a number
// within half a unit of its last shown digit of the value.
bool ShowsValue(const std::string& text, double value);

}  // namespace KelvanePage

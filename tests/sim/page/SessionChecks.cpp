/*
 * Decodes a read's Base64 blocks into columns of doubles and judges a reply, an event or an
 * exported file against them by computing the expected numbers anew. DecodeSensorBlocks fills a
 * ReadRun, which the player keeps under a name; a later check finds it by that name, so the read
 * has to be kept first. RunSessionCheck picks a check by the one member of the script's object,
 * and the check gets all it needs as arguments. An empty failure in the outcome means the check
 * passed, so each early return has to carry a reason. Cells of shown tables and of files meet in
 * CompareShownCells, where ShowsValue allows for the rounding of the text.
 */
#include "sim/page/SessionChecks.h"

#include "sim/page/DemoScript.h"

#include <QtCore/QByteArray>
#include <QtCore/QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

namespace KelvanePage {

namespace {

// A record is four bytes of flags followed by the eight bytes of a double, both little-endian,
// which makes the 12.
constexpr int kSensorRecordBytes = 12;
constexpr quint32 kPresentValueBit = 1;
// Scale to fit and the fit are computed by the program in another order of
// operations; their results agree with the page's to this share.
constexpr double kComputedRelative = 1e-9;

// Seventeen significant digits tell any two different doubles apart, so a failure message shows
// even a difference in the last bit; 0.1 comes out as 0.10000000000000001.
std::string Text(double value)
{
    std::ostringstream out;
    out.precision(17);
    out << value;
    return out.str();
}

// A missing member and one that is no text both give none, so a caller reports them with one
// message.
std::optional<std::string> TextMember(const JsonValue& value, const char* key)
{
    const JsonValue* member = MemberOf(value, key);
    return member != nullptr && member->IsString() ? std::optional<std::string>(member->AsString()) : std::nullopt;
}

// The subject's value that a check's member names, the way a capture names
// it.
std::optional<JsonValue> SubjectValue(const JsonValue& check, const char* key, const JsonValue& subject)
{
    // The member does not hold the value itself but says where in the subject to find it, as a
    // text or an object.
    const JsonValue* capture = MemberOf(check, key);
    if (capture == nullptr || !(capture->IsString() || capture->IsObject()))
        return std::nullopt;
    // An object has to bring "where" and a text "member" before it goes on to CaptureFrom; another
    // shape ends here as none, and the check then reports what it needs.
    if (capture->IsObject() && (MemberOf(*capture, "where") == nullptr || !TextMember(*capture, "member")))
        return std::nullopt;
    return CaptureFrom(subject, *capture);
}

// A number written as text does not count: a subject holding "3.5" in quotes gives none.
std::optional<double> SubjectNumber(const JsonValue& check, const char* key, const JsonValue& subject)
{
    const std::optional<JsonValue> value = SubjectValue(check, key, subject);
    return value && value->IsNumber() ? std::optional<double>(value->AsNumber()) : std::nullopt;
}

// The allowed difference is a share of the larger magnitude, so the order of the two does not
// matter. With a share of 1e-9, values near 1000 may differ by about 1e-6. Two zeros agree, but a
// zero and any other number do not for a share below 1, and NaN agrees with nothing.
bool CloseTo(double expected, double actual, double relative)
{
    return std::fabs(expected - actual) <= relative * std::max(std::fabs(expected), std::fabs(actual));
}

std::string Differs(const char* what, double expected, double actual)
{
    return std::string(what) + " is " + Text(actual) + ", not " + Text(expected);
}

// The kept read the check names, or the reason there is none.
const ReadRun* KeptRun(const JsonValue& check, const ReadRuns& runs, std::string& failure)
{
    const std::optional<std::string> name = TextMember(check, "run");
    const auto run = name ? runs.find(*name) : runs.end();
    // The end iterator stands both for a check without "run" and for a name under which nothing
    // was kept. The pointer returned otherwise points into the caller's map and is good only as
    // long as that entry stays there.
    if (run == runs.end()) {
        failure = "the check names no kept read (\"run\")";
        return nullptr;
    }
    return &run->second;
}

const ReadColumn* KeptColumn(const JsonValue& check, const ReadRun& run, std::string& failure)
{
    const std::optional<std::string> id = TextMember(check, "EUID");
    const auto column = id ? run.find(*id) : run.end();
    if (column == run.end()) {
        failure = "the kept read holds no column " + id.value_or("(no \"EUID\")");
        return nullptr;
    }
    return &column->second;
}

// The column "EUID" of the kept read "run".
const ReadColumn* CheckedColumn(const JsonValue& check, const ReadRuns& runs, std::string& failure)
{
    // Whichever of the two lookups fails has written the failure, so a null result comes with its
    // reason and callers can return at once.
    const ReadRun* run = KeptRun(check, runs, failure);
    return run != nullptr ? KeptColumn(check, *run, failure) : nullptr;
}

// Passes only a complete read: all columns of one length, each beginning at index 0 and time 0,
// with no gaps, and the length within the bounds of the script.
CheckOutcome CheckSamples(const JsonValue& check, const ReadRuns& runs)
{
    CheckOutcome outcome;
    const ReadRun* run = KeptRun(check, runs, outcome.failure);
    const JsonValue* count = MemberOf(check, "count");
    if (run == nullptr)
        return outcome;
    // An empty read is refused here because the next step takes the length from its first column.
    if (count == nullptr || !count->IsArray() || count->AsArray().size() != 2 || !count->AsArray()[0].IsNumber() ||
        !count->AsArray()[1].IsNumber() || run->empty())
        return {"\"samples\" needs \"count\" [lo, hi] and a read with columns", {}};
    const std::size_t samples = run->begin()->second.values.size();
    for (const auto& [id, column] : *run) {
        if (column.values.size() != samples)
            return {id + " holds " + std::to_string(column.values.size()) + " values, the first column " +
                        std::to_string(samples),
                    {}};
        if (column.start != 0 || column.timeOffset != 0.0)
            return {id + " begins at index " + std::to_string(column.start) + ", time " + Text(column.timeOffset), {}};
        // DecodeSensorBlocks stores NaN for a record without a value, so the first NaN is the
        // first gap; the message gives its position counted from 0.
        const auto missing = std::find_if(column.values.begin(), column.values.end(),
                                          [](double value) { return std::isnan(value); });
        if (missing != column.values.end())
            return {id + " has no value at " + std::to_string(missing - column.values.begin()), {}};
    }
    // Both bounds are inclusive: with "count" [95, 105], columns of 95 and of 105 samples pass and
    // 94 fails.
    if (static_cast<double>(samples) < count->AsArray()[0].AsNumber() ||
        static_cast<double>(samples) > count->AsArray()[1].AsNumber())
        return {"the run holds " + std::to_string(samples) + " samples a column", {}};
    outcome.summary = std::to_string(samples) + " samples";
    return outcome;
}

// Gaps are NaN, and NaN is not equal to itself, so without the second condition two identical
// reads with a gap at the same place would count as different. Giving both ends to std::equal
// makes lists of different length unequal.
bool SameValues(const std::vector<double>& a, const std::vector<double>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](double x, double y) {
        return x == y || (std::isnan(x) && std::isnan(y));
    });
}

// Compares two kept reads exactly, with no tolerance: the same data read twice has to give the
// same doubles, gaps included.
CheckOutcome CheckSameRun(const JsonValue& check, const ReadRuns& runs)
{
    CheckOutcome outcome;
    const ReadRun* run = KeptRun(check, runs, outcome.failure);
    const std::optional<std::string> earlier = TextMember(check, "as");
    const auto reference = earlier ? runs.find(*earlier) : runs.end();
    // This test comes before the one of the reference because KeptRun has already written the
    // reason into the outcome.
    if (run == nullptr)
        return outcome;
    if (reference == runs.end())
        return {"\"sameRun\" names no earlier read (\"as\")", {}};
    for (const auto& [id, column] : reference->second) {
        const auto now = run->find(id);
        if (now == run->end())
            return {"the column " + id + " is gone", {}};
        if (now->second.start != column.start || !SameValues(now->second.values, column.values))
            return {"the column " + id + " reads other values than before", {}};
    }
    // The loop has found every earlier column in the new read, so a different size can only mean
    // that columns were added.
    if (run->size() != reference->second.size())
        return {"the read holds " + std::to_string(run->size()) + " columns, before " +
                    std::to_string(reference->second.size()),
                {}};
    return outcome;
}

// Expects the axis to reach past the smallest and greatest value by a share of the span between
// them. Values from 2 to 12 with a margin of 0.1 have a span of 10, so the axis must run from 1 to
// 13.
CheckOutcome CheckAxisRange(const JsonValue& check, const JsonValue& subject, const ReadRuns& runs)
{
    CheckOutcome outcome;
    const ReadColumn* column = CheckedColumn(check, runs, outcome.failure);
    if (column == nullptr)
        return outcome;
    const std::optional<double> margin = NumberMember(check, "margin");
    const std::optional<double> minimum = SubjectNumber(check, "min", subject);
    const std::optional<double> maximum = SubjectNumber(check, "max", subject);
    if (!margin || !minimum || !maximum || column->values.empty())
        return {"\"axisRange\" needs \"margin\" and a \"min\" and \"max\" in what it checks", {}};
    const auto [low, high] = std::minmax_element(column->values.begin(), column->values.end());
    constexpr double kNothing = 1e-9;
    // A column of one constant value would leave the margin nothing to scale, so its span counts
    // as 1: all values 5 with a margin of 0.1 want an axis from 4.9 to 5.1.
    const double span = std::fabs(*high - *low) <= kNothing ? 1.0 : *high - *low;
    const double wantedMinimum = *low - *margin * span;
    const double wantedMaximum = *high + *margin * span;
    if (!CloseTo(wantedMinimum, *minimum, kComputedRelative))
        return {Differs("the axis minimum", wantedMinimum, *minimum), {}};
    if (!CloseTo(wantedMaximum, *maximum, kComputedRelative))
        return {Differs("the axis maximum", wantedMaximum, *maximum), {}};
    return outcome;
}

// Fits a least-squares line to the kept column and compares slope and intercept with those in the
// subject. With a period of 0.5 and values 1, 2, 3 the times are 0, 0.5, 1 and the sums 1.5, 6,
// 1.25 and 4; the slope is (3*4 - 1.5*6) / (3*1.25 - 1.5*1.5) = 2 and the intercept (6 - 2*1.5) /
// 3 = 1.
CheckOutcome CheckLinearFit(const JsonValue& check, const JsonValue& subject, const ReadRuns& runs)
{
    CheckOutcome outcome;
    const ReadColumn* column = CheckedColumn(check, runs, outcome.failure);
    if (column == nullptr)
        return outcome;
    const std::optional<double> period = NumberMember(check, "samplePeriod");
    const std::optional<double> relative = NumberMember(check, "relative");
    const std::optional<double> slope = SubjectNumber(check, "slope", subject);
    const std::optional<double> intercept = SubjectNumber(check, "intercept", subject);
    // Two values are the least that make a line; with one, the divisor of the slope below would be
    // 0.
    if (!period || !relative || !slope || !intercept || column->values.size() < 2)
        return {"\"linearFit\" needs \"samplePeriod\", \"relative\" and a \"slope\" and \"intercept\" in what it "
                "checks",
                {}};
    // The slope subtracts large sums that lie close together, which costs digits; long double
    // keeps more of them where the platform makes it wider than double.
    long double sumX = 0;
    long double sumY = 0;
    long double sumXX = 0;
    long double sumXY = 0;
    const long double n = static_cast<long double>(column->values.size());
    for (std::size_t i = 0; i < column->values.size(); ++i) {
        // The column's first index counts in the time, so a read that begins later is fitted at
        // its true place: index 100 with a period of 0.02 and no offset begins at time 2.
        const long double x = column->timeOffset + (column->start + static_cast<long double>(i)) * *period;
        const long double y = column->values[i];
        sumX += x;
        sumY += y;
        sumXX += x * x;
        sumXY += x * y;
    }
    const double wantedSlope = static_cast<double>((n * sumXY - sumX * sumY) / (n * sumXX - sumX * sumX));
    const double wantedIntercept = static_cast<double>((sumY - wantedSlope * sumX) / n);
    if (!CloseTo(wantedSlope, *slope, *relative))
        return {Differs("the fit's slope", wantedSlope, *slope), {}};
    if (!CloseTo(wantedIntercept, *intercept, *relative))
        return {Differs("the fit's intercept", wantedIntercept, *intercept), {}};
    // The summary tells the program's own numbers, shortened to six digits; the comparison above
    // used them in full.
    std::ostringstream summary;
    summary.precision(6);
    summary << "fit slope " << *slope << ", intercept " << *intercept;
    outcome.summary = summary.str();
    return outcome;
}

// What one shown column must show at a row; NaN when the description
// names nothing in the read.
struct ColumnDescription {
    // False for a column the script leaves open: it keeps its position among the others but its
    // cells are not compared.
    bool checked = false;
    bool time = false;
    double period = 0.0;
    // The coefficients of a polynomial in the row (a device's calibration).
    std::vector<double> polynomial;
    // Borrowed from the kept read, so a description must not outlive the read. It stays null for a
    // time or polynomial column, and CheckCsvFile finds the measured columns by it.
    const ReadColumn* column = nullptr;
    double factor = 1.0;

    // Rows count from 0. Time and polynomial columns have a value at any row; a column of the read
    // has none past its end. A gap in the read gives NaN rather than none, and ShowsValue then
    // refuses whatever the cell shows.
    std::optional<double> At(std::size_t row) const
    {
        if (time)
            return row * period;
        if (!polynomial.empty()) {
            double value = 0.0;
            // The coefficients stand lowest power first and are worked in from the highest. For 1,
            // 2, 3 at row 2 the value goes 3, then 3*2+2 = 8, then 8*2+1 = 17, the same as 1 + 2*2
            // + 3*4.
            for (auto coefficient = polynomial.rbegin(); coefficient != polynomial.rend(); ++coefficient)
                value = value * static_cast<double>(row) + *coefficient;
            return value;
        }
        if (column == nullptr || row >= column->values.size())
            return std::nullopt;
        return factor * column->values[row];
    }
};

// The numbers of an array member; none when it is no non-empty array of
// numbers.
std::optional<std::vector<double>> NumbersMember(const JsonValue& value, const char* key)
{
    const JsonValue* member = MemberOf(value, key);
    if (member == nullptr || !member->IsArray() || member->AsArray().empty())
        return std::nullopt;
    std::vector<double> numbers;
    // One element that is no number discards the whole list, since leaving it out would shift the
    // later coefficients to a wrong power.
    for (const JsonValue& number : member->AsArray()) {
        if (!number.IsNumber())
            return std::nullopt;
        numbers.push_back(number.AsNumber());
    }
    return numbers;
}

// The columns a check describes; a column of the read needs the kept read
// (run), the others do not.
bool DescribeColumns(const JsonValue& check, const ReadRun* run, std::vector<ColumnDescription>& described,
                     std::string& failure)
{
    const JsonValue* columns = MemberOf(check, "columns");
    if (columns == nullptr || !columns->IsArray()) {
        failure = "the check needs \"columns\"";
        return false;
    }
    for (const JsonValue& column : columns->AsArray()) {
        ColumnDescription description;
        // A null in the script takes a place in the list, so that the descriptions after it still
        // line up with the shown columns.
        if (column.IsNull()) {
            described.push_back(description);
            continue;
        }
        description.checked = true;
        // The first member that fits decides: "time" goes before "polynomial", and whatever has
        // neither must name a column of the read by its "EUID".
        if (const std::optional<double> period = NumberMember(column, "time")) {
            description.time = true;
            description.period = *period;
        } else if (std::optional<std::vector<double>> coefficients = NumbersMember(column, "polynomial")) {
            description.polynomial = std::move(*coefficients);
        } else {
            // The read is asked for only at this point, so a table of nothing but times,
            // polynomials and open columns can be checked with a null run.
            if (run == nullptr) {
                failure = "the check names no kept read (\"run\")";
                return false;
            }
            description.column = KeptColumn(column, *run, failure);
            if (description.column == nullptr)
                return false;
            // The kept value is multiplied by the factor before it is compared, for a column shown
            // in another scale; without one it is compared as it was read.
            description.factor = NumberMember(column, "factor").value_or(1.0);
        }
        described.push_back(description);
    }
    return true;
}

// Column-major texts against the described columns, rows first to first +
// count.
std::string CompareShownCells(const std::vector<ColumnDescription>& described,
                              const std::vector<std::vector<std::string>>& cells, std::size_t count)
{
    // Columns beyond the described ones are allowed and not looked at; too few are a failure.
    if (cells.size() < described.size())
        return "it shows " + std::to_string(cells.size()) + " columns, not " + std::to_string(described.size());
    for (std::size_t c = 0; c < described.size(); ++c) {
        if (!described[c].checked)
            continue;
        // Rows beyond the count are not compared either, so a table may show more than the script
        // asks about.
        if (cells[c].size() < count)
            return "column " + std::to_string(c) + " shows " + std::to_string(cells[c].size()) + " rows, not " +
                   std::to_string(count);
        for (std::size_t row = 0; row < count; ++row) {
            const std::optional<double> wanted = described[c].At(row);
            // Comes up when the script asks for more rows than the kept column holds.
            if (!wanted)
                return "the read has no row " + std::to_string(row);
            if (!ShowsValue(cells[c][row], *wanted))
                return "column " + std::to_string(c) + " row " + std::to_string(row) + " shows \"" + cells[c][row] +
                       "\", not " + Text(*wanted);
        }
    }
    return {};
}

CheckOutcome CheckShownColumns(const JsonValue& check, const JsonValue& subject, const ReadRuns& runs)
{
    CheckOutcome outcome;
    // The reason for a missing read goes here and is dropped, because it is no failure yet;
    // DescribeColumns reports it if a column turns out to need the read.
    std::string noRun;
    const ReadRun* run = KeptRun(check, runs, noRun);
    std::vector<ColumnDescription> described;
    if (!DescribeColumns(check, run, described, outcome.failure))
        return outcome;
    const std::optional<double> rows = NumberMember(check, "rows");
    const std::optional<JsonValue> cells = SubjectValue(check, "cells", subject);
    if (!rows || !cells || !cells->IsArray())
        return {"\"shownColumns\" needs \"rows\" and \"cells\" in what it checks", {}};
    std::vector<std::vector<std::string>> texts;
    for (const JsonValue& column : cells->AsArray()) {
        texts.emplace_back();
        if (!column.IsArray())
            return {"a shown column is not an array", {}};
        // A cell that is no text becomes an empty one, which keeps the rows in place. ShowsValue
        // finds no number in it, so it fails in a checked column and does no harm in an open one.
        for (const JsonValue& cell : column.AsArray())
            texts.back().push_back(cell.IsString() ? cell.AsString() : std::string());
    }
    outcome.failure = CompareShownCells(described, texts, static_cast<std::size_t>(*rows));
    return outcome;
}

CheckOutcome CheckShownLast(const JsonValue& check, const JsonValue& subject, const ReadRuns& runs)
{
    CheckOutcome outcome;
    const ReadColumn* column = CheckedColumn(check, runs, outcome.failure);
    if (column == nullptr)
        return outcome;
    const std::optional<JsonValue> text = SubjectValue(check, "text", subject);
    if (!text || !text->IsString() || column->values.empty())
        return {"\"shownLast\" needs a \"text\" in what it checks and a column with values", {}};
    // The text is compared at the precision it shows: "4.57" passes for a last value of 4.5678.
    if (!ShowsValue(text->AsString(), column->values.back()))
        return {"it shows \"" + text->AsString() + "\", the last value is " + Text(column->values.back()), {}};
    return outcome;
}

// The cells of a CSV line: separated by commas, a cell in double quotes
// may hold commas and doubled quotes.
std::vector<std::string> CsvCells(const std::string& line)
{
    // The list begins with one empty cell, so even an empty line gives one cell and the front of
    // the result can be read without a test. The line a,"b,""c""" gives two cells: a and b,"c".
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // The doubled quote has to be looked for before the single one; otherwise its first half
        // would end the quoted part. The second half is skipped by moving the index on.
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            cells.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            cells.emplace_back();
        } else if (c != '\r') {
            // A carriage return is dropped wherever it stands, so the last cell reads the same
            // with either kind of line end.
            cells.back() += c;
        }
    }
    return cells;
}

// The file's header line and, below it, the cells of as many columns as
// given, by position, one a row; the number of rows, or none with the
// reason.
std::optional<std::size_t> ReadCsvColumns(const JsonValue& check, std::string& header,
                                          std::vector<std::vector<std::string>>& columns, std::string& failure)
{
    const std::optional<std::string> path = TextMember(check, "file");
    // Binary mode hands over the bytes as they are on every platform, which is why carriage
    // returns are dealt with by hand below.
    std::ifstream file(path.value_or(std::string()), std::ios::binary);
    if (!path || !file) {
        failure = "cannot read the exported file " + path.value_or("(no \"file\")");
        return std::nullopt;
    }
    std::getline(file, header);
    std::size_t rows = 0;
    for (std::string line; std::getline(file, line);) {
        // Blank lines are not counted as rows, so an empty line at the end of the file does not
        // upset the row count.
        if (line.empty() || line == "\r")
            continue;
        const std::vector<std::string> cells = CsvCells(line);
        // The caller has set the number of columns. A short row is filled up with empty cells and
        // cells beyond the last wanted column are dropped, so every column ends with exactly as
        // many entries as there are rows.
        for (std::size_t c = 0; c < columns.size(); ++c)
            columns[c].push_back(c < cells.size() ? cells[c] : std::string());
        ++rows;
    }
    return rows;
}

CheckOutcome CheckCsvFile(const JsonValue& check, const ReadRuns& runs)
{
    CheckOutcome outcome;
    const ReadRun* run = KeptRun(check, runs, outcome.failure);
    std::vector<ColumnDescription> described;
    if (run == nullptr || !DescribeColumns(check, run, described, outcome.failure))
        return outcome;
    std::string header;
    std::vector<std::vector<std::string>> columns(described.size());
    const std::optional<std::size_t> read = ReadCsvColumns(check, header, columns, outcome.failure);
    if (!read)
        return outcome;
    const std::size_t rows = *read;
    static const std::string byteOrderMark = "\xEF\xBB\xBF";
    // The header still carries the bytes before its first cell, since it was taken as a whole
    // line. A file that is empty or shorter than the mark fails here too.
    if (header.compare(0, byteOrderMark.size(), byteOrderMark) != 0)
        return {"the exported file does not begin with a byte-order mark", {}};
    // Time and polynomial columns have no length of their own, so a column of the read has to tell
    // how many rows the file must have. With several of them the last one described is taken.
    const ColumnDescription* measured = nullptr;
    for (const ColumnDescription& description : described) {
        if (description.column != nullptr)
            measured = &description;
    }
    if (measured == nullptr)
        return {"\"csvFile\" describes no column of the read", {}};
    if (rows != measured->column->values.size())
        return {"the exported file holds " + std::to_string(rows) + " rows, the run " +
                    std::to_string(measured->column->values.size()),
                {}};
    outcome.failure = CompareShownCells(described, columns, rows);
    return outcome;
}

// The row whose cell in the column reads the greatest number; none when no
// cell reads one.
std::optional<std::size_t> GreatestRow(const std::vector<std::string>& cells)
{
    // Cells without a leading number are passed over, and so is NaN, which is never greater than
    // anything. Among equal peaks the first row stays, because a later one has to be strictly
    // greater.
    std::optional<std::size_t> greatest;
    double value = -std::numeric_limits<double>::infinity();
    for (std::size_t row = 0; row < cells.size(); ++row) {
        char* end = nullptr;
        const double read = std::strtod(cells[row].c_str(), &end);
        if (end != cells[row].c_str() && read > value) {
            value = read;
            greatest = row;
        }
    }
    return greatest;
}

// Where a column of a file must peak: at a value of the first described
// column within a distance.
struct PeakCheck {
    // Counts from 0 in the file's columns, and need not be one the script describes.
    std::size_t column = 0;
    // A value in the scale of the first described column, not a row number; "within" is in the
    // same scale.
    double at = 0.0;
    double within = 0.0;
};

// The index is tested before it is cast, as a negative double has no meaning as a size, and the
// upper bound limits how many columns CheckSpectrumFile sets up for it.
bool ReadPeakCheck(const JsonValue& member, PeakCheck& peak)
{
    const std::optional<double> column = NumberMember(member, "column");
    const std::optional<double> at = NumberMember(member, "at");
    const std::optional<double> within = NumberMember(member, "within");
    // A file of the program's has some columns, not thousands.
    if (!column || !at || !within || *column < 0 || *column > 1000)
        return false;
    peak = {static_cast<std::size_t>(*column), *at, *within};
    return true;
}

CheckOutcome CheckSpectrumFile(const JsonValue& check, const ReadRuns& runs)
{
    CheckOutcome outcome;
    std::string noRun;
    const ReadRun* run = KeptRun(check, runs, noRun);
    std::vector<ColumnDescription> described;
    const std::optional<double> pixels = NumberMember(check, "rows");
    if (!DescribeColumns(check, run, described, outcome.failure))
        return outcome;
    // A polynomial gives a value at every row, which lets the peak's place be read below without
    // asking whether there is one.
    if (!pixels || described.empty() || described.front().polynomial.empty())
        return {"\"spectrumFile\" needs \"rows\" and a first column of a \"polynomial\"", {}};
    PeakCheck peak;
    const JsonValue* peakMember = MemberOf(check, "peak");
    if (peakMember != nullptr && !ReadPeakCheck(*peakMember, peak))
        return {"a \"peak\" needs \"column\", \"at\" and \"within\"", {}};
    std::string header;
    // The peak may lie to the right of all described columns, so the wider of the two decides:
    // with two described columns and a peak in column 4, five are read.
    std::vector<std::vector<std::string>> columns(
        std::max(described.size(), peakMember != nullptr ? peak.column + 1 : 0));
    const std::optional<std::size_t> rows = ReadCsvColumns(check, header, columns, outcome.failure);
    if (!rows)
        return outcome;
    // The cell may begin with a byte-order mark; the texts are searched for anywhere within it, so
    // the mark does not get in the way.
    const std::string heading = CsvCells(header).front();
    if (const JsonValue* texts = MemberOf(check, "heading"); texts != nullptr && texts->IsArray()) {
        for (const JsonValue& text : texts->AsArray()) {
            if (!text.IsString() || heading.find(text.AsString()) == std::string::npos)
                return {"the first column's heading \"" + heading + "\" does not name " +
                            (text.IsString() ? "\"" + text.AsString() + "\"" : std::string("a text")),
                        {}};
        }
    }
    if (*rows != static_cast<std::size_t>(*pixels))
        return {"the exported file holds " + std::to_string(*rows) + " rows, not " + Text(*pixels), {}};
    outcome.failure = CompareShownCells(described, columns, *rows);
    if (!outcome.failure.empty())
        return outcome;
    if (peakMember == nullptr)
        return outcome;
    const std::optional<std::size_t> row = GreatestRow(columns[peak.column]);
    if (!row)
        return {"column " + std::to_string(peak.column) + " holds no number", {}};
    // The place of the peak is computed from its row and not read from the file's rounded cell.
    // With coefficients 400 and 2 a greatest value in row 50 lies at 500, which passes for "at"
    // 498 and "within" 3.
    const double found = *described.front().At(*row);
    if (std::fabs(found - peak.at) > peak.within)
        return {"column " + std::to_string(peak.column) + " peaks at " + Text(found) + ", not within " +
                    Text(peak.within) + " of " + Text(peak.at),
                {}};
    outcome.summary = "peak at " + Text(found);
    return outcome;
}

}  // namespace

// Fills the run column by column, so after a failure it may hold the blocks that came before the
// bad one; the caller should keep it only when the answer is true. An empty "data" array succeeds
// and leaves the run as it was.
bool DecodeSensorBlocks(const JsonValue& result, ReadRun& run, std::string& error)
{
    const JsonValue* blocks = MemberOf(result, "data");
    if (blocks == nullptr || !blocks->IsArray()) {
        error = "the result holds no sensor data blocks";
        return false;
    }
    for (const JsonValue& block : blocks->AsArray()) {
        const std::optional<std::string> id = TextMember(block, "EUID");
        const std::optional<std::string> data = TextMember(block, "data");
        const std::optional<double> start = NumberMember(block, "start");
        const std::optional<double> count = NumberMember(block, "count");
        if (!id || !data || !start || !count || *count < 0) {
            error = "a block without \"EUID\", \"start\", \"count\" and \"data\"";
            return false;
        }
        // Decoding stops at a character outside Base64 instead of skipping it, and the length must
        // then fit the count exactly: a count of 2 needs 24 bytes. The loop below relies on this
        // to stay within the data.
        const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
            QByteArray::fromStdString(*data), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.size() != static_cast<int>(*count) * kSensorRecordBytes) {
            error = "the block of " + *id + " is not " + std::to_string(static_cast<int>(*count)) +
                    " Base64 records";
            return false;
        }
        // A second block with the same "EUID" meets the column of the first and replaces its
        // values; blocks are not joined.
        ReadColumn& column = run[*id];
        column.timeOffset = NumberMember(block, "timeOffset").value_or(0.0);
        column.start = static_cast<int>(*start);
        column.values.clear();
        for (int i = 0; i < static_cast<int>(*count); ++i) {
            const char* record = decoded.decoded.constData() + i * kSensorRecordBytes;
            // The value begins after the four flag bytes: record 2 starts at byte 24 and its
            // double at byte 28. The bits are read as an integer to put the bytes in the machine's
            // order, then copied unchanged into a double.
            const quint64 bits = qFromLittleEndian<quint64>(record + 4);
            double value = 0;
            std::memcpy(&value, &bits, sizeof value);
            const bool present = (qFromLittleEndian<quint32>(record) & kPresentValueBit) != 0;
            // A record without a value still takes its place as NaN, so that positions in the
            // column go on matching sample indices.
            column.values.push_back(present ? value : std::numeric_limits<double>::quiet_NaN());
        }
    }
    return true;
}

// Tells whether the text is the value rounded to the digits it shows, by allowing half a unit of
// its last digit. "1.23" allows 0.005, so 1.2349 passes and 1.236 does not. "1.5e3" has one
// decimal and exponent 3, so its last digit is worth 100 and 1450 to 1550 pass.
bool ShowsValue(const std::string& text, double value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const double shown = std::strtod(begin, &end);
    // The whole text has to be a number, with spaces allowed after it; a unit behind the number
    // fails. A value that is NaN or infinite is not shown by any text.
    if (end == begin || std::string(end).find_first_not_of(' ') != std::string::npos || !std::isfinite(value))
        return false;
    const std::string digits(begin, static_cast<std::size_t>(end - begin));
    const std::size_t exponentAt = digits.find_first_of("eE");
    const std::string mantissa = digits.substr(0, exponentAt);
    const std::size_t point = mantissa.find('.');
    // The digits behind the point count even when they are zeros, so "2.50" is held to a tighter
    // limit than "2.5"; "12." has none, like "12".
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
    const int exponent = exponentAt == std::string::npos ? 0 : std::atoi(digits.c_str() + exponentAt + 1);
    const double halfUnit = 0.5 * std::pow(10.0, exponent - decimals);
    // The rounding of the value to its digits may itself sit a hair off.
    return std::fabs(shown - value) <= halfUnit * (1.0 + 1e-9);
}

CheckOutcome RunSessionCheck(const JsonValue& check, const JsonValue& subject, const ReadRuns& runs)
{
    // Exactly one member is required because its name alone selects the check; the next step reads
    // the first member without a further test.
    if (!check.IsObject() || check.AsObject().size() != 1)
        return {"a check is an object of one member, its kind", {}};
    const auto& [kind, arguments] = *check.AsObject().begin();
    // The kinds called without the subject judge kept reads or a file on disk, so the reply or
    // event they hang on serves only as the moment to run them.
    if (kind == "samples")
        return CheckSamples(arguments, runs);
    if (kind == "sameRun")
        return CheckSameRun(arguments, runs);
    if (kind == "axisRange")
        return CheckAxisRange(arguments, subject, runs);
    if (kind == "linearFit")
        return CheckLinearFit(arguments, subject, runs);
    if (kind == "shownColumns")
        return CheckShownColumns(arguments, subject, runs);
    if (kind == "shownLast")
        return CheckShownLast(arguments, subject, runs);
    if (kind == "csvFile")
        return CheckCsvFile(arguments, runs);
    if (kind == "spectrumFile")
        return CheckSpectrumFile(arguments, runs);
    // An unknown kind is a failure, so a misspelt check in a script cannot pass unnoticed.
    return {"no check of the kind \"" + kind + "\"", {}};
}

}  // namespace KelvanePage

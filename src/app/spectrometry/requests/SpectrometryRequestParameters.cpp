/*
 * Turns request arguments into plain values by way of HandlerParams, whose empty optional or null
 * array pointer means missing or of the wrong kind. Single values go through StoreRead and pairs
 * through ReadIntegerPair, while lists are converted whole before anything is appended. That order
 * is what lets callers rely on untouched outputs after a false answer.
 */
#include "app/spectrometry/requests/SpectrometryRequestParameters.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/spectrometry/requests/SpectrometryKeys.h"
#include "core/text/ZLocaleSettings.h"
#include "core/text/ZNumberFormatter.h"

namespace SpectrometryRequestParameters {

namespace {

// The value read into the output; false, leaving it untouched, without one.
template <typename Value>
bool StoreRead(const std::optional<Value>& read, Value& value)
{
    if (!read)
        return false;
    value = *read;
    return true;
}

}  // namespace

bool ReadInteger(const JsonObject& params, std::string_view key, int& value)
{
    return StoreRead(HandlerParams::Integer(params, key), value);
}

bool ReadNumber(const JsonObject& params, std::string_view key, double& value)
{
    return StoreRead(HandlerParams::Number(params, key), value);
}

bool ReadFlag(const JsonObject& params, std::string_view key, bool& value)
{
    return StoreRead(HandlerParams::Flag(params, key), value);
}

bool ReadRunNumber(const JsonObject& params, int& run)
{
    return ReadInteger(params, SpectrometryKeys::RunNumber, run);
}

bool ReadSolutionRunNumber(const JsonObject& params, int& solutionRun)
{
    return ReadInteger(params, SpectrometryKeys::SolutionRunNumber, solutionRun);
}

bool ReadRunValue(const JsonObject& params, double& value)
{
    return ReadNumber(params, SpectrometryKeys::RunValue, value);
}

namespace {

// Two integers stored together or not at all.
bool ReadIntegerPair(const JsonObject& params, std::string_view firstKey, std::string_view secondKey, int& first,
                     int& second)
{
    // Both keys are looked up before either output is written, so a good first key with a missing
    // second one cannot leave a half-updated pair.
    const std::optional<int> firstValue = HandlerParams::Integer(params, firstKey);
    const std::optional<int> secondValue = HandlerParams::Integer(params, secondKey);
    if (!firstValue || !secondValue)
        return false;
    first = *firstValue;
    second = *secondValue;
    return true;
}

}  // namespace

bool ReadPageAndTab(const JsonObject& params, int& page, int& tab)
{
    return ReadIntegerPair(params, SpectrometryKeys::PageType, SpectrometryKeys::TabType, page, tab);
}

bool ReadRunState(const JsonObject& params, int& state, int& run)
{
    return ReadIntegerPair(params, SpectrometryKeys::RunState, SpectrometryKeys::RunNumber, state, run);
}

// The value comes before the run in the outputs, although the name says the reverse; both are int,
// so the compiler would not notice swapped arguments.
bool ReadRunNumberAndValue(const JsonObject& params, int& value, int& run)
{
    return ReadIntegerPair(params, SpectrometryKeys::RunValue, SpectrometryKeys::RunNumber, value, run);
}

bool ReadNumberList(const JsonObject& params, std::string_view key, QVector<int>& values)
{
    const JsonArray* array = HandlerParams::Array(params, key);
    if (array == nullptr || array->empty())
        return false;
    const std::optional<QList<int>> read = HandlerParams::IntegerList(*array);
    if (!read)
        return false;
    // Appends without clearing: a list already holding 1 that reads [2, 3] ends as 1, 2, 3.
    for (const int value : *read)
        values.append(value);
    return true;
}

bool ReadStringList(const JsonObject& params, std::string_view key, QStringList& values)
{
    const JsonArray* array = HandlerParams::Array(params, key);
    if (array == nullptr || array->empty())
        return false;
    // Elements gather in a local list first, so a non-string in third place does not leave the
    // first two in the caller's list.
    QStringList read;
    for (const JsonValue& element : *array) {
        if (!element.IsString())
            return false;
        read.append(QString::fromStdString(element.AsString()));
    }
    values.append(read);
    return true;
}

bool ReadString(const JsonObject& params, std::string_view key, QString& text)
{
    return StoreRead(HandlerParams::QText(params, key), text);
}

bool ReadLocalizedNumber(const JsonObject& params, std::string_view key, bool normalise, double& value)
{
    QString text;
    if (!ReadString(params, key, text))
        return false;
    // For a user whose separator is ",", the text "532.5" becomes "532,5" before it reaches the
    // local parser; without normalise the text is parsed as sent.
    if (normalise) {
        if (ZLocaleSettings::Instance().GetDecimalSeparator() == QLatin1String("."))
            text.replace(QLatin1Char(','), QLatin1Char('.'));
        else
            text.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    // True means that the text was present; the parser's result is stored as it comes.
    value = ZNumberFormatter::ParseNumberLocal(text);
    return true;
}

}  // namespace SpectrometryRequestParameters

// How an automatic keyed-in column tells numbers from text and follows the
// decimals of the typed values. One place known to hold a text value (the
// holder) keeps typing cheap: appended values are read once, and the
// column is scanned again only when the holder's text may be gone or the
// most decimals seen may have dropped.
#include "data/measurements/entered/ZUserEnteredDataMeasurement.h"

#include "core/events/EventSubscription.h"
#include "core/events/ZDelegate.h"
#include "core/text/NumberTextSymbols.h"
#include "core/text/ZNumberFormatter.h"
#include "data/datasets/ZDataChangedEventArgs.h"
#include "data/datasets/ZDataSet.h"
#include "data/values/DataCodeNames.h"
#include "data/values/ZStringDataValue.h"

#include <algorithm>
#include <array>

namespace {

using DataChangedDelegate = ZTwoArgDelegate<ZUserEnteredDataMeasurement, ZUserEnteredDataMeasurement, ZDataSet&,
                                            ZData::ZDataChangedEventArgs&>;

// Tried in this order while a loaded column's separator is unknown.
const std::array<QString, 3> kCandidateSeparators = {QStringLiteral("."), QStringLiteral(","),
                                                     QString(QChar(0x066B))};

// The typed text of a point; empty for a point without a value.
QString TypedText(const ZDataSet& dataSet, int index)
{
    // A point that cannot be read gives the same empty text as a blank one, and the scans pass
    // over both.
    ZStringDataValue text;
    if (dataSet.GetDependentValueText(static_cast<unsigned>(index), text) != ZDataResultCode::NoError)
        return QString();
    return text.GetText();
}

// Whether the text reads as a number; digits gets the digits after the separator.
bool ReadsAsNumber(const QString& text, const QString& separator, int& digits)
{
    // The digits are written even when the text is no number, so callers use them only after a
    // true result.
    bool error = false;
    int32_t fraction = 0;
    ZNumberFormatter::ParseNumber(text, separator, &error, &fraction);
    digits = fraction;
    return !error;
}

// An empty data set gives -1, so a scan up to it reads nothing; the cast before the subtraction
// keeps the result signed.
int LastIndex(const ZDataSet& dataSet)
{
    return static_cast<int>(dataSet.GetSampleCount()) - 1;
}

}  // namespace

QString ZUserEnteredDataMeasurement::CurrentDecimalSeparator()
{
    const QString& separator = NumberTextSymbols::Shared().decimalSeparator;
    return separator.isEmpty() ? QStringLiteral(".") : separator;
}

void ZUserEnteredDataMeasurement::HookDataSet(ZDataSet& dataSet, bool hook)
{
    // A second subscription of the same handler is ignored by the event.
    const DataChangedDelegate handler(this, &ZUserEnteredDataMeasurement::OnDataSetDataChanged);
    SetSubscribed(dataSet.DataSetChanged, handler, hook);
}

void ZUserEnteredDataMeasurement::HookDataSets(bool hook)
{
    for (ZDataSet* dataSet : DataSets())
        HookDataSet(*dataSet, hook);
}

int ZUserEnteredDataMeasurement::GetValueType() const
{
    // The first match decides: a declared type, then a known text value, then the presence of
    // data. A column without data repeats its last evaluated type, so emptying it does not change
    // the answer.
    if (m_declaredType != AutomaticType)
        return m_declaredType;
    if (!m_textHolderID.isNull())
        return TextType;
    return HasData() ? NumberType : m_evaluatedType;
}

void ZUserEnteredDataMeasurement::RaiseDataTypeChanged(int oldType, int newType)
{
    if (ZDataTypeChanged.HandlerCount() == 0)
        return;
    ZData::ZDataTypeChangedEventArgs args(oldType, newType);
    ZDataTypeChanged.Raise(*this, args);
}

// ---- Scans ----

int ZUserEnteredDataMeasurement::FindFirstTextValue(const ZDataSet& dataSet, int first, int last,
                                                    int& mostDecimals) const
{
    const QString separator = CurrentDecimalSeparator();
    // Limits from a change event are clamped to the points that exist now. With 1.5, 2.25 and abc
    // at 0 to 2 and a point as separator, the scan raises mostDecimals to 2 and returns 2, the
    // index of abc; points after a text are not read.
    last = std::min(last, LastIndex(dataSet));
    for (int i = std::max(first, 0); i <= last; ++i) {
        const QString text = TypedText(dataSet, i);
        if (text.isEmpty())
            continue;
        int digits = 0;
        if (!ReadsAsNumber(text, separator, digits))
            return i;
        mostDecimals = std::max(mostDecimals, digits);
    }
    return -1;
}

int ZUserEnteredDataMeasurement::FindFirstTextValueAnySeparator(const ZDataSet& dataSet, int first, int last,
                                                                int& mostDecimals, QString& separator) const
{
    last = std::min(last, LastIndex(dataSet));
    for (int i = std::max(first, 0); i <= last; ++i) {
        const QString text = TypedText(dataSet, i);
        if (text.isEmpty())
            continue;
        int digits = 0;
        bool number = false;
        // Once a value has fixed the separator, the later ones are read with it alone.
        if (!separator.isEmpty()) {
            number = ReadsAsNumber(text, separator, digits);
        } else {
            for (const QString& candidate : kCandidateSeparators) {
                if (ReadsAsNumber(text, candidate, digits)) {
                    number = true;
                    // A value such as 12 reads as a number with the first candidate but does not
                    // contain it, so the separator stays open for a later value to settle.
                    if (text.contains(candidate))
                        separator = candidate;
                    break;
                }
            }
        }
        if (!number)
            return i;
        mostDecimals = std::max(mostDecimals, digits);
    }
    return -1;
}

int ZUserEnteredDataMeasurement::FindTextInOtherDataSets(const QUuid& excludedId, QUuid& foundId, bool& anyScanned,
                                                         int& mostDecimals) const
{
    foundId = QUuid();
    for (auto it = DataSets().cbegin(); it != DataSets().cend(); ++it) {
        // Empty data sets do not count as scanned, which lets RefindTextHolder tell a column
        // without values from one that holds only numbers.
        if (it.key() == excludedId || it.value()->GetSampleCount() == 0)
            continue;
        anyScanned = true;
        const int index = FindFirstTextValue(*it.value(), 0, LastIndex(*it.value()), mostDecimals);
        if (index >= 0) {
            foundId = it.key();
            return index;
        }
    }
    return -1;
}

// ---- Following the typed values ----

void ZUserEnteredDataMeasurement::OnDataSetDataChanged(ZDataSet& dataSet, ZData::ZDataChangedEventArgs& args)
{
    if (m_declaredType != AutomaticType)
        return;
    const int oldType = m_evaluatedType;
    const int kind = args.changeKind;
    const bool addsValues =
        kind == ZDataChangeKind::Appended || kind == ZDataChangeKind::Inserted || kind == ZDataChangeKind::Modified;
    // A modification is in both groups: it can bring in a text and can also overwrite the one that
    // made the column text.
    const bool mayRemoveValues = kind == ZDataChangeKind::Modified || kind == ZDataChangeKind::Deleted;
    int mostDecimals = 0;
    bool skipDecimals = false;
    // With a text place already known the column is text whatever is added, so new values need no
    // reading.
    if (addsValues && m_textHolderID.isNull()) {
        const int index = FindFirstTextValue(dataSet, args.firstIndex, args.lastIndex, mostDecimals);
        if (index >= 0) {
            m_textHolderID = dataSet.GetDataSetID();
            m_textHolderIndex = index;
            if (oldType != TextType)
                RaiseDataTypeChanged(oldType, TextType);
            // A text column has no decimals to follow, and the holder just found needs no second
            // search.
            skipDecimals = true;
        } else if (!mayRemoveValues && oldType != NumberType) {
            RaiseDataTypeChanged(oldType, NumberType);
        }
    }
    if (!skipDecimals && mayRemoveValues)
        RefindTextHolder(dataSet, args.firstIndex, args.lastIndex, kind, mostDecimals);
    if (!skipDecimals)
        FollowDecimals(mostDecimals, mayRemoveValues);
    // Comes last, since GetValueType depends on the holder settled above and falls back to the old
    // value of this field when no data is left.
    m_evaluatedType = GetValueType();
}

void ZUserEnteredDataMeasurement::RefindTextHolder(ZDataSet& dataSet, int first, int last, int kind,
                                                   int& mostDecimals)
{
    // Only a change that covers the recorded text in its own data set starts a search, so editing
    // other points costs none here.
    if (dataSet.GetDataSetID() != m_textHolderID || m_textHolderIndex < first || m_textHolderIndex > last)
        return;
    if (kind == ZDataChangeKind::Modified) {
        const int index = FindFirstTextValue(dataSet, first, last, mostDecimals);
        if (index >= 0) {
            m_textHolderIndex = index;
            return;
        }
    }
    const int lastPoint = LastIndex(dataSet);
    const bool stillHasPoints = lastPoint >= 0;
    if (stillHasPoints) {
        int index = first > 0 ? FindFirstTextValue(dataSet, 0, first - 1, mostDecimals) : -1;
        if (index < 0 && lastPoint > last)
            index = FindFirstTextValue(dataSet, last + 1, lastPoint, mostDecimals);
        if (index >= 0) {
            m_textHolderIndex = index;
            return;
        }
    }
    bool anyScanned = false;
    QUuid found;
    const int index = FindTextInOtherDataSets(dataSet.GetDataSetID(), found, anyScanned, mostDecimals);
    if (index >= 0) {
        m_textHolderID = found;
        m_textHolderIndex = index;
        return;
    }
    // A null id marks a column without a known text value; GetValueType and the next addition both
    // test it.
    m_textHolderID = QUuid();
    m_textHolderIndex = -1;
    // If no points remain anywhere, nothing is announced and the column goes on as text until new
    // values decide.
    if (stillHasPoints || anyScanned)
        RaiseDataTypeChanged(TextType, NumberType);
}

void ZUserEnteredDataMeasurement::FollowDecimals(int mostDecimals, bool mayHaveDropped)
{
    // A format set through SetNumberFormatter is left alone, and text needs no decimals.
    if (!m_autoDetectNumberFormat || GetValueType() != NumberType)
        return;
    const int current = GetNumberFormatter().GetFixedDecimals();
    // With 2 decimals in use, a typed 1.125 arrives here as 3 and widens the format at once.
    if (mostDecimals > current) {
        ApplyFixedDecimals(mostDecimals, true);
        return;
    }
    // Values added cannot lower the most decimals; only a change that may
    // have removed the widest value asks for the whole column again.
    if (mostDecimals == current || !mayHaveDropped)
        return;
    // Recounted over all data sets: when 1.125 becomes 1.5 and 2.25 is the widest value left, 3
    // decimals drop to 2. A text met on the way leaves the format as it is.
    int columnDecimals = 0;
    bool anyScanned = false;
    QUuid found;
    if (FindTextInOtherDataSets(QUuid(), found, anyScanned, columnDecimals) < 0 && columnDecimals != current)
        ApplyFixedDecimals(columnDecimals, true);
}

void ZUserEnteredDataMeasurement::ApplyFixedDecimals(int decimals, bool announce)
{
    // The current formatter is copied so that only its decimals change. The override
    // SetNumberFormatter is avoided, since it would end the automatic decimals; loading passes
    // announce as false and just stores the result.
    ZNumberFormatter formatter = GetNumberFormatter();
    formatter.SetFixedDecimals(decimals);
    if (announce)
        ZDataSource::SetNumberFormatter(formatter);
    else
        StoreNumberFormatter(formatter);
}

// ---- Loading ----

void ZUserEnteredDataMeasurement::ScanLoadedContent(bool savedAsNumbers, const QString& savedSeparator)
{
    const QString localSeparator = CurrentDecimalSeparator();
    QString separator = savedSeparator;
    // Numbers saved with a comma and opened where a point is used need rewriting, because later
    // scans read them with the local separator.
    bool convert = savedAsNumbers && !separator.isEmpty() && separator != localSeparator;
    int mostDecimals = 0;
    bool textFound = false;
    for (auto it = DataSets().cbegin(); it != DataSets().cend(); ++it) {
        ZDataSet& dataSet = *it.value();
        const int lastPoint = LastIndex(dataSet);
        if (lastPoint < 0)
            continue;
        int decimals = 0;
        if (!savedAsNumbers) {
            QString detected;
            const int index = FindFirstTextValueAnySeparator(dataSet, 0, lastPoint, decimals, detected);
            // One text settles the type, so the remaining data sets are left unread and the
            // decimals are not recomputed.
            if (index >= 0) {
                m_textHolderID = it.key();
                m_textHolderIndex = index;
                textFound = true;
                break;
            }
            if (!detected.isEmpty()) {
                separator = detected;
                convert = separator != localSeparator;
            }
        }
        // The conversion counts decimals while it rewrites, and numbers already in the local form
        // are scanned for the count alone. For a column not saved as numbers, the scan above has
        // already counted.
        if (convert)
            ConvertSeparator(dataSet, separator, localSeparator, decimals);
        else if (savedAsNumbers)
            FindFirstTextValue(dataSet, 0, lastPoint, decimals);
        mostDecimals = std::max(mostDecimals, decimals);
    }
    if (!textFound && m_autoDetectNumberFormat)
        ApplyFixedDecimals(mostDecimals, false);
    m_evaluatedType = GetValueType();
}

void ZUserEnteredDataMeasurement::ConvertSeparator(ZDataSet& dataSet, const QString& from, const QString& to,
                                                   int& mostDecimals)
{
    const int lastPoint = LastIndex(dataSet);
    for (int i = 0; i <= lastPoint; ++i) {
        QString text = TypedText(dataSet, i);
        const int position = text.indexOf(from);
        if (position < 0)
            continue;
        // For 12,75 this gives 5 - 2 - 1 = 2 decimals. It is taken before the independent value is
        // read, so a point that keeps its text still counts.
        mostDecimals = std::max(mostDecimals, static_cast<int>(text.size()) - position - 1);
        ZDataValue independent;
        // A point whose independent value cannot be read keeps its text.
        if (dataSet.GetIndependentValue(static_cast<unsigned>(i), independent) != ZDataResultCode::NoError)
            continue;
        text.replace(from, to);
        // LoadFromXml attaches the change handler only after the scan, so these writes do not run
        // OnDataSetDataChanged.
        dataSet.WriteStringPoint(static_cast<unsigned>(i), independent, ZStringDataValue(text));
    }
}

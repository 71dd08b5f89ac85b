/*
 * Keeps a run of points as two parallel storages, where the same storage index in the dependent
 * and the independent one makes up one point. Callers address points by segment index; the members
 * turn it into a storage index by subtracting the start index, and the dependent storage's count
 * decides where the segment ends. Point and block changes go to the dependent storage first and
 * then to the independent one, and when the second refuses, the first is put back so that both
 * keep the same length. The helpers in the unnamed namespace do this work on bare storages, while
 * the members check the index and the presence of both storages before calling them. Saving and
 * loading handle the two sides as separate child elements of one parent.
 */
#include "data/storage/ZDataSegment.h"

#include <QtCore/QDebug>
#include <QtXml/QDomDocument>

#include <algorithm>

#include "data/parameters/ZBaseReferenceCache.h"
#include "data/storage/ZDataCache.h"
#include "data/storage/ZIndexCache.h"
#include "data/storage/ZIntervalCache.h"
#include "data/storage/ZModelRangeCache.h"
#include "data/storage/ZStringCache.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

namespace {

const QString kDependentTag = QStringLiteral("DependentStorageElement");
const QString kIndependentTag = QStringLiteral("IndependentStorageElement");
const QString kStorageTypeAttribute = QStringLiteral("StorageType");
const QString kDataCacheStorageTypeAttribute = QStringLiteral("DataCacheStorageType");

// The storage kind of one side: one operation for a number, its twin for a
// text.
ZDataResultCode AppendOne(IDataStorage& storage, const ZDataValue& value)
{
    return storage.AppendValue(value);
}

// Overload resolution on the value type picks the number or the text call at compile time. The
// point and block templates further down can therefore hold one copy of the roll-back logic for
// both kinds of dependent value.
ZDataResultCode AppendOne(IDataStorage& storage, const ZStringDataValue& value)
{
    return storage.AppendString(value);
}

ZDataResultCode InsertOne(IDataStorage& storage, unsigned index, const ZDataValue& value)
{
    return storage.InsertValue(index, value);
}

ZDataResultCode InsertOne(IDataStorage& storage, unsigned index, const ZStringDataValue& value)
{
    return storage.InsertString(index, value);
}

ZDataResultCode SetOne(IDataStorage& storage, unsigned index, const ZDataValue& value)
{
    return storage.SetValue(index, value);
}

ZDataResultCode SetOne(IDataStorage& storage, unsigned index, const ZStringDataValue& value)
{
    return storage.SetString(index, value);
}

// Reads add the storage's data offset and writes store numbers as given, so
// what is kept to be written back must be read without the offset.
double ReadOffset(const IDataStorage& storage)
{
    return storage.SupportsDataOffset() ? storage.GetDataOffset() : 0.0;
}

ZDataResultCode ReadStoredValue(const IDataStorage& storage, unsigned index, ZDataValue& value)
{
    const ZDataResultCode result = storage.GetValue(index, value);
    // With a stored 10 and an offset of 5, GetValue yields 15 and this line brings it back to 10.
    // Writing 15 back instead would shift the stored number by the offset on every roll-back.
    value -= ReadOffset(storage);
    return result;
}

ZDataResultCode ReadBlock(const IDataStorage& storage, unsigned index, unsigned& count, QVector<ZDataValue>& values)
{
    const ZDataResultCode result = storage.GetValues(index, count, values);
    // Takes the offset off the whole block, for the same reason as for a single value. A zero
    // offset skips the pass, since the numbers read are then already the stored ones.
    if (const double offset = ReadOffset(storage); offset != 0.0) {
        for (ZDataValue& value : values)
            value -= offset;
    }
    return result;
}

ZDataResultCode ReadBlock(const IDataStorage& storage, unsigned index, unsigned& count,
                          QVector<ZStringDataValue>& values)
{
    return storage.GetStringValues(index, count, values);
}

ZDataResultCode WriteBlock(IDataStorage& storage, unsigned index, const QVector<ZDataValue>& values)
{
    return storage.SetValues(index, values);
}

ZDataResultCode WriteBlock(IDataStorage& storage, unsigned index, const QVector<ZStringDataValue>& values)
{
    return storage.SetStrings(index, values);
}

ZDataResultCode InsertBlock(IDataStorage& storage, unsigned index, const QVector<ZDataValue>& values)
{
    return storage.InsertValues(index, values);
}

ZDataResultCode InsertBlock(IDataStorage& storage, unsigned index, const QVector<ZStringDataValue>& values)
{
    return storage.InsertStrings(index, values);
}

// The dependent value of one point as stored (as text from a text storage),
// kept so that a refused change can be taken back.
class SavedPoint {
public:
    // The kind is decided once, from the storage itself and not from the type of the new value, so
    // a text storage is restored as text even when a number was being written. Only the member
    // matching m_text is filled. The later write-back must go to this same storage.
    SavedPoint(const IDataStorage& storage, unsigned index) : m_text(storage.IsTextStorage())
    {
        if (m_text)
            storage.GetStringValue(index, m_string);
        else
            ReadStoredValue(storage, index, m_value);
    }

    void WriteBack(IDataStorage& storage, unsigned index) const
    {
        if (m_text)
            SetOne(storage, index, m_string);
        else
            SetOne(storage, index, m_value);
    }

    // For a value that was removed: inserting moves the later values up again, whereas WriteBack
    // overwrites a value that still has its place.
    void InsertBack(IDataStorage& storage, unsigned index) const
    {
        if (m_text)
            InsertOne(storage, index, m_string);
        else
            InsertOne(storage, index, m_value);
    }

private:
    bool m_text;
    ZDataValue m_value;
    ZStringDataValue m_string;
};

// The same for a block of points.
class SavedBlock {
public:
    // The count is taken by value because the read receives it by reference and may change it; the
    // caller's number stays as it was.
    SavedBlock(const IDataStorage& storage, unsigned index, unsigned count) : m_text(storage.IsTextStorage())
    {
        if (m_text)
            ReadBlock(storage, index, count, m_strings);
        else
            ReadBlock(storage, index, count, m_values);
    }

    void InsertBack(IDataStorage& storage, unsigned index) const
    {
        if (m_text)
            InsertBlock(storage, index, m_strings);
        else
            InsertBlock(storage, index, m_values);
    }

private:
    bool m_text;
    QVector<ZDataValue> m_values;
    QVector<ZStringDataValue> m_strings;
};

// A new, empty storage of the kind an element names; null for a kind a
// segment cannot make.
std::unique_ptr<IDataStorage> MakeStorage(const QDomElement& element)
{
    bool isNumber = true;
    // An element without the attribute counts as type 0, while an attribute that is present but
    // not a decimal number yields no storage at all.
    const int type =
        element.hasAttribute(kStorageTypeAttribute) ? element.attribute(kStorageTypeAttribute).toInt(&isNumber, 10) : 0;
    if (!isNumber)
        return nullptr;
    switch (type) {
    case IDataStorage::DataCacheType:
        // A data cache element whose second attribute is exactly -1 holds texts. When that
        // attribute is absent or unreadable, toInt gives 0 and clears the flag, so the number
        // storage is made. The comparison runs before the flag is read, as && evaluates its left
        // side first.
        if (element.attribute(kDataCacheStorageTypeAttribute).toInt(&isNumber, 10) == -1 && isNumber)
            return std::make_unique<ZStringCache>();
        return std::make_unique<ZDataCache>();
    case IDataStorage::IntervalCacheType:
        return std::make_unique<ZIntervalCache>();
    case IDataStorage::ModelRangeCacheType:
        return std::make_unique<ZModelRangeCache>();
    case IDataStorage::IndexCacheType:
        return std::make_unique<ZIndexCache>();
    case IDataStorage::StringCacheType:
        return std::make_unique<ZStringCache>();
    case IDataStorage::ParameterReferenceCacheType:
        return ZBaseReferenceCache::CreateForElement(element);
    default:
        return nullptr;
    }
}

// Loads one side from the parent's first child of the tag; true when the
// side ends with a storage that took its element.
bool LoadSide(const QDomElement& parent, const QString& tag, std::unique_ptr<IDataStorage>& side)
{
    const QDomElement element = parent.firstChildElement(tag);
    // A missing element leaves the side untouched, so a storage set before loading is kept and
    // counts as success; with no storage there, the side has failed.
    if (element.isNull())
        return side != nullptr;
    // The previous storage is destroyed here, before it is known whether the new one can be made
    // or loaded. After an unknown type the side is null; after a failed load it holds the new
    // storage in whatever state the load left it.
    side = MakeStorage(element);
    if (!side) {
        qWarning().noquote() << QStringLiteral("ZDataSegment::LoadFromXml: no storage of type %1 for %2")
                                    .arg(element.attribute(kStorageTypeAttribute), tag);
        return false;
    }
    return side->LoadFromXml(element);
}

void SaveSide(QDomElement& parent, const QString& tag, const IDataStorage* storage)
{
    // A null side writes no element, which LoadSide later meets as a missing one. The type
    // attribute written below is what MakeStorage reads to choose the class, so the two must agree
    // on its name and its decimal form.
    if (!storage)
        return;
    QDomElement element = parent.ownerDocument().createElement(tag);
    element.setAttribute(kStorageTypeAttribute, QString::number(storage->GetStorageType()));
    storage->SaveToXml(element);
    parent.appendChild(element);
}

// Appends one point: the dependent value, then the independent one; a refused
// independent append takes the dependent value back.
template <typename Dependent>
ZDataResultCode AppendPoint(IDataStorage& dependentStorage, IDataStorage& independentStorage,
                            const ZDataValue& independent, const Dependent& dependent)
{
    ZDataResultCode result = AppendOne(dependentStorage, dependent);
    if (result != ZDataResultCode::NoError)
        return result;
    result = independentStorage.AppendValue(independent);
    // The append that just succeeded made its value the last one, so removing the value at count -
    // 1 undoes exactly that step. The independent storage refused and needs no undoing.
    if (result != ZDataResultCode::NoError)
        dependentStorage.RemoveValue(dependentStorage.GetCount() - 1);
    return result;
}

// Inserts one point at storage index r of storages that held count values:
// a refused independent insert takes the dependent value back together with
// the empty values it was padded with, and so does a refused dependent
// insert that left padding behind.
template <typename Dependent>
ZDataResultCode InsertPoint(IDataStorage& dependentStorage, IDataStorage& independentStorage, unsigned r,
                            const ZDataValue& independent, const Dependent& dependent)
{
    // Taken before the insert, as it is the only record of where padding begins. With 5 values and
    // r = 8, the dependent insert pads 5 to 7 and puts the value at 8.
    const unsigned count = dependentStorage.GetCount();
    ZDataResultCode result = InsertOne(dependentStorage, r, dependent);
    if (result != ZDataResultCode::NoError) {
        if (r >= count && dependentStorage.GetCount() > count)
            dependentStorage.RemoveRange(count, dependentStorage.GetCount() - 1);
        return result;
    }
    result = independentStorage.InsertValue(r, independent);
    // Inside the old range only the one value at r is new, and removing it moves the later ones
    // back. At or beyond the old end everything from count to r is new: with count 5 and r = 8,
    // the range 5 to 8 goes, padding included.
    if (result != ZDataResultCode::NoError) {
        if (r < count)
            dependentStorage.RemoveValue(r);
        else
            dependentStorage.RemoveRange(count, r);
    }
    return result;
}

// Overwrites one point at storage index r; a refused independent write puts
// the old dependent value back.
template <typename Dependent>
ZDataResultCode SetPoint(IDataStorage& dependentStorage, IDataStorage& independentStorage, unsigned r,
                         const ZDataValue& independent, const Dependent& dependent)
{
    // Must be read before the write below, which destroys the old value.
    const SavedPoint old(dependentStorage, r);
    ZDataResultCode result = SetOne(dependentStorage, r, dependent);
    if (result != ZDataResultCode::NoError)
        return result;
    result = independentStorage.SetValue(r, independent);
    if (result != ZDataResultCode::NoError)
        old.WriteBack(dependentStorage, r);
    return result;
}

// Overwrites a block from storage index r of storages that held count
// values. A refused independent write cuts the dependent storage back to its
// count when it grew, and writes the old values that were overwritten back.
template <typename Dependent>
ZDataResultCode SetBlock(IDataStorage& dependentStorage, IDataStorage& independentStorage, unsigned r,
                         const QVector<ZDataValue>& independent, const QVector<Dependent>& dependent)
{
    const unsigned count = dependentStorage.GetCount();
    QVector<Dependent> old;
    // Only a block that starts inside the old range overwrites anything; from count on, old stays
    // empty and the roll-back is a plain cut. A failed read returns before anything has been
    // changed, so nothing has to be undone.
    if (r < count) {
        unsigned oldCount = static_cast<unsigned>(dependent.size());
        const ZDataResultCode read = ReadBlock(dependentStorage, r, oldCount, old);
        if (read != ZDataResultCode::NoError)
            return read;
    }
    ZDataResultCode result = WriteBlock(dependentStorage, r, dependent);
    if (result != ZDataResultCode::NoError)
        return result;
    result = independentStorage.SetValues(r, independent);
    // Example with count 10, r = 8 and four new values: the dependent storage grew to 12, so 10
    // and 11 are removed first, then the old values are written again from 8. The cut comes from
    // the current count, so a write that did not grow the storage removes nothing.
    if (result != ZDataResultCode::NoError) {
        if (dependentStorage.GetCount() > count)
            dependentStorage.RemoveRange(count, dependentStorage.GetCount() - 1);
        if (!old.isEmpty())
            WriteBlock(dependentStorage, r, old);
    }
    return result;
}

}  // namespace

// MayStartAt proves that a is not below the start index, so the subtraction cannot wrap: start 100
// and a = 103 give storage index 3. It does not look at the storages, hence the separate check
// before they are dereferenced. An index past the end is allowed and leads to padding.
template <typename Dependent>
ZDataResultCode ZDataSegment::InsertPointAt(unsigned a, const ZDataValue& independent, const Dependent& dependent)
{
    if (!MayStartAt(a))
        return ZDataResultCode::InvalidIndex;
    if (!HasBothStorages())
        return ZDataResultCode::UnitializedStorage;
    return InsertPoint(*m_dependent, *m_independent, a - m_startIndex, independent, dependent);
}

template <typename Dependent>
ZDataResultCode ZDataSegment::SetPointAt(unsigned a, const ZDataValue& independent, const Dependent& dependent)
{
    if (!IsInside(a))
        return ZDataResultCode::InvalidIndex;
    if (!HasBothStorages())
        return ZDataResultCode::UnitializedStorage;
    const ZDataResultCode result = SetPoint(*m_dependent, *m_independent, a - m_startIndex, independent, dependent);
    // Overwriting the last value with an empty one can trim the end of the dependent storage. If
    // 10 points shrink to 9 there, the independent storage is set to 9 as well, otherwise the same
    // index would no longer mean the same point. This runs after a refused write too.
    MatchIndependentCount();
    return result;
}

template <typename Dependent>
ZDataResultCode ZDataSegment::SetBlockAt(unsigned a, const QVector<ZDataValue>& independent,
                                         const QVector<Dependent>& dependent)
{
    if (!MayStartAt(a))
        return ZDataResultCode::InvalidIndex;
    // An empty block succeeds before the storages are looked at, so it gives NoError even on a
    // segment that has none. An index below the start is still refused.
    if (dependent.isEmpty())
        return ZDataResultCode::NoError;
    if (!HasBothStorages())
        return ZDataResultCode::UnitializedStorage;
    const ZDataResultCode result = SetBlock(*m_dependent, *m_independent, a - m_startIndex, independent, dependent);
    MatchIndependentCount();
    return result;
}

// Runs the same kind of change on both storages, the second only if the first succeeded. If either
// reports an error, the dependent storage is cut to the count it had before, which also removes a
// partly done change. Only additions at the end may be passed in, because a cut cannot bring back
// overwritten or removed values, and an independent change that fails has to leave its own storage
// as it was.
template <typename DependentChange, typename IndependentChange>
ZDataResultCode ZDataSegment::ChangeBothAtEnd(DependentChange&& dependentChange, IndependentChange&& independentChange)
{
    if (!HasBothStorages())
        return ZDataResultCode::UnitializedStorage;
    const unsigned count = m_dependent->GetCount();
    ZDataResultCode result = dependentChange(*m_dependent);
    if (result == ZDataResultCode::NoError)
        result = independentChange(*m_independent);
    if (result != ZDataResultCode::NoError)
        CutDependentBackTo(count);
    return result;
}

ZDataSegment::ZDataSegment(std::unique_ptr<IDataStorage> dependent, std::unique_ptr<IDataStorage> independent,
                           ZDataSegmentOwner* owner)
    : m_dependent(std::move(dependent)), m_independent(std::move(independent)), m_owner(owner)
{
}

ZDataSegment::~ZDataSegment()
{
    // Raised first, while both storages and the start index are still in place, so that handlers
    // can read the segment one last time. The storages are released only after the handlers have
    // returned.
    Destroyed.Raise(*this);
    m_dependent.reset();
    m_independent.reset();
    m_startIndex = IDataStorage::NoIndex;
}

void ZDataSegment::SaveToXml(QDomElement& parent) const
{
    SaveSide(parent, kDependentTag, m_dependent.get());
    SaveSide(parent, kIndependentTag, m_independent.get());
}

bool ZDataSegment::LoadFromXml(const QDomElement& parent)
{
    // Both results are stored before they are combined, so the independent side is loaded even
    // when the dependent one has failed; calling both inside the && would skip it.
    const bool dependentLoaded = LoadSide(parent, kDependentTag, m_dependent);
    const bool independentLoaded = LoadSide(parent, kIndependentTag, m_independent);
    return dependentLoaded && independentLoaded;
}

// Takes ownership and destroys the storage held before, so pointers to the old one become invalid.
// The counts of the two sides are not compared here; the caller has to supply storages of matching
// length.
void ZDataSegment::SetDependentStorage(std::unique_ptr<IDataStorage> storage)
{
    m_dependent = std::move(storage);
}

void ZDataSegment::SetIndependentStorage(std::unique_ptr<IDataStorage> storage)
{
    m_independent = std::move(storage);
}

// The index of the last point, inclusive: start 100 with 5 values gives 104. NoIndex stands for no
// dependent storage, no start index or no values.
unsigned ZDataSegment::GetEndIndex() const
{
    if (!m_dependent) {
        qDebug().noquote() << QStringLiteral("ZDataSegment::GetEndIndex: No Dependent Cache Found");
        return IDataStorage::NoIndex;
    }
    const unsigned count = m_dependent->GetCount();
    if (m_startIndex == IDataStorage::NoIndex || count == 0)
        return IDataStorage::NoIndex;
    // Summed in 64 bits, since a high start index plus the count could wrap in unsigned arithmetic
    // and give a small, plausible end. A sum that reaches NoIndex is reported as NoIndex, as it
    // could not be told apart from it.
    const quint64 end = quint64(m_startIndex) + count - 1;
    return end < IDataStorage::NoIndex ? static_cast<unsigned>(end) : IDataStorage::NoIndex;
}

ZDataResultCode ZDataSegment::GetDependentValue(unsigned a, ZDataValue& out) const
{
    // IsInside is true only when a dependent storage exists, so the pointer needs no check of its
    // own here or in the other dependent getters.
    return IsInside(a) ? m_dependent->GetValue(a - m_startIndex, out) : ZDataResultCode::InvalidIndex;
}

ZDataResultCode ZDataSegment::GetDependentText(unsigned a, ZStringDataValue& out) const
{
    return IsInside(a) ? m_dependent->GetStringValue(a - m_startIndex, out) : ZDataResultCode::InvalidIndex;
}

ZDataResultCode ZDataSegment::GetDependentValues(unsigned a, unsigned& count, QVector<ZDataValue>& out) const
{
    return IsInside(a) ? m_dependent->GetValues(a - m_startIndex, count, out) : ZDataResultCode::InvalidIndex;
}

ZDataResultCode ZDataSegment::GetDependentTexts(unsigned a, unsigned& count, QVector<ZStringDataValue>& out) const
{
    return IsInside(a) ? m_dependent->GetStringValues(a - m_startIndex, count, out) : ZDataResultCode::InvalidIndex;
}

ZDataResultCode ZDataSegment::GetIndependentValue(unsigned a, ZDataValue& out) const
{
    if (!IsInside(a))
        return ZDataResultCode::InvalidIndex;
    // IsInside speaks for the dependent storage alone, so the independent one may still be null
    // and is checked separately.
    return m_independent ? m_independent->GetValue(a - m_startIndex, out) : ZDataResultCode::UnitializedStorage;
}

ZDataResultCode ZDataSegment::GetIndependentValues(unsigned a, unsigned& count, QVector<ZDataValue>& out) const
{
    if (!IsInside(a))
        return ZDataResultCode::InvalidIndex;
    return m_independent ? m_independent->GetValues(a - m_startIndex, count, out) : ZDataResultCode::UnitializedStorage;
}

ZDataResultCode ZDataSegment::AreDependentValuesEmpty(unsigned a, unsigned& count, bool& allEmpty) const
{
    QVector<ZDataValue> values;
    const ZDataResultCode result = GetDependentValues(a, count, values);
    // Set only on success; after an error the caller's flag keeps its old value. A block read as
    // zero values counts as all empty, because none_of holds for an empty range.
    if (result == ZDataResultCode::NoError)
        allEmpty = std::none_of(values.cbegin(), values.cend(), [](const ZDataValue& v) { return v.IsPresent(); });
    return result;
}

ZDataResultCode ZDataSegment::AppendDataPoint(const ZDataValue& independent, const ZDataValue& dependent)
{
    return HasBothStorages() ? AppendPoint(*m_dependent, *m_independent, independent, dependent)
                             : ZDataResultCode::UnitializedStorage;
}

ZDataResultCode ZDataSegment::AppendTextPoint(const ZDataValue& independent, const ZStringDataValue& dependent)
{
    return HasBothStorages() ? AppendPoint(*m_dependent, *m_independent, independent, dependent)
                             : ZDataResultCode::UnitializedStorage;
}

ZDataResultCode ZDataSegment::AppendValues(const QVector<ZDataValue>& independent, const QVector<ZDataValue>& dependent)
{
    return ChangeBothAtEnd([&](IDataStorage& y) { return y.AppendValues(dependent); },
                           [&](IDataStorage& x) { return x.AppendValues(independent); });
}

ZDataResultCode ZDataSegment::AppendDoubles(const double* first, const double* last, unsigned count, int stride,
                                            unsigned attributes)
{
    // The doubles are interleaved, independent before dependent. With x0 y0 x1 y1 x2 y2, a stride
    // of 2 and last = first + 6, the dependent side takes offsets 1, 3, 5 and the independent side
    // 0, 2, 4. The range must hold whole points, or the sides take different numbers of values. A
    // null first is passed on as null, since arithmetic on it is undefined.
    const double* dependentFirst = first != nullptr ? first + 1 : nullptr;
    return ChangeBothAtEnd(
        [&](IDataStorage& y) { return y.AppendDoubles(dependentFirst, last, count, stride, attributes); },
        [&](IDataStorage& x) { return x.AppendDoubles(first, last, count, stride, attributes); });
}

ZDataResultCode ZDataSegment::ExtendToValue(const ZDataValue& value, bool markPending)
{
    return ChangeBothAtEnd([&](IDataStorage& y) { return y.ExtendToValue(value, markPending); },
                           [&](IDataStorage& x) { return x.ExtendToValue(value, markPending); });
}

ZDataResultCode ZDataSegment::InsertDataPoint(unsigned a, const ZDataValue& independent, const ZDataValue& dependent)
{
    return InsertPointAt(a, independent, dependent);
}

ZDataResultCode ZDataSegment::InsertTextPoint(unsigned a, const ZDataValue& independent,
                                              const ZStringDataValue& dependent)
{
    return InsertPointAt(a, independent, dependent);
}

ZDataResultCode ZDataSegment::InsertValues(unsigned a, const QVector<ZDataValue>& independent,
                                           const QVector<ZDataValue>& dependent)
{
    if (!MayStartAt(a))
        return ZDataResultCode::InvalidIndex;
    if (dependent.isEmpty())
        return ZDataResultCode::NoError;
    if (!HasBothStorages())
        return ZDataResultCode::UnitializedStorage;
    const unsigned count = m_dependent->GetCount();
    const unsigned r = a - m_startIndex;
    ZDataResultCode result = m_dependent->InsertValues(r, dependent);
    if (result != ZDataResultCode::NoError)
        return result;
    result = m_independent->InsertValues(r, independent);
    if (result != ZDataResultCode::NoError) {
        // Beyond the old end the cut also removes padding: with count 10, r = 12 and three values,
        // 10 to 14 go. Inside the old range just the new block is removed: r = 4 and three values
        // give 4 to 6, and the later values move back into place.
        if (r >= count)
            CutDependentBackTo(count);
        else
            m_dependent->RemoveRange(r, r + static_cast<unsigned>(dependent.size()) - 1);
    }
    return result;
}

ZDataResultCode ZDataSegment::SetDataPoint(unsigned a, const ZDataValue& independent, const ZDataValue& dependent)
{
    return SetPointAt(a, independent, dependent);
}

ZDataResultCode ZDataSegment::SetTextPoint(unsigned a, const ZDataValue& independent, const ZStringDataValue& dependent)
{
    return SetPointAt(a, independent, dependent);
}

ZDataResultCode ZDataSegment::SetValues(unsigned a, const QVector<ZDataValue>& independent,
                                        const QVector<ZDataValue>& dependent)
{
    return SetBlockAt(a, independent, dependent);
}

ZDataResultCode ZDataSegment::SetTextValues(unsigned a, const QVector<ZDataValue>& independent,
                                            const QVector<ZStringDataValue>& dependent)
{
    return SetBlockAt(a, independent, dependent);
}

ZDataResultCode ZDataSegment::SetDependentValues(unsigned a, const QVector<ZDataValue>& dependent)
{
    if (!MayStartAt(a))
        return ZDataResultCode::InvalidIndex;
    if (!HasBothStorages())
        return ZDataResultCode::UnitializedStorage;
    ZDataResultCode result = ZDataResultCode::NoError;
    if (!dependent.isEmpty())
        result = m_dependent->SetValues(a - m_startIndex, dependent);
    // Only the dependent side is written, so this holds for blocks that keep its length. A
    // difference in counts is reported as InvalidOperation in place of the write's own result, and
    // the values written are not taken back.
    return m_dependent->GetCount() != m_independent->GetCount() ? ZDataResultCode::InvalidOperation : result;
}

ZDataResultCode ZDataSegment::RemovePoint(unsigned a)
{
    if (!IsInside(a))
        return ZDataResultCode::InvalidIndex;
    if (!HasBothStorages())
        return ZDataResultCode::UnitializedStorage;
    const unsigned r = a - m_startIndex;
    // Saved before the removal, so that a refused independent removal can insert the value at its
    // old place again.
    const SavedPoint old(*m_dependent, r);
    ZDataResultCode result = m_dependent->RemoveValue(r);
    if (result != ZDataResultCode::NoError)
        return result;
    result = m_independent->RemoveValue(r);
    if (result != ZDataResultCode::NoError)
        old.InsertBack(*m_dependent, r);
    MatchIndependentCount();
    return result;
}

ZDataResultCode ZDataSegment::RemoveRange(unsigned first, unsigned last)
{
    if (m_startIndex == IDataStorage::NoIndex || last < first || !IsInside(first) || !IsInside(last))
        return ZDataResultCode::InvalidIndex;
    if (!HasBothStorages())
        return ZDataResultCode::UnitializedStorage;
    const unsigned r = first - m_startIndex;
    // Both ends are inclusive. With start 100, the range 103 to 105 becomes storage indexes 3 to
    // 5, and the block saved for the roll-back holds 5 - 3 + 1 = 3 values.
    const unsigned rLast = last - m_startIndex;
    const SavedBlock old(*m_dependent, r, rLast - r + 1);
    ZDataResultCode result = m_dependent->RemoveRange(r, rLast);
    if (result != ZDataResultCode::NoError)
        return result;
    result = m_independent->RemoveRange(r, rLast);
    if (result != ZDataResultCode::NoError)
        old.InsertBack(*m_dependent, r);
    return result;
}

void ZDataSegment::CommitPending(unsigned& first, unsigned& last)
{
    if (!HasBothStorages())
        return;
    // The same two variables pass through both calls, so the dependent storage starts from what
    // the independent one left in them, and the caller sees them as the dependent storage leaves
    // them. With a storage missing they are not touched.
    m_independent->CommitPending(first, last);
    m_dependent->CommitPending(first, last);
}

void ZDataSegment::RemovePending(unsigned& first, unsigned& last)
{
    if (!HasBothStorages())
        return;
    m_independent->RemovePending(first, last);
    m_dependent->RemovePending(first, last);
}

void ZDataSegment::ClearStorages()
{
    if (m_dependent)
        m_dependent->Clear();
    if (m_independent)
        m_independent->Clear();
}

void ZDataSegment::SetDependentDataOffset(double offset)
{
    if (m_dependent)
        m_dependent->SetDataOffset(offset);
}

void ZDataSegment::SetIndependentDataOffset(double offset)
{
    if (m_independent)
        m_independent->SetDataOffset(offset);
}

// Exclusion is handled on the dependent side alone; the independent storage is not consulted, so
// these calls work without one.
ZDataResultCode ZDataSegment::ExcludeRange(unsigned first, unsigned count, QVector<ZExclusionRecord>& changes)
{
    return m_dependent ? m_dependent->ExcludeRange(first, count, changes) : ZDataResultCode::UnitializedStorage;
}

ZDataResultCode ZDataSegment::IncludeRange(unsigned first, unsigned count, QVector<ZExclusionRecord>& changes)
{
    return m_dependent ? m_dependent->IncludeRange(first, count, changes) : ZDataResultCode::UnitializedStorage;
}

bool ZDataSegment::HasExcludedValues() const
{
    return m_dependent && m_dependent->HasExcludedValues();
}

// Without a dependent storage this and HasIncludedInRange both answer false, so a false from one
// must not be read as a true from the other.
bool ZDataSegment::HasExcludedInRange(unsigned first, unsigned last) const
{
    return m_dependent && m_dependent->HasExcludedInRange(first, last);
}

bool ZDataSegment::HasIncludedInRange(unsigned first, unsigned last) const
{
    return m_dependent && m_dependent->HasIncludedInRange(first, last);
}

// True implies a set start index, a dependent storage and at least one value, which callers rely
// on before they subtract and dereference.
bool ZDataSegment::IsInside(unsigned a) const
{
    const unsigned end = GetEndIndex();
    return end != IDataStorage::NoIndex && a >= m_startIndex && a <= end;
}

// Checks the lower bound only, so that inserts and block writes may begin at or past the end;
// operations on existing points use IsInside.
bool ZDataSegment::MayStartAt(unsigned a) const
{
    return m_startIndex != IDataStorage::NoIndex && a >= m_startIndex;
}

// Needs a dependent storage. The comparison keeps now - 1 from wrapping when the storage is empty
// and makes the call harmless when nothing was added.
void ZDataSegment::CutDependentBackTo(unsigned count)
{
    const unsigned now = m_dependent->GetCount();
    if (now > count)
        m_dependent->RemoveRange(count, now - 1);
}

// Needs both storages; the callers have checked for them. The dependent count is the one that
// decides.
void ZDataSegment::MatchIndependentCount()
{
    m_independent->SetCount(m_dependent->GetCount());
}

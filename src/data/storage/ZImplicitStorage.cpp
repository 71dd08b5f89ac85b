/*
 * Answers the parts of the storage interface that rule-based storages share, building on the
 * GetValue, GetValues and GetCount of the concrete class. Text reads fetch numbers and convert
 * them, while text writes and block inserts are refused without touching any state. Exclusion
 * calls go through GetExceptionList, which a derived class overrides to expose its list; the base
 * returns null, and then queries answer false and changes are refused. The XML helpers let derived
 * classes load and save the count-like attributes and that list.
 */
#include "data/storage/ZImplicitStorage.h"

#include <QtXml/QDomDocument>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/support/XmlAttributes.h"
#include "data/storage/ZAttributeExceptionList.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

namespace {

const QString kExceptionListTag = QStringLiteral("AttributeExceptionList");

}  // namespace

bool ZImplicitStorage::IsImplicit() const
{
    return true;
}

bool ZImplicitStorage::IsTextStorage() const
{
    return false;
}

bool ZImplicitStorage::HasFixedInterval() const
{
    return true;
}

ZDataResultCode ZImplicitStorage::GetStringValue(unsigned index, ZStringDataValue& out) const
{
    // Cleared before the read, so a failed GetValue leaves an empty value rather than the caller's
    // old one.
    out.Clear();
    ZDataValue value;
    const ZDataResultCode result = GetValue(index, value);
    if (result == ZDataResultCode::NoError)
        out = value;
    return result;
}

ZDataResultCode ZImplicitStorage::GetStringValues(unsigned first, unsigned& count, QVector<ZStringDataValue>& out) const
{
    QVector<ZDataValue> values;
    // GetValues may change count, and that change reaches the caller. On failure out keeps its
    // previous contents, unlike in GetStringValue.
    const ZDataResultCode result = GetValues(first, count, values);
    if (result != ZDataResultCode::NoError)
        return result;
    out.resize(values.size());
    std::copy(values.cbegin(), values.cend(), out.begin());
    return ZDataResultCode::NoError;
}

// Text searches fail without looking at the values, even though GetStringValue can present the
// same numbers as text.
unsigned ZImplicitStorage::FindString(const ZStringDataValue&) const
{
    return NoIndex;
}

unsigned ZImplicitStorage::FindStringUnbounded(const ZStringDataValue&) const
{
    return NoIndex;
}

ZDataResultCode ZImplicitStorage::AppendString(const ZStringDataValue&)
{
    return ZDataResultCode::InvalidOperation;
}

ZDataResultCode ZImplicitStorage::AppendStrings(const QVector<ZStringDataValue>&)
{
    return ZDataResultCode::InvalidOperation;
}

ZDataResultCode ZImplicitStorage::InsertString(unsigned, const ZStringDataValue&)
{
    return ZDataResultCode::InvalidOperation;
}

ZDataResultCode ZImplicitStorage::InsertStrings(unsigned, const QVector<ZStringDataValue>&)
{
    return ZDataResultCode::InvalidOperation;
}

ZDataResultCode ZImplicitStorage::InsertValues(unsigned, const QVector<ZDataValue>&)
{
    return ZDataResultCode::InvalidOperation;
}

ZDataResultCode ZImplicitStorage::SetString(unsigned, const ZStringDataValue&)
{
    return ZDataResultCode::InvalidOperation;
}

ZDataResultCode ZImplicitStorage::SetStrings(unsigned, const QVector<ZStringDataValue>&)
{
    return ZDataResultCode::InvalidOperation;
}

ZDataResultCode ZImplicitStorage::Reserved()
{
    return ZDataResultCode::InvalidOperation;
}

ZDataResultCode ZImplicitStorage::ExcludeRange(unsigned first, unsigned count, QVector<ZExclusionRecord>& changes)
{
    return MarkExclusion(first, count, true, changes);
}

ZDataResultCode ZImplicitStorage::IncludeRange(unsigned first, unsigned count, QVector<ZExclusionRecord>& changes)
{
    return MarkExclusion(first, count, false, changes);
}

bool ZImplicitStorage::HasExcludedValues() const
{
    const ZAttributeExceptionList* list = GetExceptionList();
    // The count is tested before 1 is subtracted: on an empty storage the unsigned GetCount() - 1
    // would wrap to the largest index.
    return list != nullptr && GetCount() > 0 && list->HasExcludedInRange(0, GetCount() - 1);
}

bool ZImplicitStorage::HasExcludedInRange(unsigned first, unsigned last) const
{
    const ZAttributeExceptionList* list = GetExceptionList();
    // The bounds reach the list as given; unlike MarkExclusion, nothing here cuts them to
    // GetCount().
    return list != nullptr && list->HasExcludedInRange(first, last);
}

bool ZImplicitStorage::HasIncludedInRange(unsigned first, unsigned last) const
{
    const ZAttributeExceptionList* list = GetExceptionList();
    return list != nullptr && list->HasIncludedInRange(first, last);
}

quint64 ZImplicitStorage::ReadUnsignedAttribute(const QDomElement& element, const QString& name)
{
    bool converted = false;
    const quint64 value = element.attribute(name).toULongLong(&converted, 10);
    return converted ? value : 0;
}

double ZImplicitStorage::ReadDoubleAttribute(const QDomElement& element, const QString& name, double fallback)
{
    // Preset so that the fallback survives when the helper finds no attribute. The call below
    // needs its leading colons, since the unqualified name would find this member instead of the
    // global helper.
    double value = fallback;
    ::ReadDoubleAttribute(element, name, value);
    return value;
}

const ZAttributeExceptionList* ZImplicitStorage::GetExceptionList() const
{
    return nullptr;
}

ZAttributeExceptionList* ZImplicitStorage::GetExceptionList()
{
    // as_const selects the const virtual overload; without it this method would call itself
    // endlessly. Derived classes therefore override only the const version, and casting const away
    // fits because this object is not const here. The list an override returns must be modifiable.
    return const_cast<ZAttributeExceptionList*>(std::as_const(*this).GetExceptionList());
}

void ZImplicitStorage::SaveExceptionList(const ZAttributeExceptionList& list, QDomElement& element)
{
    // An empty list leaves no child element, which LoadExceptionList accepts as a valid document.
    if (list.IsEmpty())
        return;
    QDomElement child = element.ownerDocument().createElement(kExceptionListTag);
    list.SaveToXml(child);
    element.appendChild(child);
}

bool ZImplicitStorage::LoadExceptionList(ZAttributeExceptionList& list, const QDomElement& element)
{
    const QDomElement child = element.firstChildElement(kExceptionListTag);
    // A missing child counts as success and leaves list as it was, so records already in it stay.
    return child.isNull() || list.LoadFromXml(child);
}

// Shared body of ExcludeRange and IncludeRange. It turns first and count into an inclusive range,
// and on either error neither the list nor changes is touched.
ZDataResultCode ZImplicitStorage::MarkExclusion(unsigned first, unsigned count, bool exclude,
                                                QVector<ZExclusionRecord>& changes)
{
    ZAttributeExceptionList* list = GetExceptionList();
    if (list == nullptr)
        return ZDataResultCode::InvalidOperation;
    const unsigned size = GetCount();
    // Passing this test means size is at least 1 and count at least 1, so neither subtraction
    // below can wrap.
    if (first >= size || count == 0)
        return ZDataResultCode::InvalidIndex;
    // The sum is taken in 64 bits because first + count may exceed 32. With size 10, first 5 and
    // count 4294967295 it gives 4294967299, cut to 9; in 32 bits it would wrap to 3, which lies
    // before first.
    const unsigned last = static_cast<unsigned>(std::min<quint64>(quint64(first) + count - 1, size - 1));
    if (exclude)
        list->ExcludeRange(first, last, changes);
    else
        list->IncludeRange(first, last, changes);
    return ZDataResultCode::NoError;
}

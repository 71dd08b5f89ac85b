#pragma once

#include <QtCore/QVector>
#include <QtXml/QDomDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "data/storage/IDataStorage.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"
#include "fuzz/support/FuzzEnvironment.h"

namespace FuzzSupport {

// The input bytes as the staging file "data/fuzz.tmp" and a storage element
// that names it with the count given.
inline QDomElement CacheFileElement(const std::uint8_t* data, std::size_t size, quint64 count,
                                    QDomDocument& document)
{
    EnsureEnvironment();
    WriteDataFile(QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    QDomElement element = document.createElement(QStringLiteral("DependentStorageElement"));
    element.setAttribute(QStringLiteral("FileName"), QStringLiteral("data/fuzz.tmp"));
    element.setAttribute(QStringLiteral("DataCacheDataSize"), QString::number(count));
    return element;
}

// Reads a storage's values in a few windows (never all of a huge count) and
// checks that every read stays within what the storage says it holds.
inline void ReadWindows(const IDataStorage& storage)
{
    const unsigned count = storage.GetCount();
    if (storage.GetCommittedCount() > count)
        std::abort();
    for (const unsigned first : {0u, 5u, count / 2, count > 0 ? count - 1 : 0u}) {
        unsigned n = 64;
        QVector<ZDataValue> values;
        if (storage.GetValues(first, n, values) == ZDataResultCode::NoError &&
            (n != static_cast<unsigned>(values.size()) || quint64(first) + n > count))
            std::abort();
        n = 16;
        QVector<ZStringDataValue> texts;
        storage.GetStringValues(first, n, texts);
        ZDataValue value;
        storage.GetValue(first, value);
        storage.HasExcludedInRange(first, first + 10);
        storage.HasIncludedInRange(first, first + 10);
    }
}

// Reads, searches, edits a little and saves a storage, as a workbook session
// would after loading it.
inline void Workout(IDataStorage& storage)
{
    ReadWindows(storage);
    bool found = false;
    storage.BinarySearch(ZDataValue(1.0), found);
    storage.FindNearestIndex(ZDataValue(2.5), true, true);
    storage.FindValue(ZDataValue(3.0));
    storage.IsAscending();
    const bool text = storage.IsTextStorage();
    if (text)
        storage.InsertString(0, ZStringDataValue(QStringLiteral("x")));
    else
        storage.InsertValue(0, ZDataValue(ZDataValue::Pending, -1.0));
    ReadWindows(storage);
    QVector<ZExclusionRecord> changes;
    storage.ExcludeRange(1, 3, changes);
    storage.IncludeRange(0, 2, changes);
    storage.RemoveValue(0);
    unsigned first = 0;
    unsigned last = 0;
    storage.RemovePending(first, last);
    storage.CommitPending(first, last);
    ReadWindows(storage);
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("Storage"));
    document.appendChild(element);
    storage.SaveToXml(element);
}

}  // namespace FuzzSupport

#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <iosfwd>

// Result of every storage, data-set, adapter, input and bundle operation of the
// data library. The names of 0 to 14 are the texts log lines show; 15 to 17
// have the empty name.
enum class ZDataResultCode : quint32 {
    NoError = 0,
    UnitializedStorage = 1,
    InvalidIndex = 2,
    DataIsReadOnly = 3,
    StorageBufferError = 4,
    ValueNotFound = 5,
    InputIndexInvalid = 6,
    InputValueOutOfRange = 7,
    NoDataConnection = 8,
    FileSystemError = 9,
    InvalidOperation = 10,
    UndefinedResult = 11,
    InvalidValue = 12,
    StorageBufferOverflow = 13,
    TransactionIDNotFound = 14,
    // An aggregate data set of a data-parameter column does not hold, or cannot
    // find, the data set named by its id.
    AggregateDataSetNotFound = 15,
    // A data-parameter column's run or trial has no data information or no
    // aggregate data set.
    NoDataParameterInformation = 16,
    // The full-replay face of a data set has no text read.
    TextReadNotSupported = 17,
};

// The code as the number that the bundles' and measurements' operations return.
constexpr int CodeNumber(ZDataResultCode code) { return static_cast<int>(code); }

// The log name of a code; the empty text for 15 to 17 and for codes past the
// table.
QString ZDataResultCodeName(ZDataResultCode code);

// "error = <name>(<code>)", the form of the data set, the write-cache flush and
// the bundles.
QString FormatErrorNameCode(ZDataResultCode code);

// "error(<code>) = <name>", the form of the data input's edit messages.
QString FormatErrorCodeName(ZDataResultCode code);

// "<name>(<code>)" on os, so that a failed test comparison shows the code by
// name; GoogleTest finds it by argument-dependent lookup.
void PrintTo(ZDataResultCode code, std::ostream* os);

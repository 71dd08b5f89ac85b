#include "data/values/ZDataResultCode.h"

#include <ostream>

#include "data/values/NameTable.h"

namespace {

constexpr std::array<const char*, 18> ResultCodeNames = {
    "NoError",          "UnitializedStorage", "InvalidIndex",         "DataIsReadOnly",
    "StorageBufferError", "ValueNotFound",    "InputIndexInvalid",    "InputValueOutOfRange",
    "NoDataConnection", "FileSystemError",    "InvalidOperation",     "UndefinedResult",
    "InvalidValue",     "StorageBufferOverflow", "TransactionIDNotFound", "",
    "",                 "",
};

quint32 Number(ZDataResultCode code)
{
    return static_cast<quint32>(code);
}

}  // namespace

QString ZDataResultCodeName(ZDataResultCode code)
{
    return NameFromTable(ResultCodeNames, Number(code));
}

QString FormatErrorNameCode(ZDataResultCode code)
{
    return QStringLiteral("error = %1(%2)").arg(ZDataResultCodeName(code), QString::number(Number(code)));
}

QString FormatErrorCodeName(ZDataResultCode code)
{
    return QStringLiteral("error(%1) = %2").arg(QString::number(Number(code)), ZDataResultCodeName(code));
}

void PrintTo(ZDataResultCode code, std::ostream* os)
{
    *os << ZDataResultCodeName(code).toStdString() << '(' << Number(code) << ')';
}

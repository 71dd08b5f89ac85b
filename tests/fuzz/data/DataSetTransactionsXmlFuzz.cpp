// The edit transactions saved with a data set: records that cannot be used
// are skipped, and recovering or undoing any of them keeps the data set
// inside its storages.
#include <QtCore/QUuid>

#include <cstdint>

#include "fuzz/data/DataSetWorkout.h"
#include "fuzz/support/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QDomDocument document;
    const QDomElement element = FuzzSupport::XmlWithFileInput(data, size, document);
    if (element.isNull())
        return 0;
    TestSupport::FakeDataSetContainer owner;
    const std::unique_ptr<ZDataSet> dataSet = FuzzSupport::MakeStoredDataSet(owner, 20);
    dataSet->LoadTransactions(element);
    for (QDomElement record = element.firstChildElement(); !record.isNull(); record = record.nextSiblingElement()) {
        const QUuid id(record.attribute(QStringLiteral("TransactionRecordID")));
        dataSet->RecoverDeletedBlock(id);
        dataSet->UndoExclusion(id);
    }
    FuzzSupport::WorkOut(*dataSet);
    return 0;
}

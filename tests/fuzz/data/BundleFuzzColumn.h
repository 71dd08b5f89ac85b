#pragma once

#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include "data/measurements/base/ZConfigurableMeasurement.h"
#include "data/repository/ZDataRepository.h"

namespace FuzzSupport {

// Adds a configurable column holding one data set to the repository, for
// bundles to bind an input to.
inline void AddBundleColumn(ZDataRepository& repository, const QUuid& columnId, QUuid dataSetId)
{
    auto* column = new ZConfigurableMeasurement(columnId, 0, 2,
                                                ZConfigurableMeasurementCommon::Settings{1, 1, 1, 1, false, false}, true);
    repository.AddDataSource(column);
    column->CreateDataSetWithID(dataSetId);
}

// The repository with such a column, made once per process, with the ids of
// the first call.
inline void EnsureBundleColumn(const QUuid& columnId, const QUuid& dataSetId)
{
    static const bool made = [&] {
        ZDataRepository::Create();
        AddBundleColumn(*ZDataRepository::Instance(), columnId, dataSetId);
        return true;
    }();
    (void)made;
}

// The bundle saved into a new "DataBundle" element at the root of document.
template <class Bundle>
QDomElement SaveBundle(Bundle& bundle, QDomDocument& document)
{
    QDomElement element = document.createElement(QStringLiteral("DataBundle"));
    document.appendChild(element);
    bundle.SaveToXml(element);
    return element;
}

}  // namespace FuzzSupport

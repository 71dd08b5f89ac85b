#pragma once

#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include "data/measurements/ZConfigurableMeasurement.h"
#include "data/repository/ZDataRepository.h"

namespace FuzzSupport {

// The repository with one configurable column holding one data set, for
// bundles to bind an input to. Made once per process, with the ids of the
// first call.
inline void EnsureBundleColumn(const QUuid& columnId, const QUuid& dataSetId)
{
    static const bool made = [&] {
        ZDataRepository::Create();
        auto* column = new ZConfigurableMeasurement(columnId, 0, 2,
                                                    ZConfigurableMeasurementCommon::Settings{1, 1, 1, 1, false, false},
                                                    true);
        ZDataRepository::Instance()->AddDataSource(column);
        QUuid id = dataSetId;
        column->CreateDataSetWithID(id);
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

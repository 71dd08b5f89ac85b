#pragma once

#include "data/inputs/ZDataInputSources.h"
#include "data/measurements/independent/ZIndependentMeasurement.h"
#include "data/values/ZDataToken.h"

#include <QtCore/QUuid>

#include <type_traits>

// An independent column's ZData::IIndependentMeasurement face, answered by
// its ZIndependentMeasurement base. Face is the column's finished face over
// that base, such as ZDataMeasurementFace<ZIndependentMeasurement>.
template <class Face>
class ZIndependentColumnFace : public Face, public ZData::IIndependentMeasurement {
    static_assert(std::is_base_of_v<ZIndependentMeasurement, Face>);

public:
    using Face::Face;

    int GetIndependentKind() const override { return this->ZIndependentMeasurement::GetIndependentKind(); }
    void AddAssociation(const ZDataToken& token) override { this->ZIndependentMeasurement::AddAssociation(token); }
    void RemoveAssociation(const ZDataToken& token) override
    {
        this->ZIndependentMeasurement::RemoveAssociation(token);
    }
    void UpdateAssociationDataSet(const ZDataToken& token, const QUuid& dataSetId) override
    {
        this->ZIndependentMeasurement::UpdateAssociationDataSet(token, dataSetId);
    }
};

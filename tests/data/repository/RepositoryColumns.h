#pragma once

#include "data/inputs/ZDataInputSources.h"
#include "data/measurements/base/ZDataMeasurementFace.h"
#include "data/sources/ZDataSourceFace.h"
#include "data/values/DataSourceTypes.h"
#include "data/sources/ConstantAnswerColumn.h"

#include <QtCore/QList>

namespace TestSupport {

// The answers a test column leaves open, for the repository's columns below.
template <class Interface>
class RepositoryColumnBase : public ConstantAnswerColumn<ZDataSourceFace<ZDataSource, Interface>> {
public:
    using ConstantAnswerColumn<ZDataSourceFace<ZDataSource, Interface>>::ConstantAnswerColumn;

    int GetIndependentVariableTypes() const override { return 0; }
};

// A sensor column with a channel text; it shows the channel in its long name
// and symbol while the repository tells it to, and then also answers to the
// long name joined with the channel.
class FakeSensorColumn final : public RepositoryColumnBase<ZData::IDataSource> {
public:
    FakeSensorColumn(const QString& longName, const QString& channel, int genericType = 1);

    int GetDataSourceType() const override { return ZDataSourceType::SensorMeasurement; }
    QString GetChannelIDName() const override { return channel; }
    void SetShowChannelIDName(bool show) override
    {
        showChannelName = show;
        NoteNamesChanged();
    }
    bool GetShowChannelIDName() const override { return showChannelName; }
    void SetChannelIDInSymbol(bool show) override { channelInSymbol = show; }
    bool GetChannelIDInSymbol() const override { return channelInSymbol; }
    bool IsLongName(const QString& text) const override;
    QStringList GetLongNameMatches() const override;

    QString channel;
    bool showChannelName = false;
    bool channelInSymbol = false;
};

// An independent column of one kind that records the tokens it is given.
class FakeIndependentColumn final : public ConstantAnswerColumn<ZDataMeasurementFace<ZDataMeasurement>>,
                                    public ZData::IIndependentMeasurement {
public:
    FakeIndependentColumn(int type, int kind) : ConstantAnswerColumn(QUuid::createUuid()), type(type), kind(kind) {}

    int GetDataSourceType() const override { return type; }
    int GetNaturalIndependentVariableType(int) const override { return 0; }
    int GetIndependentVariableType() const override { return 0; }
    int GetIndependentKind() const override { return kind; }
    void AddAssociation(const ZDataToken& token) override { associations.append(token); }
    void RemoveAssociation(const ZDataToken&) override {}
    void UpdateAssociationDataSet(const ZDataToken&, const QUuid&) override {}

    int type;
    int kind;
    QList<ZDataToken> associations;
};

// A column that tells a flag when it is destroyed.
class WatchedColumn final : public RepositoryColumnBase<ZData::IDataSource> {
public:
    WatchedColumn(int type, bool& destroyed, const QUuid& euid = QUuid::createUuid())
        : RepositoryColumnBase(euid), type(type), m_destroyed(destroyed)
    {
    }
    ~WatchedColumn() override { m_destroyed = true; }

    int GetDataSourceType() const override { return type; }

    int type;

private:
    bool& m_destroyed;
};

}  // namespace TestSupport

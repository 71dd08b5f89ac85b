#include "data/repository/RepositoryColumns.h"

#include "core/text/LabelTemplates.h"

namespace TestSupport {

FakeSensorColumn::FakeSensorColumn(const QString& longName, const QString& channelText, int genericType)
    : RepositoryColumnBase(QUuid::createUuid()), channel(channelText)
{
    SetGenericTypeAndUnits(genericType, -1, true, false, 0);
    SetLongName(longName);
}

bool FakeSensorColumn::IsLongName(const QString& text) const
{
    return text == GetLongName() ||
           (showChannelName && text == FormatNameWithChannel(GetLongName(), channel, false, false));
}

}  // namespace TestSupport

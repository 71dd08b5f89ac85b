/*
 * Sets up the sensor column and answers which long names it goes by, with IsLongName relying on
 * the list from GetLongNameMatches.
 */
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
    return GetLongNameMatches().contains(text);
}

QStringList FakeSensorColumn::GetLongNameMatches() const
{
    // The plain name stays a match even while the channel is shown, and it comes first.
    QStringList matches{GetLongName()};
    if (showChannelName)
        matches.append(FormatNameWithChannel(GetLongName(), channel, false, false));
    return matches;
}

}  // namespace TestSupport

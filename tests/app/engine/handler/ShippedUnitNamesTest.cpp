// The names of the units the program shows, over the shipped datasheets and
// strings as the data engine loads them.
#include "app/engine/handler/RealLibrariesFixture.h"

#include "data/values/UnitIds.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/manager/ZHWResourceInfo.h"
#include "support/ShippedResources.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtXml/QDomDocument>

namespace {

class ShippedUnitNamesTest : public AppTestSupport::RealLibrariesFixture {};

// The unit tags the shipped datasheets give their measurements.
QStringList ShippedMeasurementUnitTags()
{
    QStringList tags;
    QFile file(TestSupport::ShippedFilePath(QStringLiteral("datasheets.xml")));
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return tags;
    const QDomNodeList measurements = document.elementsByTagName(QStringLiteral("Measurement"));
    for (int i = 0; i < measurements.size(); ++i) {
        const QDomElement measurement = measurements.at(i).toElement();
        for (const QString& attribute : {QStringLiteral("UnitType"), QStringLiteral("DefaultUnit")}) {
            const QString tag = measurement.attribute(attribute);
            if (!tag.isEmpty() && !tags.contains(tag))
                tags.append(tag);
        }
    }
    return tags;
}

// Every unit of a shipped measurement and every unit id the program itself
// names (the built-in table's, nanometres of the wavelengths, the
// spectrometry's concentration) has a name a user can read: no "unitG:N"
// text and no untranslated tag reaches the page or a file.
TEST_F(ShippedUnitNamesTest, EveryUnitTheProgramShowsHasAName)
{
    const QStringList tags = ShippedMeasurementUnitTags();
    ASSERT_FALSE(tags.isEmpty());
    constexpr int kNanometres = 1288;
    constexpr int kConcentration = 11777;
    OnEngine([&] {
        QList<int> ids{kNanometres, kConcentration};
        for (const QString& tag : tags) {
            const int id = ZDatasheetDatabase::Instance().FindUnitId(tag);
            EXPECT_GE(id, 0) << tag.toStdString();
            ids.append(id);
        }
        for (int id = 1; id <= 0xFFFF; ++id) {
            if (!FindBuiltInUnitName(id).isEmpty())
                ids.append(id);
        }
        // The program shows untranslated texts bare; marked here, they show.
        ZHWResourceInfo& resources = ZHWResourceInfo::Instance();
        const QString shown = resources.GetUnknownMarker();
        const QString marker = QStringLiteral("?");
        resources.SetUnknownMarker(marker);
        const QRegularExpression placeholder(QStringLiteral("unit\\d+:\\d+"));
        for (const int id : std::as_const(ids)) {
            const QString name = resources.GetUnitName(id);
            EXPECT_FALSE(name.isEmpty()) << id;
            EXPECT_FALSE(name.contains(placeholder)) << id << " " << name.toStdString();
            EXPECT_FALSE(name.startsWith(marker) && name.endsWith(marker)) << id << " " << name.toStdString();
        }
        EXPECT_EQ(resources.GetUnitName(kNanometres), QStringLiteral("nm"));
        EXPECT_EQ(resources.GetUnitName(kConcentration), QStringLiteral("mol/L"));
        resources.SetUnknownMarker(shown);
    });
}

}  // namespace

// The units section of the datasheet database: any section loads into
// tables whose lookups and conversions answer for every unit id.
#include <QtXml/QDomDocument>

#include <cstdint>

#include "data/values/ZUnitConverter.h"
#include "data/values/ZUnitsDatabase.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "hardware/manager/IDatasheetDatabase.h"

namespace {

// Serves the parsed input as the datasheet root. The unit-info query returns false and leaves both
// of its reference arguments unwritten, so a caller must not read them after a false answer.
class UnitsFuzzDatasheets final : public IDatasheetDatabase {
public:
    explicit UnitsFuzzDatasheets(const QDomElement& root) : m_root(root) {}
    QDomElement GetDocumentRoot() const override { return m_root; }
    bool GetMeasurementUnitInfo(int, int, int&, int&) const override { return false; }
    bool IsSensorInGroup(int, int) const override { return false; }

private:
    QDomElement m_root;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QDomDocument document;
    const QDomElement root = FuzzSupport::XmlInput(data, size, document);
    if (root.isNull())
        return 0;
    const UnitsFuzzDatasheets datasheets(root);
    // Registers the address of a local, so the pointer must be cleared before this function
    // returns. The null-root exit above comes before this point and has nothing to undo.
    IDatasheetDatabase::SetInstance(&datasheets);
    ZUnitsDatabase::Load();
    // The ids include a negative one and the largest int. On the 0x101 pass the base and converter
    // units are the same.
    for (int unit : {-1, 0, 1, 0x100, 0x101, 0x203, 0x8000, 0x7FFFFFFF}) {
        ZUnitsDatabase::GetUnitConversion(unit);
        ZUnitsDatabase::GetGroupDefaultUnit(unit);
        ZUnitsDatabase::GetGroupUSDefaultUnit(unit);
        UnitWithName resolved;
        for (int mode = 0; mode < 3; ++mode)
            ZUnitsDatabase::ResolveDisplayUnit(1, 1, unit, mode, resolved);
        ZUnitConverter converter;
        converter.SetBaseUnit(unit);
        converter.SetConverterUnit(0x101);
        converter.Update();
        ZDataValue value(12.5);
        // The second call takes the first one's result, and neither value is checked.
        converter.ConvertFromBaseUnit(value);
        converter.ConvertToBaseUnit(value);
    }
    IDatasheetDatabase::SetInstance(nullptr);
    return 0;
}

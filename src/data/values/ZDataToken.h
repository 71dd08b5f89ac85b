#pragma once

#include "core/support/ISavable.h"

#include <QtCore/QByteArray>
#include <QtCore/QUuid>

// The identity of a column and, optionally, of one of its data sets, with the
// column's type code and unit, so that consumers can refer to data without
// holding a pointer. Saved as XML attributes or as a 40-byte array (the
// selection keys keep it as base64).
class ZDataToken : public ISavable {
public:
    // Size of the byte form: type (u32), EUID and data-set id (16 bytes each,
    // RFC 4122 order), unit (i32), big-endian.
    static constexpr int ByteSize = 40;

    // The null token: null ids, type 0, unit -1 (none), row -1.
    ZDataToken() = default;
    ZDataToken(const QUuid& euid, const QUuid& dataSetID, quint32 dataSourceType, int unitType);
    // Reads the byte form. An empty array, or one too short to hold a whole
    // token, gives the null token; bytes past the token are ignored.
    explicit ZDataToken(const QByteArray& bytes);
    ZDataToken(const ZDataToken&) = default;
    ZDataToken& operator=(const ZDataToken&) = default;
    ~ZDataToken() override = default;

    QByteArray ToByteArray() const;

    const QUuid& GetEUID() const { return m_euid; }
    void SetEUID(const QUuid& euid) { m_euid = euid; }
    // Null: the source as a whole.
    const QUuid& GetDataSetID() const { return m_dataSetID; }
    void SetDataSetID(const QUuid& dataSetID) { m_dataSetID = dataSetID; }
    quint32 GetDataSourceType() const { return m_dataSourceType; }
    void SetDataSourceType(quint32 dataSourceType) { m_dataSourceType = dataSourceType; }
    int GetUnitType() const { return m_unitType; }
    // Takes the unit when it can be converted from the current one (same
    // group, or time against frequency); false and unchanged otherwise.
    bool SetUnitType(int unitType);
    // The next row a manual-sampling target writes; -1 when unset. Neither
    // saved nor part of the byte form.
    int GetRow() const { return m_row; }
    void SetRow(int row) { m_row = row; }

    // Writes "EUID", "TokenDataSetID" (braced ids), "TokenDataSourceType" and
    // "TokenUnitType" (decimal).
    void SaveToXml(QDomElement& element) const override;
    // Reads the four attributes without testing for them: a missing id is
    // null and a missing number 0 (so a missing unit reads 0, not -1). False,
    // token unchanged, for a null element.
    bool LoadFromXml(const QDomElement& element) override;

private:
    QUuid m_euid;
    QUuid m_dataSetID;
    quint32 m_dataSourceType = 0;
    int m_unitType = -1;
    int m_row = -1;
};

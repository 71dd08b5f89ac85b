#pragma once

namespace ZData {

// Marks a sense-and-control column. It adds nothing: the column answers
// through its measurement and user-entered faces, and a caller tells the
// kind by casting to this face (or by the type code 1013).
class ISenseAndControlMeasurement {
public:
    virtual ~ISenseAndControlMeasurement() = default;
};

}  // namespace ZData

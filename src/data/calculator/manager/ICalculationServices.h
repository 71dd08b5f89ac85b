#pragma once

#include <QtCore/QUuid>

class ZUserCurveFitExpression;

namespace ZCalculationSupport {

class IUserCurveFitExpressionService;

// What the rest of the data library asks of the calculator: the repository
// holds this face, and calculated columns ask it about dependencies that
// the repository does not hold.
class ICalculationServices {
public:
    virtual ~ICalculationServices() = default;
    virtual IUserCurveFitExpressionService* GetUserCurveFitExpressionService() = 0;
    // Type and data-set description of a source an outside provider
    // supplies; false when no provider recognises the EUID.
    virtual bool GetExternalSourceInfo(const QUuid& euid, int& type, int& dataSetCount, bool& followsRuns) = 0;
    virtual bool IsExternalSource(const QUuid& euid) = 0;
};

// Makes and releases the formulas of user-defined curve fits; the service
// owns every expression it makes.
class IUserCurveFitExpressionService {
public:
    virtual ~IUserCurveFitExpressionService() = default;
    virtual ZUserCurveFitExpression* CreateUserCurveFitExpression() = 0;
    // Null and pointers the service did not make are ignored.
    virtual void DeleteUserCurveFitExpression(ZUserCurveFitExpression* expression) = 0;
};

}  // namespace ZCalculationSupport

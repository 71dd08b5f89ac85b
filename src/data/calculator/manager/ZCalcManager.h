#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <memory>
#include <vector>

#include "data/calculator/manager/ICalculationManager.h"
#include "data/calculator/manager/ICalculationServices.h"
#include "data/calculator/parser/FunctionTable.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"

class CalcScopeSet;
class FormulaTextPrinter;
class ZCalcExpression;
class ZCalcExpressionChecker;
class ZUserCurveFitExpression;

// The process-wide calculation service: owns the function vocabulary, the
// parser with its scope set and the containers of scopes 2 (π and e) and 1
// (the workbook's formulas), the internal smoothing formulas, the user
// curve-fit formulas and the list of outside source providers. The data
// engine makes it once after the repository; everything else reaches it
// through Instance. Data-engine thread only; no lock.
class ZCalcManager final : public ZCalcParserLib::ICalculationManager,
                           public ZCalculationSupport::ICalculationServices,
                           public ZCalculationSupport::IUserCurveFitExpressionService {
public:
    static constexpr int ScopeInternal = 0;
    static constexpr int ScopeWorkbook = 1;
    static constexpr int ScopeConstants = 2;
    static constexpr int ScopeCurveFit = 3;
    static constexpr int ScopeSandbox = 5;

    // Makes, initialises and registers the manager with the repository, and
    // only then publishes it; nothing when one exists.
    static void Create();
    static ZCalcManager* Instance();
    static void Destroy();

    ZCalcManager(const ZCalcManager&) = delete;
    ZCalcManager& operator=(const ZCalcManager&) = delete;
    ~ZCalcManager() override;

    // ---- ICalculationManager ----
    void SaveToXml(QDomElement& element) const override;
    // Refused (logged, false, nothing changed) while any formula is held:
    // the load maps the data-source symbols again, which frees the ones the
    // trees point to. Load right after Reset.
    bool LoadFromXml(const QDomElement& element) override;
    void Reset() override;
    ZCalcParser* GetParser() override { return m_parser.get(); }
    ZCalcParserLib::ICalculationParser* GetCalculationParser() override;
    ZCalcScopeContainer* GetScopeContainer(int scope) override;
    ZCalcParserLib::ICalculationExpressionAccess* FindDefiningExpression(CalcSymbol* symbol) override;
    ZCalcParserLib::ICalculationExpressionAccess* GetSourceExpression(const QUuid& euid) override;
    ZCalcParserLib::ICalculationParserTester* GetParserTester() override;
    bool BeginSandbox(int scope, bool copyScope, bool ownsDataSources) override;
    bool CommitSandbox(const QList<QUuid>& euids, QMap<int, QUuid>& originToEuid) override;
    bool CancelSandbox() override;
    bool RemoveExpressionByAccess(ZCalcParserLib::ICalculationExpressionAccess* expression, bool keepTarget) override;
    ZCalcParserLib::ICalculationTransactionInfo* CreateTransactionInfo(int kind) override;
    int IdentifyName(const QString& name, QUuid& euid, int& functionId) override;
    bool GetSeparatorFlags(bool& decimalIsComma, bool& listIsComma) override;
    CalcSymbol* SelectLocalizedFunction(int functionId, CalcSymbol* symbol) override;
    ZCalcParserLib::ICalculationExpressionAccess* AddSmoothedSourceExpression(int points, const ZDataToken& source,
                                                                              const QUuid& euid) override;
    void SetSmoothingPoints(ZCalcParserLib::ICalculationExpressionAccess* expression, int points) override;
    void RemoveSmoothedSourceExpression(ZCalcParserLib::ICalculationExpressionAccess* expression) override;
    void SetDisplayText(int key, const QString& text) override { m_displayTexts.insert(key, text); }
    QString GetDisplayText(int key) const override { return m_displayTexts.value(key); }
    // Both answer NoProviderChange when the provider was already (or not)
    // registered: a negative count means clashes, so that value is none.
    int AddSourceProvider(SourceProvider* provider) override;
    int RemoveSourceProvider(SourceProvider* provider) override;
    const QVector<SourceProvider*>& GetSourceProviders() const override { return m_providers; }
    FunctionTable* GetFunctionTable() override { return &m_functions; }
    void RegisterBuiltInFunctions() override;
    void SetUseLocalizedNames(bool on, bool includeExtraNames) override;
    void SetFunctionDisabled(int functionId, bool disabled) override;
    ZCalculationSupport::ICalculationServices* GetCalculationServices() override { return this; }
    ZCalcParserLib::ICalculationExpressionAccess* ToExpressionAccess(
        ZCalculationSupport::ICalculationExpression* expression) override;
    ZCalcParserLib::IUserCurveFitExpressionAccess* ToUserCurveFitExpressionAccess(
        ZCalculationSupport::IUserCurveFitExpression* expression) override;
    void RaiseExpressionRestored(ZCalcParserLib::ICalculationExpressionAccess* expression, int scope) override;

    // ---- ICalculationServices ----
    ZCalculationSupport::IUserCurveFitExpressionService* GetUserCurveFitExpressionService() override { return this; }
    bool GetExternalSourceInfo(const QUuid& euid, int& type, int& dataSetCount, bool& followsRuns) override;
    bool IsExternalSource(const QUuid& euid) override;

    // ---- IUserCurveFitExpressionService ----
    ZUserCurveFitExpression* CreateUserCurveFitExpression() override;
    void DeleteUserCurveFitExpression(ZUserCurveFitExpression* expression) override;

    // What Add- and RemoveSourceProvider answer when nothing changes.
    static constexpr int NoProviderChange = -0x7FFFFFFF;

    // The scope the open sandbox copies; -1 when none is open.
    int GetSandboxTargetScope() const { return m_sandboxTarget; }
    // The scope-0 container of the smoothing formulas; null until the first.
    ZCalcScopeContainer* GetInternalContainer() const { return m_internal.get(); }
    // The smooth(points, [source]) formula, or null when the parser lacks
    // the function, the source has no symbol or its data set is unknown.
    ZCalcExpression* BuildSmoothExpression(int points, const QUuid& sourceEuid, int unit, const QUuid& dataSetId);

private:
    ZCalcManager() = default;

    void Initialise();
    void Shutdown(bool dropSources);
    void DefineConstants(ZCalcScopeContainer& constants);
    int RegisterProviderNames(SourceProvider* provider);
    int UnregisterProviderNames(SourceProvider* provider);
    // The function table's own name of the id, or its lower-case form.
    bool IsBuiltInName(const QByteArray& name, int functionId) const;
    void ApplyLocalizedNames(bool includeExtraNames);
    void RemoveLocalizedNames(bool includeExtraNames);
    void CloseSandbox();
    // A row, the sandbox, a smoothing formula or a curve fit holds a tree
    // that points to data-source symbols; the scope set is there.
    bool HoldsFormulas() const;

    // Stores the formula in the row (appending for a row past the end);
    // 0 when the container took it over, otherwise it is deleted.
    static int StoreRow(ZCalcScopeContainer& container, int row, ZCalcExpression* expression, const QUuid& euid,
                        int& storedRow);

    static ZCalcManager* s_instance;

    // Declared first: the parser, checker and printer refer to it.
    FunctionTable m_functions;
    std::unique_ptr<ZCalcExpressionChecker> m_checker;
    std::unique_ptr<FormulaTextPrinter> m_printer;
    std::unique_ptr<ZCalcParser> m_parser;
    std::unique_ptr<CalcScopeSet> m_scopes;
    ZCalcScopeContainer* m_constants = nullptr;
    ZCalcScopeContainer* m_workbook = nullptr;
    std::unique_ptr<ZCalcScopeContainer> m_internal;
    ZCalcScopeContainer* m_sandbox = nullptr;
    int m_sandboxTarget = -1;
    int m_savedParserScope = ScopeWorkbook;
    std::vector<std::unique_ptr<ZUserCurveFitExpression>> m_curveFits;
    QMap<int, QString> m_displayTexts;
    bool m_localizedNames = false;
    QVector<SourceProvider*> m_providers;
};

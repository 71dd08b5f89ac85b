#pragma once

#include "app/displays/graph/ScopeViewModel.h"

// The back end of the page's frequency-spectrum view: a scope whose data
// interfaces are FFT bundles, each the spectrum of one run of a column. It
// adds whether the spectra are normalized. Its interfaces never burst, the
// frame mode always runs in trigger mode 0, and its bundles keep out of the
// graph's selection scope.
class FFTViewModel : public ScopeViewModel {
public:
    enum Function {
        SetNormalizeDataFunction = 26,
        GetPeriodFunction = 34,
    };
    static constexpr int ViewModelType = 8;

    explicit FFTViewModel(const QUuid& id);

    void HandleRequest(const JsonObject& params, JSONRPCResponse& reply) override;
    // The scope's element, then "FFTNormalizeData".
    void SaveToXml(QDomElement& element) override;
    // The scope's load, then the flag of an "FFTNormalizeData" element;
    // bundles that exist already are not told.
    void LoadFromXml(const QDomElement& element) override;
    ZData::IDataBundle* CreateDataInterfaceBundle() override;
    void ConfigureDataInterfaceBundle(ZData::IDataBundle& bundle) override;

    void SetBurstMode(int mode) override;
    void SetTriggerMode(int mode) override;
    int ChooseBurstMode(const ScopeTriggerOptions& options) override;

    // The spectrum's simple anchor: the selection's anchor point, else the
    // middle point, with no search for a visible one; the graph's anchor
    // checks and errors, an empty object for an empty spectrum.
    virtual void GetSpectrumAnchor(const QUuid& axisId, const QUuid& interfaceId, bool getSlope,
                                   JSONRPCResponse& reply);
    // The column on the X axis, its margins then given in axis units;
    // whether the column changed.
    virtual bool SetIndependentAxisColumnFixed(const QString& euidText, int unitType);

    bool NormalizeData() const { return m_normalizeData; }

private:
    void SetNormalizeData(const JsonObject& params, JSONRPCResponse& reply);

    bool m_normalizeData = false;
};

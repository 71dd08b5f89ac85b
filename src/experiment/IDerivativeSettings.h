#pragma once

// How derivatives of sampled data are computed: the algorithm number (the
// derivative calculator knows 0 to 4), the span in points and whether the
// span adapts to the sample rate. The setters store what they are given.
class IDerivativeSettings {
public:
    virtual int GetAlgorithm() const = 0;
    virtual void SetAlgorithm(int algorithm) = 0;
    virtual int GetSpan() const = 0;
    virtual void SetSpan(int span) = 0;
    virtual bool IsAdaptive() const = 0;
    virtual void SetAdaptive(bool adaptive) = 0;
    virtual ~IDerivativeSettings() = default;
};

// An FFT bundle element from a workbook: whatever its "BundleFFTProperties"
// say, the loaded transform size is a power of two the buffer holds, the
// window never reaches past it, and a second load and save of what the first
// one saved keep the sizes and write the same text.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "data/bundles/kinds/FFTWindow.h"
#include "data/bundles/kinds/ZDataBundleFFT.h"
#include "data/repository/ZDataRepository.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "fuzz/support/RoundTrip.h"

#include <QtXml/QDomDocument>

namespace {

void EnsureRepository()
{
    static const bool made = [] {
        ZDataRepository::Create();
        return true;
    }();
    (void)made;
}

void CheckBounds(ZDataBundleFFT& bundle)
{
    const unsigned size = bundle.GetFFTIdealSampleRequired();
    const unsigned maximum = bundle.GetFFTMaximumSampleSize();
    if (!FFTWindow::IsPowerOfTwo(size) || size < FFTWindow::MinimumSize || size > maximum ||
        maximum > FFTWindow::LargestSize || !FFTWindow::IsPowerOfTwo(maximum))
        std::abort();
    if (bundle.GetBuffPosSize() < 0 || static_cast<unsigned>(bundle.GetBuffPosSize()) > size ||
        bundle.GetLastBuffPos() < 0)
        std::abort();
}

// Loads the element into a new FFT bundle and saves it; the second round
// keeps the sizes of the first.
class LoadAndSaveFFTBundle {
public:
    void operator()(const QDomElement& element, QDomDocument& saved)
    {
        auto bundle = std::make_unique<ZDataBundleFFT>(nullptr);
        bundle->LoadFromXml(element);
        CheckBounds(*bundle);
        if (m_size != 0 && (bundle->GetFFTIdealSampleRequired() != m_size ||
                            bundle->GetFFTMaximumSampleSize() != m_maximum))
            std::abort();
        m_size = bundle->GetFFTIdealSampleRequired();
        m_maximum = bundle->GetFFTMaximumSampleSize();
        QDomElement root = saved.createElement(QStringLiteral("Bundle"));
        saved.appendChild(root);
        bundle->SaveToXml(root);
    }

private:
    unsigned m_size = 0;
    unsigned m_maximum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QDomDocument document;
    const QDomElement element = FuzzSupport::XmlInput(data, size, document);
    if (element.isNull())
        return 0;
    EnsureRepository();
    FuzzSupport::RequireStableRoundTrip(element, LoadAndSaveFFTBundle());
    ZDataRepository::Instance()->OnDeferredDeleteTimer();
    return 0;
}

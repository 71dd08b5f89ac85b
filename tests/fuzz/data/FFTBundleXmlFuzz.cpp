// An FFT bundle element from a workbook: whatever its "BundleFFTProperties"
// say, the loaded transform size is a power of two the buffer holds, the
// window never reaches past it, and what was loaded saves and loads again.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "data/bundles/FFTWindow.h"
#include "data/bundles/ZDataBundleFFT.h"
#include "data/repository/ZDataRepository.h"
#include "fuzz/support/FuzzEnvironment.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QDomDocument document;
    const QDomElement element = FuzzSupport::XmlInput(data, size, document);
    if (element.isNull())
        return 0;
    EnsureRepository();
    auto bundle = std::make_unique<ZDataBundleFFT>(nullptr);
    bundle->LoadFromXml(element);
    CheckBounds(*bundle);
    QDomDocument saved;
    QDomElement root = saved.createElement(QStringLiteral("Bundle"));
    saved.appendChild(root);
    bundle->SaveToXml(root);
    auto again = std::make_unique<ZDataBundleFFT>(nullptr);
    again->LoadFromXml(root);
    CheckBounds(*again);
    if (again->GetFFTIdealSampleRequired() != bundle->GetFFTIdealSampleRequired() ||
        again->GetFFTMaximumSampleSize() != bundle->GetFFTMaximumSampleSize())
        std::abort();
    ZDataRepository::Instance()->OnDeferredDeleteTimer();
    return 0;
}

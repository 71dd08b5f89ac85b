// A workbook's cart accessory element from outside: the bytes, through the
// depth-capped XML loader, go to a fresh device-state store over a cart
// that carries every accessory. Whatever it took must save, and a second
// store reading that save writes the very same text again.
#include "app/engine/shim/CartFakes.h"
#include "app/engine/shim/DeviceStateStore.h"
#include "fuzz/support/FuzzEnvironment.h"

#include <QtXml/QDomDocument>

#include <cstdlib>

namespace {

// A cart of every accessory kind, its fan reachable by id.
struct DeviceStateFuzzCart {
    DeviceStateFuzzCart()
    {
        cart.uuid = QUuid(QStringLiteral("{00000000-0000-0000-0000-00000000000a}"));
        fan.uuid = QUuid(QStringLiteral("{00000000-0000-0000-0000-00000000000b}"));
        cart.accessories = {&fanAccessory, &launcher, &display, &dropCart};
        hardware.interfaces = {&cart};
        hardware.outputs = {&fan};
    }

    CartTestSupport::FakeCart cart;
    CartTestSupport::FakeCartOutput fan{7};
    CartTestSupport::FakeAccessory fanAccessory{1, &fan};
    CartTestSupport::FakeAccessory launcher{2};
    CartTestSupport::FakeAccessory display{3};
    CartTestSupport::FakeAccessory dropCart{5};
    CartTestSupport::CartHardware hardware;
};

QString SavedText(const DeviceStateStore& store, QDomDocument& document)
{
    QDomElement element = document.createElement(QStringLiteral("TrundleAccessoryState"));
    document.appendChild(element);
    store.SaveToXml(element);
    return document.toString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QDomDocument input;
    const QDomElement element = FuzzSupport::XmlInput(data, size, input);
    DeviceStateFuzzCart first;
    DeviceStateStore firstStore;
    firstStore.LoadFromXml(element, &first.hardware);
    QDomDocument firstSave;
    const QString firstText = SavedText(firstStore, firstSave);
    if (!firstStore.HasStateToSave() && firstSave.documentElement().hasChildNodes())
        std::abort();

    DeviceStateFuzzCart second;
    DeviceStateStore secondStore;
    secondStore.LoadFromXml(firstSave.documentElement(), &second.hardware);
    QDomDocument secondSave;
    if (SavedText(secondStore, secondSave) != firstText)
        std::abort();
    return 0;
}

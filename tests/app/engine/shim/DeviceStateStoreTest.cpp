// The device-state store: its workbook element both ways and what it sends
// to the carts.
#include "app/engine/shim/DeviceStateStore.h"
#include "app/engine/shim/DeviceStateStoreAccessories.h"

#include "app/engine/shim/CartFakes.h"
#include "support/LogCapture.h"

#include <QtXml/QDomDocument>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using CartTestSupport::CartHardware;
using CartTestSupport::FakeAccessory;
using CartTestSupport::FakeCart;
using CartTestSupport::FakeCartOutput;

// A sorts before B, which the expected order of the fans relies on.
const QString kStoreIdA = QStringLiteral("{00000000-0000-0000-0000-00000000000a}");
const QString kStoreIdB = QStringLiteral("{00000000-0000-0000-0000-00000000000b}");

// The wrapper gives the fragment the single root that XML demands, so a case may list several
// children. The caller passes the document in and keeps it while it uses the element.
QDomElement ParsedStateElement(QDomDocument& document, const QString& children)
{
    const bool parsed =
        document.setContent(QStringLiteral("<TrundleAccessoryState>%1</TrundleAccessoryState>").arg(children));
    // An assertion that returns early is not possible in a function with a result, so bad XML is
    // reported here and the test runs on.
    EXPECT_TRUE(parsed) << children.toStdString();
    return document.documentElement();
}

// Each child as its tag and its attributes in name order (the DOM keeps no
// attribute order).
QStringList DescribedStateChildren(const QDomElement& element)
{
    QStringList described;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        QStringList attributes;
        const QDomNamedNodeMap map = child.attributes();
        for (int i = 0; i < map.count(); ++i)
            attributes << map.item(i).nodeName() + QLatin1Char('=') + map.item(i).nodeValue();
        // Sorting the joined texts gives name order even where one name begins another: = sorts
        // before letters, so VectorDisplayRangeA comes ahead of VectorDisplayRangeAx.
        std::sort(attributes.begin(), attributes.end());
        described << (QStringList{child.tagName()} + attributes).join(QLatin1Char(' '));
    }
    return described;
}

// The saved children one a line, so that a failure shows them.
std::string SavedStoreChildren(const DeviceStateStore& store)
{
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("TrundleAccessoryState"));
    document.appendChild(element);
    store.SaveToXml(element);
    return DescribedStateChildren(element).join(QLatin1Char('\n')).toStdString();
}

std::string Lines(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

// Without hardware the store is filled and there is no cart to send anything to, which suits the
// tests of the XML alone.
void LoadIntoStore(DeviceStateStore& store, const QString& children, Drosk::IDrosk* hardware = nullptr)
{
    QDomDocument document;
    store.LoadFromXml(ParsedStateElement(document, children), hardware);
}

TEST(DeviceStateStore, WhatIsReadIsWrittenBackWithTheDefaultsOfWhatIsMissing)
{
    struct Case {
        const char* what;
        QString read;
        QStringList written;
    };
    // The places are numbered in the sorted order of the attributes, so the arguments run sign,
    // kind, A, Ax, F, V and not in the order of the XML read.
    const QString display = QStringLiteral(
        "VectorDisplayChangeSign=%1 VectorDisplayMeasType=%2 VectorDisplayRangeA=%3 VectorDisplayRangeAx=%4 "
        "VectorDisplayRangeF=%5 VectorDisplayRangeV=%6");
    // Missing and unreadable values differ: a range left out becomes 5, but "abc" becomes 0. A
    // vector display kind falls back to 2 whether it is out of range, as 7 is, or no number. In
    // the fan case %1 is the B id and %2 the A id, so the fans are read as A then B after a motor,
    // and come out with all fans ahead of the motors.
    const Case cases[] = {
        {"a whole vector display",
         QStringLiteral(R"(<TrundleVectorDisplayState EUID="%1" VectorDisplayMeasType="4" VectorDisplayRangeF="1.5"
             VectorDisplayRangeAx="2" VectorDisplayRangeA="3" VectorDisplayRangeV="0.25"
             VectorDisplayChangeSign="TRUE"/>)").arg(kStoreIdA),
         {QStringLiteral("TrundleVectorDisplayState EUID=") + kStoreIdA + QLatin1Char(' ') +
          display.arg("TRUE", "4", "3", "2", "1.5", "0.25")}},
        {"only the first of two vector displays; a kind out of range and a range that is no number",
         QStringLiteral(R"(<TrundleVectorDisplayState EUID="%1" VectorDisplayMeasType="7" VectorDisplayRangeA="abc"/>
             <TrundleVectorDisplayState EUID="%2" VectorDisplayMeasType="3"/>)").arg(kStoreIdB, kStoreIdA),
         {QStringLiteral("TrundleVectorDisplayState EUID=") + kStoreIdB + QLatin1Char(' ') +
          display.arg("FALSE", "2", "0", "5", "5", "5")}},
        {"a kind that is no number keeps the default",
         QStringLiteral(R"(<TrundleVectorDisplayState EUID="%1" VectorDisplayMeasType="abc"/>)").arg(kStoreIdA),
         {QStringLiteral("TrundleVectorDisplayState EUID=") + kStoreIdA + QLatin1Char(' ') +
          display.arg("FALSE", "2", "5", "5", "5", "5")}},
        {"both triggers, the launcher's time attribute as workbooks spell it",
         QStringLiteral(R"(<PlumbetState PlumbetTriggerType="1" PlumbetTriggerDistance="0.75" PlumbetTriggerTime="2"/>
             <LobberState LobberTriggerType="2" LobberTriggerDistance="1" LobberTriggerTIme="0.5"/>)"),
         {QStringLiteral("LobberState LobberTriggerDistance=1 LobberTriggerTIme=0.5 LobberTriggerType=2"),
          QStringLiteral("PlumbetState PlumbetTriggerDistance=0.75 PlumbetTriggerTime=2 PlumbetTriggerType=1")}},
        {"a launcher type out of range keeps the type before (0 in a fresh store)",
         QStringLiteral(R"(<LobberState LobberTriggerType="3"/>)"),
         {QStringLiteral("LobberState LobberTriggerDistance=0 LobberTriggerTIme=0 LobberTriggerType=0")}},
        {"fans and motors in key order; a missing thrust is 100 and a missing enable flag off",
         QStringLiteral(R"(<TrundleMotorState EUID="%1" Thrust="55.5" EnableOnRecord="TRUE"/>
             <TrundleFanState EUID="%2" Thrust="20" EnableOnRecord="FALSE"/>
             <TrundleFanState EUID="%1"/>)").arg(kStoreIdB, kStoreIdA),
         {QStringLiteral("TrundleFanState EUID=%1 EnableOnRecord=FALSE Thrust=20").arg(kStoreIdA),
          QStringLiteral("TrundleFanState EUID=%1 EnableOnRecord=FALSE Thrust=100").arg(kStoreIdB),
          QStringLiteral("TrundleMotorState EUID=%1 EnableOnRecord=TRUE Thrust=55.5").arg(kStoreIdB)}},
        {"nothing known", QStringLiteral("<Other/>"), {}},
    };
    for (const Case& c : cases) {
        // A fresh store for each case, since a value that cannot be used may leave the one before
        // in place.
        DeviceStateStore store;
        LoadIntoStore(store, c.read);
        EXPECT_EQ(SavedStoreChildren(store), Lines(c.written)) << c.what;
        EXPECT_EQ(store.HasStateToSave(), !c.written.isEmpty()) << c.what;

        // What was written reads back to the same element.
        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("TrundleAccessoryState"));
        store.SaveToXml(element);
        // A second, empty store is needed: the first still holds the values and would hide an
        // attribute that is written but not read.
        DeviceStateStore reread;
        reread.LoadFromXml(element, nullptr);
        EXPECT_EQ(SavedStoreChildren(reread), Lines(c.written)) << c.what;
    }
}

TEST(DeviceStateStore, DamagedValuesAreLoggedAndTheRestIsRead)
{
    TestSupport::LogCapture log;
    DeviceStateStore store;
    // A thrust of "x" reads as 0, not as the 100 of a missing one. The bad id does not lose the
    // fan, which is kept under the null id, and the motor and launcher after it are still read.
    LoadIntoStore(store, QStringLiteral(R"(<TrundleFanState EUID="not an id" Thrust="x"/>
        <TrundleMotorState EUID="%1" Thrust="12"/><LobberState LobberTriggerType="fast" LobberTriggerDistance="2"/>)")
                    .arg(kStoreIdA));
    EXPECT_EQ(SavedStoreChildren(store),
              Lines({QStringLiteral("LobberState LobberTriggerDistance=2 LobberTriggerTIme=0 LobberTriggerType=0"),
                           QStringLiteral("TrundleFanState EUID={00000000-0000-0000-0000-000000000000} "
                                          "EnableOnRecord=FALSE Thrust=0"),
                           QStringLiteral("TrundleMotorState EUID=%1 EnableOnRecord=FALSE Thrust=12").arg(kStoreIdA)}));
    EXPECT_EQ(log.Count(QStringLiteral("DeviceStateStore::LoadFromXml: EUID \"not an id\" of TrundleFanState is not "
                                       "usable; kept under the null id")),
              1);
    EXPECT_EQ(log.Count(QStringLiteral(
                  "DeviceStateStore::LoadFromXml: Thrust \"x\" of TrundleFanState is not usable; read as 0")),
              1);
    EXPECT_EQ(log.Count(QStringLiteral("DeviceStateStore::LoadFromXml: LobberTriggerType \"fast\" of LobberState is "
                                       "not usable; the previous value stays")),
              1);
    // Three damaged values, three messages: attributes that are merely missing, such as the enable
    // flags, are filled in silently.
    EXPECT_EQ(log.Messages().size(), 3);
}

TEST(DeviceStateStore, OnlyRememberedSettingsAreWrittenAndTheResetKeepsTheDropCartTrigger)
{
    DeviceStateStore store;
    CartHardware hardware;
    FakeCartOutput fan(7);
    hardware.outputs = {&fan};
    // A fan reported by the hardware is known to the store from here on, yet it is not active, and
    // only settings that were restored or set count as worth saving.
    EXPECT_TRUE(store.SetAccessoryPresent(fan.uuid, 7, true, &hardware));
    FakeCart cart;
    store.ApplyVectorDisplay(&cart, false);
    EXPECT_FALSE(store.HasStateToSave()) << "a fan seen and a display asked for are no remembered settings";
    EXPECT_EQ(SavedStoreChildren(store), "");

    LoadIntoStore(store, QStringLiteral(R"(<LobberState LobberTriggerType="1"/><PlumbetState PlumbetTriggerType="2"/>
        <TrundleFanState EUID="%1"/><TrundleVectorDisplayState EUID="%1"/>)").arg(kStoreIdA));
    EXPECT_EQ(QString::fromStdString(SavedStoreChildren(store)).count(QLatin1Char('\n')), 3) << "four children";
    // Launcher, fan and display are forgotten, while the drop-cart trigger keeps its type 2. The
    // saved element therefore shrinks from four children to one.
    store.Clear();
    EXPECT_TRUE(store.HasStateToSave());
    EXPECT_EQ(SavedStoreChildren(store),
              Lines({QStringLiteral("PlumbetState PlumbetTriggerDistance=0 PlumbetTriggerTime=0 PlumbetTriggerType=2")}));
}

TEST(DeviceStateStore, ReadingSendsTheSettingsToTheCartsInReachAndHoldsWhatItRestored)
{
    // The display cart is matched by its id, the launcher cart through its accessory of kind 2,
    // and the fan through the output list of the root. The fan with the id ending in cc is in none
    // of these lists.
    CartHardware hardware;
    FakeCart display;
    display.uuid = QUuid(kStoreIdA);
    FakeAccessory arrow(3);
    display.accessories = {&arrow};
    FakeCart launcherCart;
    launcherCart.variant = 2;
    FakeAccessory launcher(2);
    launcherCart.accessories = {&launcher};
    FakeCartOutput connectedFan(7);
    connectedFan.uuid = QUuid(kStoreIdB);
    hardware.interfaces = {&display, &launcherCart};
    hardware.outputs = {&connectedFan};

    DeviceStateStore store;
    // The sign attribute is given as 1 and the launcher type as 7, to show that 1 counts as true
    // and that 7 is not accepted.
    LoadIntoStore(store, QStringLiteral(R"(<TrundleVectorDisplayState EUID="%1" VectorDisplayMeasType="4"
            VectorDisplayRangeV="5" VectorDisplayChangeSign="1"/>
        <LobberState LobberTriggerType="7" LobberTriggerDistance="3" LobberTriggerTIme="1.5"/>
        <TrundleFanState EUID="%2" Thrust="40" EnableOnRecord="TRUE"/>
        <TrundleFanState EUID="{00000000-0000-0000-0000-0000000000cc}" Thrust="60"/>)")
                    .arg(kStoreIdA, kStoreIdB),
         &hardware);
    // The range of 5 becomes 0.5 in tenths, and the changed sign makes it -0.5.
    EXPECT_EQ(display.sent, QStringList{QStringLiteral("display 4 -0.5")}) << "kind 4 in tenths, reversed";
    EXPECT_EQ(arrow.asset.uses, 1u);
    EXPECT_EQ(launcherCart.sent, QStringList{QStringLiteral("trigger 2 1.5")})
        << "an unknown type keeps 0, which sends the time";
    EXPECT_EQ(launcher.asset.uses, 1u);
    EXPECT_EQ(connectedFan.amplitude, 40.0);
    // EnableOnRecord arrives at the output as mode 2; an output without the flag gets 0.
    EXPECT_EQ(connectedFan.mode, 2);
    EXPECT_EQ(connectedFan.asset.uses, 1u);
    EXPECT_EQ(store.Fans().size(), 2) << "the fan out of reach is remembered too";
    // A restored fan is active even when it is out of reach, so its thrust of 60 is saved again
    // and not lost.
    EXPECT_TRUE(store.Fans().value(QUuid(QStringLiteral("{00000000-0000-0000-0000-0000000000cc}"))).active);

    // A cart that connects later gets the launcher trigger and the display.
    FakeCart later;
    FakeAccessory laterLauncher(2);
    // The trigger is sent only to a cart that carries a launcher, so the first call leaves nothing
    // in its notes.
    store.ApplyLauncherTrigger(later);
    EXPECT_EQ(later.sent, QStringList()) << "no launcher on it";
    later.accessories = {&laterLauncher};
    store.ApplyLauncherTrigger(later);
    // This cart has a random id, so no stored display fits it: the defaults apply, kind 2 with
    // range 5, neither in tenths nor reversed.
    store.ApplyVectorDisplay(&later, true);
    EXPECT_EQ(later.sent, (QStringList{QStringLiteral("trigger 2 1.5"), QStringLiteral("display 2 5")}))
        << "its own display has the default setting";
    // Sending a trigger to a late cart does not hold its launcher; the holds seen above came from
    // reading the workbook.
    EXPECT_EQ(laterLauncher.asset.uses, 0u);
}

TEST(DeviceStateStore, ANewFanOrMotorGetsTheDefaultsOnceAndOtherOutputsAreNotAccessories)
{
    CartHardware hardware;
    FakeCartOutput motor(12);
    hardware.outputs = {&motor};
    DeviceStateStore store;
    // The type in the call decides, not the output behind the id: 8 is neither a fan nor a motor
    // and is refused, although the id belongs to a motor.
    EXPECT_FALSE(store.SetAccessoryPresent(motor.uuid, 8, true, &hardware));
    EXPECT_TRUE(store.Motors().isEmpty());
    // True means that the type was accepted, not that something was stored.
    EXPECT_TRUE(store.SetAccessoryPresent(motor.uuid, 12, false, &hardware));
    EXPECT_TRUE(store.Motors().isEmpty()) << "an absent report adds nothing";

    EXPECT_TRUE(store.SetAccessoryPresent(motor.uuid, 12, true, &hardware));
    EXPECT_EQ(motor.amplitude, 100.0);
    EXPECT_EQ(motor.mode, 0);
    // Changed behind the store's back, so that sending the defaults again would show as a jump
    // back to 100.
    motor.amplitude = 30.0;
    EXPECT_TRUE(store.SetAccessoryPresent(motor.uuid, 12, true, &hardware));
    EXPECT_EQ(motor.amplitude, 30.0) << "a known output keeps its thrust";
    // Being seen does not make the motor active, and the store takes no hold on it, unlike an
    // output restored from a workbook.
    EXPECT_FALSE(store.Motors().value(motor.uuid).active);
    EXPECT_EQ(motor.asset.uses, 0u);
}

TEST(DeviceStateStore, TheOldFanElementGoesToTheFirstFanInReachWhichIsLeftOff)
{
    CartHardware hardware;
    DeviceStateStore store;
    EXPECT_FALSE(store.ApplyLegacyFanState(QUuid(), 50.0, 2, &hardware)) << "no fan";

    // The motor cart stands first in the list, so taking the first cart or the first output
    // without a look at its kind would pick the motor.
    FakeCart motorCart;
    motorCart.variant = 4;
    FakeCartOutput motor(12);
    motorCart.outputs = {&motor};
    FakeCart fanCart;
    fanCart.variant = 1;
    FakeCartOutput fan(7);
    // Starts switched on, so that the switching off can be seen.
    fan.on = true;
    fanCart.outputs = {&fan};
    hardware.interfaces = {&motorCart, &fanCart};
    hardware.outputs = {&motor, &fan};

    // The null id is no obstacle here: the old element names no fan, and the store looks for one
    // itself.
    EXPECT_TRUE(store.ApplyLegacyFanState(QUuid(), 50.0, 2, &hardware));
    EXPECT_EQ(fan.amplitude, 50.0);
    EXPECT_EQ(fan.mode, 2);
    EXPECT_FALSE(fan.on);
    EXPECT_EQ(fan.asset.uses, 1u);
    // Still the starting value, so nothing was sent to the motor.
    EXPECT_EQ(motor.amplitude, -1.0);
    EXPECT_TRUE(store.ApplyLegacyFanState(QUuid(), 70.0, 0, &hardware));
    EXPECT_EQ(fan.asset.uses, 1u) << "held once";
    // The state is saved under the fan's own id and holds the values of the second call, thrust 70
    // and mode 0, which is written as a cleared enable flag.
    EXPECT_EQ(SavedStoreChildren(store), Lines({QStringLiteral("TrundleFanState EUID=%1 EnableOnRecord=FALSE Thrust=70")
                                                    .arg(fan.uuid.toString(QUuid::WithBraces))}));
    // Storing a fan state directly needs a real id; there is no search for a fan as with the old
    // element.
    EXPECT_FALSE(store.StoreFanState(QUuid(), 1.0, 0, &hardware));
}

TEST(DeviceStateStore, AccessoriesAreInReachWhileAttachedOrHeldAndFoundByVariantFirst)
{
    CartHardware hardware;
    FakeCart plain;
    FakeAccessory dropCart(5);
    plain.accessories = {&dropCart};
    FakeCart built;
    built.variant = 5;
    hardware.interfaces = {&plain, &built};
    DeviceStateStore store;

    // The second cart wins by its variant 5 although it carries no accessories and the first in
    // the list does carry one of that kind.
    EXPECT_EQ(CartAccessories::FindInterfaceForAccessoryKind(&hardware, 5), &built) << "the model variant first";
    EXPECT_EQ(CartAccessories::FindInterfaceForAccessoryKind(&hardware, 3), nullptr);
    hardware.interfaces = {&plain};
    // With no variant to match, the search falls back to the accessories the carts carry.
    EXPECT_EQ(CartAccessories::FindInterfaceForAccessoryKind(&hardware, 5), &plain);

    EXPECT_FALSE(store.IsAccessoryKindActive(5, &hardware)) << "present but neither attached nor held";
    dropCart.attached = true;
    EXPECT_TRUE(store.IsAccessoryKindActive(5, &hardware));
    dropCart.attached = false;
    // Acquiring raises the use count of the accessory, and that alone makes the kind active while
    // it is detached. For a kind the cart does not carry nothing is acquired and the call returns
    // false.
    EXPECT_TRUE(CartAccessories::AcquireAccessory(plain, 5));
    EXPECT_TRUE(store.IsAccessoryKindActive(5, &hardware));
    EXPECT_FALSE(store.IsAccessoryKindActive(2, &hardware)) << "another kind";
    EXPECT_FALSE(CartAccessories::AcquireAccessory(plain, 2));
}

}  // namespace

/*
 * Exercises a hardware manager on its own, with no interface added to it. Each test builds its own
 * QuarvoHardware, so state held per manager, such as the names and the configuration id, starts
 * fresh. The default id and the label texts outlive a manager, so the tests that set them put
 * empty values back at the end. Queries travel as records passed by reference: the manager presets
 * an answer, a subscriber may overwrite it, and what the record holds after the raise is the
 * result.
 */
#include <gtest/gtest.h>

#include "core/events/ZDelegate.h"
#include "hardware/manager/QuarvoHardware.h"

namespace {

// Answers the support queries with what the test sets, and notes the
// presets it saw.
class SupportAnswerer final : public ZEventHandlerHost {
public:
    // One object subscribes to both queries and gives the same answer to each. The delegates keep
    // its address, so the tests declare it after the manager and leave it in place.
    explicit SupportAnswerer(QuarvoHardware& hardware)
    {
        hardware.InterfaceSupportQuery.AddHandler(
            ZTwoArgDelegate<SupportAnswerer, SupportAnswerer, Drosk::IDrosk&, Drosk::InterfaceSupportQueryEventArgs&>(
                this, &SupportAnswerer::OnInterfaceQuery));
        hardware.SensorSupportQuery.AddHandler(
            ZTwoArgDelegate<SupportAnswerer, SupportAnswerer, Drosk::IDrosk&, Drosk::SensorSupportQueryEventArgs&>(
                this, &SupportAnswerer::OnSensorQuery));
    }

    void OnInterfaceQuery(Drosk::IDrosk&, Drosk::InterfaceSupportQueryEventArgs& query)
    {
        // The preset has to be read before the next line overwrites it, because the proposal and
        // the reply share one field.
        presetSeen = query.supported;
        query.supported = answer;
    }
    void OnSensorQuery(Drosk::IDrosk&, Drosk::SensorSupportQueryEventArgs& query)
    {
        presetSeen = query.supported;
        query.supported = answer;
    }

    bool answer = false;
    bool presetSeen = false;
};

TEST(QuarvoHardwareSupport, WithoutSubscribersOnlyTheBuiltInSensorInterfaceIsUnsupported)
{
    QuarvoHardware hardware;
    EXPECT_FALSE(hardware.IsInterfaceTypeSupported(23));
    // 22 and 24 are the direct neighbours of 23, so a rule that covered a range instead of the
    // single type would fail here.
    for (int type : {0, 1, 22, 24, 1029})
        EXPECT_TRUE(hardware.IsInterfaceTypeSupported(type)) << type;
    EXPECT_TRUE(hardware.IsSensorSupported(2041));
}

TEST(QuarvoHardwareSupport, TheLastSubscribersAnswerCounts)
{
    QuarvoHardware hardware;
    SupportAnswerer answerer(hardware);
    answerer.answer = true;
    // Type 23 is unsupported by default, so a true result also proves that the handler ran. The
    // false preset checked next is therefore a value it really saw.
    EXPECT_TRUE(hardware.IsInterfaceTypeSupported(23));
    EXPECT_FALSE(answerer.presetSeen);
    answerer.answer = false;
    EXPECT_FALSE(hardware.IsInterfaceTypeSupported(5));
    EXPECT_TRUE(answerer.presetSeen);
    EXPECT_FALSE(hardware.IsSensorSupported(100));
    EXPECT_TRUE(answerer.presetSeen);
}

TEST(QuarvoHardwareNames, TheNameListRemembersForgetsAndAnswersExactly)
{
    QuarvoHardware hardware;
    // The return value tells whether the name was already in the list, not whether the call
    // worked: false the first time, true for the repeat.
    EXPECT_FALSE(hardware.RememberName(QStringLiteral("Cart 1")));
    EXPECT_TRUE(hardware.RememberName(QStringLiteral("Cart 1")));
    EXPECT_FALSE(hardware.HasName(QStringLiteral("cart 1")));
    EXPECT_TRUE(hardware.HasName(QStringLiteral("Cart 1")));
    // Forgetting reports whether there was something to remove, so the second attempt below yields
    // false.
    EXPECT_TRUE(hardware.ForgetName(QStringLiteral("Cart 1")));
    EXPECT_FALSE(hardware.HasName(QStringLiteral("Cart 1")));
    EXPECT_FALSE(hardware.ForgetName(QStringLiteral("Cart 1")));
}

TEST(QuarvoHardwareIdentifiers, TheConfigurationIdIsTheManagersAndTheDefaultIsTheProcesss)
{
    const QUuid configuration = QUuid::createUuid();
    const QUuid defaultId = QUuid::createUuid();
    {
        // The inner scope destroys this manager before the next one is built. Whatever the second
        // manager still knows must then live outside both.
        QuarvoHardware hardware;
        EXPECT_TRUE(hardware.GetConfigurationId().isNull());
        EXPECT_TRUE(hardware.SetConfigurationId(configuration));
        EXPECT_EQ(hardware.GetConfigurationId(), configuration);
        EXPECT_TRUE(hardware.ClearConfigurationId());
        EXPECT_TRUE(hardware.GetConfigurationId().isNull());
        EXPECT_EQ(hardware.SetDefaultConfigurationId(defaultId), defaultId);
    }
    QuarvoHardware next;
    EXPECT_EQ(next.GetDefaultConfigurationId(), defaultId);
    // Later tests in the same process would otherwise start with this random id.
    next.SetDefaultConfigurationId(QUuid());
}

TEST(QuarvoHardwareLabels, TheFiveLabelTextsAreProcessWide)
{
    {
        QuarvoHardware hardware;
        EXPECT_EQ(hardware.SetLabelTextA(QStringLiteral("USB")), QStringLiteral("USB"));
        hardware.SetLabelTextB(QStringLiteral("No device"));
        hardware.SetLabelTextC(QStringLiteral("Port %1"));
        EXPECT_EQ(hardware.SetLabelTextD(QStringLiteral("Default")), QStringLiteral("Default"));
        EXPECT_EQ(hardware.SetLabelTextE(QStringLiteral("#%1")), QStringLiteral("#%1"));
    }
    QuarvoHardware next;
    EXPECT_EQ(next.GetLabelTextA(), QStringLiteral("USB"));
    EXPECT_EQ(next.GetLabelTextB(), QStringLiteral("No device"));
    EXPECT_EQ(next.GetLabelTextC(), QStringLiteral("Port %1"));
    // The loop calls the five setters through member pointers, which works only while they share
    // one signature. Clearing the texts keeps them from reaching later tests.
    for (auto set : {&QuarvoHardware::SetLabelTextA, &QuarvoHardware::SetLabelTextB, &QuarvoHardware::SetLabelTextC,
                     &QuarvoHardware::SetLabelTextD, &QuarvoHardware::SetLabelTextE})
        (next.*set)(QString());
}

TEST(QuarvoHardwareTypes, TheStandardTypesAreTheSensorBusAndWirelessFamilies)
{
    // Together the two lists name each number from 0 to 31 once, so a shifted boundary shows up.
    // 1023 and 1280 sit just outside the block that the list samples at 1024, 1029 and 1279.
    const int standard[] = {3, 4, 5, 6, 7, 8, 13, 16, 17, 18, 21, 22, 25, 26, 28, 29, 30, 1024, 1029, 1279};
    const int other[] = {-1, 0, 1, 2, 9, 10, 11, 12, 14, 15, 19, 20, 23, 24, 27, 31, 1023, 1280};
    for (int type : standard)
        EXPECT_TRUE(QuarvoHardware::IsStandardType(type)) << type;
    for (int type : other)
        EXPECT_FALSE(QuarvoHardware::IsStandardType(type)) << type;
    // No interface has decided the hardware family yet.
    QuarvoHardware hardware;
    EXPECT_FALSE(hardware.IsStandardHardwareType());
}

TEST(QuarvoHardwareFlags, OwnAnswersNeedNoHardware)
{
    QuarvoHardware hardware;
    EXPECT_EQ(Drosk::IDrosk::Current(), &hardware);
    EXPECT_EQ(hardware.QueryReserved(), 0);
    EXPECT_FALSE(hardware.GetAuxiliaryFlag());
    hardware.SetAuxiliaryFlag(true);
    EXPECT_TRUE(hardware.GetAuxiliaryFlag());
    // The list starts with two entries to show that the call empties it and doesn't merely add
    // nothing.
    QVector<int> ids{1, 2};
    hardware.GetBuiltInSensorIds(ids);
    EXPECT_TRUE(ids.isEmpty());
    EXPECT_FALSE(hardware.RestoreStashedUsbDevices());
}

TEST(QuarvoHardwareDerivatives, TheManagerKeepsOneSetAndCopiesAllThreeValuesIntoIt)
{
    QuarvoHardware hardware;
    // The pointer stays the same between calls, so a caller may hold on to it. The copy below
    // writes into that same object, and the pointer taken here then reads 3 and 9 in place of 0
    // and 5.
    IDerivativeSettings* kept = hardware.GetDerivativeSettings();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept, hardware.GetDerivativeSettings());
    EXPECT_EQ(kept->GetAlgorithm(), 0);
    EXPECT_EQ(kept->GetSpan(), 5);

    ZDerivativeSettings source;
    source.SetAlgorithm(3);
    source.SetSpan(9);
    source.SetAdaptive(true);
    EXPECT_EQ(hardware.CopyDerivativeSettings(source), 0);
    EXPECT_EQ(kept->GetAlgorithm(), 3);
    EXPECT_EQ(kept->GetSpan(), 9);
    EXPECT_TRUE(kept->IsAdaptive());
}

TEST(DroskQueryRecords, ARaiseWithoutSubscribersLeavesThePresets)
{
    QuarvoHardware hardware;
    // The null arguments reach no handler, since nobody subscribes in this test. What is checked
    // is the answer each record's constructor sets, which the manager falls back on when nobody
    // replies.
    Drosk::ConnectAndHarvestDataQueryEventArgs harvest(nullptr);
    hardware.ConnectAndHarvestDataQuery.Raise(hardware, harvest);
    EXPECT_TRUE(harvest.connect);
    EXPECT_FALSE(harvest.harvest);
    Drosk::InterfaceMatchQueryEventArgs match(1029, 1, QStringLiteral("Cart"), {}, false);
    hardware.InterfaceMatchQuery.Raise(hardware, match);
    // An index of -1 lies outside any list, so without a subscriber no candidate counts as chosen.
    EXPECT_EQ(match.chosenIndex, -1);
    Drosk::DownloadLoggedDataQueryArgs download;
    hardware.DownloadLoggedDataQuery.Raise(hardware, download);
    // One check covers three flags: it passes only if all of them are false.
    EXPECT_FALSE(download.accept || download.option || download.third);
    Drosk::HarvestDataProgressEventArgs progress(nullptr, 50);
    hardware.HarvestDataProgress.Raise(hardware, progress);
    EXPECT_FALSE(progress.cancel);
    Drosk::AccessoryQueryEventArgs accessory(nullptr, 7);
    hardware.AccessoryQuery.Raise(hardware, accessory);
    EXPECT_TRUE(accessory.answer);
    Drosk::OutputQueryEventArgs output(nullptr, false, nullptr);
    hardware.OutputQuery.Raise(hardware, output);
    EXPECT_TRUE(output.answer);
    Drosk::InterfaceQueryEventArgs keep(nullptr);
    hardware.InterfaceKeepQuery.Raise(hardware, keep);
    EXPECT_TRUE(keep.answer);
}

}  // namespace

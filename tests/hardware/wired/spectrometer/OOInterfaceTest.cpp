/*
 * Tests the spectrometer interface against a simulated device, outside of running acquisition:
 * attaching and its calibration data, settings, dark and reference spectra, the automatic
 * integration time, the cache file and the keep-alive. Settings are stored in the interface and
 * sent to the device, and attaching sends the stored ones again, so many tests compare the
 * interface's getters with the device's log. Dark and reference spectra belong to one device: they
 * outlive a detach, are saved in a file named in the settings, and are dropped when another serial
 * number is attached.
 */
#include "hardware/wired/spectrometer/OOInterface.h"
#include "hardware/wired/spectrometer/SpectrometerCacheFile.h"
#include "hardware/wired/spectrometer/SpectrometerRig.h"

#include "core/files/ApplicationFolders.h"
#include "core/threads/ProgressCancelException.h"
#include "core/threads/ProgressTask.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "support/LogCapture.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QtEndian>
#include <QtXml/QDomDocument>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using SpectrometerTestSupport::SpectrometerOnBus;
using SpectrometerTestSupport::SpectrometerRig;

QVector<double> Constant(int n, double value)
{
    return QVector<double>(n, value);
}

TEST(OOInterface, OneSpectrometerChannelThatGetsTheSpectrometerSensor)
{
    SpectrometerRig rig;
    OOInterface& interface = *rig.interface;
    EXPECT_EQ(interface.GetType(), 20);
    ASSERT_EQ(interface.GetChannelList().size(), 1u);
    QuarvoInterfaceChannel* channel = interface.GetChannel(0);
    EXPECT_EQ(channel->GetName(), QStringLiteral("Spectrometer"));
    EXPECT_EQ(channel->GetKind(), 2);
    EXPECT_FALSE(interface.IsConnected());
    EXPECT_EQ(interface.GetSpectrometerSettings(), static_cast<Drosk::ISpectrometerSettings*>(&interface));

    ASSERT_TRUE(rig.AttachAndAddSensor());
    EXPECT_TRUE(interface.IsConnected());
    EXPECT_EQ(channel->GetSensor()->GetId(), 3001);
    EXPECT_EQ(interface.GetUsbDriver(), rig.spectrometer->driver.get());
    EXPECT_EQ(interface.GetHardwareSerialNumber(), QStringLiteral("SIM0001"));
    // Polling again with the same device attached adds no second sensor, so the manager still has
    // a single entry.
    interface.PollForConnections();
    EXPECT_EQ(rig.manager.Entries(QStringLiteral("SensorAdded")).size(), 1);

    // Passing null detaches the device, which counts as success.
    EXPECT_TRUE(interface.AttachUsbDriver(nullptr));
    EXPECT_FALSE(interface.IsConnected());
}

TEST(OOInterface, AttachingReadsTheCalibrationOfEachFamilyAndSendsTheStoredState)
{
    // One product id for each family; the calibration is read differently but must give the same
    // scale, 0.25 nm a pixel from 400 nm.
    for (int productId : {0x0020, 0x1022, 0x8866}) {
        SpectrometerRig rig(productId);
        OOInterface& interface = *rig.interface;
        // No device is attached yet, so the output can only be stored; it reaches the device with
        // the attach below.
        ASSERT_TRUE(interface.SetOutput(2, true));
        rig.spectrometer->device.ClearLog();
        ASSERT_TRUE(interface.AttachUsbDriver(rig.spectrometer->driver.get())) << productId;
        const QVector<double> wavelengths = interface.GetWavelengths();
        ASSERT_EQ(wavelengths.size(), rig.spectrometer->device.GetPixelCount());
        EXPECT_DOUBLE_EQ(wavelengths[0], 400.0);
        EXPECT_DOUBLE_EQ(wavelengths[400], 500.0);
        EXPECT_EQ(rig.spectrometer->device.IntegrationTimeUs(), 50000) << productId;
        if (productId != 0x8866) {
            EXPECT_TRUE(rig.spectrometer->device.OutputState(2));
        }
        // 500 nm is pixel 400.
        EXPECT_EQ(interface.GetSelectedPixel(), 400);
        EXPECT_EQ(interface.GetBlackbodyCurve().size(), wavelengths.size());
    }
}

TEST(OOInterface, TheOwnSpectrometerIsLimitedTo380To950Nanometres)
{
    SpectrometerRig rig(0x0020);
    OOInterface& interface = *rig.interface;
    ASSERT_TRUE(interface.AttachUsbDriver(rig.spectrometer->driver.get()));
    int first = 0;
    int last = 0;
    interface.GetValidPixelRange(first, last);
    EXPECT_EQ(first, 0);      // 400 nm and up: nothing below 380 nm
    EXPECT_EQ(last, 2201);    // 950.25 nm
    // A wavelength outside the valid range is refused, and the selection stays at pixel 400
    // instead of moving to the nearest end.
    EXPECT_FALSE(interface.SetWavelength(960.0));
    EXPECT_EQ(interface.GetSelectedPixel(), 400);
    EXPECT_TRUE(interface.SetWavelength(600.1));
    // (600.1 - 400) / 0.25 = 800.4, so pixel 800 is taken. The wavelength keeps the value that was
    // asked for, not the 600.0 nm of that pixel.
    EXPECT_EQ(interface.GetSelectedPixel(), 800);
    EXPECT_DOUBLE_EQ(interface.GetWavelength(), 600.1);
}

TEST(OOInterface, ABadCalibrationBlockFailsTheAttach)
{
    SpectrometerRig rig(0x0020);
    // A block with a single coefficient, which is too few for a wavelength scale; the attach fails
    // as a whole and the log gives the count found.
    rig.spectrometer->device.SetCalibrationBlock(SimulatedDevices::SpectrometerCalibrations::MakerBlock({400.0}));
    TestSupport::LogCapture log;
    EXPECT_FALSE(rig.interface->AttachUsbDriver(rig.spectrometer->driver.get()));
    EXPECT_EQ(log.Count(QStringLiteral("Invalid calibration coefficient data: sig=ca1da4a, type=3, cnt=1")), 1);
}

TEST(OOInterface, SettingsAreClampedStoredAndSent)
{
    SpectrometerRig rig(0x0020);
    OOInterface& interface = *rig.interface;
    ASSERT_TRUE(interface.AttachUsbDriver(rig.spectrometer->driver.get()));
    struct ScansCase {
        int asked;
        int stored;
    };
    // Scans are limited to 1 .. 25 and the call still succeeds, so callers have to read back what
    // was stored.
    for (const ScansCase& c : {ScansCase{0, 1}, ScansCase{40, 25}, ScansCase{7, 7}, ScansCase{-3, 1}}) {
        EXPECT_TRUE(interface.SetScansToAverage(c.asked));
        EXPECT_EQ(interface.GetScansToAverage(), c.stored) << c.asked;
    }
    EXPECT_FALSE(interface.GetOutput(8));
    EXPECT_FALSE(interface.GetOutput(-1));
    EXPECT_FALSE(interface.SetOutput(8, true));
    // Smoothing is not clamped like the scans: an unsupported value is refused, and 0 is an
    // accepted value.
    EXPECT_FALSE(interface.SetSmoothing(3));
    EXPECT_TRUE(interface.SetSmoothing(7));
    EXPECT_TRUE(interface.SetSmoothing(0));
    EXPECT_EQ(interface.GetSmoothing(), 0);

    rig.spectrometer->device.ClearLog();
    EXPECT_TRUE(interface.SetControl32(5));
    EXPECT_TRUE(interface.SetIndexedControl(3, 11));
    // Index 8 is out of range and must leave no trace: the log compared below has one entry for
    // each accepted change and none for this call.
    EXPECT_FALSE(interface.SetIndexedControl(8, 11));
    EXPECT_TRUE(interface.SetOutput(1, true));
    EXPECT_TRUE(interface.SetOutput(1, true));  // unchanged: not sent again
    EXPECT_EQ(rig.spectrometer->device.Log(), (QStringList{"out 20 v=5 i=0", "out 22 v=11 i=3", "out 03 v=1 i=1"}));

    // The integration time waits for the next scan; applying sends it now.
    EXPECT_TRUE(interface.SetIntegrationTime(80000));
    EXPECT_EQ(rig.spectrometer->device.IntegrationTimeUs(), 50000);
    EXPECT_TRUE(interface.ApplyIntegrationTime(90000));
    EXPECT_EQ(rig.spectrometer->device.IntegrationTimeUs(), 90000);

    EXPECT_TRUE(interface.SetBandwidth(1.0));
    // A width of 1.0 nm is four pixels, so two on either side of the selected one.
    EXPECT_EQ(interface.GetBandwidthHalfWidth(), 2);  // 0.25 nm a pixel
    EXPECT_TRUE(interface.SetBandwidth(0));
    EXPECT_EQ(interface.GetBandwidthHalfWidth(), 0);
    // A value that is not a number is refused before it could be turned into an integer; the
    // fraction of 2800.7 is cut off, not rounded.
    EXPECT_FALSE(interface.SetLampTemperature(std::nan("")));
    EXPECT_TRUE(interface.SetLampTemperature(2800.7));
    EXPECT_EQ(interface.GetLampTemperature(), 2800);
}

TEST(OOInterface, DarkAndReferenceAreTheThirdReadAfterAPause)
{
    SpectrometerRig rig(0x0020);
    OOInterface& interface = *rig.interface;
    ASSERT_TRUE(interface.AttachUsbDriver(rig.spectrometer->driver.get()));
    // Counted from here, so spectra served before this point do not matter.
    const int served = rig.spectrometer->device.SpectraServed();
    // Lets the first two of the three reads fail. TakeDark succeeds all the same, as only the
    // third read decides.
    rig.spectrometer->device.FailSpectra(2);
    ASSERT_TRUE(interface.TakeDark());
    EXPECT_EQ(rig.spectrometer->device.SpectraServed(), served + 3);
    EXPECT_EQ(rig.pauses, std::vector<int>{500});
    EXPECT_TRUE(interface.HasDark());
    EXPECT_FALSE(interface.HasReference());
    const QVector<double> dark = interface.GetDarkSpectrum();
    ASSERT_EQ(dark.size(), 3694);
    // Pixel 1847 is the middle one of 3,694.
    EXPECT_NEAR(dark[1847], rig.spectrometer->device.PercentAt(1847), 0.03);

    // A failed third read keeps what was there.
    rig.spectrometer->device.FailSpectra(3);
    // Three failures reach as far as the read that counts. They are used up by this call, so the
    // reference below succeeds.
    EXPECT_FALSE(interface.TakeDark());
    EXPECT_EQ(interface.GetDarkSpectrum(), dark);
    ASSERT_TRUE(interface.TakeReference());
    EXPECT_TRUE(interface.HasReference());
    EXPECT_TRUE(interface.ClearCalibration());
    EXPECT_FALSE(interface.HasDark());
    EXPECT_FALSE(interface.HasReference());
}

TEST(OOInterface, AnotherSerialNumberOrPixelCountEmptiesTheRestoredSpectra)
{
    SpectrometerRig rig(0x0020);
    OOInterface& interface = *rig.interface;
    ASSERT_TRUE(interface.AttachUsbDriver(rig.spectrometer->driver.get()));
    ASSERT_TRUE(interface.TakeDark());
    ASSERT_TRUE(interface.TakeReference());
    // Detaching does not drop the spectra; the comparison takes place at the next attach.
    ASSERT_TRUE(interface.AttachUsbDriver(nullptr));
    ASSERT_TRUE(interface.AttachUsbDriver(rig.spectrometer->driver.get()));
    EXPECT_TRUE(interface.HasDark());  // the same device

    rig.spectrometer->device.SetSerialNumber(QStringLiteral("OTHER"));
    // The serial number is read again at each attach, even when the same driver is attached
    // without a detach in between.
    ASSERT_TRUE(interface.AttachUsbDriver(rig.spectrometer->driver.get()));
    EXPECT_FALSE(interface.HasDark());
    EXPECT_FALSE(interface.HasReference());
    EXPECT_EQ(interface.GetHardwareSerialNumber(), QStringLiteral("OTHER"));
}

TEST(OOInterface, AutomaticIntegrationBisectsTenTimesTowardsSaturation)
{
    SpectrometerRig rig(0x0020);
    OOInterface& interface = *rig.interface;
    ASSERT_TRUE(interface.AttachUsbDriver(rig.spectrometer->driver.get()));
    // The brightest pixel reads 40 % at 100 ms: it saturates from 250 ms.
    rig.spectrometer->device.ClearLog();
    ASSERT_TRUE(interface.AutoSetIntegrationTime());
    const QStringList times = rig.spectrometer->device.Log().filter(QStringLiteral("out 02"));
    // One setting for the first measurement and one for each of the ten bisection steps.
    EXPECT_EQ(times.size(), 11);
    // In microseconds. Ten halvings leave 990 ms / 1,024, or about 0.97 ms, which the tolerance of
    // 1,000 covers.
    const int chosen = rig.spectrometer->device.IntegrationTimeUs();
    EXPECT_EQ(interface.GetIntegrationTime(), chosen);
    // 3 % below saturation is 242.5 ms; ten halvings of 990 ms land within 1 ms.
    EXPECT_NEAR(chosen, 242500, 1000);
    EXPECT_FALSE(interface.IsAcquiring());
}

TEST(OOInterface, AutomaticIntegrationFailsOnAFailedReadAndRestoresOnCancel)
{
    SpectrometerRig rig(0x0020);
    OOInterface& interface = *rig.interface;
    ASSERT_TRUE(interface.AttachUsbDriver(rig.spectrometer->driver.get()));
    // The very first measurement fails, and the call reports that by returning false; only
    // cancelling throws.
    rig.spectrometer->device.FailSpectra(1);
    EXPECT_FALSE(interface.AutoSetIntegrationTime());

    // Cancelled from the listener after the third step.
    class CancellingListener : public IProgressTaskListener {
    public:
        void TaskStarted(const ProgressTask&) override {}
        void TaskEnded(const ProgressTask&) override {}
        void TaskProgress(const ProgressTask& task) override
        {
            // Cancel does not throw here, inside the listener: the request takes effect in the
            // fourth step, after that step has set its integration time.
            if (task.done == 3)
                ProgressTask::Cancel();
        }
    } listener;
    ProgressTask::SetListener(&listener);
    rig.spectrometer->device.ClearLog();
    EXPECT_THROW(interface.AutoSetIntegrationTime(), ProgressCancelException);
    // The listener is a local object, so it has to be taken out again before the test ends and
    // leaves a dangling pointer behind.
    ProgressTask::SetListener(nullptr);
    // The first measurement and four steps; the fourth step threw.
    EXPECT_EQ(rig.spectrometer->device.Log().filter(QStringLiteral("out 02")).size(), 5);
    EXPECT_FALSE(interface.IsAcquiring());
}

// Saved and Element are the two directions: one lets the interface write its settings, the other
// builds such settings by hand, with a file name of the test's choice. Tests that load use a fresh
// interface where spectra from earlier steps would blur the result.
class SpectrometerCacheFileTest : public ::testing::Test {
protected:
    QString Saved(OOInterface& interface)
    {
        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("Interface"));
        document.appendChild(element);
        // Saving is more than filling the element: with both spectra present it also writes the
        // cache file and chooses its name.
        interface.SaveSettings(element);
        return document.toString();
    }
    QDomElement Element(const QString& fileName, const QString& serial)
    {
        // The document is held in a member so that it stays around while the caller uses the
        // returned element; the next call replaces it.
        m_document = QDomDocument();
        QDomElement element = m_document.createElement(QStringLiteral("Interface"));
        element.setAttribute(QStringLiteral("SerialNumber"), serial);
        QDomElement calibration = m_document.createElement(QStringLiteral("SpectrometerCal"));
        calibration.setAttribute(QStringLiteral("FileName"), fileName);
        element.appendChild(calibration);
        m_document.appendChild(element);
        return element;
    }
    QString DataPath(const QString& name) { return GetExperimentStagingSubfolder(StagingSubfolderKind::Data).filePath(name); }

    SpectrometerRig rig{0x1022};
    QDomDocument m_document;
};

TEST_F(SpectrometerCacheFileTest, SavedSpectraComeBackForTheSameDevice)
{
    OOInterface& interface = *rig.interface;
    ASSERT_TRUE(interface.AttachUsbDriver(rig.spectrometer->driver.get()));
    ASSERT_TRUE(interface.TakeDark());
    ASSERT_TRUE(interface.TakeReference());
    const QString xml = Saved(interface);
    const QString name = interface.GetCacheFileName();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^data/SpecCal_[0-9a-f]{8}_[0-9]+\\.tmp$")).match(name).hasMatch())
        << qPrintable(name);
    EXPECT_TRUE(xml.contains(QStringLiteral("<SpectrometerCal FileName=\"%1\"/>").arg(name))) << qPrintable(xml);
    EXPECT_TRUE(xml.contains(QStringLiteral("SerialNumber=\"SIM0001\"")));
    // Dropping the four letters of "data" leaves "/SpecCal_...", which is joined to the data
    // folder's path. Three spectra of 8-byte doubles take 24 bytes a pixel, and 8 more come in
    // front: 24 * 3840 + 8 = 92,168.
    EXPECT_EQ(QFile(GetExperimentStagingSubfolder(StagingSubfolderKind::Data).path() + name.mid(4)).size(),
              24 * 3840 + 8);

    std::unique_ptr<OOInterface> restored = rig.MakeInterface();
    QDomDocument document;
    document.setContent(xml);
    // The spectra are restored before a device is attached; the attach then keeps them because the
    // saved serial number is that of the device.
    restored->LoadSettings(document.documentElement());
    EXPECT_TRUE(restored->HasDark());
    EXPECT_TRUE(restored->HasReference());
    EXPECT_EQ(restored->GetDarkSpectrum(), interface.GetDarkSpectrum());
    ASSERT_TRUE(restored->AttachUsbDriver(rig.spectrometer->driver.get()));
    EXPECT_TRUE(restored->HasDark());
    EXPECT_EQ(restored->GetCacheFileName(), name);
}

TEST_F(SpectrometerCacheFileTest, OnlyWholeValidFilesRestoreSpectra)
{
    struct Case {
        int n;
        int bytesLess;
        quint32 magic;
        bool restores;
    };
    // A whole file of 2,048 pixels has 24 * 2048 + 8 = 49,160 bytes. Seven less leaves 49,153 and
    // still restores, eight less leaves exactly 49,152 and does not. The files for 1,000 and 5,000
    // pixels are complete but refused for their pixel count.
    const Case cases[] = {
        {2048, 0, SpectrometerCacheFile::Magic, true},
        {2048, 7, SpectrometerCacheFile::Magic, true},  // one byte over 24·n
        {2048, 8, SpectrometerCacheFile::Magic, false},
        {2048, 8 * 2048, SpectrometerCacheFile::Magic, false},
        {1000, 0, SpectrometerCacheFile::Magic, false},
        {5000, 0, SpectrometerCacheFile::Magic, false},
        {2048, 0, 0x469AC328, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        const QString name = QStringLiteral("case%1.tmp").arg(index++);
        ASSERT_TRUE(SpectrometerCacheFile::Write(DataPath(name), Constant(c.n, 1), Constant(c.n, 2),
                                                 Constant(c.n, 3)));
        QFile file(DataPath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // Replaces the first four bytes, where the file keeps its mark; in the cases with the
        // right mark this changes nothing.
        qToLittleEndian<quint32>(c.magic, bytes.data());
        bytes.chop(c.bytesLess);
        // Emptied before writing, as a shortened copy would otherwise leave the old bytes at the
        // end and the file at its full length.
        file.resize(0);
        file.seek(0);
        file.write(bytes);
        file.close();
        // A new interface for each case, so that spectra restored by an earlier case can't make a
        // later one look successful.
        std::unique_ptr<OOInterface> interface = rig.MakeInterface();
        interface->LoadSettings(Element(QStringLiteral("data/") + name, QStringLiteral("SIM0001")));
        EXPECT_EQ(interface->HasDark(), c.restores) << c.n << " " << c.bytesLess;
        EXPECT_EQ(interface->HasReference(), c.restores);
        if (c.restores) {
            // Also fixes the order of the arguments to Write: the reference comes first, the dark
            // second.
            EXPECT_EQ(interface->GetReferenceSpectrum(), Constant(c.n, 1));
            EXPECT_EQ(interface->GetDarkSpectrum(), Constant(c.n, 2));
        }
    }
}

TEST_F(SpectrometerCacheFileTest, ANameOutsideTheDataFolderIsIgnoredAndAFreshOneMade)
{
    const QString outside = QDir(rig.staging.path()).filePath(QStringLiteral("victim.txt"));
    {
        QFile victim(outside);
        ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
        victim.write("keep me");
    }
    OOInterface& interface = *rig.interface;
    // Three ways of leaving the data folder: climbing up from it, an absolute path, and a
    // different subfolder.
    for (const QString& name : {QStringLiteral("../victim.txt"), outside, QStringLiteral("images/x.tmp")}) {
        TestSupport::LogCapture log;
        interface.LoadSettings(Element(name, QStringLiteral("SIM0001")));
        EXPECT_TRUE(log.Contains(QStringLiteral("OOInterface::LoadSettings: cache file name"))) << qPrintable(name);
        EXPECT_TRUE(interface.GetCacheFileName().isEmpty());
    }
    ASSERT_TRUE(interface.AttachUsbDriver(rig.spectrometer->driver.get()));
    ASSERT_TRUE(interface.TakeDark());
    ASSERT_TRUE(interface.TakeReference());
    // Called for its effect: with the loaded name refused, saving has to make a new one inside the
    // data folder.
    Saved(interface);
    EXPECT_TRUE(interface.GetCacheFileName().startsWith(QStringLiteral("data/SpecCal_")));
    QFile victim(outside);
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    // The saved spectra must not have gone to the refused name, so the file still has its old
    // content.
    EXPECT_EQ(victim.readAll(), QByteArray("keep me"));
}

TEST_F(SpectrometerCacheFileTest, WithoutSpectraNoCalibrationElementIsSaved)
{
    OOInterface& interface = *rig.interface;
    ASSERT_TRUE(interface.AttachUsbDriver(rig.spectrometer->driver.get()));
    // A dark alone is not enough: the calibration element is saved only when the reference is
    // there as well.
    ASSERT_TRUE(interface.TakeDark());
    const QString xml = Saved(interface);
    EXPECT_FALSE(xml.contains(QStringLiteral("SpectrometerCal")));
    EXPECT_TRUE(xml.contains(QStringLiteral("SerialNumber=\"SIM0001\"")));
}

}  // namespace

namespace {

TEST(OOInterfaceKeepAlive, AWirelessLinkIsKeptBusyEveryTwoSeconds)
{
    // The last argument makes the link a wireless one; the cable rig further down leaves it at its
    // default.
    SpectrometerTestSupport::SpectrometerRig rig(0x0020, false, true);
    rig.clock.AdvanceMilliseconds(10000);
    ASSERT_TRUE(rig.AttachAndAddSensor());
    auto keepAlives = [&] { return rig.spectrometer->device.Log().filter(QStringLiteral("in 05 v=1 ")).size(); };
    // Attaching may already have asked the same, so the checks compare with the count at this
    // point.
    const int before = int(keepAlives());
    rig.interface->PollForConnections();
    // The interval is tested at its edge: polls at 0 and 1,999 ms after the attach ask nothing,
    // the one at 2,000 ms asks once.
    rig.clock.AdvanceMilliseconds(1999);
    rig.interface->PollForConnections();
    EXPECT_EQ(keepAlives(), before);
    rig.clock.AdvanceMilliseconds(1);
    rig.interface->PollForConnections();
    EXPECT_EQ(keepAlives(), before + 1);

    // Over a cable nothing is asked.
    SpectrometerTestSupport::SpectrometerRig cable(0x0020);
    ASSERT_TRUE(cable.AttachAndAddSensor());
    // More than two intervals pass, so a keep-alive would be due here if a cable needed one.
    cable.clock.AdvanceMilliseconds(5000);
    cable.spectrometer->device.ClearLog();
    cable.interface->PollForConnections();
    EXPECT_TRUE(cable.spectrometer->device.Log().isEmpty());
}

}  // namespace

/*
 * Labels the registered interfaces and colours the carts. AssignInterfaceLetters sorts
 * m_interfaces into plain, red and blue lists, labels the plain ones itself and hands the cart
 * lists to ApplyTrundleQualifiers; RefreshTrundleQualifiers redoes the carts alone. Both paths end
 * in RenameInterface, which stores the label and then raises the events that let listeners update.
 * AssignTrundleColours stands apart: it sets preferred colours and leaves labels as they are.
 */
#include "hardware/manager/QuarvoHardware.h"

#include <QtCore/QDebug>

#include "hardware/manager/ZHWResourceInfo.h"
#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/sensors/QuarvoOutput.h"
#include "hardware/sensors/QuarvoSensor.h"

namespace {

constexpr int kOnBoardInterfaceType = 23;
constexpr int kCartInterfaceType = 1029;
constexpr int kRedCartSubtype = 1;
constexpr int kBlueCartSubtype = 2;
constexpr quint32 kRedCartColour = 0xFFFF0000u;
constexpr quint32 kBlueCartColour = 0xFF0000FFu;

// Virtual and helper interfaces never carry a letter.
bool IsNeverLettered(int type)
{
    switch (type) {
    case 0: case 1: case 2: case 11: case 12: case 14: case 15:
        return true;
    default:
        return false;
    }
}

bool IsWirelessSensorLabelType(int type)
{
    return type >= 1024 && type <= 1279;
}

// "A" ... "Z", then "AA", "AB" ... "AZ", "BA" ...
QString InterfaceLetters(int k)
{
    // k counts from zero: 25 gives "Z", 26 gives 26 / 26 - 1 = 0 and 26 % 26 = 0, so "AA", and 52
    // gives "BA". Two letters last up to k = 701, which is "ZZ".
    if (k < 26)
        return QString(QChar('A' + k));
    return QString(QChar('A' + k / 26 - 1)) + QChar('A' + k % 26);
}

bool HasSensors(const QuarvoInterface& interface)
{
    // The list can hold null entries, so a non-empty list does not yet prove that there is a
    // sensor.
    std::vector<QuarvoSensor*> sensors;
    interface.GetSensors(sensors);
    for (const QuarvoSensor* sensor : sensors)
        if (sensor != nullptr)
            return true;
    return false;
}

}  // namespace

void QuarvoHardware::AssignInterfaceLetters(int mode, bool force)
{
    QVector<QuarvoInterface*> plain;
    QVector<QuarvoInterface*> red;
    QVector<QuarvoInterface*> blue;
    for (QuarvoInterface* interface : std::as_const(m_interfaces)) {
        const int type = interface->GetType();
        if (IsNeverLettered(type))
            continue;
        // Without a sensor the on-board interface joins no list, so it neither takes a letter nor
        // makes a lone interface count as one of several.
        if (type == kOnBoardInterfaceType) {
            if (HasSensors(*interface))
                plain.append(interface);
        } else if (type == kCartInterfaceType) {
            // A cart that takes no part in matching is left out of the count as well as the
            // labelling. Every subtype other than red goes to the blue list here.
            if (interface->TakesPartInMatching())
                (interface->GetSubType() == kRedCartSubtype ? red : blue).append(interface);
        } else {
            plain.append(interface);
        }
    }
    // Without force, a label that already fits is skipped, which spares listeners the events
    // RenameInterface would raise.
    auto relabel = [this, force](QuarvoInterface* interface, const QString& label) {
        if (force || interface->GetLabel() != label)
            RenameInterface(interface, label);
    };
    // Carts count too: one plain interface beside one cart is already "several", although only one
    // plain interface is there to be labelled.
    const bool several = red.size() + blue.size() + plain.size() > 1;
    int count = 0;
    for (auto entry = plain.begin(); entry != plain.end();) {
        QuarvoInterface* interface = *entry;
        const bool named = IsWirelessSensorLabelType(interface->GetType()) && !interface->GetDeviceName().isEmpty();
        // Wireless interfaces with a device name leave the list, so the letters close up: of three
        // plain interfaces with the second one named, the first becomes "A" and the third "B". A
        // lone named one in mode 1 is also taken out, but keeps its present label.
        if ((several || mode == 1) && named) {
            if (several)
                relabel(interface, interface->GetDeviceName());
            entry = plain.erase(entry);
            continue;
        }
        // When there is just one interface and the mode is not 1, count stays 0 and its label is
        // not touched.
        if (several || mode == 1)
            ++count;
        ++entry;
    }
    if (count > 1) {
        for (int k = 0; k < plain.size(); ++k)
            relabel(plain[k], InterfaceLetters(k));
    } else if ((mode == 1 || mode == 2) && count == 1) {
        // A count of 1 means that exactly one entry is left in the list, so front() has an
        // element. With nothing to tell it apart from, it loses its letter.
        relabel(plain.front(), QString());
    }
    if (!red.isEmpty() || !blue.isEmpty()) {
        // Two carts of one colour switch both colours to numbers or device names; the colour word
        // is used only while each colour has at most one cart.
        const bool severalCarts = red.size() > 1 || blue.size() > 1;
        ApplyTrundleQualifiers(red, severalCarts);
        ApplyTrundleQualifiers(blue, severalCarts);
    }
}

void QuarvoHardware::ApplyTrundleQualifiers(const QVector<QuarvoInterface*>& carts, bool several)
{
    if (carts.isEmpty())
        return;
    QString qualifier;
    if (!several && carts.size() == 1) {
        const QString tag = carts.front()->GetSubType() == kRedCartSubtype ? QStringLiteral("TrundleRedQualifier")
                                                                            : QStringLiteral("TrundleBlueQualifier");
        qualifier = ZHWResourceInfo::Instance().TranslateInterfaceString(tag);
        qDebug().noquote() << QStringLiteral("Trying to localize tag %1 yielded %2").arg(tag, qualifier);
    }
    // Numbering starts afresh in each call, so red and blue both begin at 1. A cart with a device
    // name uses up no number: unnamed, named, unnamed gives "1", the name, "2".
    int number = 1;
    for (QuarvoInterface* cart : carts) {
        if (!several) {
            RenameInterface(cart, qualifier);
        } else if (!cart->GetDeviceName().isEmpty()) {
            RenameInterface(cart, cart->GetDeviceName());
        } else {
            RenameInterface(cart, QString::number(number++));
        }
    }
}

void QuarvoHardware::RefreshTrundleQualifiers()
{
    QVector<QuarvoInterface*> red;
    QVector<QuarvoInterface*> blue;
    for (QuarvoInterface* interface : std::as_const(m_interfaces))
        if (interface->GetType() == kCartInterfaceType)
            (interface->GetSubType() == kRedCartSubtype ? red : blue).append(interface);
    if (red.isEmpty() && blue.isEmpty())
        return;
    const bool several = red.size() > 1 || blue.size() > 1;
    ApplyTrundleQualifiers(red, several);
    ApplyTrundleQualifiers(blue, several);
}

bool QuarvoHardware::AssignTrundleColours(QuarvoInterface* interface)
{
    if (interface == nullptr || interface->GetType() != kCartInterfaceType)
        return false;
    QVector<QuarvoInterface*> red;
    QVector<QuarvoInterface*> blue;
    for (QuarvoInterface* cart : std::as_const(m_interfaces)) {
        if (cart->GetType() != kCartInterfaceType)
            continue;
        if (cart->GetSubType() == kRedCartSubtype)
            red.append(cart);
        else if (cart->GetSubType() == kBlueCartSubtype)
            blue.append(cart);
    }
    // Colours matter only when both kinds are present; with one kind alone, preferred colours stay
    // as they were.
    if (red.isEmpty() || blue.isEmpty())
        return false;
    if (red.contains(interface)) {
        // While there was no red cart, this method left early for the blue ones, so the only red
        // cart brings their colour along. With a second red cart, just that cart is coloured.
        if (red.size() == 1)
            for (QuarvoInterface* cart : std::as_const(blue))
                cart->SetPreferredColor(kBlueCartColour);
        interface->SetPreferredColor(kRedCartColour);
    } else if (blue.contains(interface)) {
        if (blue.size() == 1)
            for (QuarvoInterface* cart : std::as_const(red))
                cart->SetPreferredColor(kRedCartColour);
        interface->SetPreferredColor(kBlueCartColour);
    }
    return false;
}

void QuarvoHardware::RenameInterface(QuarvoInterface* interface, const QString& label)
{
    // The label is stored before any event goes out, so a handler that reads it back gets the new
    // one.
    interface->SetLabel(label);
    std::vector<QuarvoSensor*> sensors;
    interface->GetSensors(sensors);
    for (QuarvoSensor* sensor : sensors) {
        if (sensor == nullptr)
            continue;
        Drosk::SensorEventArgs renamed(sensor);
        SensorNameChanged.Raise(*this, renamed);
    }
    for (QuarvoOutput* output : OutputsOf(*interface)) {
        Drosk::OutputChangedEventArgs announced(interface, output->IsEnabled());
        OutputAnnounced.Raise(*output, announced);
    }
    // Mode 0 is not announced, and without handlers the arguments are not even built.
    if (const int mode = interface->GetMode(); mode != 0 && AccessoryModeAnnounced.HandlerCount() > 0) {
        Drosk::AccessoryChangedEventArgs announced(interface, mode);
        AccessoryModeAnnounced.Raise(*this, announced);
    }
}

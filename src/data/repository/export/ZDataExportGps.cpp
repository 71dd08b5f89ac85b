/*
 * Exports the GPS tracks of the measurements as one GPX or KML document. WriteGpsDocument writes
 * the frame and leaves the body to WriteGpxTracks or WriteKmlFolders, which both pass a per-track
 * writer to ForEachGpsTrack. That method has PrepareGpsBundles build and update the bundles, calls
 * the writer for those with a position, and then releases them all. FindGpsInputs decides which
 * columns hold latitude, longitude, altitude and time. The writers read points through
 * CoordinateAt, whose empty result makes them skip a row without latitude or longitude.
 */
#include "data/repository/export/ZDataExport.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>

#include "core/files/ApplicationFolders.h"
#include "core/text/ZLocaleSettings.h"
#include "core/text/ZNumberFormatter.h"
#include "data/bundles/base/IBundleDetail.h"
#include "data/bundles/base/IDataBundle.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/inputs/ZDataInput.h"
#include "data/measurements/sensor/ISensorMeasurement.h"
#include "data/repository/ZDataRepository.h"
#include "data/repository/export/ZExportTextConstants.h"
#include "data/repository/export/ZExportTextOutput.h"
#include "data/repository/export/ZExportXmlText.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Six decimals of a degree resolve about 0.11 m along a meridian.
constexpr int kGpxDecimals = 6;
// For a longitude of three whole digits, 14 decimals make 17 significant digits, about all that a
// double can hold.
constexpr int kKmlDecimals = 14;
// Generic types of the GPS columns.
constexpr int kTimeType = 1;
// A generic type alone does not make a column a coordinate: GpsRoleOf also wants a listed sensor
// and that sensor's own measurement number.
constexpr int kLatitudeType = 49;
constexpr int kLongitudeType = 51;
constexpr int kAltitudeType = 12;
// Left out of a point's description.
constexpr int kHiddenTypeA = 50;
constexpr int kHiddenTypeB = 52;
// The two GPS position sensors and their measurement numbers for
// latitude, longitude and altitude.
struct GpsSensor {
    // Compared with the hardware sensor's id; the three numbers below are compared with the
    // hardware measurement's id.
    int sensor;
    int latitude;
    int longitude;
    int altitude;
};
// Values follow the field order: sensor 237 gives latitude as measurement 0, longitude as 1 and
// altitude as 4. GpsRoleOf loops over this table, so a further sensor needs only another row.
constexpr GpsSensor kGpsSensors[] = {{237, 0, 1, 4}, {2038, 5, 6, 7}};

// Placeholders: the documents name this program's own author and icon, not
// anyone else's.
const char* const kAuthorBlock =
    "\t<author>Kelvane</author>\r"
    "\t<url>https://kelvane.example/</url><urlname>Kelvane</urlname>\r"
    "\t<email>support@kelvane.example</email>\r";
const char* const kIconAddress = "https://kelvane.example/icons/waypoint.png";

const char* const kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

QString Escaped(const QString& text)
{
    return ZExportXmlText::Escaped(text);
}

// Which role the column plays: 0 latitude, 1 longitude, 2 altitude, -1 none.
int GpsRoleOf(ZData::IDataSource& source)
{
    if (source.GetDataSourceType() != ZDataSourceType::SensorMeasurement)
        return -1;
    auto* sensor = dynamic_cast<ZData::ISensorMeasurement*>(&source);
    // A column whose sensor or measurement description is missing gets no role; both pointers are
    // used right below.
    if (sensor == nullptr || sensor->GetHardwareSensor() == nullptr || sensor->GetHardwareMeasurement() == nullptr)
        return -1;
    const int sensorId = sensor->GetHardwareSensor()->GetId();
    const int measurementId = sensor->GetHardwareMeasurement()->GetId();
    const int genericType = source.GetGenericType();
    // Type and measurement number must both fit the same table row. Sensor 2038 with type 51 and
    // measurement 6 gives 1 (longitude); with type 51 and measurement 1 it gives -1, because 1 is
    // the longitude number of sensor 237 only.
    for (const GpsSensor& gps : kGpsSensors) {
        if (gps.sensor != sensorId)
            continue;
        if (genericType == kLatitudeType && measurementId == gps.latitude)
            return 0;
        if (genericType == kLongitudeType && measurementId == gps.longitude)
            return 1;
        if (genericType == kAltitudeType && measurementId == gps.altitude)
            return 2;
    }
    return -1;
}

// The rows a track writes: the longest input's count, at most rowLimit.
int TrackRowCount(ZData::IDataBundle& bundle, unsigned rowLimit)
{
    int rows = 0;
    const int count = bundle.GetInputCount();
    for (int i = 0; i < count; ++i)
        rows = std::max(rows, bundle.GetInputSampleCount(i));
    // rows starts at 0 and only grows, so the conversion to unsigned cannot wrap. With 500 rows, a
    // limit of 100 gives 100 and a limit of 1000 gives 500.
    return static_cast<int>(std::min<unsigned>(rows, rowLimit));
}

}  // namespace

// Maps columns to roles in one pass over the inputs. A later match replaces an earlier one until
// all four roles are filled; a role without a column keeps its initial value, and callers take a
// negative index as not found.
ZDataExport::GpsInputs ZDataExport::FindGpsInputs(ZData::IDataBundle& bundle)
{
    GpsInputs gps;
    const int count = bundle.GetInputCount();
    for (int i = 0; i < count; ++i) {
        if (gps.time >= 0 && gps.latitude >= 0 && gps.longitude >= 0 && gps.altitude >= 0)
            break;
        ZData::IDataSource* source = bundle.GetInputDataSource(i);
        if (source == nullptr)
            continue;
        // Time is recognised by generic type alone, whatever the source, while the other three
        // roles go through the sensor check.
        if (source->GetGenericType() == kTimeType)
            gps.time = i;
        switch (GpsRoleOf(*source)) {
        case 0:
            gps.latitude = i;
            break;
        case 1:
            gps.longitude = i;
            break;
        case 2:
            gps.altitude = i;
            break;
        default:
            break;
        }
    }
    return gps;
}

// Fixes the decimals that the column's own formatter uses. CoordinateAt does not depend on this,
// since it passes its decimals on directly. A negative input, such as a missing altitude, is
// ignored, so callers need not test for it.
void ZDataExport::SetCoordinateDecimals(ZData::IDataBundle& bundle, int input, int decimals)
{
    ZDataRepository* repository = Repository();
    if (input < 0 || repository == nullptr)
        return;
    IBundleDetail* detail = repository->GetBundleDetail(&bundle);
    ZDataInput* target = detail != nullptr ? detail->GetInput(input) : nullptr;
    if (target == nullptr)
        return;
    // Starts from the formatter now in effect, so settings other than decimals and output mode
    // carry over.
    ZNumberFormatter formatter = target->GetEffectiveNumberFormatter(-1);
    formatter.SetFixedDecimals(decimals);
    formatter.SetOutputFormatMode(1);
    target->SetNumberFormatter(formatter, false);
}

QString ZDataExport::InputDataSetName(ZData::IDataBundle& bundle, int input)
{
    ZData::IDataRead* upstream = bundle.GetInputUpstream(input);
    ZData::IDataInfo* dataSet = upstream != nullptr ? upstream->GetDataInfo() : nullptr;
    return dataSet != nullptr ? dataSet->GetName() : QString();
}

// Returns an empty string when the column is absent, the read fails or the cell holds no real
// number. Callers rely on this to tell a missing coordinate from one that is 0.
QString ZDataExport::CoordinateAt(ZData::IDataBundle& bundle, int input, int row, int decimals)
{
    if (input < 0)
        return QString();
    ZDataValue value;
    if (bundle.GetInputValue(input, row, value) != 0 || !value.IsPresentReal())
        return QString();
    // Uses the stored number, not the column's display text.
    return ZExportXmlText::CoordinateText(value.GetStoredValue(), decimals);
}

// Appends to text without clearing it, so the caller can put the opening tags in first. The result
// is the data set's name followed by one "label = value" pair per shown column.
void ZDataExport::WritePointDescription(QString& text, ZData::IDataBundle& bundle, int row,
                                        const QString& separator)
{
    // The heading comes from the first column's data set, whereas the track's name comes from the
    // latitude column's.
    ZExportXmlText::AppendEscaped(text, InputDataSetName(bundle, 0));
    text.append(separator);
    const bool rightToLeft = ZLocaleSettings::Instance().IsRightToLeft();
    ZStringDataValue value;
    const int count = bundle.GetInputCount();
    for (int i = 0; i < count; ++i) {
        ZData::IDataRead* upstream = bundle.GetInputUpstream(i);
        ZData::IDataSource* source = OwnerOf(upstream != nullptr ? upstream->GetDataInfo() : nullptr);
        // Latitude (49) and longitude (51) are not among the hidden types, so they are listed here
        // as well as in the point's coordinates.
        if (source == nullptr || source->GetGenericType() == kHiddenTypeA || source->GetGenericType() == kHiddenTypeB)
            continue;
        const QString label = LabelOf(*source);
        // A failed read still writes the pair, with an empty value, so the description keeps the
        // same labels from point to point.
        const QString cell = bundle.GetInputValueText(i, row, value) == 0 ? value.GetText() : QString();
        // In a right-to-left locale the pair is turned round and the value is appended before the
        // label.
        ZExportXmlText::AppendEscaped(text, rightToLeft ? cell : label);
        text.append(QLatin1String(" = "));
        ZExportXmlText::AppendEscaped(text, rightToLeft ? label : cell);
        if (i + 1 < count)
            text.append(separator);
    }
}

// The three-argument arg() fills all placeholders in one pass, so a percent sign in the title is
// not taken for a placeholder. Escaping comes last and covers the whole sentence, so callers
// insert the result as it is.
QString ZDataExport::DocumentDescription() const
{
    return Escaped(QStringLiteral("%1 %2, %3")
                       .arg(GetAppName(), DocumentTexts().ExportTitle,
                            QDate::currentDate().toString(Qt::ISODate)));
}

// Returns false when there are no measurements or no bundles. The caller has to release the list
// in either case, including bundles without a position, which stay in it.
bool ZDataExport::PrepareGpsBundles(int kind, int mode, const QList<ZDataToken>& filter, unsigned rowLimit,
                                    QList<ZData::IDataBundle*>& bundles)
{
    QList<QUuid> euids;
    // The order matters: the first call fills euids, which the second one reads.
    if (IdentifyAllDataMeasurements(euids) == 0 || BuildExportBundles(euids, filter, mode, bundles) == 0)
        return false;
    const int decimals = kind == GpxKind ? kGpxDecimals : kKmlDecimals;
    for (ZData::IDataBundle* bundle : std::as_const(bundles)) {
        const GpsInputs gps = FindGpsInputs(*bundle);
        // Such a bundle is never updated. ForEachGpsTrack repeats this test before writing, so it
        // is not read either.
        if (!gps.HasPosition())
            continue;
        SetCoordinateDecimals(*bundle, gps.latitude, decimals);
        SetCoordinateDecimals(*bundle, gps.longitude, decimals);
        SetCoordinateDecimals(*bundle, gps.altitude, decimals);
        bundle->UpdateData(static_cast<int>(std::min<unsigned>(rowLimit, kUnlimitedRows)), false);
    }
    return true;
}

// Writes the closing tags even when no track could be prepared, so the elements stay balanced;
// only the return value tells the difference. Any kind other than GpxKind is written as KML.
bool ZDataExport::WriteGpsDocument(ZExportTextOutput& out, int kind, int mode)
{
    // XML allows nothing before its declaration, so this has to be the first write.
    out.Write(QString::fromLatin1(kXmlDeclaration));
    bool written = false;
    if (kind == GpxKind) {
        out.Write(QString::fromLatin1("<gpx xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" version=\"1.1\" "
                                "xmlns=\"http://www.topografix.com/GPX/1/1\">\n"));
        out.Write(QString::fromLatin1(kAuthorBlock));
        out.Write(QStringLiteral("\t<metadata>%1</metadata>\n").arg(DocumentDescription()));
        written = WriteGpxTracks(out, {}, kind, mode, kUnlimitedRows);
        out.Write(QString::fromLatin1("</gpx>\n"));
    } else {
        out.Write(QString::fromLatin1("<kml xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                "xmlns=\"http://earth.google.com/kml/2.1\">\n\t<Document>\n"));
        out.Write(QStringLiteral("\t<description>%1</description>\n").arg(DocumentDescription()));
        const QString icon = QLatin1String(kIconAddress);
        // WriteKmlFolders refers to the ids "waypoint" and "routeStyle", so they must change
        // together. The style map picks waypoint_n normally and waypoint_h, at scale 1.2, on
        // highlight. KML colours run alpha, blue, green, red: 64eeee17 is alpha 0x64 (100 of 255),
        // blue ee, green ee, red 17.
        out.Write(QString(QLatin1String("\t\t<Style id=\"waypoint_n\">\n\t\t\t<IconStyle>\n\t\t\t\t<Icon>\n\t\t\t\t\t<href>")
                  + icon
                  + QLatin1String("</href>\n\t\t\t\t</Icon>\n\t\t\t</IconStyle>\n\t\t</Style>\n\t\t<Style "
                                  "id=\"waypoint_h\">\n\t\t\t<IconStyle>\n\t\t\t\t<scale>1.2</scale>\n\t\t\t\t<"
                                  "Icon>\n\t\t\t\t\t<href>")
                  + icon
                  + QLatin1String(
                      "</href>\n\t\t\t\t</Icon>\n\t\t\t</IconStyle>\n\t\t</Style>\n\t\t<StyleMap "
                      "id=\"waypoint\">\n\t\t\t<Pair>\n\t\t\t\t<key>normal</key>\n\t\t\t\t<styleUrl>#waypoint_n</"
                      "styleUrl>\n\t\t\t</Pair>\n\t\t\t<Pair>\n\t\t\t\t<key>highlight</key>\n\t\t\t\t<styleUrl>#"
                      "waypoint_h</styleUrl>\n\t\t\t</Pair>\n\t\t</StyleMap>\n\t\t<Style "
                      "id=\"routeStyle\">\n\t\t\t<LineStyle>\n\t\t\t\t<color>64eeee17</color>\n\t\t\t\t<width>6</"
                      "width>\n\t\t\t</LineStyle>\n\t\t</Style>\n")));
        written = WriteKmlFolders(out, {}, kind, mode, kUnlimitedRows);
        out.Write(QString::fromLatin1("\t</Document>\n</kml>\n"));
    }
    return written;
}

// Owns the bundles for the length of the call, so a writer must not keep the pointer it is given.
// Returns true once bundles were prepared, even if none has a position and the writer never ran.
template <class TrackWriter>
bool ZDataExport::ForEachGpsTrack(const QList<ZDataToken>& filter, int kind, int mode, unsigned rowLimit,
                                  TrackWriter&& write)
{
    QList<ZData::IDataBundle*> bundles;
    if (!PrepareGpsBundles(kind, mode, filter, rowLimit, bundles)) {
        // Preparation may have filled the list before it failed, so it is released on this path
        // too.
        ReleaseExportBundles(bundles);
        return false;
    }
    for (ZData::IDataBundle* bundle : std::as_const(bundles)) {
        const GpsInputs gps = FindGpsInputs(*bundle);
        if (gps.HasPosition())
            write(bundle, gps, TrackRowCount(*bundle, rowLimit));
    }
    ReleaseExportBundles(bundles);
    return true;
}

// Writes one track with a single segment per bundle. Altitude gets no element of its own and shows
// up only among the description's pairs.
bool ZDataExport::WriteGpxTracks(ZExportTextOutput& out, const QList<ZDataToken>& filter, int kind, int mode,
                                 unsigned rowLimit)
{
    const QString separator = FieldSeparator(kind) + QLatin1Char('\n');
    QString text;
    return ForEachGpsTrack(filter, kind, mode, rowLimit, [&](ZData::IDataBundle* bundle, const GpsInputs& gps,
                                                             int rows) {
        out.Write(QString::fromLatin1("\t<trk>\r"));
        out.Write(QStringLiteral("\t<name>%1</name>\n").arg(Escaped(InputDataSetName(*bundle, gps.latitude))));
        out.Write(QString::fromLatin1("\t<trkseg>\n"));
        // Counts written points, not rows, and restarts with each track: if row 1 of rows 0 to 2
        // has no position, the points are numbered 1 and 2.
        int point = 0;
        for (int r = 0; r < rows; ++r) {
            const QString lat = CoordinateAt(*bundle, gps.latitude, r, kGpxDecimals);
            const QString lon = CoordinateAt(*bundle, gps.longitude, r, kGpxDecimals);
            if (lat.isEmpty() || lon.isEmpty())
                continue;
            // Assigning here drops the previous point's text, which WritePointDescription then
            // extends. Filling all three places in one arg() call keeps a percent sign in the name
            // from being replaced.
            text = QStringLiteral("\t<trkpt lat= \"%1\" lon=\"%2\">\n\t\t<name>%3</name>\n\t\t<desc>\n")
                       .arg(lat, lon, Escaped(DocumentTexts().PointNameFormat.arg(++point)));
            WritePointDescription(text, *bundle, r, separator);
            text.append(QLatin1String("\n\t\t</desc>\n\t</trkpt>\n"));
            out.Write(text);
        }
        out.Write(QString::fromLatin1("\t</trkseg>\n\t</trk>\n"));
    });
}

// Writes two sibling folders per bundle: the waypoints, sent out one by one, and the route, a
// single line through the same points. One loop serves both, so they hold the same coordinates in
// the same order.
bool ZDataExport::WriteKmlFolders(ZExportTextOutput& out, const QList<ZDataToken>& filter, int kind, int mode,
                                  unsigned rowLimit)
{
    const QString separator = FieldSeparator(kind) + QLatin1Char('\n');
    const ZExportDocumentTexts& texts = DocumentTexts();
    QString text;
    QString route;
    return ForEachGpsTrack(filter, kind, mode, rowLimit, [&](ZData::IDataBundle* bundle, const GpsInputs& gps,
                                                             int rows) {
        ZData::IDataRead* upstream = bundle->GetInputUpstream(gps.latitude);
        // Without a data set the start time stays invalid, and Qt formats an invalid date as empty
        // text, so the time stamps of that track are empty.
        ZData::IDataInfo* dataSet = upstream != nullptr ? upstream->GetDataInfo() : nullptr;
        // Start times are kept in local time; the document's are UTC.
        const QDateTime start = dataSet != nullptr ? dataSet->GetStartTime().toUTC() : QDateTime();
        const QString runName = Escaped(InputDataSetName(*bundle, gps.latitude));
        out.Write(QStringLiteral("\t\t<Folder>\n\t\t\t<name>%1, %2</name>\n")
                      .arg(Escaped(texts.DataPointsFolderName), runName));
        // The route is collected in memory while the waypoints go out, because its folder may only
        // begin after theirs is closed.
        route = QStringLiteral("\t\t<Folder>\n\t\t\t<name>%1, %2</name>\n\t\t\t<Placemark>\n\t\t\t\t<name>%3</name>\n"
                               "\t\t\t\t<styleUrl>#routeStyle</styleUrl>\n\t\t\t\t<LineString>\n\t\t\t\t"
                               "<tessellate>1</tessellate>\n\t\t\t\t\t<coordinates>")
                    .arg(Escaped(texts.RouteFolderName), runName, Escaped(texts.PathName));
        int point = 0;
        for (int r = 0; r < rows; ++r) {
            const QString lat = CoordinateAt(*bundle, gps.latitude, r, kKmlDecimals);
            const QString lon = CoordinateAt(*bundle, gps.longitude, r, kKmlDecimals);
            if (lat.isEmpty() || lon.isEmpty())
                continue;
            // Unlike latitude and longitude, a missing altitude does not drop the point.
            const QString alt = CoordinateAt(*bundle, gps.altitude, r, kKmlDecimals);
            // The time column counts seconds from the start.
            ZDataValue seconds;
            qint64 milliseconds = 0;
            // 1.5 seconds become 1500 ms. Without a time column or a readable value the offset
            // stays 0 and the point carries the start time itself.
            if (gps.time >= 0 && bundle->GetInputValue(gps.time, r, seconds) == 0 && seconds.IsPresentReal())
                milliseconds = static_cast<qint64>(seconds.GetStoredValue() * 1000.0);
            // The quoted Z is plain text to the formatter, so it is true only because start was
            // converted to UTC. Fractions of a second are not shown.
            const QString when = start.addMSecs(milliseconds).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
            text = QStringLiteral("\t\t\t<Placemark>\n\t\t\t\t<name>%1</name>\n\t\t\t\t<styleUrl>#waypoint</styleUrl>\n"
                                  "\t\t\t\t<TimeStamp>\n\t\t\t\t\t<when>%2</when>\n\t\t\t\t</TimeStamp>\n"
                                  "\t\t\t\t<description>\n")
                       .arg(Escaped(texts.PointNameFormat.arg(++point)), when);
            WritePointDescription(text, *bundle, r, separator);
            // KML wants longitude first, the reverse of the order in which the GPX point names
            // them.
            const QString coordinates = lon + QLatin1Char(',') + lat + QLatin1Char(',') + alt;
            text.append(QLatin1String("\n\n\t\t\t\t</description>\n\t\t\t\t<Point>\n\t\t\t\t\t<coordinates>")
                        + coordinates
                        + QLatin1String("</coordinates>\n\t\t\t\t</Point>\n\t\t\t</Placemark>\n"));
            out.Write(text);
            // A blank separates the points of a line string, so the coordinates themselves must
            // not contain one.
            route.append(coordinates + QLatin1Char(' '));
        }
        // Closes the waypoint folder; the finished route folder follows it at the same level.
        out.Write(QString::fromLatin1("\t\t</Folder>\n"));
        route.append(QLatin1String("\n\t\t\t\t\t</coordinates>\n\t\t\t\t</LineString>\n\t\t\t</Placemark>\n\t\t</Folder>\n"));
        out.Write(route);
    });
}

#include "impl/GPXEX_TrackPointText.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <sstream>
#include <string_view>

#include "BASE_Utf.h"
#include "GLO_Time.h"
#include "GPX11/GPXv11.hxx"
#include "XML_String.h"
#include "impl/GPXEX_DecimalText.h"
#include "impl/GPXEX_RouteWaypoint.h"
#include "impl/GPXEX_Utilities.h"

namespace gpxex {

namespace gpxex_trackpointtext {

// The prefixes the binding's serialisation binds on each extension element.
constexpr std::string_view scTrkx1Prefix = "gpxtpx";
constexpr std::string_view scGpxx3Prefix = "gpxx";
constexpr std::string_view scPrsx1Prefix = "prs";
constexpr std::string_view scAccx1Prefix = "acc";
constexpr std::string_view scPwrx1Prefix = "pwr";

std::string Utf8(const xml::XercesString_t& text) { return base::string::ToUtf8(xml::XercesToWide(text)); }

// The namespaces as UTF-8, made once.
struct Namespaces_t {
  std::string trkx1 = Utf8(gcGpxTrkx1Namespace);
  std::string gpxx3 = Utf8(gcGpxx3Namespace);
  std::string prsx1 = Utf8(gcPrsx1Namespace);
  std::string accx1 = Utf8(gcAccx1Namespace);
  std::string pwrx1 = Utf8(gcPwrx1Namespace);
};

const Namespaces_t& Namespaces() {
  static const Namespaces_t namespaces;
  return namespaces;
}

// xsd:decimal as the binding writes it: the shortest exact fixed-point text.
void AppendDecimal(double value, std::string& out) { AppendDecimalText(value, out); }

// xsd:double and xsd:float as the binding writes them: INF, -INF and NaN by name, else the
// shortest of fixed and exponent notation with 15 (double) or 6 (float) significant digits.
void AppendGeneral(double value, int precision, std::string& out) {
  if (std::isnan(value)) {
    out += "NaN";
  } else if (std::isinf(value)) {
    out += value > 0 ? "INF" : "-INF";
  } else {
    char buffer[64];
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
    out.append(buffer, r.ptr);
  }
}
void AppendDouble(double value, std::string& out) { AppendGeneral(value, 15, out); }
void AppendFloat(float value, std::string& out) { AppendGeneral(static_cast<double>(value), 6, out); }

void AppendUnsigned(unsigned value, std::string& out) {
  char buffer[16];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, r.ptr);
}

void AppendTwoDigits(int value, std::string& out) {
  out += static_cast<char>('0' + value / 10);
  out += static_cast<char>('0' + value % 10);
}

// xsd:dateTime in UTC as the binding writes the value of DateTimeConvert: whole seconds,
// "Z" for the zone. A year outside 0 to 9999 goes through the binding's own formatter.
void AppendTime(const glo::Time_t& time, std::string& out) {
  const tm utc = time.Utc();
  const int year = utc.tm_year + 1900;
  if (year < 0 || year > 9999) {
    std::wostringstream text;
    xsd::cxx::tree::bits::insert(text, DateTimeConvert(time));
    out += base::string::ToUtf8(text.str());
    return;
  }
  AppendTwoDigits(year / 100, out);
  AppendTwoDigits(year % 100, out);
  out += '-';
  AppendTwoDigits(utc.tm_mon + 1, out);
  out += '-';
  AppendTwoDigits(utc.tm_mday, out);
  out += 'T';
  AppendTwoDigits(utc.tm_hour, out);
  out += ':';
  AppendTwoDigits(utc.tm_min, out);
  out += ':';
  AppendTwoDigits(utc.tm_sec, out);
  out += 'Z';
}

// Writes the lines of one element at its indentation.
class Lines_t {
 public:
  explicit Lines_t(std::string& out) : mOut(out) {}

  void Indent(std::size_t indent) { mOut.append(indent, ' '); }

  // <prefix:name>value</prefix:name> on a line of its own.
  template <class Append, class Value>
  void Leaf(std::size_t indent, std::string_view prefix, std::string_view name, const Value& value, Append append) {
    Indent(indent);
    Open(prefix, name);
    mOut += '>';
    append(value, mOut);
    mOut += "</";
    Name(prefix, name);
    mOut += ">\n";
  }

  // The start tag of an extension element with its namespace declaration, without ">".
  void OpenExtension(std::size_t indent, std::string_view prefix, std::string_view name, const std::string& ns) {
    Indent(indent);
    Open(prefix, name);
    mOut += " xmlns:";
    mOut += prefix;
    mOut += "=\"";
    mOut += ns;
    mOut += '"';
  }

  void Close(std::size_t indent, std::string_view prefix, std::string_view name) {
    Indent(indent);
    mOut += "</";
    Name(prefix, name);
    mOut += ">\n";
  }

  std::string& Out() { return mOut; }

 private:
  void Name(std::string_view prefix, std::string_view name) {
    if (!prefix.empty()) {
      mOut += prefix;
      mOut += ':';
    }
    mOut += name;
  }
  void Open(std::string_view prefix, std::string_view name) {
    mOut += '<';
    Name(prefix, name);
  }

  std::string& mOut;
};

void AppendUnsignedChar(unsigned char value, std::string& out) { AppendUnsigned(value, out); }
void AppendUnsignedShort(unsigned short value, std::string& out) { AppendUnsigned(value, out); }

// An extension element whose children are the known values among `leaves`: an element
// without any is written empty.
struct DoubleLeaf_t {
  std::string_view name;
  const glo::Optional_t<double>* value;
};

void AppendDoubleExtension(Lines_t& lines, std::size_t indent, std::string_view prefix, std::string_view name,
                           const std::string& ns, std::initializer_list<DoubleLeaf_t> leaves,
                           std::initializer_list<std::pair<std::string_view, const glo::Optional_t<unsigned char>*>>
                               byteLeaves = {}) {
  bool any = false;
  for (const DoubleLeaf_t& leaf : leaves) any = any || leaf.value->IsKnown();
  for (const auto& leaf : byteLeaves) any = any || leaf.second->IsKnown();
  lines.OpenExtension(indent, prefix, name, ns);
  if (!any) {
    lines.Out() += "/>\n";
    return;
  }
  lines.Out() += ">\n";
  for (const DoubleLeaf_t& leaf : leaves) {
    if (leaf.value->IsKnown()) lines.Leaf(indent + 2, prefix, leaf.name, leaf.value->Value(), AppendDouble);
  }
  for (const auto& leaf : byteLeaves) {
    if (leaf.second->IsKnown()) lines.Leaf(indent + 2, prefix, leaf.first, leaf.second->Value(), AppendUnsignedChar);
  }
  lines.Close(indent, prefix, name);
}

}  // namespace gpxex_trackpointtext

TrackPointExtensionValues_t TrackPointExtensionValues(const gdb::Trackpoint_t& point, WriteExtensionMode_t mode) {
  TrackPointExtensionValues_t values;
  const bool anyTemperature =
      point.Temperature.IsKnown() || point.AmbientTemperature.IsKnown() || point.WaterTemperature.IsKnown();
  const bool sensors = anyTemperature || point.Depth.IsKnown() || point.HeartRate.IsKnown() || point.Cadence.IsKnown();

  values.v1 = sensors && mode != eWriteV3ExtensionsOnly;
  if (values.v1) {
    values.atemp = point.AmbientTemperature.IsKnown() ? point.AmbientTemperature : point.Temperature;
    values.wtemp = point.WaterTemperature;
    values.depth = point.Depth;
    // A heart rate of 0 is not written; a cadence of 255 is written as 254.
    if (point.HeartRate.IsKnown() && point.HeartRate.Value() != 0) values.hr = point.HeartRate;
    if (point.Cadence.IsKnown()) values.cad = static_cast<unsigned char>(point.Cadence.Value() == 255 ? 254 : point.Cadence.Value());
  }

  values.v3 = mode == eWriteBothExtensions     ? sensors
              : mode == eWriteV3ExtensionsOnly ? anyTemperature || point.Depth.IsKnown()
                                               : false;
  if (values.v3) {
    values.temperature = point.Temperature.IsKnown()          ? point.Temperature
                         : point.AmbientTemperature.IsKnown() ? point.AmbientTemperature
                                                              : point.WaterTemperature;
    values.v3Depth = point.Depth;
  }

  if (mode != eWriteV3ExtensionsOnly) {
    values.apres = point.AmbientPressure;
    values.bpres = point.BarometricPressure;
  }
  values.accelerations = &point.Accelerations;
  values.power = point.Power;
  return values;
}

void AppendTrackPointText(const gdb::Trackpoint_t& point, WriteExtensionMode_t mode, std::size_t indent,
                          std::string& out) {
  namespace tt = gpxex_trackpointtext;
  tt::Lines_t lines(out);
  lines.Indent(indent);
  out += "<trkpt lat=\"";
  tt::AppendDecimal(LatitudeDegrees(point.Position), out);
  out += "\" lon=\"";
  tt::AppendDecimal(LongitudeDegrees(point.Position), out);
  out += '"';

  const TrackPointExtensionValues_t values = TrackPointExtensionValues(point, mode);
  const bool extensions = values.Any();
  if (!point.Altitude.IsKnown() && !point.Time.IsKnown() && !extensions) {
    out += "/>\n";
    return;
  }
  out += ">\n";
  const std::size_t inner = indent + 2;
  if (point.Altitude.IsKnown()) lines.Leaf(inner, "", "ele", point.Altitude.Value(), tt::AppendDecimal);
  if (point.Time.IsKnown()) lines.Leaf(inner, "", "time", point.Time.Value(), tt::AppendTime);

  if (extensions) {
    const tt::Namespaces_t& ns = tt::Namespaces();
    const std::size_t element = inner + 2;
    lines.Indent(inner);
    out += "<extensions>\n";
    if (values.v1) {
      tt::AppendDoubleExtension(lines, element, tt::scTrkx1Prefix, "TrackPointExtension", ns.trkx1,
                                {{"atemp", &values.atemp}, {"wtemp", &values.wtemp}, {"depth", &values.depth}},
                                {{"hr", &values.hr}, {"cad", &values.cad}});
    }
    if (values.v3) {
      tt::AppendDoubleExtension(lines, element, tt::scGpxx3Prefix, "TrackPointExtension", ns.gpxx3,
                                {{"Temperature", &values.temperature}, {"Depth", &values.v3Depth}});
    }
    if (values.apres.IsKnown() || values.bpres.IsKnown()) {
      tt::AppendDoubleExtension(lines, element, tt::scPrsx1Prefix, "PressureExtension", ns.prsx1,
                                {{"apres", &values.apres}, {"bpres", &values.bpres}});
    }
    if (!values.accelerations->empty()) {
      lines.OpenExtension(element, tt::scAccx1Prefix, "AccelerationExtension", ns.accx1);
      out += ">\n";
      for (const auto& [key, sample] : *values.accelerations) {
        // The signed key's 16 bits as the unsigned offset: -25536 is written as 40000.
        lines.Indent(element + 2);
        out += "<acc:accel offset=\"";
        tt::AppendUnsigned(static_cast<uint16_t>(key), out);
        out += "\" x=\"";
        tt::AppendFloat(sample.x, out);
        out += "\" y=\"";
        tt::AppendFloat(sample.y, out);
        out += "\" z=\"";
        tt::AppendFloat(sample.z, out);
        out += "\"/>\n";
      }
      lines.Close(element, tt::scAccx1Prefix, "AccelerationExtension");
    }
    if (values.power.IsKnown()) {
      lines.OpenExtension(element, tt::scPwrx1Prefix, "PowerInWatts", ns.pwrx1);
      out += '>';
      tt::AppendUnsignedShort(values.power.Value(), out);
      out += "</pwr:PowerInWatts>\n";
    }
    lines.Close(inner, "", "extensions");
  }
  lines.Close(indent, "", "trkpt");
}

}  // namespace gpxex

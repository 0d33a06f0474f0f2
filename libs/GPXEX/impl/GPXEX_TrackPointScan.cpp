#include "impl/GPXEX_TrackPointScan.h"

#include <cerrno>
#include <charconv>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "BASE_Utf.h"
#include "FND_RegularFile.h"
#include "GDB_Trackpoint.h"
#include "GPX11/GPXv11.hxx"
#include "XML_String.h"
#include "impl/GPXEX_FindExtension.h"
#include "impl/GPXEX_Utilities.h"

namespace gpxex {

namespace gpxex_trackpointscan {

// A construct longer than this that has not ended yet makes the scan give up: a file of one
// endless comment or tag is read the full way rather than searched again block after block.
constexpr std::size_t kLongestPending = 16u << 20;
constexpr std::size_t kBlock = 1u << 20;
// The rest of the file is held in memory for the parser; a file that is mostly something
// else than track points (more than this beside them) is read the full way, from the file.
constexpr std::size_t kLongestRest = 64u << 20;

enum class Step_t { done, more, unknown };

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// The characters of a name as the scan knows names (ASCII only; a name with other letters
// is valid XML the scan leaves to the full read).
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_' || c == '-' || c == '.' ||
         c == ':';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::string Utf8(const xml::XercesString_t& text) { return base::string::ToUtf8(xml::XercesToWide(text)); }

// A plain decimal numeral, "-?digits(.digits)?" of at most 32 characters (a valid xsd:decimal
// and xsd:double), read as the parser-driven import reads a plain numeral: correctly rounded.
std::optional<double> Decimal(std::string_view text) {
  if (text.empty() || text.size() > 32) return std::nullopt;
  std::size_t i = text[0] == '-' ? 1 : 0;
  const std::size_t integerStart = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  if (i == integerStart) return std::nullopt;
  if (i < text.size()) {
    if (text[i] != '.') return std::nullopt;
    const std::size_t fractionStart = ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i == fractionStart || i != text.size()) return std::nullopt;
  }
  double value = 0;
  const std::from_chars_result r =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// Whether the magnitude of a plain decimal numeral is below `limit`, or equal to it when
// `orEqual`; compared on the digits, so that a numeral just beyond a bound is never taken
// for the bound by rounding.
bool MagnitudeWithin(std::string_view numeral, unsigned limit, bool orEqual) {
  if (!numeral.empty() && numeral.front() == '-') numeral.remove_prefix(1);
  const std::size_t point = numeral.find('.');
  std::string_view integer = numeral.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : numeral.substr(point + 1);
  while (integer.size() > 1 && integer.front() == '0') integer.remove_prefix(1);
  if (integer.size() > 3) return false;
  unsigned value = 0;
  for (const char c : integer) value = value * 10 + static_cast<unsigned>(c - '0');
  bool fractionZero = true;
  for (const char c : fraction) fractionZero = fractionZero && c == '0';
  if (value < limit) return true;
  return value == limit && fractionZero && orEqual;
}

// An xsd:unsignedByte of one to three digits.
std::optional<unsigned char> UnsignedByte(std::string_view text) {
  if (text.empty() || text.size() > 3) return std::nullopt;
  unsigned value = 0;
  for (const char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > 255) return std::nullopt;
  return static_cast<unsigned char>(value);
}

// An xsd:unsignedShort of one to five digits.
bool UnsignedShort(std::string_view text) {
  if (text.empty() || text.size() > 5) return false;
  unsigned value = 0;
  for (const char c : text) {
    if (!IsDigit(c)) return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value <= 65535;
}

int TwoDigits(std::string_view text, std::size_t at) {
  if (!IsDigit(text[at]) || !IsDigit(text[at + 1])) return -1;
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// A dateTime "YYYY-MM-DDThh:mm:ss[.f]" (a year of four digits from 1000, at most nine
// fraction digits) with no zone, "Z" or "+hh:mm"/"-hh:mm", every field in its range (no hour
// 24, no day beyond its month); as the binding reads it, the seconds cut to whole ones, which
// is all the import keeps of them.
std::optional<gpx11::wptType::time_type> DateTime(std::string_view text) {
  if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':') {
    return std::nullopt;
  }
  const int century = TwoDigits(text, 0);
  const int yy = TwoDigits(text, 2);
  const int month = TwoDigits(text, 5);
  const int day = TwoDigits(text, 8);
  const int hours = TwoDigits(text, 11);
  const int minutes = TwoDigits(text, 14);
  const int seconds = TwoDigits(text, 17);
  if (century < 10 || yy < 0 || month < 1 || month > 12 || day < 1 || hours < 0 || hours > 23 || minutes < 0 ||
      minutes > 59 || seconds < 0 || seconds > 59) {
    return std::nullopt;
  }
  const int year = century * 100 + yy;
  if (day > DaysInMonth(year, month)) return std::nullopt;
  std::size_t i = 19;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fractionStart = ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i == fractionStart || i - fractionStart > 9) return std::nullopt;
  }
  using Time_t = gpx11::wptType::time_type;
  const auto m = static_cast<unsigned short>(month);
  const auto d = static_cast<unsigned short>(day);
  const auto h = static_cast<unsigned short>(hours);
  const auto mi = static_cast<unsigned short>(minutes);
  if (i == text.size()) return Time_t(year, m, d, h, mi, seconds);
  if (text[i] == 'Z' && i + 1 == text.size()) return Time_t(year, m, d, h, mi, seconds, 0, 0);
  if ((text[i] != '+' && text[i] != '-') || text.size() - i != 6 || text[i + 3] != ':') return std::nullopt;
  const int zoneHours = TwoDigits(text, i + 1);
  const int zoneMinutes = TwoDigits(text, i + 4);
  if (zoneHours < 0 || zoneHours > 14 || zoneMinutes < 0 || zoneMinutes > 59 || (zoneHours == 14 && zoneMinutes != 0)) {
    return std::nullopt;
  }
  const int sign = text[i] == '-' ? -1 : 1;
  return Time_t(year, m, d, h, mi, seconds, static_cast<short>(sign * zoneHours), static_cast<short>(sign * zoneMinutes));
}

// Reads forward through a buffer. Looking past its end answers '\0' and marks the cursor as
// short: the construct may go on in the next block.
class Cursor_t {
 public:
  Cursor_t(std::string_view text, std::size_t at) : mText(text), mAt(at) {}

  char Peek(std::size_t ahead = 0) {
    if (mAt + ahead < mText.size()) return mText[mAt + ahead];
    mShort = true;
    return '\0';
  }
  bool Take(std::string_view word) {
    for (std::size_t k = 0; k < word.size(); ++k) {
      if (Peek(k) != word[k]) return false;
    }
    mAt += word.size();
    return true;
  }
  bool Take(char c) {
    if (Peek() != c) return false;
    ++mAt;
    return true;
  }
  // Whether any space was passed.
  bool Spaces() {
    const std::size_t start = mAt;
    while (IsSpace(Peek())) ++mAt;
    return mAt > start;
  }
  std::string_view Name() {
    const std::size_t start = mAt;
    while (IsNameChar(Peek())) ++mAt;
    return mText.substr(start, mAt - start);
  }
  // Everything up to the next '<' (or '\0'), not taken.
  std::string_view Until(char end) {
    const std::size_t start = mAt;
    while (true) {
      const char c = Peek();
      if (c == end || c == '\0') break;
      ++mAt;
    }
    return mText.substr(start, mAt - start);
  }
  // An attribute "name = 'value'" after the space before it; false when none stands there.
  bool Attribute(std::string_view& name, std::string_view& value) {
    name = Name();
    if (name.empty()) return false;
    Spaces();
    if (!Take('=')) return false;
    Spaces();
    const char quote = Peek();
    if (quote != '"' && quote != '\'') return false;
    ++mAt;
    value = Until(quote);
    return Take(quote);
  }
  // The end of a start tag after its attributes: ">" (false in `empty`) or "/>" (true).
  bool TagEnd(bool& empty) {
    empty = Take("/>");
    return empty || Take('>');
  }

  std::size_t At() const { return mAt; }
  bool Short() const { return mShort; }

 private:
  std::string_view mText;
  std::size_t mAt;
  bool mShort = false;
};

// The values of one point as the scan reads them.
struct Point_t {
  double lat = 0;
  double lon = 0;
  std::optional<double> ele;
  std::optional<gpx11::wptType::time_type> time;
  TrackPointSensors_t sensors;
};

class Scanner_t {
 public:
  Scanner_t()
      : mGpx11(Utf8(gcGpx11Namespace)),
        mPwrx1(Utf8(gcPwrx1Namespace)) {
    mResult.points = std::make_unique<StreamedTrackPoints_t>();
  }

  std::string& Buffer() { return mBuffer; }

  // Scans the buffer as far as its constructs are complete; `last` when no input follows.
  // False when the scan gives up.
  bool Scan(bool last) {
    while (mPos < mBuffer.size()) {
      const Step_t step = mBuffer[mPos] == '<' ? Markup(last) : Text();
      if (step == Step_t::unknown || mResult.rest.size() > kLongestRest) return false;
      if (step == Step_t::more) {
        if (last || mBuffer.size() - mPos > kLongestPending) return false;
        break;
      }
    }
    // What was scanned is no longer needed.
    mBuffer.erase(0, mPos);
    mPos = 0;
    return true;
  }

  std::optional<TrackPointScan_t> Finish() {
    if (!mRootClosed || mResult.taken == 0) return std::nullopt;
    return std::move(mResult);
  }

 private:
  struct Open_t {
    std::string name;
    // The root "gpx", a "trk" in it and a "trkseg" in that: the elements a point may stand in.
    bool onPath = false;
    // In a "trkseg" on that path: an element other than "trkpt" was seen (a point after it
    // is out of place).
    bool other = false;
  };

  Step_t Text() {
    const std::size_t end = std::min(mBuffer.find('<', mPos), mBuffer.size());
    mResult.rest.append(mBuffer, mPos, end - mPos);
    mPos = end;
    return Step_t::done;
  }

  // Copies the construct that ends before `end` to the rest.
  Step_t Copy(std::size_t end) {
    mResult.rest.append(mBuffer, mPos, end - mPos);
    mPos = end;
    return Step_t::done;
  }

  Step_t Delimited(std::size_t from, std::string_view close) {
    const std::size_t end = mBuffer.find(close, from);
    if (end == std::string::npos) return Step_t::more;
    return Copy(end + close.size());
  }

  Step_t Markup(bool last) {
    if (mBuffer.size() - mPos < 9 && !last) return Step_t::more;
    Cursor_t c(mBuffer, mPos);
    if (c.Take("<!--")) return Delimited(c.At(), "-->");
    if (c.Take("<![CDATA[")) return Delimited(c.At(), "]]>");
    // Processing instructions; the XML declaration is one for the scan.
    if (c.Take("<?")) return Delimited(c.At(), "?>");
    // A document type (entities, default attributes) is left to the full read.
    if (c.Take("<!")) return Step_t::unknown;
    if (c.Take("</")) return EndTag(c);
    {
      Cursor_t point(mBuffer, mPos);
      if (point.Take("<trkpt")) {
        const char next = point.Peek();
        if (IsSpace(next) || next == '>' || next == '/') return TrackPoint();
      }
    }
    return StartTag(c);
  }

  Step_t EndTag(Cursor_t& c) {
    const std::string_view name = c.Name();
    c.Spaces();
    if (!c.Take('>')) return c.Short() ? Step_t::more : Step_t::unknown;
    if (mStack.empty() || mStack.back().name != name) return Step_t::unknown;
    mStack.pop_back();
    if (mStack.empty()) mRootClosed = true;
    return Copy(c.At());
  }

  bool IsNamespaceDeclaration(std::string_view name) { return name == "xmlns" || name.substr(0, 6) == "xmlns:"; }

  Step_t StartTag(Cursor_t& c) {
    c.Take('<');
    const std::string_view name = c.Name();
    if (name.empty()) return Step_t::unknown;
    const bool root = mStack.empty();
    if (root && (mRootClosed || name != "gpx")) return Step_t::unknown;
    const std::size_t depth = mStack.size();
    const bool onPath =
        root || (mStack.back().onPath && ((depth == 1 && name == "trk") || (depth == 2 && name == "trkseg")));
    bool defaultGpx11 = false;
    bool empty = false;
    while (true) {
      const bool spaced = c.Spaces();
      if (c.TagEnd(empty)) break;
      std::string_view attribute;
      std::string_view value;
      if (!spaced || !c.Attribute(attribute, value)) return c.Short() ? Step_t::more : Step_t::unknown;
      if (!IsNamespaceDeclaration(attribute)) continue;
      // Only the root declares what the names of points and their ancestors mean: no other
      // default namespace, no other name for GPX 1.1, no declaration on a point's ancestor.
      if (value.find('&') != std::string_view::npos || value == mGpx11) {
        if (root && attribute == "xmlns" && value == mGpx11) {
          defaultGpx11 = true;
          continue;
        }
        return Step_t::unknown;
      }
      if (attribute == "xmlns" || (!root && onPath)) return Step_t::unknown;
      if (root) mRootPrefixes.emplace_back(attribute.substr(6), value);
    }
    if (root && !defaultGpx11) return Step_t::unknown;
    // Every GPX 1.1 "trkseg" has its list, as the parser-driven import gives one to each.
    if (name == "trkseg") mResult.points->segments.emplace_back();
    if (name == "trkpt") return Step_t::unknown;
    if (depth == 3 && mStack.back().onPath) mStack.back().other = true;
    if (!empty) mStack.push_back(Open_t{std::string(name), onPath, false});
    return Copy(c.At());
  }

  // A "trkpt": taken when it stands in a segment before anything else and is in a known form.
  Step_t TrackPoint() {
    if (mStack.size() != 3 || !mStack.back().onPath || mStack.back().other) return Step_t::unknown;
    Cursor_t c(mBuffer, mPos);
    Point_t point;
    if (!ReadPoint(c, point)) return c.Short() ? Step_t::more : Step_t::unknown;
    gdb::Trackpoint_t trackpoint;
    if (PlaceTrackPoint(point.lat, point.lon, trackpoint)) {
      FinishTrackPoint(point.ele, point.time ? &*point.time : nullptr, point.sensors, trackpoint);
      mResult.points->segments.back().push_back(std::move(trackpoint));
    }
    ++mResult.taken;
    mPos = c.At();
    return Step_t::done;
  }

  bool ReadPoint(Cursor_t& c, Point_t& point) {
    c.Take("<trkpt");
    std::optional<std::string_view> lat;
    std::optional<std::string_view> lon;
    bool empty = false;
    while (true) {
      const bool spaced = c.Spaces();
      if (c.TagEnd(empty)) break;
      std::string_view name;
      std::string_view value;
      if (!spaced || !c.Attribute(name, value)) return false;
      if (name == "lat" && !lat) {
        lat = value;
      } else if (name == "lon" && !lon) {
        lon = value;
      } else {
        return false;
      }
    }
    if (!lat || !lon) return false;
    const std::optional<double> latitude = Decimal(*lat);
    const std::optional<double> longitude = Decimal(*lon);
    if (!latitude || !longitude || !MagnitudeWithin(*lat, 90, true) ||
        !MagnitudeWithin(*lon, 180, lon->front() == '-')) {
      return false;
    }
    point.lat = *latitude;
    point.lon = *longitude;
    if (empty) return true;
    // ele?, time?, extensions? in this order.
    int stage = 0;
    while (true) {
      c.Spaces();
      if (c.Take("</trkpt")) {
        c.Spaces();
        return c.Take('>');
      }
      std::string_view text;
      if (stage < 1 && c.Take("<ele")) {
        if (!Leaf(c, "ele", text)) return false;
        point.ele = Decimal(Trim(text));
        if (!point.ele) return false;
        stage = 1;
      } else if (stage < 2 && c.Take("<time")) {
        if (!Leaf(c, "time", text)) return false;
        point.time = DateTime(Trim(text));
        if (!point.time) return false;
        stage = 2;
      } else if (stage < 3 && c.Take("<extensions")) {
        if (!Extensions(c, point.sensors)) return false;
        stage = 3;
      } else {
        return false;
      }
    }
  }

  // The rest of an element "<name>text</name>" of plain text after its name.
  static bool Leaf(Cursor_t& c, std::string_view name, std::string_view& text) {
    c.Spaces();
    if (!c.Take('>')) return false;
    return LeafRest(c, name, text);
  }
  // The same after its start tag.
  static bool LeafRest(Cursor_t& c, std::string_view name, std::string_view& text) {
    text = c.Until('<');
    if (!c.Take("</") || !c.Take(name)) return false;
    c.Spaces();
    return c.Take('>');
  }

  // The namespace a prefix has at the root.
  const std::string* RootNamespace(std::string_view prefix) const {
    for (const auto& [declared, ns] : mRootPrefixes) {
      if (declared == prefix) return &ns;
    }
    return nullptr;
  }

  // The content of a point's "extensions" after its name: TrackPointExtension elements of
  // TrackPointExtension v1 and GpxExtensions v3, the first of each kind counting, and
  // PowerInWatts elements.
  bool Extensions(Cursor_t& c, TrackPointSensors_t& sensors) {
    c.Spaces();
    if (c.Take("/>")) return true;
    if (!c.Take('>')) return false;
    while (true) {
      c.Spaces();
      if (c.Take("</extensions")) {
        c.Spaces();
        return c.Take('>');
      }
      if (!c.Take('<')) return false;
      const std::string_view qname = c.Name();
      const std::size_t colon = qname.find(':');
      const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
      const std::string_view local = colon == std::string_view::npos ? qname : qname.substr(colon + 1);
      if (local.find(':') != std::string_view::npos) return false;
      // The element may declare its own prefix (or default namespace), and nothing else.
      std::optional<std::string_view> declared;
      bool empty = false;
      while (true) {
        const bool spaced = c.Spaces();
        if (c.TagEnd(empty)) break;
        std::string_view name;
        std::string_view value;
        if (!spaced || !c.Attribute(name, value) || declared) return false;
        const bool own = prefix.empty() ? name == "xmlns" : name.substr(0, 6) == "xmlns:" && name.substr(6) == prefix;
        if (!own || value.empty() || value.find('&') != std::string_view::npos) return false;
        declared = value;
      }
      const std::string* rootNs = prefix.empty() ? nullptr : RootNamespace(prefix);
      const std::string_view ns = declared ? *declared : rootNs != nullptr ? std::string_view(*rootNs) : std::string_view();
      if (ns == mPwrx1 && local == "PowerInWatts") {
        // Every PowerInWatts counts, the last one last: its text as the element holds it.
        std::string_view text;
        if (empty || !LeafRest(c, qname, text) || !UnsignedShort(Trim(text))) return false;
        sensors.power = SimpleExtensionNumber(std::wstring(text.begin(), text.end()));
        continue;
      }
      if (local != "TrackPointExtension") return false;
      // The track-point schemas are read under any host (see ReadAsNamespace).
      const xml::XercesString_t* readAs = ReadAsNamespace(ns);
      if (readAs == &gcGpxTrkx1Namespace) {
        TrackPointSensors_t::V1_t values;
        if (!empty && !ExtensionChildren(c, qname, prefix, {"atemp", "wtemp", "depth", "hr", "cad"}, values)) {
          return false;
        }
        if (!sensors.v1) sensors.v1 = values;
      } else if (readAs == &gcGpxx3Namespace) {
        TrackPointSensors_t::Gpxx_t values;
        if (!empty && !ExtensionChildren(c, qname, prefix, {"Temperature", "Depth"}, values)) return false;
        if (!sensors.v3) sensors.v3 = values;
      } else {
        return false;
      }
    }
  }

  static void Set(TrackPointSensors_t::V1_t& values, std::size_t child, std::string_view text, bool& ok) {
    if (child < 3) {
      const std::optional<double> value = Decimal(text);
      ok = value.has_value();
      (child == 0 ? values.atemp : child == 1 ? values.wtemp : values.depth) = value;
    } else {
      const std::optional<unsigned char> value = UnsignedByte(text);
      ok = value.has_value();
      (child == 3 ? values.hr : values.cad) = value;
    }
  }
  static void Set(TrackPointSensors_t::Gpxx_t& values, std::size_t child, std::string_view text, bool& ok) {
    const std::optional<double> value = Decimal(text);
    ok = value.has_value();
    (child == 0 ? values.temperature : values.depth) = value;
  }

  // The children of an extension element, each at most once and in the schema's order, then
  // its end tag.
  template <class Values>
  static bool ExtensionChildren(Cursor_t& c, std::string_view qname, std::string_view prefix,
                                std::initializer_list<std::string_view> children, Values& values) {
    std::size_t next = 0;
    while (true) {
      c.Spaces();
      if (c.Take("</")) {
        if (!c.Take(qname)) return false;
        c.Spaces();
        return c.Take('>');
      }
      if (!c.Take('<')) return false;
      const std::string_view child = c.Name();
      // The children share the element's prefix (and so its namespace).
      std::string_view local = child;
      if (!prefix.empty()) {
        if (child.size() <= prefix.size() || child.substr(0, prefix.size()) != prefix || child[prefix.size()] != ':') {
          return false;
        }
        local = child.substr(prefix.size() + 1);
      }
      std::size_t index = next;
      while (index < children.size() && children.begin()[index] != local) ++index;
      if (index == children.size() || local.empty()) return false;
      next = index + 1;
      std::string_view text;
      if (!Leaf(c, child, text)) return false;
      bool ok = false;
      Set(values, index, Trim(text), ok);
      if (!ok) return false;
    }
  }

  const std::string mGpx11;
  const std::string mPwrx1;
  std::string mBuffer;
  std::size_t mPos = 0;
  std::vector<Open_t> mStack;
  std::vector<std::pair<std::string, std::string>> mRootPrefixes;
  bool mRootClosed = false;
  TrackPointScan_t mResult;
};

}  // namespace gpxex_trackpointscan

std::optional<TrackPointScan_t> ScanTrackPoints(std::string_view document) {
  gpxex_trackpointscan::Scanner_t scanner;
  scanner.Buffer().assign(document);
  if (!scanner.Scan(true)) return std::nullopt;
  return scanner.Finish();
}

std::optional<TrackPointScan_t> ScanTrackPointFile(const std::wstring& path) {
  namespace ts = gpxex_trackpointscan;
  // Only a regular file is read here (a named pipe would block); the full read refuses others.
  const int fd = fnd::OpenRegularFile(base::string::ToUtf8(path), O_RDONLY);
  if (fd < 0) return std::nullopt;
  const struct Closer_t {
    int fd;
    ~Closer_t() { ::close(fd); }
  } closer{fd};
  ts::Scanner_t scanner;
  std::string& buffer = scanner.Buffer();
  while (true) {
    const std::size_t kept = buffer.size();
    buffer.resize(kept + ts::kBlock);
    ssize_t got = 0;
    do {
      got = ::read(fd, buffer.data() + kept, ts::kBlock);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return std::nullopt;
    buffer.resize(kept + static_cast<std::size_t>(got));
    const bool last = got == 0;
    if (!scanner.Scan(last)) return std::nullopt;
    if (last) break;
  }
  return scanner.Finish();
}

}  // namespace gpxex

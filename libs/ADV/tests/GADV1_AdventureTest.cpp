// The adventure metadata bindings: value ranges, reading and writing a whole adventure,
// the forms of the written values, and a file read and written again.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <xercesc/dom/DOMElement.hpp>

#include <cstdlib>
#include <string>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "GADV1/GADV1_Adventure.h"
#include "GADV1_AdventureFixtures.h"
#include "GLO_Time.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"
#include "XML_Document.h"
#include "XML_Exception.h"
#include "XML_IStream.h"
#include "XML_OStream.h"
#include "XML_Reader.h"
#include "XML_Utilities.h"

namespace gadv1_adventuretest {

// Built while the program's static objects are initialised, from the source folder the test
// library names, so the tests work from any current directory.
const std::string kSchema = tlx::test::SourceDir() + "/resources/schemas/GADV1/TalvexAdventurev1.xsd";

// Gives true only when the shell command ran to its end and returned 0.
bool RunCommand(const std::string& command) {
  const int status = std::system(command.c_str());
  // The value from std::system is a wait status, not an exit code, so it has to be taken apart. A
  // command ended by a signal has no exit code and counts as a failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Checks the file with a second, independent schema validator, so that the library under test does
// not judge its own output. The answer is false for an invalid file and also when xmllint cannot
// be started.
bool XmllintValid(const std::string& file) {
  // The paths stand in single quotes for the shell, so neither may hold a single quote itself.
  // --nonet keeps xmllint from fetching anything over the network.
  return RunCommand("xmllint --noout --nonet --schema '" + kSchema + "' '" + file + "' >/dev/null 2>&1");
}

// Gives each test its own temporary folder and the two directions of the binding, file to
// adventure and adventure to text.
class Gadv1Adventure : public ::testing::Test {
 protected:
  // The adventure of the file, read through the adventure namespace table.
  gadv1::Adventure_t Read(const std::string& name) {
    // The stream and the document are locals that end with this call, so the adventure handed back
    // has to stand on its own without them.
    xml::IFileStream_t stream(mFolder.PathOf(name), gadv1::Namespaces(gadv1::gcSchema));
    xml::Document_t document;
    document.Read(stream);
    return document.Root().Make<gadv1::Adventure_t>();
  }
  // Writes to memory, so that a test can search the text before, or instead of, putting it into a
  // file.
  std::string Written(const gadv1::Adventure_t& adventure) {
    xml::OStringStream_t stream;
    adventure.Write(stream);
    return stream.Str();
  }
  std::string Path(const std::string& name) const { return (mFolder.Path() / name).string(); }

  tlx::test::TempFolder_t mFolder{"gadv1_"};
};

TEST(Gadv1Values, RangesOfTheValueClasses) {
  struct Case_t {
    double value;
    bool latitude;
    bool longitude;
  };
  // The latitude range is closed at both ends: 90 passes and 90.0000001 does not. The longitude
  // range is half open: -180 passes, 180 does not, and 179.9999999 is still inside.
  const Case_t cases[] = {
      {-90.0, true, true},        {90.0, true, true},          {-90.0000001, false, true}, {90.0000001, false, true},
      {-180.0, false, true},      {179.9999999, false, true},  {180.0, false, false},      {-180.0000001, false, false},
      {0.0, true, true},
  };
  for (const Case_t& c : cases) {
    if (c.latitude) {
      // An accepted value must come back exactly, without rounding, so plain equality is right
      // here.
      EXPECT_EQ(gadv1::LatitudeType_t(c.value).Value(), c.value);
    } else {
      EXPECT_THROW(gadv1::LatitudeType_t{c.value}, base::except::OutOfRange_t) << c.value;
    }
    if (c.longitude) {
      EXPECT_EQ(gadv1::LongitudeType_t(c.value).Value(), c.value);
    } else {
      EXPECT_THROW(gadv1::LongitudeType_t{c.value}, base::except::OutOfRange_t) << c.value;
    }
  }
  EXPECT_THROW(gadv1::NonZeroToken_t{std::wstring()}, base::except::OutOfRange_t);
  // Only the length counts for this token: a single blank is accepted and kept as it is, not
  // trimmed away.
  EXPECT_EQ(gadv1::NonZeroToken_t(std::wstring(L" ")).Value(), L" ");
  EXPECT_THROW(xml::PositiveInteger_t{0u}, base::except::OutOfRange_t);
  // The exception tells where it was raised through its file name and carries no message text of
  // its own.
  try {
    gadv1::LatitudeType_t{91.0};
  } catch (const base::except::OutOfRange_t& e) {
    EXPECT_TRUE(e.Message().empty());
    EXPECT_NE(e.File().find("GADV1_LatitudeType_t"), std::string::npos);
  }
}

TEST_F(Gadv1Adventure, ValuesReadFromADocumentTakeNoRangeTest) {
  // Read without validation, as a document the schema would refuse.
  mFolder.MakeTextFile("s.xml", "<StartPosition><Lat>95.0</Lat><Lon>200.0</Lon></StartPosition>");
  xml::IFileStream_t stream(mFolder.PathOf("s.xml"), xml::NamespaceMap_t());
  xml::Reader_t reader(stream.InputSource(), xml::NamespaceMap_t());
  const gadv1::StartPosition_t position(reader.Node().Get(), stream);
  // Both numbers lie outside the ranges that the constructors taking a double enforce. Reading
  // from an element keeps them, so on this path the schema is what guards the ranges.
  EXPECT_EQ(position.Lat.Value(), 95.0);
  EXPECT_EQ(position.Lon.Value(), 200.0);
}

TEST_F(Gadv1Adventure, AMissingRequiredElementIsAnErrorOfTheFile) {
  // GlobalId is present, so Name is the first element found missing and the one the message must
  // report.
  mFolder.MakeTextFile("a.xml", "<Adventure><GlobalId>g</GlobalId></Adventure>");
  xml::IFileStream_t stream(mFolder.PathOf("a.xml"), xml::NamespaceMap_t());
  xml::Reader_t reader(stream.InputSource(), xml::NamespaceMap_t());
  try {
    gadv1::Adventure_t adventure(reader.Node().Get(), stream);
    // Reached only if the constructor accepts the incomplete element; without this line the test
    // would then pass.
    ADD_FAILURE();
  } catch (const xml::Exception_t& e) {
    EXPECT_EQ(e.Message(), L"Element 'Adventure' holds no element 'Name'");
  }
}

TEST_F(Gadv1Adventure, BuiltFromValuesItWritesTheNamespaceAsDefault) {
  // 45.5 and -122.25 are exact in binary, so the digits expected in the text below do not depend
  // on rounding.
  gadv1::StartPosition_t start{gadv1::LatitudeType_t(45.5), gadv1::LongitudeType_t(-122.25)};
  const gadv1::Waypoint_t waypoint(xml::String_t(L"w1"), xml::UnsignedInt_t(10u), {}, xml::String_t(L"summit"));
  xml::Vector_t<gadv1::Waypoint_t> waypoints;
  waypoints.push_back(waypoint);
  // The arguments go by position, and each {} leaves an optional value or a list empty. A new
  // constructor parameter shifts everything behind it, here and in the prefixed adventure below.
  const gadv1::Adventure_t adventure(
      xml::String_t(L"g"), {}, xml::String_t(L"Name"), {}, {}, {}, xml::String_t(L"d"), start, xml::String_t(L"Hiking"),
      {}, xml::Decimal_t(45.5), {}, {}, xml::PositiveInteger_t(2u), xml::Float_t(4.5f), {}, xml::String_t(L"t1"), {},
      {}, gadv1::Order_t(waypoints, {}), {}, {},
      xml::DateTime_t(glo::Time_t(2014, 5, 1, 8, 30, 0)), {});
  const std::string text = Written(adventure);
  mFolder.MakeTextFile("written.adv", text);
  EXPECT_TRUE(XmllintValid(Path("written.adv"))) << text;
  // The closing bracket directly after the namespace is part of the search, which proves that the
  // root carries no other attribute.
  EXPECT_NE(text.find("<Adventure xmlns=\"" + gadv1_fixtures::kNamespace + "\">"), std::string::npos) << text;
  EXPECT_EQ(text.find("schemaLocation"), std::string::npos);
  // Decimals and floats are both written with seven digits after the point.
  EXPECT_NE(text.find("<Duration>45.5000000</Duration>"), std::string::npos) << text;
  EXPECT_NE(text.find("<Lat>45.5000000</Lat>"), std::string::npos);
  EXPECT_NE(text.find("<Rating>4.5000000</Rating>"), std::string::npos);
  EXPECT_NE(text.find("<DatePosted>2014-05-01T08:30:00Z</DatePosted>"), std::string::npos) << text;
  EXPECT_NE(text.find("<Waypoints WptType=\"summit\">"), std::string::npos) << text;
  // With a schema location and a prefix.
  gadv1::Adventure_t located(adventure);
  // Six values are carried over and the rest stay empty. The last two arguments are the schema
  // location and the prefix that the root is to be written with.
  const gadv1::Adventure_t prefixed(
      located.GlobalId, {}, located.Name, {}, {}, {}, located.Description, {}, located.Activity, {}, {}, {}, {},
      located.Difficulty, {}, {}, located.MainTrackId, {}, {}, {}, {}, {}, {}, {},
      xml::OptXercesString_t(u"adventure.xsd"), xml::OptXercesString_t(u"a"));
  const std::string prefixedText = Written(prefixed);
  EXPECT_NE(prefixedText.find("<a:Adventure"), std::string::npos) << prefixedText;
  EXPECT_NE(prefixedText.find("<a:MainTrackId>t1</a:MainTrackId>"), std::string::npos) << prefixedText;
  // The attribute holds a pair, the namespace first and then the location, with one blank between
  // them.
  EXPECT_NE(prefixedText.find("schemaLocation=\"" + gadv1_fixtures::kNamespace + " adventure.xsd\""), std::string::npos)
      << prefixedText;
}

TEST_F(Gadv1Adventure, ReadAndWrittenAgainTheFileIsEqualButForItsExtensions) {
  // Runs once with the namespace as the default and once with every name under a prefix, as both
  // forms must read alike.
  for (const std::string prefix : {"", "a"}) {
    mFolder.MakeTextFile("metadata.adv", gadv1_fixtures::FullAdventure(prefix));
    mFolder.MakeTextFile("expected.adv", gadv1_fixtures::FullAdventure(prefix, false));
    // An ASSERT, because a fixture that is itself invalid would make everything after it
    // meaningless.
    ASSERT_TRUE(XmllintValid(Path("metadata.adv")));
    const gadv1::Adventure_t adventure = Read("metadata.adv");
    EXPECT_EQ(adventure.Name.Value(), L"Über den Grat");
    EXPECT_EQ(adventure.Item.size(), 2u);
    EXPECT_EQ(adventure.Item[1].DataType.Value(), L"Photo");
    EXPECT_EQ(adventure.StartPosition.Value().Lat.Value(), 45.5);
    EXPECT_EQ(adventure.Difficulty.Value(), 3u);
    EXPECT_EQ(adventure.WaypointOrder.Value().Waypoints[0].WptType.Value().Value(), L"summit");
    // The second waypoint has no WptType, and that must stay distinct from an empty one.
    EXPECT_FALSE(adventure.WaypointOrder.Value().Waypoints[1].WptType.IsKnown());
    EXPECT_EQ(adventure.Comment[0].TimeStamp.Value().Value(), glo::Time_t(2014, 5, 1, 8, 30, 0));
    const gadv1::Adventure_t copy(adventure);  // deep copy
    // The copy is written, not the adventure read, so a member that the copying missed would show
    // up in the comparison below.
    mFolder.MakeTextFile("written.adv", Written(copy));
    EXPECT_TRUE(XmllintValid(Path("written.adv")));
    // Compared as trees with python's own XML parser: the written file equals the original
    // with its extension elements left out (an Extensions element itself stays, empty).
    const std::string compare =
        "python3 -c \"import sys, xml.etree.ElementTree as E\n"
        "def norm(e):\n"
        "  if e.tag.endswith('}Extensions'): return (e.tag, sorted(e.attrib.items()), '', [])\n"
        "  return (e.tag, sorted(e.attrib.items()), (e.text or '').strip(), [norm(c) for c in e])\n"
        "a = norm(E.parse(sys.argv[1]).getroot()); b = norm(E.parse(sys.argv[2]).getroot())\n"
        "sys.exit(0 if a == b else 1)\" '" +
        Path("written.adv") + "' '" + Path("metadata.adv") + "'";
    // Attributes are sorted and text is stripped, so attribute order and indentation do not count.
    // Element order and the exact digits do: 45.5 and 45.5000000 would differ.
    EXPECT_TRUE(RunCommand(compare)) << mFolder.ReadTextFile("written.adv");
    const std::string written = mFolder.ReadTextFile("written.adv");
    EXPECT_EQ(written.find("adventure-extra"), std::string::npos);
    // The same once more: reading the written file gives the same text.
    EXPECT_EQ(Written(Read("written.adv")), written);
  }
}

// A longitude just below 180 that seven digits would round up to the excluded 180 is
// written as the largest longitude below it, so that the written file stays valid.
TEST_F(Gadv1Adventure, ALongitudeJustBelow180StaysBelowItWhenWritten) {
  std::string text = gadv1_fixtures::FullAdventure("", false);
  // Both texts are 12 characters long. With seven digits 179.99999999 would round to 180.0000000,
  // which the longitude range excludes.
  text.replace(text.find("-122.2500000"), 12, "179.99999999");
  mFolder.MakeTextFile("metadata.adv", text);
  ASSERT_TRUE(XmllintValid(Path("metadata.adv")));
  const std::string written = Written(Read("metadata.adv"));
  EXPECT_NE(written.find("<Lon>179.9999999</Lon>"), std::string::npos) << written;
  mFolder.MakeTextFile("written.adv", written);
  EXPECT_TRUE(XmllintValid(Path("written.adv")));
  // A second round trip must not move the value any further.
  EXPECT_NE(Written(gadv1::Adventure_t(Read("written.adv"))).find("<Lon>179.9999999</Lon>"), std::string::npos);
}

TEST_F(Gadv1Adventure, AWaypointReadsOnlyItsWptTypeAttribute) {
  std::string text = gadv1_fixtures::FullAdventure("", false);
  // The foreign attribute is put in front of WptType, so the reader has to go by the name and not
  // by the position. The text replaced is 16 characters long.
  text.replace(text.find("WptType=\"summit\""), 16, "xmlns:o=\"urn:o\" o:color=\"red\" WptType=\"summit\"");
  mFolder.MakeTextFile("metadata.adv", text);
  ASSERT_TRUE(XmllintValid(Path("metadata.adv")));
  const gadv1::Adventure_t adventure = Read("metadata.adv");
  EXPECT_EQ(adventure.WaypointOrder.Value().Waypoints[0].WptType.Value().Value(), L"summit");
  const std::string written = Written(adventure);
  // An attribute the reader skipped is lost on writing, without an error.
  EXPECT_EQ(written.find("color"), std::string::npos);
  EXPECT_NE(written.find("WptType=\"summit\""), std::string::npos);
}

TEST_F(Gadv1Adventure, TheMinimalAdventureAndRefusedFiles) {
  mFolder.MakeTextFile("minimal.adv", gadv1_fixtures::MinimalAdventure());
  EXPECT_TRUE(XmllintValid(Path("minimal.adv")));
  const gadv1::Adventure_t minimal = Read("minimal.adv");
  // An empty text and an absent element are different results: the first is a known value, the
  // second is not known.
  EXPECT_EQ(minimal.Description.Value(), L"");
  EXPECT_FALSE(minimal.StartPosition.IsKnown());
  // Files that break the schema are refused by xmllint and by the reader alike.
  std::string outOfRange = gadv1_fixtures::FullAdventure();
  // Each of the three texts breaks one rule only: a latitude of 95 above the limit of 90, a
  // difficulty of 0 where a positive number is needed, and an empty data type.
  outOfRange.replace(outOfRange.find("45.5000000"), 10, "95.0");
  std::string zero = gadv1_fixtures::MinimalAdventure();
  zero.replace(zero.find("<Difficulty>1"), 13, "<Difficulty>0");
  std::string emptyType = gadv1_fixtures::FullAdventure();
  emptyType.replace(emptyType.find(">Photo<"), 7, "><");
  for (const std::string& bad : {outOfRange, zero, emptyType}) {
    mFolder.MakeTextFile("bad.adv", bad);
    EXPECT_FALSE(XmllintValid(Path("bad.adv")));
    // Read goes through the schema's namespace table and so refuses the values that direct reading
    // from an element lets through.
    EXPECT_THROW(Read("bad.adv"), xml::Exception_t);
  }
}

}  // namespace gadv1_adventuretest

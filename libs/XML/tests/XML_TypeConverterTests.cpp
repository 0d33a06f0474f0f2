// XML Schema simple-type converters, both ways.
#include <gtest/gtest.h>

#include <ctime>

#include "BASE_Exception.h"
#include "XML_Exception.h"
#include "XML_TypeConverters.h"

namespace xml_typeconvertertests {

using xml::XercesString_t;

// Runs a converter's reading side and returns the value, so a check fits in one expression. An
// exception from TextToData passes straight through, which the EXPECT_THROW checks below rely on.
template <class C>
typename C::Data_t Read(const XercesString_t& text) {
  // Value-initialised, so a number or flag the converter left untouched would show as 0 or false,
  // not as an indeterminate value.
  typename C::Data_t data{};
  C::TextToData(text, data);
  return data;
}

TEST(XmlTypeConverters, BooleanAndNumbers) {
  EXPECT_TRUE(Read<xml::booleanConverter_t>(u"true"));
  EXPECT_TRUE(Read<xml::booleanConverter_t>(u"1"));
  // Only the exact texts "true" and "1" above count as true: other case, an empty text or a
  // leading space gives false without an error. A failure prints the length, as a narrow stream
  // cannot show char16_t text.
  for (const char16_t* text : {u"false", u"0", u"True", u"TRUE", u"", u" true"}) {
    EXPECT_FALSE(Read<xml::booleanConverter_t>(text)) << std::u16string(text).size();
  }
  EXPECT_EQ(xml::booleanConverter_t::DataToText(true), u"true");
  EXPECT_EQ(xml::booleanConverter_t::DataToText(false), u"false");

  // The byte converters keep the low eight bits instead of stopping at a limit: 300 - 256 = 44,
  // and 256 gives 0 below.
  EXPECT_EQ(Read<xml::byteConverter_t>(u"300"), 44);
  EXPECT_EQ(Read<xml::byteConverter_t>(u"-1"), -1);
  // A byte must be written as a number, not as the character with that code.
  EXPECT_EQ(xml::byteConverter_t::DataToText(-1), u"-1");
  EXPECT_EQ(Read<xml::unsignedByteConverter_t>(u"255"), 255);
  EXPECT_EQ(Read<xml::unsignedByteConverter_t>(u"256"), 0);
  EXPECT_EQ(xml::unsignedByteConverter_t::DataToText(200), u"200");

  // Leading white space skipped, reading stops at the first non-digit, no number gives 0,
  // out of range gives the limit.
  EXPECT_EQ(Read<xml::unsignedShortConverter_t>(u"  42abc"), 42);
  EXPECT_EQ(Read<xml::unsignedShortConverter_t>(u"abc"), 0);
  EXPECT_EQ(Read<xml::unsignedShortConverter_t>(u"70000"), 65535);
  // The largest 32-bit value is itself valid, so the result alone does not tell it from the
  // clamped number on the next line.
  EXPECT_EQ(Read<xml::unsignedIntConverter_t>(u"4294967295"), 4294967295u);
  EXPECT_EQ(Read<xml::unsignedIntConverter_t>(u"99999999999"), 4294967295u);
  // 2^64 - 1 fits neither a signed 64-bit integer nor a double exactly, so a detour through either
  // would show here.
  EXPECT_EQ(Read<xml::unsignedLongConverter_t>(u"18446744073709551615"), 18446744073709551615ull);
  EXPECT_EQ(xml::unsignedLongConverter_t::DataToText(18446744073709551615ull),
            u"18446744073709551615");
  EXPECT_EQ(xml::unsignedIntConverter_t::DataToText(1234567), u"1234567");  // no grouping

  EXPECT_EQ(Read<xml::positiveIntegerConverter_t>(u"0"), 0u);  // reading does not check
  unsigned zero = 0;
  // The lower bound of 1 is enforced by CheckData alone, so a caller that needs it must call
  // CheckData after reading.
  EXPECT_THROW(xml::positiveIntegerConverter_t::CheckData(zero), base::except::OutOfRange_t);
  unsigned one = 1;
  EXPECT_NO_THROW(xml::positiveIntegerConverter_t::CheckData(one));

  EXPECT_FLOAT_EQ(Read<xml::floatConverter_t>(u"1.5"), 1.5f);
  EXPECT_EQ(xml::floatConverter_t::DataToText(1.5f), u"1.5000000");
  // An exponent is accepted, although XML Schema's decimal has none: -12.25 times 10 is -122.5.
  EXPECT_DOUBLE_EQ(Read<xml::decimalConverter_t>(u"-12.25e1"), -122.5);
  EXPECT_EQ(xml::decimalConverter_t::DataToText(0.0), u"0.0000000");
  // Seven digits follow the point, rounded and not cut: 3.14159265 becomes 3.1415927.
  EXPECT_EQ(xml::decimalConverter_t::DataToText(-3.14159265), u"-3.1415927");

  // The emoji takes two UTF-16 units but one 32-bit wchar_t, so three units are read into two wide
  // characters.
  EXPECT_EQ(Read<xml::stringConverter_t>(u"a\U0001F600"), L"a\U0001F600");
  EXPECT_EQ(xml::stringConverter_t::DataToText(L" x "), u" x ");  // no trimming
}

TEST(XmlTypeConverters, HexBinary) {
  using Bytes = std::vector<unsigned char>;
  // Both letter cases are read; writing uses lower case.
  EXPECT_EQ(Read<xml::hexBinaryConverter_t>(u"0aFF"), (Bytes{10, 255}));
  EXPECT_EQ(xml::hexBinaryConverter_t::DataToText(Bytes{10, 255}), u"0aff");
  // An odd last digit becomes a byte of its own: ab is 171, then c is 12.
  EXPECT_EQ(Read<xml::hexBinaryConverter_t>(u"abc"), (Bytes{171, 12}));
  // A pair that is not hexadecimal gives a zero byte and keeps its place, with no exception,
  // unlike the Base64 reader.
  EXPECT_EQ(Read<xml::hexBinaryConverter_t>(u"zz01"), (Bytes{0, 1}));
  EXPECT_EQ(Read<xml::hexBinaryConverter_t>(u""), Bytes{});
}

TEST(XmlTypeConverters, Base64Binary) {
  using Bytes = std::vector<unsigned char>;
  // The values 16, 20, 9 and 3 of Q, U, J and D join into 24 bits, which split into the bytes 65,
  // 66 and 67.
  EXPECT_EQ(Read<xml::base64BinaryConverter_t>(u"QUJD"), (Bytes{'A', 'B', 'C'}));
  EXPECT_EQ(Read<xml::base64BinaryConverter_t>(u"QQ=="), (Bytes{65}));
  EXPECT_EQ(Read<xml::base64BinaryConverter_t>(u"QUI="), (Bytes{'A', 'B'}));
  // White space is skipped even inside a group of four, so wrapped text can be read back.
  EXPECT_EQ(Read<xml::base64BinaryConverter_t>(u"QU JD"), (Bytes{'A', 'B', 'C'}));
  EXPECT_EQ(Read<xml::base64BinaryConverter_t>(u"QUJD\r\n\tQUJD"), (Bytes{'A', 'B', 'C', 'A', 'B', 'C'}));
  // Reading goes on after a padded group.
  EXPECT_EQ(Read<xml::base64BinaryConverter_t>(u"QQ==QUJD"), (Bytes{65, 'A', 'B', 'C'}));
  EXPECT_EQ(Read<xml::base64BinaryConverter_t>(u""), Bytes{});
  // A group left incomplete without padding is an error, not a shorter result.
  EXPECT_THROW(Read<xml::base64BinaryConverter_t>(u"QU"), xml::Exception_t);
  EXPECT_THROW(Read<xml::base64BinaryConverter_t>(u"QU*D"), xml::Exception_t);
  // A character beyond ASCII must be refused just like the asterisk above.
  EXPECT_THROW(Read<xml::base64BinaryConverter_t>(u"QUJ\u00e9"), xml::Exception_t);

  EXPECT_EQ(xml::base64BinaryConverter_t::DataToText(Bytes{65}), u"QQ==");
  EXPECT_EQ(xml::base64BinaryConverter_t::DataToText(Bytes{'A', 'B'}), u"QUI=");
  Bytes bytes57(57);
  for (size_t i = 0; i < bytes57.size(); ++i) bytes57[i] = static_cast<unsigned char>(i * 7);
  const XercesString_t text57 = xml::base64BinaryConverter_t::DataToText(bytes57);
  // 57 bytes are 19 groups of three, so 76 characters, plus the line break. The break follows a
  // full line even when no data comes after it.
  EXPECT_EQ(text57.size(), 78u);
  EXPECT_EQ(text57.substr(76), u"\r\n");
  EXPECT_EQ(Read<xml::base64BinaryConverter_t>(text57), bytes57);
  // Round trip of every remainder, against the standard alphabet.
  for (size_t n = 0; n < 130; ++n) {
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(255 - i * 3);
    const XercesString_t text = xml::base64BinaryConverter_t::DataToText(bytes);
    EXPECT_EQ(Read<xml::base64BinaryConverter_t>(text), bytes) << n;
    // The break depends on 57 bytes being used up, not on the text's width: 56 bytes also give 76
    // characters, through padding, but no break.
    EXPECT_EQ(text.find(u"\r\n") != XercesString_t::npos, n >= 57) << n;
  }
}

// Seconds since 1970 of a UTC date and time.
long Utc(int year, int month, int day, int hour, int minute, int second) {
  // The tm structure counts years from 1900 and months from 0.
  tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  // timegm takes the fields as UTC, so the expected values do not depend on the machine's time
  // zone, as they would with mktime.
  return static_cast<long>(timegm(&fields));
}

TEST(XmlTypeConverters, DateTime) {
  const long noon = Utc(2013, 5, 1, 12, 0, 0);
  // Five spellings of one moment: the fraction is dropped, 14:00 less two hours and 09:30 plus two
  // and a half are both 12:00, and a missing zone means UTC.
  for (const char16_t* text : {u"2013-05-01T12:00:00Z", u"2013-05-01T12:00:00.750Z",
                               u"2013-05-01T14:00:00+02:00", u"2013-05-01T09:30:00-02:30",
                               u"2013-05-01T12:00:00"}) {
    EXPECT_EQ(Read<xml::dateTimeConverter_t>(text).Seconds(), noon)
        << xml::XercesToWide(text).size();
  }
  // Fields beyond their range roll over.
  EXPECT_EQ(Read<xml::dateTimeConverter_t>(u"2013-13-01T12:00:00Z").Seconds(),
            Utc(2014, 1, 1, 12, 0, 0));
  // Before 1970 once the offset is applied: the current time.
  const long before = glo::Time_t().Seconds();
  // Half past midnight at +01:00 is 23:30 UTC on the last day of 1969, which is -1800 seconds. The
  // clock is read on both sides of the call because the exact result cannot be known.
  const long read = Read<xml::dateTimeConverter_t>(u"1970-01-01T00:30:00+01:00").Seconds();
  EXPECT_GE(read, before);
  EXPECT_LE(read, glo::Time_t().Seconds());

  EXPECT_EQ(xml::dateTimeConverter_t::DataToText(glo::Time_t(noon)), u"2013-05-01T12:00:00Z");
  EXPECT_EQ(Read<xml::dateTimeConverter_t>(xml::dateTimeConverter_t::DataToText(glo::Time_t(noon))),
            glo::Time_t(noon));

  // A field without a number is an error of the input, not the end of the program.
  for (const char16_t* text : {u"", u"garbage", u"2013-05-01", u"2013-xx-01T12:00:00Z",
                               u"2013-05-01T12:00:zzZ", u"2013-05-01T12:00:00+aa:00"}) {
    // A date alone fails for want of an hour, whereas the month 13 above is a number and rolls
    // over.
    EXPECT_THROW(Read<xml::dateTimeConverter_t>(text), xml::Exception_t);
  }
}

TEST(XmlTypeConverters, Duration) {
  struct Case_t {
    const char16_t* text;
    double seconds;
  };
  // Years and months are accepted but add nothing, having no fixed length. The last case is 3 *
  // 86400 + 4 * 3600 + 5 * 60 + 6.25 = 273906.25. An M before the T means months, after it
  // minutes.
  const Case_t cases[] = {
      {u"PT90.5S", 90.5}, {u"P1DT1H", 90000}, {u"PT5M30S", 330}, {u"P1Y2M", 0},
      {u"-PT5S", -5},     {u"P2D", 172800},   {u"PT0S", 0},      {u"P1Y2M3DT4H5M6.25S", 273906.25},
  };
  for (const Case_t& c : cases) {
    EXPECT_DOUBLE_EQ(Read<xml::durationConverter_t>(c.text).Seconds(), c.seconds)
        << xml::XercesToWide(c.text).size();
  }
  // Writing uses seconds only, with three decimals, and puts the sign before the P.
  EXPECT_EQ(xml::durationConverter_t::DataToText(glo::TimeSpan_t(90.5)), u"PT90.500S");
  EXPECT_EQ(xml::durationConverter_t::DataToText(glo::TimeSpan_t(-5)), u"-PT5.000S");
  EXPECT_DOUBLE_EQ(
      Read<xml::durationConverter_t>(xml::durationConverter_t::DataToText(glo::TimeSpan_t(-3.25)))
          .Seconds(),
      -3.25);
  // The first three lack the leading P; the others have a letter where the number belongs.
  for (const char16_t* text : {u"", u"T5S", u"90", u"PTxS", u"PxD"}) {
    EXPECT_THROW(Read<xml::durationConverter_t>(text), xml::Exception_t);
  }
}

}  // namespace xml_typeconvertertests

#include "MPL_LabelValues.h"

#include <locale>
#include <sstream>

#include "MEASUREMENT_UnitConverter.h"
#include "MEASUREMENT_UnitConverterTable.h"
#include "MEASUREMENT_UserUnits.h"

namespace mpl_label_values {

// The number at the label's start, read as a wide stream in the classic locale reads it,
// converted from the converter's minor unit.
glo::Optional_t<double> Converted(std::wstring const& label, measurement::UnitConverter_t const& converter) {
  glo::Optional_t<double> result;
  std::wistringstream in(label);
  in.imbue(std::locale::classic());
  double number = 0;
  in >> number;
  if (!in.fail()) result.Value(converter.MinorToValue(number));
  return result;
}

}  // namespace mpl_label_values

namespace mpl {

glo::Optional_t<double> GetDepthFromLabel(std::wstring const& label) {
  return mpl_label_values::Converted(label, measurement::UnitConverterTable().DepthConverter(measurement::cDepthFeet));
}

glo::Optional_t<double> GetElevationFromLabel(std::wstring const& label) {
  return mpl_label_values::Converted(label,
                                     measurement::UnitConverterTable().ElevationConverter(measurement::cElevationFeet));
}

}  // namespace mpl

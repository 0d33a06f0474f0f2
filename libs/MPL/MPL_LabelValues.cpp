#include "MPL_LabelValues.h"

#include <locale>
#include <sstream>

#include "MEASUREMENT_UnitConverter.h"
#include "MEASUREMENT_UnitConverterTable.h"
#include "MEASUREMENT_UserUnits.h"

namespace mpl_label_values {

// The number at the label's start, read as a wide stream in the classic locale reads it.
bool Number(std::wstring const& label, double& value) {
  std::wistringstream in(label);
  in.imbue(std::locale::classic());
  in >> value;
  return !in.fail();
}

}  // namespace mpl_label_values

namespace mpl {

glo::Optional_t<double> GetDepthFromLabel(std::wstring const& label) {
  glo::Optional_t<double> result;
  double number = 0;
  if (mpl_label_values::Number(label, number)) {
    result.Value(measurement::UnitConverterTable().DepthConverter(measurement::cDepthFeet).MinorToValue(number));
  }
  return result;
}

glo::Optional_t<double> GetElevationFromLabel(std::wstring const& label) {
  glo::Optional_t<double> result;
  double number = 0;
  if (mpl_label_values::Number(label, number)) {
    result.Value(
        measurement::UnitConverterTable().ElevationConverter(measurement::cElevationFeet).MinorToValue(number));
  }
  return result;
}

}  // namespace mpl

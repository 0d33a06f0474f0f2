/*
 * Keeps one constant table for both directions of the colour-name conversion, so the two cannot
 * disagree.
 */
#include "impl/GPXEX_DisplayColors.h"

namespace gpxex {

const DisplayColorTable_t& DisplayColorTable() {
  // Each number and each name occurs once, so either lookup has a single answer; added pairs must
  // keep this.
  static const DisplayColorTable_t::Pair_t scPairs[] = {
      {gdb::Color_t(1), L"Black"},       {gdb::Color_t(2), L"DarkRed"},      {gdb::Color_t(3), L"DarkGreen"},
      {gdb::Color_t(4), L"DarkYellow"},  {gdb::Color_t(5), L"DarkBlue"},     {gdb::Color_t(6), L"DarkMagenta"},
      {gdb::Color_t(7), L"DarkCyan"},    {gdb::Color_t(8), L"LightGray"},    {gdb::Color_t(9), L"DarkGray"},
      {gdb::Color_t(10), L"Red"},        {gdb::Color_t(11), L"Green"},       {gdb::Color_t(12), L"Yellow"},
      {gdb::Color_t(13), L"Blue"},       {gdb::Color_t(14), L"Magenta"},     {gdb::Color_t(15), L"Cyan"},
      {gdb::Color_t(16), L"White"},      {gdb::Color_t(17), L"Transparent"},
  };
  // The count follows the array, and the language runs this initialisation once even when threads
  // race.
  static const DisplayColorTable_t scTable(scPairs, sizeof scPairs / sizeof scPairs[0]);
  return scTable;
}

}  // namespace gpxex

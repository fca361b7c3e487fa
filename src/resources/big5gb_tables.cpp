/*
 * Hands out views of the two generated tables by exact, case-sensitive name; the arrays are
 * static, so a view stays valid while the program runs.
 */
#include "resources/big5gb_tables.h"

// Generated into the build folder (big5gb_table_data.cpp).
extern const unsigned char kBigToGbTableBytes[29516];
extern const unsigned char kGbToBigTableBytes[16356];

std::string_view FindBig5GbTable(std::string_view name) {
  if (name == "BIGTOGB") return {reinterpret_cast<const char*>(kBigToGbTableBytes), sizeof kBigToGbTableBytes};
  if (name == "GBTOBIG") return {reinterpret_cast<const char*>(kGbToBigTableBytes), sizeof kGbToBigTableBytes};
  return {};
}

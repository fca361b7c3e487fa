// Fuzz target: arbitrary bytes read as a technique file and as a formula
// library file. The readers stop at the end of the bytes; whatever they
// read is written again and reads back the same, whenever the writer
// accepts it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formula/tech_file.h"
#include "formula/tech_library.h"
#include "fuzz_support.h"

namespace {

bool Same(const CTechnique& a, const CTechnique& b) {
  if (a.m_strName != b.m_strName || a.m_strFormula != b.m_strFormula || a.m_strDescription != b.m_strDescription ||
      a.m_strPassword != b.m_strPassword || a.m_strGroup != b.m_strGroup || a.m_nPlacement != b.m_nPlacement ||
      a.m_params.size() != b.m_params.size())
    return false;
  for (size_t k = 0; k < a.m_params.size(); ++k)
    if (a.m_params[k].m_strName != b.m_params[k].m_strName) return false;
  return true;
}

void RoundTrip(const std::vector<std::unique_ptr<CTechnique>>& read) {
  std::vector<const CTechnique*> list;
  for (const auto& t : read) list.push_back(t.get());
  std::string bytes;
  if (!BuildLibraryFile(list, bytes, nullptr)) return;
  ScrambleFile(bytes);
  std::vector<std::unique_ptr<CTechnique>> again;
  FUZZ_CHECK(ParseLibraryFile(bytes, again) == ETechRead::kOk);
  FUZZ_CHECK(again.size() == read.size());
  for (size_t k = 0; k < read.size(); ++k) FUZZ_CHECK(Same(*again[k], *read[k]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(fuzz::AsText(data, size));
  std::vector<std::unique_ptr<CTechnique>> read;
  ParseTechniqueFile(
      bytes, [](const std::string& pw) { return pw.size() % 2 == 0; }, read);
  RoundTrip(read);
  read.clear();
  ParseLibraryFile(bytes, read);
  RoundTrip(read);
  return 0;
}

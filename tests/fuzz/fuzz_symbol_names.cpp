// Fuzz target: a symbol name file ("lssymbols.hkse") of arbitrary bytes is
// loaded, merged with a second load, and looked up. A name never holds a
// line end and the list never names more codes than the file has lines.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "store/symbols/symbol_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietHome();
  const std::string_view text = fuzz::AsText(data, size);
  fuzz::WriteFile(fuzz::Home() / CSymbolNameList::kDefaultFile, text);
  CSymbolNameList list;  // loads the file
  const size_t count = list.GetCount();
  size_t lines = 1;
  for (char c : text) lines += c == '\n';
  FUZZ_CHECK(count <= lines);
  // A second load adds nothing new.
  FUZZ_CHECK(list.LoadFile(CSymbolNameList::kDefaultFile));
  FUZZ_CHECK(list.GetCount() == count);
  // Look up each line's text before '=' the way a quote page does.
  for (std::string_view line : fuzz::Split(text, '\n')) {
    const std::string code(line.substr(0, line.find('=')));
    for (char language : {'E', 'C'}) {
      const std::string name = list.GetName(code, language);
      FUZZ_CHECK(name.find('\n') == std::string::npos);
    }
  }
  return 0;
}

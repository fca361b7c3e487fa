/*
 * Reads the text that describes the server's login data and instruments into a Seed, stopping at
 * the first error with a message for the reader. LoadSeedFile brings in the bytes and hands them
 * to ParseSeed, which walks the lines, fills the open section and checks single values as they
 * come. Checks that need several values of a symbol wait until its section closes, when
 * FinishSymbol converts the prices, fills in defaults and tests the limits. On failure the Seed
 * may be partly filled, so callers must go by the returned result.
 */
#include "seed.h"

#include "contracts.h"
#include "text.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>

namespace qs {
namespace {

// Also drops a carriage return at the end, so files with CR LF line ends read the same as those
// with LF alone. The result is a view into the caller's text and lives no longer than it.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Words are matched in lower case only; for anything else v keeps its value and the caller reports
// the error.
bool ParseBool(std::string_view s, bool& v) {
  if (s == "yes" || s == "true" || s == "1") {
    v = true;
    return true;
  }
  if (s == "no" || s == "false" || s == "0") {
    v = false;
    return true;
  }
  return false;
}

bool PrintableAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

}  // namespace

bool ValidDelayText(std::string_view text) { return text.size() <= 600 && PrintableAscii(text); }

// An empty text passes, as does any run of up to eight characters made of 0 and 1.
bool ValidAccessText(std::string_view text) {
  return text.size() <= 8 && text.find_first_not_of("01") == std::string_view::npos;
}

namespace {

// Prices are kept as text until the section ends, since "decimals" may follow them.
struct PendingPrices {
  std::map<std::string, std::string> values;
};

// Order matters here: prices are converted first, because the defaults for previous close and
// open, and the turnover, are taken from the finished price.
bool FinishSymbol(SymbolSeed& sym, const PendingPrices& pending, std::string& why) {
  for (const auto& [key, text] : pending.values) {
    std::int64_t units = 0;
    if (!ParsePrice(text, sym.decimals, units)) {
      why = "bad price '" + text + "' for " + key;
      return false;
    }
    if (key == "price")
      sym.price = units;
    else if (key == "prev_close")
      sym.prev_close = units;
    else if (key == "open")
      sym.open = units;
    else if (key == "tick")
      sym.tick = units;
  }
  if (sym.tick <= 0) {
    why = "tick must be above 0";
    return false;
  }
  if (sym.price <= 0) {
    why = "price must be above 0";
    return false;
  }
  // A zero counts as not given, so a symbol with only a price starts the day unchanged.
  if (sym.prev_close == 0) sym.prev_close = sym.price;
  if (sym.open == 0) sym.open = sym.price;
  // The option test below subtracts 1 from the number of fields; refusing an empty list here keeps
  // that unsigned subtraction from wrapping.
  if (sym.fields.empty()) {
    why = "fields missing";
    return false;
  }
  std::set<char> seen;
  for (char c : sym.fields) {
    // Each field is one character from '!' to '}' other than '?', and the failed insert into the
    // set catches a repeat.
    if (c < '!' || c > '}' || c == '?' || !seen.insert(c).second) {
      why = "bad or repeated feed character in fields";
      return false;
    }
  }
  if (sym.type == 'O') {
    // Option layout: two leading characters and a triple per field; start
    // positions up to 619 fit its two-character numbers.
    if (2 + 3 * sym.fields.size() > 100 || sym.width < 2 || sym.width * (sym.fields.size() - 1) > 619) {
      why = "option layout does not fit (fields x width)";
      return false;
    }
  } else if (sym.fields.size() > 100) {
    why = "fields longer than 100";
    return false;
  }
  if (sym.name.size() > 20 || sym.name_tc.size() > 20) {
    why = "a name is longer than 20 bytes";
    return false;
  }
  if (sym.aliases.size() > 50 || sym.description.size() > 50 || sym.aliases.find('*') != std::string::npos ||
      sym.description.find('*') != std::string::npos) {
    why = "aliases and description: at most 50 characters, no '*'";
    return false;
  }
  // A negative turnover is replaced by volume times price, scaled back from price units: volume
  // 1000 at 1250 units with 2 decimals gives 12500. Fractions are cut.
  if (sym.turnover < 0)
    sym.turnover = sym.volume * sym.price / [&] {
      std::int64_t p = 1;
      for (int i = 0; i < sym.decimals; ++i) p *= 10;
      return p;
    }();
  return true;
}

}  // namespace

// Turns decimal text into whole units of the last decimal place without going through floating
// point: "12.5" with 3 decimals becomes 12500. "5." and ".5" are accepted, while a sign, a blank
// or a lone point is refused. On failure units is left as it was.
bool ParsePrice(std::string_view text, int decimals, std::int64_t& units) {
  if (text.empty() || decimals < 0 || decimals > 6) return false;
  std::int64_t whole = 0;
  std::size_t i = 0;
  std::size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    whole = whole * 10 + (text[i] - '0');
    // Testing after every digit stops long input before it can overflow, and with at most 6
    // decimals the scaled result stays near 10^18, within 64 bits.
    if (whole > 1'000'000'000'000LL) return false;
  }
  int frac_digits = 0;
  std::int64_t frac = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      // Surplus decimals are an error, not rounded off, even when they are zeros: "1.50" fails
      // with 1 decimal.
      if (++frac_digits > decimals) return false;
      frac = frac * 10 + (text[i] - '0');
      ++digits;
    }
  }
  if (i != text.size() || digits == 0) return false;
  // Pads the fraction to full width, so that .5 with 3 decimals counts as 500 and not as 5.
  for (int k = frac_digits; k < decimals; ++k) frac *= 10;
  std::int64_t scale = 1;
  for (int k = 0; k < decimals; ++k) scale *= 10;
  units = whole * scale + frac;
  return true;
}

bool ParseSeed(std::string_view text, Seed& seed, std::string& error) {
  seed = Seed{};
  enum class Section { kNone, kLogin, kSymbol } section = Section::kNone;
  SymbolSeed* sym = nullptr;
  PendingPrices pending;
  std::set<std::string> codes;
  std::set<std::uint32_t> items;
  int line_no = 0;
  int symbol_line = 0;

  auto fail = [&](int line, const std::string& why) {
    error = "seed line " + std::to_string(line) + ": " + why;
    return false;
  };
  // Closes the open symbol, if there is one. It runs at every section header and once after the
  // last line; its errors name the line of the symbol's header, since the fault may lie in a
  // combination of values.
  auto finish = [&]() -> bool {
    if (!sym) return true;
    std::string why;
    if (!FinishSymbol(*sym, pending, why)) return fail(symbol_line, sym->code + ": " + why);
    // An option chain's underlying code names the item id of its first
    // series: the series takes the id, the chain code does not hold it.
    if (sym->item_id != 0 && sym->strikes == 0 && !items.insert(sym->item_id).second)
      return fail(symbol_line, sym->code + ": item id used twice");
    // Without this reset, prices of one symbol would carry over to the next one that leaves them
    // out.
    pending = PendingPrices{};
    sym = nullptr;
    return true;
  };

  std::size_t pos = 0;
  // The bound includes the end of the text, so a last line without a newline is still read; after
  // a final newline this only adds one empty line.
  while (pos <= text.size()) {
    std::size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    std::string_view line = Trim(text.substr(pos, eol - pos));
    pos = eol + 1;
    ++line_no;
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;

    if (line.front() == '[') {
      // Passing this test means the line has at least two characters, so the length taken below
      // can't go under zero.
      if (line.back() != ']') return fail(line_no, "section without ']'");
      // The previous symbol must be closed before another is appended: sym points into the vector,
      // and growing it may move the elements.
      if (!finish()) return false;
      std::string_view name = Trim(line.substr(1, line.size() - 2));
      if (name == "login") {
        section = Section::kLogin;
      } else if (name.substr(0, 7) == "symbol ") {
        std::string code(Trim(name.substr(7)));
        if (code.empty() || code.size() > 20 || code.find(' ') != std::string::npos || !PrintableAscii(code))
          return fail(line_no, "symbol code must be 1 to 20 characters without blanks");
        // Codes are compared in upper case but stored as written, so "abc" after "ABC" counts as
        // given twice.
        std::string upper = code;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!codes.insert(upper).second) return fail(line_no, "symbol " + code + " given twice");
        seed.symbols.emplace_back();
        sym = &seed.symbols.back();
        sym->code = code;
        symbol_line = line_no;
        section = Section::kSymbol;
      } else {
        return fail(line_no, "unknown section");
      }
      continue;
    }

    // Only the first '=' splits the line, so a value may contain more of them.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return fail(line_no, "expected key = value");
    std::string key(Trim(line.substr(0, eq)));
    std::string value;
    // Blanks are trimmed before the escapes are resolved, so whatever an escape yields at either
    // end of a value is kept.
    if (!Unescape(Trim(line.substr(eq + 1)), value)) return fail(line_no, "bad escape in value");

    if (section == Section::kLogin) {
      LoginSeed& l = seed.login;
      bool ok = true;
      if (key == "host")
        l.host = value;
      else if (key == "tag")
        l.tag = value;
      else if (key == "caps")
        l.caps = value;
      else if (key == "extra")
        l.extra = value;
      else if (key == "handler")
        l.handler = value;
      else if (key == "version")
        l.version = value;
      else if (key == "delay") {
        // The check sees the text after its escapes are resolved, so a control character can't
        // come in through one.
        if (!ValidDelayText(value)) return fail(line_no, "delay must be printable ASCII of at most 600 bytes");
        l.delay = value;
      } else if (key == "denied") {
        // A later denied line replaces an earlier one instead of adding to it. Empty pieces are
        // skipped: "A, B,,C" gives three codes.
        l.denied.clear();
        size_t start = 0;
        while (start <= value.size()) {
          const size_t comma = std::min(value.find(',', start), value.size());
          const std::string_view code = Trim(std::string_view(value).substr(start, comma - start));
          if (code.size() > 20) return fail(line_no, "a denied code has at most 20 characters");
          if (!code.empty()) l.denied.emplace_back(code);
          start = comma + 1;
        }
      } else if (key == "loading")
        ok = ParseUnsigned(value, l.loading, 999u);
      else if (key == "item_total")
        ok = ParseUnsigned(value, l.item_total, 9999u);
      else if (key == "rpmc")
        ok = ParseUnsigned(value, l.rpmc, 9999u);
      else if (key == "rpmi")
        ok = ParseUnsigned(value, l.rpmi, 9999u);
      else if (key == "rpmo")
        ok = ParseUnsigned(value, l.rpmo, 9999u);
      else
        return fail(line_no, "unknown login key " + key);
      if (!ok) return fail(line_no, "bad number for " + key);
      continue;
    }
    // Reached by values that stand before the first section header.
    if (section != Section::kSymbol || !sym) return fail(line_no, "value outside a section");

    bool ok = true;
    if (key == "alt")
      sym->alt = value;
    else if (key == "name")
      sym->name = value;
    else if (key == "name_tc")
      sym->name_tc = value;
    else if (key == "type") {
      ok = value.size() == 1;
      if (ok) sym->type = value[0];
    } else if (key == "flag") {
      ok = value.size() == 1;
      if (ok) sym->flag = value[0];
    } else if (key == "market_id")
      ok = ParseUnsigned(value, sym->market_id, 999u);
    else if (key == "market")
      sym->market = value;
    else if (key == "item")
      ok = ParseUnsigned(value, sym->item_id, 999999999u) && sym->item_id > 0;
    else if (key == "fields")
      sym->fields = value;
    else if (key == "width")
      ok = ParseUnsigned(value, sym->width, 60u);
    else if (key == "strikes")
      ok = ParseUnsigned(value, sym->strikes, 619u);
    else if (key == "decimals") {
      // Goes through an unsigned local because decimals is signed; prices wait in pending, so this
      // line may come before or after them.
      unsigned d = 0;
      ok = ParseUnsigned(value, d, 6u);
      sym->decimals = static_cast<int>(d);
    } else if (key == "price" || key == "prev_close" || key == "open" || key == "tick")
      pending.values[key] = value;
    else if (key == "step_max")
      ok = ParseUnsigned(value, sym->step_max, 100000u) && sym->step_max > 0;
    else if (key == "lot")
      ok = ParseUnsigned(value, sym->lot, 1'000'000'000u) && sym->lot > 0;
    else if (key == "volume")
      ok = ParseUnsigned(value, sym->volume, 1'000'000'000'000u);
    else if (key == "turnover")
      ok = ParseUnsigned(value, sym->turnover, 1'000'000'000'000'000u);
    else if (key == "oi")
      ok = ParseUnsigned(value, sym->open_interest, 1'000'000'000'000u);
    else if (key == "moves")
      ok = ParseBool(value, sym->moves);
    else if (key == "sides")
      ok = ParseBool(value, sym->sides);
    else if (key == "metal")
      ok = ParseBool(value, sym->metal);
    else if (key == "aliases")
      sym->aliases = value;
    else if (key == "description")
      sym->description = value;
    else if (key == "contract")
      ok = ParseContract(value, sym->contract, sym->contract_letters);
    else if (key.size() == 6 && key.substr(0, 5) == "char.")
      sym->chars[key[5]] = value;
    else if (key.substr(0, 6) == "value.") {
      unsigned id = 0;
      // Numbered values run from 256 to 999; a smaller number is reported as a bad value.
      ok = ParseUnsigned(std::string_view(key).substr(6), id, 999u) && id >= 256;
      if (ok) sym->numbered[id] = value;
    } else {
      return fail(line_no, "unknown symbol key " + key);
    }
    if (!ok) return fail(line_no, "bad value for " + key);
  }
  // The last symbol has no header after it to close it, so without this call its prices and checks
  // would be missed.
  if (!finish()) return false;
  if (seed.symbols.empty()) {
    error = "seed: no symbols";
    return false;
  }
  return true;
}

bool LoadSeedFile(const std::string& path, Seed& seed, std::string& error) {
  // Binary mode leaves the bytes unchanged, so the size limit counts what is in the file.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open seed file " + path;
    return false;
  }
  std::string text;
  constexpr std::size_t kMaxSeed = 1 << 20;
  char buf[8192];
  // The last read usually comes up short and fails, yet gcount tells how many bytes it did bring;
  // testing it keeps the tail of the file.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, static_cast<std::size_t>(in.gcount()));
    // The size is tested after each chunk, so an oversized file is given up at most 8192 bytes
    // past the limit instead of being read whole.
    if (text.size() > kMaxSeed) {
      error = "seed file larger than 1 MiB: " + path;
      return false;
    }
  }
  return ParseSeed(text, seed, error);
}

}  // namespace qs

/*
 * Turns techniques into the bytes of library and technique files and back. Writing goes from
 * AppendTechniqueRecord, which checks and lays out one record, through AppendRecords to the two
 * Build functions, which put the header in front; WriteTechniqueFile then scrambles and saves the
 * result. Reading runs the other way: PlainBytes undoes the scramble, CCursor walks the header and
 * the record lengths, and CRecordTexts splits each record for ParseRecord. The order of the texts
 * is fixed only by AppendTechniqueRecord and ParseRecord, so the two must change together.
 */
#include "formula/tech_file.h"

#include <charconv>
#include <cmath>

#include "formula/tech_library.h"
#include "platform/files.h"

namespace {

// Eight ASCII characters, the same in every installation so that technique
// files travel between users.
constexpr char kFileKey[8] = {'Q', 'v', '4', 'L', 'r', '8', 'x', '*'};
// Taken from the file key, so a change to that key's last character also changes how passwords in
// records are stored.
constexpr char kFieldKey = kFileKey[7];

// Low byte first: 0x1234 is written as 34 12. Higher bits are dropped, so callers check the range
// beforehand.
void PutU16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void PutU32(std::string& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

// Returns false so that a caller can report and leave in one statement; a null `error` drops the
// reason.
bool Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

bool IsCleanText(std::string_view text) {
  return text.find('\0') == std::string_view::npos && text.find(kTechSeparator) == std::string_view::npos;
}

// "%.2f" whatever the locale.
void AppendFixed2(std::string& out, double v) {
  // The largest double has 309 digits before the point; with a sign, the point and two decimals
  // that is 313 characters, so the buffer cannot run out and the result needs no check.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  out.append(buf, r.ptr);
}

}  // namespace

double TechAtof(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  // The sign is taken by hand because from_chars does not accept a leading plus.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  double v = 0.0;
  const auto r = std::from_chars(text.data() + i, text.data() + text.size(), v);
  if (r.ec != std::errc()) return 0.0;
  return negative ? -v : v;
}

namespace {

// Only the plus is skipped here, since from_chars reads a minus itself. Text with no number, or a
// number outside 32 bits, gives 0; "12x" gives 12.
int32_t AtoiC(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < text.size() && text[i] == '+') ++i;
  int64_t v = 0;
  const auto r = std::from_chars(text.data() + i, text.data() + text.size(), v);
  if (r.ec != std::errc() || v > INT32_MAX || v < INT32_MIN) return 0;
  return static_cast<int32_t>(v);
}

// A bounded cursor over the plain bytes.
class CCursor {
 public:
  explicit CCursor(std::string_view bytes) : m_bytes(bytes) {}
  // Like the other reads, a failed one leaves both the position and the output argument as they
  // were.
  bool U16(uint32_t& v) {
    if (Left() < 2) return false;
    v = Byte(0) | (Byte(1) << 8);
    m_pos += 2;
    return true;
  }
  bool U32(uint32_t& v) {
    if (Left() < 4) return false;
    v = Byte(0) | (Byte(1) << 8) | (Byte(2) << 16) | (Byte(3) << 24);
    m_pos += 4;
    return true;
  }
  // A text up to its separator (consumed).
  bool Text(std::string_view& text) {
    const size_t end = m_bytes.find(kTechSeparator, m_pos);
    if (end == std::string_view::npos) return false;
    text = m_bytes.substr(m_pos, end - m_pos);
    m_pos = end + 1;
    return true;
  }
  bool Take(size_t n, std::string_view& part) {
    if (Left() < n) return false;
    part = m_bytes.substr(m_pos, n);
    m_pos += n;
    return true;
  }
  // Cannot wrap below zero: each read moves the position only over bytes it has found to be there.
  size_t Left() const { return m_bytes.size() - m_pos; }

 private:
  // Goes through unsigned char, or a byte such as 0x80 would be sign-extended and spill into the
  // higher bits of the number.
  uint32_t Byte(size_t k) const { return static_cast<unsigned char>(m_bytes[m_pos + k]); }
  std::string_view m_bytes;
  size_t m_pos = 0;
};

// Splits a record's bytes at each separator; a text missing at the end of
// the record is empty.
class CRecordTexts {
 public:
  explicit CRecordTexts(std::string_view bytes) : m_bytes(bytes) {}
  std::string_view Next() {
    if (m_pos >= m_bytes.size()) return {};
    size_t end = m_bytes.find(kTechSeparator, m_pos);
    if (end == std::string_view::npos) end = m_bytes.size();
    const std::string_view text = m_bytes.substr(m_pos, end - m_pos);
    // After a last text without a separator this is one past the size, which is why the end is
    // tested with >= and not ==.
    m_pos = end + 1;
    return text;
  }
  bool AtEnd() const { return m_pos >= m_bytes.size(); }

 private:
  std::string_view m_bytes;
  size_t m_pos = 0;
};

// Name, minimum, maximum and default separated by blanks.
CTechParameter ParseParameter(std::string_view text) {
  // Words that are missing stay empty and become 0 through TechAtof: "N 1.00 9.00" gives minimum
  // 1, maximum 9 and default 0. Anything after the fourth word is ignored.
  std::string_view words[4];
  size_t n = 0, i = 0;
  while (n < 4) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= text.size()) break;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    words[n++] = text.substr(start, i - start);
  }
  CTechParameter p;
  p.m_strName = std::string(words[0]);
  p.m_dMin = TechAtof(words[1]);
  p.m_dMax = TechAtof(words[2]);
  p.m_dDefault = TechAtof(words[3]);
  return p;
}

std::unique_ptr<CTechnique> ParseRecord(std::string_view bytes) {
  CRecordTexts texts(bytes);
  const std::string_view name = texts.Next();
  const std::string_view formula = texts.Next();
  const std::string_view description = texts.Next();
  const std::string password = ScrambleField(texts.Next());
  const int32_t placement = AtoiC(texts.Next());
  const int32_t count = AtoiC(texts.Next());
  std::vector<CTechParameter> params;
  // The count comes from the file, so the end of the record also stops the loop; a negative count
  // reads no parameters.
  for (int32_t k = 0; k < count && !texts.AtEnd(); ++k) params.push_back(ParseParameter(texts.Next()));
  const std::string_view group = texts.Next();
  auto t = std::make_unique<CTechnique>(std::string(name), std::string(formula), std::string(description),
                                        std::string(group));
  t->m_strPassword = password;
  t->m_nPlacement = placement;
  t->m_params = std::move(params);
  return t;
}

// Bytes left over after the last counted record are not looked at and do not count as damage.
ETechRead ParseRecords(CCursor& in, std::vector<std::unique_ptr<CTechnique>>& out) {
  uint32_t count = 0;
  if (!in.U16(count)) return ETechRead::kDamaged;
  for (uint32_t k = 0; k < count; ++k) {
    uint32_t length = 0;
    std::string_view record;
    if (!in.U16(length) || !in.Take(length, record)) return ETechRead::kDamaged;
    out.push_back(ParseRecord(record));
  }
  return ETechRead::kOk;
}

// The plain bytes: as given when they start "Y" 0, else unscrambled; empty
// when neither form starts so.
std::string PlainBytes(std::string_view bytes) {
  auto isPlain = [](std::string_view b) { return b.size() >= 2 && b[0] == 'Y' && b[1] == '\0'; };
  std::string plain(bytes);
  if (isPlain(plain)) return plain;
  ScrambleFile(plain);
  if (isPlain(plain)) return plain;
  // Empty can serve as the failure value because a plain form has at least the two header bytes.
  return {};
}

}  // namespace

void ScrambleFile(std::string& bytes) {
  for (size_t n = 0; n < bytes.size(); ++n) bytes[n] = static_cast<char>(bytes[n] ^ kFileKey[n % 8]);
}

std::string ScrambleField(std::string_view source) {
  std::string out;
  out.reserve(source.size());
  for (char c : source) {
    if (c == '\0') break;
    out.push_back(static_cast<char>(c ^ kFieldKey));
  }
  // A byte that unscrambles to NUL ends the text, as the stored field does.
  const size_t nul = out.find('\0');
  if (nul != std::string::npos) out.resize(nul);
  return out;
}

bool IsStorablePassword(std::string_view password) {
  for (char c : password) {
    // A byte equal to the key would become NUL and cut the password short on reading; one that
    // became the separator would end the text early and shift all those after it.
    const char s = static_cast<char>(c ^ kFieldKey);
    if (c == '\0' || s == '\0' || s == kTechSeparator) return false;
  }
  return true;
}

bool AppendTechniqueRecord(const CTechnique& t, std::string& out, std::string* error) {
  const std::string& name = t.m_strName;
  for (const std::string* text : {&t.m_strName, &t.m_strFormula, &t.m_strDescription, &t.m_strGroup})
    if (!IsCleanText(*text)) return Fail(error, "technique " + name + ": a text holds NUL or the separator 0x11");
  if (!IsStorablePassword(t.m_strPassword))
    return Fail(error, "technique " + name + ": the password holds a character the file cannot keep");
  // Built apart from `out`, which gets the length and the body only after every check has passed,
  // so a refused record adds nothing to it.
  std::string body;
  body += t.m_strName;
  body += kTechSeparator;
  body += t.m_strFormula;
  body += kTechSeparator;
  body += t.m_strDescription;
  body += kTechSeparator;
  body += ScrambleField(t.m_strPassword);
  body += kTechSeparator;
  body += std::to_string(t.m_nPlacement);
  body += kTechSeparator;
  body += std::to_string(t.m_params.size());
  body += kTechSeparator;
  for (const CTechParameter& p : t.m_params) {
    if (p.m_strName.empty() || p.m_strName.find_first_of(" \t") != std::string::npos || !IsCleanText(p.m_strName))
      return Fail(error, "technique " + name + ": parameter name \"" + p.m_strName + "\" cannot be stored");
    if (!std::isfinite(p.m_dMin) || !std::isfinite(p.m_dMax) || !std::isfinite(p.m_dDefault))
      return Fail(error, "technique " + name + ": parameter " + p.m_strName + " has a value that is not a number");
    body += p.m_strName;
    body += ' ';
    AppendFixed2(body, p.m_dMin);
    body += ' ';
    AppendFixed2(body, p.m_dMax);
    body += ' ';
    AppendFixed2(body, p.m_dDefault);
    // The blank after the last number is part of the layout; ParseParameter skips it.
    body += ' ';
    body += kTechSeparator;
  }
  body += t.m_strGroup;
  body += kTechSeparator;
  // The limit is that of the 16-bit length, which counts the body without its own two bytes.
  if (body.size() > 0xFFFF) return Fail(error, "technique " + name + ": the record is longer than 65535 bytes");
  PutU16(out, static_cast<uint32_t>(body.size()));
  out += body;
  return true;
}

namespace {
// The count goes out before the records, so a failure part way leaves `out` incomplete and the
// caller must discard it.
bool AppendRecords(const std::vector<const CTechnique*>& techniques, std::string& out, std::string* error) {
  if (techniques.size() > 0xFFFF) return Fail(error, "more than 65535 techniques");
  PutU16(out, static_cast<uint32_t>(techniques.size()));
  for (const CTechnique* t : techniques)
    if (!AppendTechniqueRecord(*t, out, error)) return false;
  return true;
}
}  // namespace

bool BuildLibraryFile(const std::vector<const CTechnique*>& techniques, std::string& out, std::string* error) {
  // The length is given because the header holds a NUL, at which a plain C string would end.
  out.assign("Y\0", 2);
  return AppendRecords(techniques, out, error);
}

ETechRead ParseLibraryFile(std::string_view bytes, std::vector<std::unique_ptr<CTechnique>>& out) {
  // The cursor and its views point into this string, so it must live until the records are parsed;
  // ParseRecord copies what it keeps.
  const std::string plain = PlainBytes(bytes);
  if (plain.empty()) return ETechRead::kForeign;
  CCursor in(plain);
  std::string_view header;
  in.Take(2, header);
  return ParseRecords(in, out);
}

bool BuildTechniqueFile(const std::vector<const CTechnique*>& techniques, bool protect, const std::string& password,
                        std::string& out, std::string* error) {
  // The file's password skips the field scramble, so the test for clean text is enough here,
  // unlike for the passwords in records.
  if (!IsCleanText(password)) return Fail(error, "the file's password holds NUL or the separator 0x11");
  out.assign("Y\0", 2);
  PutU32(out, protect ? 1 : 0);
  if (protect) out += password;
  // Written even when there is no password, since ParseTechniqueFile reads a text here whatever
  // the flag says.
  out += kTechSeparator;
  return AppendRecords(techniques, out, error);
}

ETechRead ParseTechniqueFile(std::string_view bytes, const TechPasswordCheck& check,
                             std::vector<std::unique_ptr<CTechnique>>& out) {
  const std::string plain = PlainBytes(bytes);
  if (plain.empty()) return ETechRead::kForeign;
  CCursor in(plain);
  std::string_view header, password;
  in.Take(2, header);
  uint32_t flag = 0;
  if (!in.U32(flag) || !in.Text(password)) return ETechRead::kDamaged;
  // Any flag other than 0 means protected, and an empty `check` refuses. This comes before the
  // records, so a refusal leaves `out` untouched.
  if (flag != 0 && !(check && check(std::string(password)))) return ETechRead::kRefused;
  return ParseRecords(in, out);
}

bool WriteTechniqueFile(const std::filesystem::path& path, const std::vector<const CTechnique*>& techniques,
                        bool protect, const std::string& password, std::string* error) {
  std::string bytes;
  // A failed build returns before anything is written to `path`.
  if (!BuildTechniqueFile(techniques, protect, password, bytes, error)) return false;
  ScrambleFile(bytes);
  return AtomicWriteFile(path, bytes, error);
}

ETechRead ReadTechniqueFile(const std::filesystem::path& path, const TechPasswordCheck& check,
                            std::vector<std::unique_ptr<CTechnique>>& out, bool* missing) {
  ReadStatus status = ReadStatus::kOk;
  const std::optional<std::string> bytes = ReadFileBounded(path, kTechFileMaxBytes, &status);
  // Set on every call, false included, so that the caller can tell a missing file from one with a
  // wrong header, as both give kForeign.
  if (missing) *missing = status == ReadStatus::kNotFound;
  if (!bytes) return status == ReadStatus::kNotFound ? ETechRead::kForeign : ETechRead::kDamaged;
  return ParseTechniqueFile(*bytes, check, out);
}

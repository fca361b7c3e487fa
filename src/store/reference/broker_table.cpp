#include "store/reference/broker_table.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "platform/format.h"
#include "store/reference/ref_text.h"

namespace {

constexpr size_t kMaxBrokerFileBytes = 4u << 20;
constexpr size_t kMaxBrokerLineBytes = 255;  // the longest line the files hold
constexpr size_t kMaxBrokerLines = 200000;

struct Word {
  std::string_view text;
  size_t pos;  // where the word starts in the line
};

// Up to `max` blank-separated words of the line, with their positions.
std::vector<Word> SplitWords(std::string_view line, size_t max) {
  std::vector<Word> words;
  size_t i = 0;
  while (words.size() < max) {
    while (i < line.size() && IsCSpace(line[i])) ++i;
    if (i >= line.size()) break;
    const size_t start = i;
    while (i < line.size() && !IsCSpace(line[i])) ++i;
    words.push_back({line.substr(start, i - start), start});
  }
  return words;
}

std::string Pad(std::string_view text, size_t width) {
  std::string out(reftext::CutOnCharBoundary(text, width));
  out.append(width - out.size(), ' ');
  return out;
}

}  // namespace

CBrokerTable::CBrokerTable() { Load(); }

CBrokerTable::~CBrokerTable() = default;

void CBrokerTable::Load() {
  LoadFile(kChineseFile, true);
  LoadFile(kEnglishFile, false);
}

bool CBrokerTable::AddEntryTo(Map& map, std::string_view numberText, const std::string& name) {
  const int64_t number = reftext::LeadingNumber(numberText);
  if (number > 0xFFFF) return false;
  const size_t slash = numberText.find('/');
  if (slash == std::string_view::npos) {
    map[static_cast<uint16_t>(number)] = name;
    return true;
  }
  // "1230/5": the run from 1230 to 1235, read from the digits on either side
  // of the slash.
  if (slash == 0 || slash + 1 >= numberText.size()) return false;
  const char a = numberText[slash - 1];
  const char b = numberText[slash + 1];
  if (!reftext::IsDigit(a) || !reftext::IsDigit(b)) return false;
  if (b < a) return true;  // an empty run
  for (int64_t n = number; n <= number + (b - a) && n <= 0xFFFF; ++n) map[static_cast<uint16_t>(n)] = name;
  return true;
}

void CBrokerTable::AddEntry(std::string_view numberText, const std::string& name, int chineseFlag) {
  AddEntryTo(chineseFlag == 1 ? m_chinese : m_english, numberText, name);
}

void CBrokerTable::LoadFile(const char* fileName, bool chinese) {
  const std::optional<std::filesystem::path> path = ProgramFile(fileName);
  if (!path) return;
  reftext::LineFile file;
  const reftext::ReadResult result =
      reftext::ReadLines(*path, kMaxBrokerFileBytes, kMaxBrokerLineBytes, kMaxBrokerLines, file);
  if (result != reftext::ReadResult::kOk) {
    reftext::ReportFile(fileName, result);
    return;
  }
  // Parsed aside, then merged: a later entry for a number replaces the
  // earlier one.
  Map entries;
  size_t skipped = file.skippedLines;
  for (const std::string& line : file.lines) {
    bool ok = true;
    if (chinese) {
      // A Chinese name is one word.
      const std::vector<Word> w = SplitWords(line, 3);
      if (w.size() == 3) {
        const std::string name(w[2].text);
        const bool firstOk = AddEntryTo(entries, w[0].text, name);  // both numbers are entered
        ok = AddEntryTo(entries, w[1].text, name) && firstOk;
      } else if (w.size() == 2) {
        ok = AddEntryTo(entries, w[0].text, std::string(w[1].text));
      }
    } else {
      // An English name may hold blanks: it is the rest of the line from the
      // word where it starts.
      const std::vector<Word> w = SplitWords(line, 3);
      if (w.size() < 2) continue;
      const int64_t first = reftext::LeadingNumber(w[0].text);
      const int64_t second = reftext::LeadingNumber(w[1].text);
      if (first != 0 && second != 0) {
        if (w.size() < 3) {
          ok = false;  // two numbers and no name
        } else {
          const std::string name(reftext::TrimRight(std::string_view(line).substr(w[2].pos)));
          const bool firstOk = AddEntryTo(entries, w[0].text, name);
          ok = AddEntryTo(entries, w[1].text, name) && firstOk;
        }
      } else if (first != 0) {
        const std::string name(reftext::TrimRight(std::string_view(line).substr(w[1].pos)));
        ok = AddEntryTo(entries, w[0].text, name);
      }
    }
    if (!ok) ++skipped;
  }
  reftext::ReportFile(fileName, result, skipped);
  Map& target = chinese ? m_chinese : m_english;
  for (auto& [number, name] : entries) target[number] = std::move(name);
}

std::string CBrokerTable::GetBrokerText(uint16_t number, int languageFlag) const {
  const Map& map = languageFlag != 0 ? m_chinese : m_english;
  const auto it = map.find(number);
  if (it != map.end()) return Pad(it->second, languageFlag != 0 ? kChineseWidth : kEnglishWidth);
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04hu", number);
  return std::string(digits) + std::string(languageFlag != 0 ? 4 : kEnglishWidth, ' ');
}

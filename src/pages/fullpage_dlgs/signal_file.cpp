/*
 * Loads the signal file in one pass: a bounded read, XOR in memory, then a line parser that fills
 * a CSignalList. Each way of failing has its own ESignalLoad value, and a failure before the
 * parser leaves the caller's list untouched.
 */
#include "pages/fullpage_dlgs/signal_file.h"

#include "platform/files.h"
#include "platform/registry.h"
#include "platform/trim.h"

void ScrambleSignalText(std::string& bytes, uint8_t key) {
  for (char& c : bytes) c = static_cast<char>(static_cast<uint8_t>(c) ^ key);
}

bool ParseSignalText(std::string_view text, CSignalList& out) {
  out = CSignalList();
  bool any = false;
  while (!text.empty()) {
    size_t end = text.find_first_of("\r\n");
    std::string_view line = text.substr(0, end);
    // A CR LF pair is cut at the CR, and the LF then yields an empty line that the length test
    // below skips. Text without a final line end is taken whole.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    line = Trim(line);
    if (line.size() < 2 || line[1] != ':') continue;
    const char mark = line[0];
    const std::string_view body = Trim(line.substr(2));
    if (mark == 'D') {
      out.date = std::string(body);
      any = true;
      continue;
    }
    if ((mark != 'B' && mark != 'S') || body.empty()) continue;
    auto& list = mark == 'B' ? out.buys : out.sells;
    // Each side has its own limit. A full side drops its further lines while the other side and
    // the date are still read.
    if (list.size() >= kMaxSignalEntries) continue;
    const size_t blank = body.find_first_of(" \t");
    CSignalEntry entry;
    entry.code = std::string(body.substr(0, blank));
    if (blank != std::string_view::npos) entry.name = std::string(Trim(body.substr(blank)));
    list.push_back(std::move(entry));
    any = true;
  }
  return any;
}

uint8_t SignalScrambleByte() {
  return static_cast<uint8_t>(GetRegistry().GetDword("General", "Signal Scramble", kSignalScrambleDefault) & 0xFF);
}

ESignalLoad LoadSignalFile(std::string_view name, uint8_t key, CSignalList& out) {
  const std::optional<std::filesystem::path> path = ProgramFile(name);
  if (!path) return ESignalLoad::kNotABareName;
  ReadStatus status = ReadStatus::kOk;
  std::optional<std::string> bytes = ReadFileBounded(*path, kMaxSignalFileBytes, &status);
  if (!bytes) {
    if (status == ReadStatus::kNotFound) return ESignalLoad::kMissing;
    return status == ReadStatus::kTooLarge ? ESignalLoad::kTooLarge : ESignalLoad::kUnreadable;
  }
  if (bytes->empty()) return ESignalLoad::kEmpty;
  ScrambleSignalText(*bytes, key);
  // The parser resets the list first, so kNoSignals leaves it empty.
  return ParseSignalText(*bytes, out) ? ESignalLoad::kLoaded : ESignalLoad::kNoSignals;
}

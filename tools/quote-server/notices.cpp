/*
 * Turns a notices file into class and payload records, stopping at the first bad line. Records
 * appended before a failure stay in the vector, so only a true result means the whole file was
 * taken.
 */
#include "notices.h"

#include <fstream>

#include "text.h"

namespace qs {

bool LoadNotices(const std::string& path, std::vector<ScriptedMessage>& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read notices file " + path;
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Binary mode can leave the '\r' of a CRLF ending, which would otherwise join the payload.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::size_t blank = line.find(' ');
    const std::string cls = line.substr(0, blank);
    ScriptedMessage m;
    if (cls == "103" || cls == "104" || cls == "105" || cls == "122") {
      m.record_class = static_cast<std::uint8_t>(std::stoi(cls));
    } else {
      error = path + ":" + std::to_string(number) + ": class must be 103, 104, 105 or 122";
      return false;
    }
    // A bare "104" gives an empty payload; blanks after the first belong to the text.
    const std::string raw = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    // Size counts unescaped bytes: "122 0001" has four, lacks the refusal kind and fails.
    if (!Unescape(raw, m.payload) || (m.record_class == 122 && m.payload.size() < 5)) {
      error = path + ":" + std::to_string(number) + ": malformed payload";
      return false;
    }
    out.push_back(std::move(m));
    if (out.size() > 1000) {
      error = path + ": more than 1000 messages";
      return false;
    }
  }
  return true;
}

}  // namespace qs

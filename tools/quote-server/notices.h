// Scripted server messages: texts for the marquee (103), notices (104, 105)
// and refusals (122) that the server sends once a client's login has
// completed (on its GSA), in file order.
//
// File format, one message a line ('#' starts a comment line):
//   <class> <payload>
// The class is 103, 104, 105 or 122. The payload is sent as it stands after
// the class byte, with "\xHH" for any byte and "\\" for a backslash: for
// 103-105 the kind letter and the text ("C..." Big5, "S..." GB, else plain),
// for 122 four digits of request id, the refusal kind and the text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qs {

struct ScriptedMessage {
  std::uint8_t record_class = 0;
  std::string payload;
};

// False with a message naming the line when the file cannot be read or a
// line is malformed.
bool LoadNotices(const std::string& path, std::vector<ScriptedMessage>& out, std::string& error);

}  // namespace qs

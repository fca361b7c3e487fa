/*
 * Supplies the file name, caption, messages and command pieces for saving a page picture and
 * mailing it through xdg-email. The functions share no state and work from their arguments;
 * FindMailHandler alone also consults the file system. Its result and the list from
 * MailHandlerArguments are the program and the arguments of one launch, which is left to the
 * caller.
 */
#include "shell/picture/mail_picture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

std::string PictureFileName(const std::string& tabName) {
  if (tabName.empty()) return "CV32.PNG";
  std::string name;
  // A file name stays below the path limit with its suffix.
  for (char c : tabName.substr(0, 250)) name += (c == '/' || c == '\0') ? '_' : c;
  // With the suffix, "." would become "..PNG", a name hidden by its leading dot.
  if (name == "." || name == "..") name = "_";
  return name + ".PNG";
}

std::string PictureCaption(const std::string& address, const std::tm& localTime) {
  char stamp[32];
  // strftime returns 0 when the text does not fit and leaves the buffer undefined, so it is
  // emptied before the append.
  if (std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &localTime) == 0) stamp[0] = '\0';
  std::string caption = "[";
  caption.append(address).append("] ").append(stamp);
  return caption;
}

std::string MailQuestionText(int language) {
  switch (language) {
    case 2:  // Big5
      return "\xac\x4f\xa7\x5f\xa5\xdf\xa7\x59\xb9\x71\xb6\x6c\xb9\xcf\xa4\xf9?";
    case 3:  // GB
      return "\xca\xc7\xb7\xf1\xc1\xa2\xbc\xb4\xb5\xe7\xd3\xca\xcd\xbc\xc6\xac?";
    default: return "Do you want Email picture immediately?";
  }
}

std::string NoMailProgramText(int language) {
  switch (language) {
    case 2: return "\xa7\xe4\xa4\xa3\xa8\xec\xb6\x6c\xa5\xf3\xb5\x7b\xa6\xa1! (xdg-email)";
    case 3: return "\xd5\xd2\xb2\xbb\xb5\xbd\xd3\xca\xbc\xfe\xb3\xcc\xd0\xf2! (xdg-email)";
    default: return "Unable to find the mail program (xdg-email)!";
  }
}

std::filesystem::path FindMailHandler(const std::string& pathVariable) {
  size_t start = 0;
  while (start <= pathVariable.size()) {
    size_t end = pathVariable.find(':', start);
    if (end == std::string::npos) end = pathVariable.size();
    const std::string folder = pathVariable.substr(start, end - start);
    // Only absolute folders: a relative entry would run whatever lies in
    // the current folder.
    if (!folder.empty() && folder[0] == '/') {
      const std::filesystem::path candidate = std::filesystem::path(folder) / "xdg-email";
      struct stat st {};
      // A folder can pass the X_OK test too, hence the regular-file test.
      if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    // After the last entry this is size() + 1, which ends the loop.
    start = end + 1;
  }
  return {};
}

std::vector<std::string> MailHandlerArguments(const std::filesystem::path& picture) {
  return {"--attach", picture.string()};
}

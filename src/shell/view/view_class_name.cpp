/*
 * Accepts only ASCII letters, digits and underscores with no leading digit, whatever the locale,
 * and lets the message quote a name only once it has passed that same check.
 */
#include "shell/view/view_class_name.h"

bool IsValidViewClassName(std::string_view name) {
  if (name.empty() || name.size() > kMaxViewClassName) return false;
  const auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!alpha(name[0])) return false;
  for (char c : name)
    if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

std::string MissingViewClassMessage(std::string_view name) {
  if (!IsValidViewClassName(name)) return "The file names a view kind that is not valid.";
  return "The view kind \"" + std::string(name) + "\" is not available in this version.";
}

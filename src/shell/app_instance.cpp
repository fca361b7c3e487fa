#include "shell/app_instance.h"

#include <cstdint>
#include <cstdio>

std::string SingleInstanceSocketName(unsigned userId, const std::filesystem::path& programFolder) {
  // FNV-1a over the folder's bytes: short, stable between runs.
  uint64_t hash = 14695981039346656037ull;
  std::string folder = programFolder.lexically_normal().string();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  for (unsigned char c : folder) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char text[64];
  std::snprintf(text, sizeof text, "corvanti-%u-%016llx", userId, static_cast<unsigned long long>(hash));
  return text;
}

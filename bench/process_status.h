// What the kernel tells of this process's memory: a field of /proc/self/status in MiB.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quillmere::bench {

// The field's value in MiB ("VmRSS:" the resident size now, "VmHWM:" its peak); 0 when the file
// cannot be read.
inline double StatusMiB(const char* field) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kib = 0;
  const std::size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, field, n) == 0) kib = std::atof(line + n);
  }
  std::fclose(f);
  return kib / 1024.0;
}

}  // namespace quillmere::bench

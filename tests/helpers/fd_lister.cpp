// A stand-in link handler for tests, started as `fd-lister REPORT ARGS...`: appends to REPORT
// the descriptors it was started with, one number a line, then "--", its other arguments,
// "--" again, its environment, and last "end", by which a test knows the report is whole.
#include <dirent.h>
#include <cstdio>
#include <cstdlib>
#include <string>

extern char** environ;

int main(int argc, char** argv) {
  std::string report;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    const int own = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
      if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own) continue;
      report += std::string(entry->d_name) + "\n";
    }
    ::closedir(dir);
  }
  report += "--\n";
  for (int i = 2; i < argc; ++i) report += std::string(argv[i]) + "\n";
  report += "--\n";
  for (char** entry = environ; *entry != nullptr; ++entry) report += std::string(*entry) + "\n";
  report += "end\n";
  if (argc < 2) return 1;
  std::FILE* file = std::fopen(argv[1], "ae");
  if (file == nullptr) return 1;
  std::fputs(report.c_str(), file);
  std::fclose(file);
  return 0;
}

// Test helper: writes its arguments (after the first, the output file) NUL-separated to the
// output file, through a private name renamed into place so a reader never sees half of it.
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string out = argv[1], part = out + ".part";
  std::FILE* f = std::fopen(part.c_str(), "wb");
  if (!f) return 1;
  for (int i = 2; i < argc; ++i) std::fwrite(argv[i], 1, std::string(argv[i]).size() + 1, f);
  std::fclose(f);
  return std::rename(part.c_str(), out.c_str()) == 0 ? 0 : 1;
}

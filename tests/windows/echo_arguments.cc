// A stand-in for python.exe in the zip test: prints its arguments one per
// line and ends with 3, so the test sees what rateplot.cmd passes on and
// that its exit code comes back.
#include <cstdio>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) std::printf("%s\n", argv[i]);
  return 3;
}

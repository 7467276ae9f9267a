// The reader a user would write in an afternoon, the yardstick of the
// benchmark: getline for each line, strtok for the tokens, sscanf "%lf" for
// each number, stored into an array of the same size as the programs use.
// It reads the same files as the program it stands for and checks only what
// it needs to walk them; it prints a sum of the values so that no reading
// can be left out.
//
//   bench_baseline windrate <folder> <wind field> <data set>
//   bench_baseline profrate <folder>
//   bench_baseline peakrate <folder>

#define _GNU_SOURCE 1  // getline

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "bench_baseline: %s\n", what.c_str());
  std::exit(1);
}

struct File {
  explicit File(const std::string& path) : file(std::fopen(path.c_str(), "r")) {
    if (file == nullptr) fail("cannot open " + path);
  }
  ~File() {
    std::fclose(file);
    std::free(line);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool next() { return getline(&line, &capacity, file) >= 0; }

  std::FILE* file;
  char* line = nullptr;
  std::size_t capacity = 0;
};

// Reads the header up to the '*' line; the integers of "hghb" and "lowb" go
// to the given arrays (three each at most).
void readHeader(File& in, int* hghb, int* lowb) {
  while (in.next()) {
    if (in.line[0] == '*') return;
    if (std::strncmp(in.line, "hghb", 4) == 0) std::sscanf(in.line + 4, "%d%d%d", &hghb[0], &hghb[1], &hghb[2]);
    if (std::strncmp(in.line, "lowb", 4) == 0) std::sscanf(in.line + 4, "%d%d%d", &lowb[0], &lowb[1], &lowb[2]);
  }
  fail("no data part");
}

double* allocate(std::size_t count) {
  auto* values = static_cast<double*>(std::malloc(count * sizeof(double)));
  if (values == nullptr) fail("no memory");
  return values;
}

// Reads `rows` data lines of `perRow` numbers each into values[place(row, n)],
// skipping lines without a token.
template <typename Place>
void readRows(File& in, long rows, int perRow, double* values, Place place) {
  for (long row = 0; row < rows;) {
    if (!in.next()) fail("early end");
    char* token = std::strtok(in.line, " \t\r\n");
    if (token == nullptr) continue;
    for (int n = 0; n < perRow; ++n) {
      if (token == nullptr) fail("missing value");
      if (std::sscanf(token, "%lf", &values[place(row, n)]) != 1) fail("not a number");
      token = std::strtok(nullptr, " \t\r\n");
    }
    ++row;
  }
}

double sum(const double* values, std::size_t count) {
  double total = 0;
  for (std::size_t n = 0; n < count; ++n) total += values[n];
  return total;
}

double windrate(const std::string& folder, const std::string& wind, const std::string& dataSet) {
  int hghb[3] = {0, 0, 0};
  int lowb[3] = {0, 0, 0};
  File in(folder + "/" + wind);
  readHeader(in, hghb, lowb);
  const long elements = long{hghb[0] - lowb[0] + 1} * (hghb[1] - lowb[1] + 1) * (hghb[2] - lowb[2] + 1);
  double* const field = allocate(static_cast<std::size_t>(elements) * 4);
  readRows(in, elements, 4, field, [](long row, int n) { return static_cast<std::size_t>(row * 4 + n); });
  double total = sum(field, static_cast<std::size_t>(elements) * 4);
  std::free(field);

  File points(folder + "/" + dataSet);
  while (points.next()) {
    int index;
    double v[6];
    if (std::sscanf(points.line, "%d %lf %lf %lf %lf %lf %lf", &index, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) ==
        7) {
      total += sum(v, 6);
    }
  }
  return total;
}

// Both grids of the layout with blocks k = 1..nz of rows j = ny..1, stored
// with k fastest as the programs store them.
double profrate(const std::string& folder) {
  double total = 0;
  for (const char* name : {"xx-001z.dmna", "xx-001s.dmna"}) {
    int n[3] = {0, 0, 0};
    int lowb[3];
    File in(folder + "/" + name);
    readHeader(in, n, lowb);
    const auto cells = static_cast<std::size_t>(n[0]) * static_cast<std::size_t>(n[1]) * static_cast<std::size_t>(n[2]);
    double* const grid = allocate(cells);
    readRows(in, long{n[1]} * n[2], n[0], grid, [&](long row, int i) {
      const long k = row / n[1];
      const long j = n[1] - 1 - row % n[1];
      return static_cast<std::size_t>((i * long{n[1]} + j) * n[2] + k);
    });
    total += sum(grid, cells);
    std::free(grid);
  }
  return total;
}

// The three cases, each a concentration and a deviation grid of rows
// j = ny..1, stored with j fastest as the program stores them.
double peakrate(const std::string& folder) {
  double total = 0;
  for (const char* caseName : {"ohne", "lee", "luv"}) {
    for (const char* name : {"xx-j00z.dmna", "xx-j00s.dmna"}) {
      int n[3] = {0, 0, 0};
      int lowb[3];
      File in(folder + "/" + caseName + "/" + name);
      readHeader(in, n, lowb);
      const auto cells = static_cast<std::size_t>(n[0]) * static_cast<std::size_t>(n[1]);
      double* const grid = allocate(cells);
      readRows(in, n[1], n[0], grid,
               [&](long row, int i) { return static_cast<std::size_t>(i * long{n[1]} + (n[1] - 1 - row)); });
      total += sum(grid, cells);
      std::free(grid);
    }
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = argc > 1 ? argv[1] : "";
  double total;
  if (program == "windrate" && argc == 5) {
    total = windrate(argv[2], argv[3], argv[4]);
  } else if (program == "profrate" && argc == 3) {
    total = profrate(argv[2]);
  } else if (program == "peakrate" && argc == 3) {
    total = peakrate(argv[2]);
  } else {
    std::fprintf(stderr,
                 "usage: bench_baseline windrate <folder> <wind field> <data set>\n"
                 "       bench_baseline profrate <folder>\n"
                 "       bench_baseline peakrate <folder>\n");
    return 2;
  }
  std::printf("sum %.17g\n", total);
  return 0;
}

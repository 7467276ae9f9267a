// Writes the large test folders of the benchmark: a wind field with its
// reference data set for windrate, a concentration grid with its deviations
// for profrate, and the three building cases for peakrate. The values are
// those of a model run (a boundary-layer wind, a plume with the noise of a
// particle model) printed as the model prints them, so the scanner meets the
// same number shapes as in real use. Everything follows from the seed: the
// same arguments give the same bytes.
//
//   bench_generate windrate <folder> <nx> <ny> <nz> <points> <seed>
//   bench_generate profrate <folder> <nx> <ny> <nz> <seed>
//   bench_generate peakrate <folder> <nx> <ny> <seed>
//   bench_generate windrate-tail <folder> <nx> <ny> <nz> <points> <seed>
//   bench_generate peakrate-tail <folder> <nx> <ny> <seed>
//
// The sizes count grid points of the wind field and cells of the scalar grids.
// The "-tail" kinds hold what the far field of a real run prints: the wind
// turning through every direction, so that every component takes both signs
// and the vertical one runs down to tiny magnitudes; the concentrations from
// 1e-1 down to 1e-300 across the plume's flanks, exact zeros beyond, with a
// share of 10 to 20 % below 1e-22.

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Uniform and normal deviates computed from the raw 64-bit engine, which the
// language fixes; the library's distributions may differ between versions.
class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}

  double uniform() { return static_cast<double>(engine_() >> 11) * 0x1p-53; }

  double normal() {
    const double u = 1.0 - uniform();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * kPi * uniform());
  }

 private:
  std::mt19937_64 engine_;
};

// An output file with a large buffer of its own; any write fault ends the run.
class Output {
 public:
  explicit Output(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "wb")) {
    if (file_ == nullptr) fail("cannot create");
    std::setvbuf(file_, nullptr, _IOFBF, std::size_t{1} << 20);
  }
  ~Output() {
    if (std::fclose(file_) != 0) fail("cannot write");
  }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  template <typename... Args>
  void print(const char* format, Args... args) {
    if (std::fprintf(file_, format, args...) < 0) fail("cannot write");
  }

 private:
  [[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "bench_generate: %s %s: %s\n", what, path_.c_str(), std::strerror(errno));
    std::exit(1);
  }

  std::string path_;
  std::FILE* file_;
};

void makeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "bench_generate: cannot create %s: %s\n", path.c_str(), std::strerror(errno));
    std::exit(1);
  }
}

// ---- windrate: a neutral boundary layer over flat ground, inflow from the west

constexpr double kRoughness = 0.05;  // m
constexpr double kFrictionVelocity = 0.3;  // m/s
constexpr double kKarman = 0.4;
constexpr double kWindDelta = 10.0;  // m

double logProfile(double z) {
  return z <= kRoughness ? 0.0 : kFrictionVelocity / kKarman * std::log(z / kRoughness);
}

// Level heights that grow upwards, as a model's vertical grid does.
std::vector<double> levels(int nz) {
  std::vector<double> z(static_cast<std::size_t>(nz));
  for (int k = 0; k < nz; ++k) z[static_cast<std::size_t>(k)] = 1.5 * (std::pow(1.1, k) - 1.0) / 0.1;
  return z;
}

// The wind of the "-tail" kind: a westerly at the grid's centre (where the
// evaluation's reference point lies) that turns through every direction
// towards the grid's edges, and a vertical component that dies away from
// the centre over many orders of magnitude (0 at the ground).
struct Wind {
  double vx;
  double vy;
  double vz;
};

Wind eddyWind(int i, int j, int k, int nx, int ny, double height, Random& random) {
  const double x = (i - 0.5 * (nx - 1)) / (0.5 * nx);
  const double y = (j - 0.5 * (ny - 1)) / (0.5 * ny);
  const double u = logProfile(height) * (1.0 + 0.05 * random.normal());
  const double angle = 3.0 * kPi * x * (1.0 - 0.3 * y) + 0.1 * random.normal();
  const double decay = std::exp(-40.0 * (x * x + y * y));
  const double vz = k == 0 ? 0.0 : 0.3 * u * decay * random.normal();
  return {u * std::cos(angle), u * std::sin(angle), vz};
}

void writeWindField(const std::string& folder, int nx, int ny, int nz, Random& random, bool tail = false) {
  const double xmin = -0.5 * kWindDelta * (nx - 1);
  const double ymin = -0.5 * kWindDelta * (ny - 1);
  Output out(folder + "/wind.dmna");
  out.print("- wind field of the benchmark, %d x %d x %d grid points\n", nx, ny, nz);
  out.print("form\t\"%%7.2f%%10.3e%%10.3e%%10.3e\"\n");
  out.print("vldf\t\"PXYS\"\nmode\t\"text\"\ndims\t3\n");
  out.print("sequ\t\"i,j,k\"\nsize\t16\n");
  out.print("xmin\t%.1f\nymin\t%.1f\ndelta\t%.1f\n", xmin, ymin, kWindDelta);
  out.print("lowb\t0\t0\t0\nhghb\t%d\t%d\t%d\n*\n", nx - 1, ny - 1, nz - 1);
  const std::vector<double> z = levels(nz);
  for (int i = 0; i < nx; ++i) {
    for (int j = 0; j < ny; ++j) {
      // A slow meander of the flow and the eddies of a resolved turbulence.
      const double turn = 0.08 * std::sin(i * 0.031) * std::cos(j * 0.017);
      for (int k = 0; k < nz; ++k) {
        const double height = z[static_cast<std::size_t>(k)];
        const double u = logProfile(height) * (1.0 + 0.05 * random.normal());
        const double vx = u * std::cos(turn);
        const double vy = u * std::sin(turn) + 0.02 * u * random.normal();
        const double vz = k == 0 ? 0.0 : 0.01 * u * random.normal();
        if (tail) {
          const Wind w = eddyWind(i, j, k, nx, ny, height, random);
          out.print("%7.2f %10.3e %10.3e %10.3e\n", height, w.vx, w.vy, w.vz);
          continue;
        }
        out.print("%7.2f %10.3e %10.3e %10.3e\n", height, vx, vy, vz);
      }
    }
  }
}

// Reference points spread over the inner part of the field, their velocities
// normalised with the model speed at 10 m, measured with some scatter.
void writeReference(const std::string& folder, int nx, int ny, int nz, int points, Random& random) {
  const double halfX = 0.4 * kWindDelta * (nx - 1);
  const double halfY = 0.4 * kWindDelta * (ny - 1);
  const double top = 0.8 * levels(nz).back();
  const double norm = logProfile(10.0);
  {
    Output out(folder + "/vdi.dat");
    out.print("# reference data of the benchmark, %d points\n", points);
    out.print("# index   x(m)    y(m)   z(m)    vx      vy      vz\n");
    for (int n = 1; n <= points; ++n) {
      const double x = halfX * (2.0 * random.uniform() - 1.0);
      const double y = halfY * (2.0 * random.uniform() - 1.0);
      const double z = 1.0 + (top - 1.0) * random.uniform() * random.uniform();
      const double vx = logProfile(z) / norm * (1.0 + 0.1 * random.normal());
      const double vy = 0.04 * random.normal();
      const double vz = n % 7 == 0 ? -99.0 : 0.02 * random.normal();
      out.print("%5d %7.1f %7.1f %6.1f %7.3f %7.3f %7.3f\n", n, x, y, z, vx, vy, vz);
    }
  }
  Output out(folder + "/vdi.TXT");
  out.print("# test parameters of vdi.dat\n");
  out.print("xmin %.0f\nxmax %.0f\nymin %.0f\nymax %.0f\n", -0.5 * halfX, 0.5 * halfX, -0.5 * halfY, 0.5 * halfY);
  out.print("zmin 1\nzmax %.0f\nrefx 0\nrefy 0\nrefz 10\nrefr 270\nwfac 0.05\ndfac 0.25\n", 0.5 * top);
}

// ---- the scalar grids: a plume from a source at (0, 0), the wind along +x

struct Plume {
  double height;  // effective source height (m)
  double spread;  // initial spread from a building wake (m)
  double noise;   // relative statistical deviation at the maximum
};

// Concentration of a plume reflected at the ground (g/m3), emission 1 g/s, wind 3 m/s.
double plume(const Plume& p, double x, double y, double z) {
  if (x <= 0.0) return 0.0;
  const double sy = std::hypot(0.22 * x / std::sqrt(1.0 + 0.0001 * x), p.spread);
  const double sz = std::hypot(0.20 * x, p.spread);
  const double lateral = std::exp(-0.5 * (y / sy) * (y / sy));
  const double below = (z - p.height) / sz;
  const double above = (z + p.height) / sz;
  return 1.0 / (2.0 * kPi * 3.0 * sy * sz) * lateral * (std::exp(-0.5 * below * below) + std::exp(-0.5 * above * above));
}

// A particle model's result: the exact value with a relative deviation that
// grows where few particles arrive; both as the model prints them.
struct Sample {
  double concentration;
  double deviationPercent;
};

Sample sample(double exact, double peak, double noise, Random& random) {
  if (exact < 1e-6 * peak) return {0.0, 0.0};
  const double relative = std::min(1.0, noise * std::sqrt(peak / exact));
  const double value = std::max(0.0, exact * (1.0 + relative * random.normal()));
  return {value, value > 0.0 ? 100.0 * relative : 0.0};
}

void writeScalarHeader(Output& out, const char* name, int dims, const int* counts, double xmin, double ymin,
                       double delta) {
  out.print("form\t\"%%10.3e\"\nvldf\t\"V\"\ndims\t%d\nmode\t\"text\"\n", dims);
  out.print(dims == 2 ? "sequ\t\"j-,i+\"\n" : "sequ\t\"k+,j-,i+\"\n");
  out.print("xmin\t%.1f\nymin\t%.1f\ndelta\t%.1f\n", xmin, ymin, delta);
  if (dims == 2) {
    out.print("lowb\t1\t1\nhghb\t%d\t%d\n", counts[0], counts[1]);
  } else {
    out.print("lowb\t1\t1\t1\nhghb\t%d\t%d\t%d\n", counts[0], counts[1], counts[2]);
  }
  out.print("name\t\"%s\"\n*\n", name);
}

// profrate's grid: cells of 3 m x 3 m x 2 m, the lower left corner fixed by
// the program at (-81.5, -61.5), the plume centred on y = 0.
void writeProfrate(const std::string& folder, int nx, int ny, int nz, Random& random) {
  constexpr double kXmin = -81.5;
  constexpr double kYmin = -61.5;
  constexpr double kDelta = 3.0;
  constexpr double kLayer = 2.0;
  const Plume source{10.0, 2.0, 0.03};
  const double peak = plume(source, 40.0, 0.0, source.height);
  const int counts[3] = {nx, ny, nz};
  Output conc(folder + "/xx-001z.dmna");
  Output dev(folder + "/xx-001s.dmna");
  writeScalarHeader(conc, "xx-001z", 3, counts, kXmin, kYmin, kDelta);
  writeScalarHeader(dev, "xx-001s", 3, counts, kXmin, kYmin, kDelta);
  for (int k = 1; k <= nz; ++k) {
    for (int j = ny; j >= 1; --j) {
      for (int i = 1; i <= nx; ++i) {
        const double x = kXmin + (i - 0.5) * kDelta;
        const double y = kYmin + (j - 0.5) * kDelta;
        const double z = (k - 0.5) * kLayer;
        const Sample s = sample(plume(source, x, y, z), peak, source.noise, random);
        conc.print(" %10.3e", s.concentration);
        dev.print(" %10.3e", s.deviationPercent);
      }
      conc.print("\n");
      dev.print("\n");
    }
    conc.print("\n");
    dev.print("\n");
  }
  Output measured(folder + "/D1-4-TR.TXT");
  measured.print("Benchmark: measured profiles at x = 50 m and x = 100 m\n\n");
  measured.print("   Nr        x        y        z          c\n");
  int number = 0;
  for (const double x : {50.0, 100.0}) {
    for (const double z : {0.5, 1.5, 3.0, 5.0, 8.0, 10.0, 12.5, 15.0, 19.0, 24.0, 30.0, 38.0}) {
      const double c = plume(source, x, 0.0, z) * (1.0 + 0.1 * random.normal());
      const char* const lead = number == 0 ? "S = 3" : "     ";
      measured.print("%s%5d %8.1f %8.4f %8.1f %12.4E\n", lead, ++number, x, 0.0, z, c);
    }
  }
}

// The far field of the "-tail" kind: across the plume's flanks the
// concentration falls as a Gaussian of the distance from its axis, from the
// axis value (1e-1 at the source, 1e-3 at the far edge) down to 1e-300,
// printed as exact zeros beyond and upwind of the source. The flanks are
// steep near the source and widen downwind (the half width of the grid is
// 40 standard deviations at the source, 6 at the far edge), which puts
// about 19 % of the values below 1e-22. The deviations as a particle model
// gives them, up to 100 % where almost nothing arrives.
Sample tailSample(double downwind, double across, Random& random) {
  if (downwind <= 0.0) return {0.0, 0.0};
  constexpr double kSource = 40.0;
  constexpr double kFar = 6.0;
  const double t = across * kSource / (1.0 + (kSource / kFar - 1.0) * downwind);
  const double decades = -1.0 - 2.0 * downwind - 0.5 * t * t / std::log(10.0);
  if (decades < -300.0) return {0.0, 0.0};
  const double relative = std::min(1.0, 0.02 * std::exp(0.02 * t * t));
  const double value = std::pow(10.0, decades) * (1.0 + relative * random.normal());
  return {std::max(0.0, value), value > 0.0 ? 100.0 * relative : 0.0};
}

// peakrate's three cases on one ground-level grid of 1 m cells.
void writePeakrate(const std::string& folder, int nx, int ny, Random& random, bool tail = false) {
  constexpr double kDelta = 1.0;
  const double xmin = -0.1 * nx * kDelta;
  const double ymin = -0.5 * ny * kDelta;
  struct Case {
    const char* name;
    Plume plume;
  };
  const Case cases[] = {{"ohne", {40.0, 0.0, 0.03}}, {"lee", {26.0, 8.0, 0.045}}, {"luv", {34.0, 4.0, 0.025}}};
  const int counts[2] = {nx, ny};
  for (const Case& c : cases) {
    const std::string caseFolder = folder + "/" + c.name;
    makeFolder(caseFolder);
    double peak = 0.0;
    for (int i = 1; i <= nx; ++i) peak = std::max(peak, plume(c.plume, xmin + (i - 0.5) * kDelta, 0.0, 0.0));
    Output conc(caseFolder + "/xx-j00z.dmna");
    Output dev(caseFolder + "/xx-j00s.dmna");
    writeScalarHeader(conc, "xx-j00z", 2, counts, xmin, ymin, kDelta);
    writeScalarHeader(dev, "xx-j00s", 2, counts, xmin, ymin, kDelta);
    for (int j = ny; j >= 1; --j) {
      const double y = ymin + (j - 0.5) * kDelta;
      for (int i = 1; i <= nx; ++i) {
        const double x = xmin + (i - 0.5) * kDelta;
        const Sample s = tail ? tailSample(x / (xmin + nx * kDelta), std::abs(y) / (0.5 * ny * kDelta), random)
                              : sample(plume(c.plume, x, y, 0.0), peak, c.plume.noise, random);
        conc.print(" %10.3e", s.concentration);
        dev.print(" %10.3e", s.deviationPercent);
      }
      conc.print("\n");
      dev.print("\n");
    }
  }
}

int count(const char* text) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value < 1 || value > 100000) {
    std::fprintf(stderr, "bench_generate: not a size: %s\n", text);
    std::exit(2);
  }
  return static_cast<int>(value);
}

std::uint64_t seed(const char* text) { return std::strtoull(text, nullptr, 10); }

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: bench_generate windrate <folder> <nx> <ny> <nz> <points> <seed>\n"
               "       bench_generate profrate <folder> <nx> <ny> <nz> <seed>\n"
               "       bench_generate peakrate <folder> <nx> <ny> <seed>\n"
               "       bench_generate windrate-tail <folder> <nx> <ny> <nz> <points> <seed>\n"
               "       bench_generate peakrate-tail <folder> <nx> <ny> <seed>\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) usage();
  std::string program = argv[1];
  const std::string folder = argv[2];
  const bool tail = program.ends_with("-tail");
  if (tail) program.resize(program.size() - 5);
  if (program == "windrate" && argc == 8) {
    makeFolder(folder);
    Random random(seed(argv[7]));
    const int nx = count(argv[3]);
    const int ny = count(argv[4]);
    const int nz = count(argv[5]);
    writeWindField(folder, nx, ny, nz, random, tail);
    writeReference(folder, nx, ny, nz, count(argv[6]), random);
  } else if (program == "profrate" && argc == 7 && !tail) {
    makeFolder(folder);
    Random random(seed(argv[6]));
    writeProfrate(folder, count(argv[3]), count(argv[4]), count(argv[5]), random);
  } else if (program == "peakrate" && argc == 6) {
    makeFolder(folder);
    Random random(seed(argv[5]));
    writePeakrate(folder, count(argv[3]), count(argv[4]), random, tail);
  } else {
    usage();
  }
  return 0;
}

// Loaded into a program by the tests (LD_PRELOAD), it replaces a grid at
// the moment the program's parallel read begins to read it: at the first
// pread of the process, or at the second open of the grid's name, as a read
// that opened the grid again by its path would. GRID_SWAP_PATH names the
// grid, GRID_SWAP_WITH the file that replaces it, GRID_SWAP_MODE how:
//   rename   GRID_SWAP_WITH is renamed onto the path (a file or a FIFO)
//   write    its bytes are written into the grid in place, which is cut to them
// Every read waits until the swap is done. A program that then waits for
// ever (on a FIFO) is ended by an alarm, so that a test never hangs.
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

pthread_once_t swapped = PTHREAD_ONCE_INIT;
int opens = 0;

const char* setting(const char* name) {
  const char* const value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The bytes of `path`, read without pread.
std::string contentOf(const char* path) {
  std::string content;
  const int fd = open(path, O_RDONLY);
  if (fd < 0) return content;
  char buffer[65536];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) content.append(buffer, static_cast<std::size_t>(got));
  close(fd);
  return content;
}

void swapGrid() {
  const char* const path = setting("GRID_SWAP_PATH");
  const char* const with = setting("GRID_SWAP_WITH");
  const std::string mode = setting("GRID_SWAP_MODE");
  bool done = false;
  if (mode == "rename") {
    done = std::rename(with, path) == 0;
  } else if (mode == "write") {
    const std::string content = contentOf(with);
    const int fd = open(path, O_WRONLY);
    done = fd >= 0 && write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size()) &&
           ftruncate(fd, static_cast<off_t>(content.size())) == 0;
    if (fd >= 0) close(fd);
  }
  if (!done) {
    std::fprintf(stderr, "grid_swap_preload: could not swap %s (%s)\n", path, mode.c_str());
    _exit(99);
  }
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Whether `path` names the grid: the same last component.
bool isGrid(const char* path) {
  const char* const grid = std::strrchr(setting("GRID_SWAP_PATH"), '/');
  const char* const name = std::strrchr(path, '/');
  return grid != nullptr && std::strcmp(grid + 1, name != nullptr ? name + 1 : path) == 0;
}

void beforeOpen(const char* path) {
  if (path != nullptr && isGrid(path) && __atomic_add_fetch(&opens, 1, __ATOMIC_SEQ_CST) == 2) {
    pthread_once(&swapped, swapGrid);
  }
}

[[gnu::constructor]] void armAlarm() { alarm(120); }

}  // namespace

extern "C" {

std::FILE* fopen(const char* path, const char* mode) {
  beforeOpen(path);
  return next<std::FILE* (*)(const char*, const char*)>("fopen")(path, mode);
}

std::FILE* fopen64(const char* path, const char* mode) {
  beforeOpen(path);
  return next<std::FILE* (*)(const char*, const char*)>("fopen64")(path, mode);
}

ssize_t pread(int fd, void* buffer, size_t bytes, off_t offset) {
  pthread_once(&swapped, swapGrid);
  return next<ssize_t (*)(int, void*, size_t, off_t)>("pread")(fd, buffer, bytes, offset);
}

ssize_t pread64(int fd, void* buffer, size_t bytes, off_t offset) {
  pthread_once(&swapped, swapGrid);
  return next<ssize_t (*)(int, void*, size_t, off_t)>("pread64")(fd, buffer, bytes, offset);
}

}  // extern "C"

#include "windrate/wnd_reader.h"

int readWnd(const std::string&, const std::string&, WindField&) { return 0; }

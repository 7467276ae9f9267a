#include "windrate/vdi_reader.h"

int readVDI(const std::string&, const std::string&, Reference&) { return 0; }

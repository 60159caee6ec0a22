#include "reader/information_reader.h"

namespace reader {

void InformationReader() {}

}  // namespace reader

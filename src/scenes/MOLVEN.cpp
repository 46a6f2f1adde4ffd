#include "scenes/MOLVEN.h"

int ProgramMain(int, char**) { return 0; }

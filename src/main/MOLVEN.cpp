// The player: the engine on the SDL back-end.
#include "platform/Platform.h"
#include "scenes/MOLVEN.h"

int main(int argc, char** argv) {
  SetPlatform(CreateSdlPlatform());
  int status = ProgramMain(argc, argv);
  SetPlatform(nullptr);
  return status;
}

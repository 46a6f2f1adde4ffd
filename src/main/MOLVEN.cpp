// The player: the engine on the SDL back-end.
#include "scenes/MOLVEN.h"
#include "platform/Platform.h"

int main(int argc, char** argv) {
  SetPlatform(CreateSdlPlatform());
  int status = ProgramMain(argc, argv);
  SetPlatform(nullptr);
  return status;
}

// A database table of the test's own, installed in its link while it lives: the run-time
// objects declared after it in a fixture read it as they are built, as the program's are built
// on the loaded database.
#pragma once

#include "platform/SysUtils.h"

template <class T> class TInstalledTable : public T {
public:
  explicit TInstalledTable(TLink<T>& link) : Link(link) { Link = this; }
  ~TInstalledTable() {
    if (static_cast<T*>(Link) == this) Link = nullptr;
  }
  TInstalledTable(const TInstalledTable&) = delete;
  TInstalledTable& operator=(const TInstalledTable&) = delete;

private:
  TLink<T>& Link;
};

// A program-wide object of the test's own (a database table, a run-time list), installed in its
// link while it lives: the objects declared after it in a fixture may ask it as they are built,
// as the program builds each on the ones before it.
#pragma once

#include "platform/SysUtils.h"

template <class T> class TInstalled : public T {
public:
  explicit TInstalled(TLink<T>& link) : Link(link) { Link = this; }
  ~TInstalled() {
    if (static_cast<T*>(Link) == this) Link = nullptr;
  }
  TInstalled(const TInstalled&) = delete;
  TInstalled& operator=(const TInstalled&) = delete;

private:
  TLink<T>& Link;
};

// The run-time library's exception classes and small helpers that every layer uses.
// Messages are game text: CP932 bytes.
#pragma once

#include <cmath>
#include <cstdint>
#include <exception>
#include <string>

// The base of every reported failure. Its message is shown in the error box.
class Exception : public std::exception {
public:
  explicit Exception(std::string message) : Message(std::move(message)) {}
  const char* what() const noexcept override { return Message.c_str(); }
  std::string Message;
};

class EReadError : public Exception {
public:
  using Exception::Exception;
};

class EWriteError : public Exception {
public:
  using Exception::Exception;
};

// A file that cannot be opened: "Cannot open file "NAME"."
class EFOpenError : public Exception {
public:
  using Exception::Exception;
};

class EFCreateError : public Exception {
public:
  using Exception::Exception;
};

class EConvertError : public Exception {
public:
  using Exception::Exception;
};

class EInvalidOperation : public Exception {
public:
  using Exception::Exception;
};

class EOutOfMemory : public Exception {
public:
  EOutOfMemory() : Exception("Out of memory") {}
};

// An operating-system error with its code (14 is "not enough memory").
class EWin32Error : public Exception {
public:
  EWin32Error(std::string message, int errorCode)
      : Exception(std::move(message)), ErrorCode(errorCode) {}
  int ErrorCode;
};

// The silent exception: it ends what it unwinds without any message. It is deliberately
// not a std::exception, so no ordinary handler catches it.
class EAbort {
public:
  virtual ~EAbort() = default;
};

// The platform's text of a short read.
inline const char* const StreamReadErrorText = "Stream read error";

// "Cannot open file "NAME"." and "Cannot create file "NAME".", the name as FileNameInMessage
// shows it.
std::string CannotOpenFileText(const std::string& name);
std::string CannotCreateFileText(const std::string& name);
// A file or resource name as an error message shows it: each byte below 0x20 and 0x7F as an
// escape \xNN, so that a name from the game's data stays on one line and cannot drive a
// terminal. No CP932 byte of a double-byte character is one of them.
std::string FileNameInMessage(const std::string& name);

// Equal but for the case of the ASCII letters A-Z.
bool SameText(const std::string& a, const std::string& b);

// One integer through a printf format ("%3d", "/%4d"); a lone percent sign at the end of the
// format prints nothing.
std::string FormatNumber(const std::string& format, int32_t value);

// Rounds to the nearest integer, halves to the even one (the default rounding of the floating
// point unit). The value must fit in an int.
inline int RoundEven(double v) {
  return static_cast<int>(std::nearbyint(v));
}

// Raises the Exception "NAME is not installed.".
[[noreturn]] void RaiseMissingLink(const char* name);

// A program-wide pointer to an object that another part installs. Using it while nothing is
// installed raises an Exception that names it, never a null dereference. Constant-initialised,
// so it can be installed from any other static's constructor.
template <class T> class TLink {
public:
  constexpr explicit TLink(const char* name) : Name(name) {}
  TLink(const TLink&) = delete;
  TLink& operator=(const TLink&) = delete;

  TLink& operator=(T* object) {
    Object = object;
    return *this;
  }
  T& operator*() const { return Get(); }
  T* operator->() const { return &Get(); }
  T& Get() const {
    if (Object == nullptr) RaiseMissingLink(Name);
    return *Object;
  }
  // The installed object or nullptr, for those that may ask whether there is one (an owner's
  // destructor, which raises nothing).
  T* IfInstalled() const { return Object; }
  const char* GetName() const { return Name; }

private:
  T* Object = nullptr;
  const char* Name;
};

// For the owner of what the cell holds: frees that, if anything is installed, and empties it.
template <class T> void FreeLinked(TLink<T>& cell) {
  delete cell.IfInstalled();
  cell = nullptr;
}

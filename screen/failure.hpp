// Numbered failures of the screen services, and the one way the program guards an operation.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace screen {

inline constexpr int16_t kIllegalFunctionCall = 5;
inline constexpr int16_t kOutOfMemory = 7;
inline constexpr int16_t kSubscriptOutOfRange = 9;

// The text a failure number stands for ("Illegal function call", ...).
std::string_view FailureMessage(int16_t number);

// A service that cannot do what is asked throws this; `where` names the service.
struct Failure : std::exception {
  Failure(int16_t failureNumber, std::string_view service);
  const char* what() const noexcept override { return text.c_str(); }

  int16_t number;
  std::string where;
  std::string text;  // "<message> in <where>"
};

// Throws the failure `number` raised by the service `where`.
[[noreturn]] void Fail(int16_t number, std::string_view where);

// Unwinds the program to its end with an exit status (EndProgram, a closed window, Ctrl+C).
struct ProgramEnd {
  int status = 0;
};

// How a handler ends: run the failed operation again (its arguments read anew), or go on after it.
enum class Resume { Repeat, Next };

// Runs `operation`; on a failure runs `handler`, which decides whether the operation is repeated.
// The handler never sees the failure's number, as the program's handlers do not look at it.
template <class Operation, class Handler>
void Guarded(Operation&& operation, Handler&& handler) {
  for (;;) {
    try {
      operation();
      return;
    } catch (const Failure&) {
      if (handler() == Resume::Next) return;
    }
  }
}

}  // namespace screen

// Numbered failures of the screen services.
#include "screen/failure.hpp"

namespace screen {

// Builds a failure's full text once, when it is thrown, from its number and the service's name;
// unlisted numbers share the default message.
std::string_view FailureMessage(int16_t number) {
  switch (number) {
    case kIllegalFunctionCall: return "Illegal function call";
    case kOutOfMemory: return "Out of memory";
    case kSubscriptOutOfRange: return "Subscript out of range";
    default: return "Unprintable error";
  }
}

Failure::Failure(int16_t failureNumber, std::string_view service)
    : number(failureNumber), where(service) {
  // Kept as a member because what() returns a pointer into it; 7 from "FloodFill" gives "Out of
  // memory in FloodFill".
  text = std::string(FailureMessage(number)) + " in " + where;
}

void Fail(int16_t number, std::string_view where) { throw Failure(number, where); }

}  // namespace screen

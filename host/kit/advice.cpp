// The messages made of a reason and its advice.
#include "host/kit/advice.hpp"

namespace host {

namespace {

std::string WithAdvice(std::string_view opening, std::string_view reason, std::string_view closing,
                       std::string_view advice) {
  std::string message(opening);
  message.append(reason).append(closing).append(".\n").append(advice).append(".");
  return message;
}

}  // namespace

std::string CannotOpenWindow(std::string_view reason) {
  return WithAdvice("cannot open a window: ", reason, "", kNoWindowAdvice);
}

std::string NowhereToShow(std::string_view reason) {
  return WithAdvice("no display to show the picture on (", reason, ")", kNowhereToShowAdvice);
}

}  // namespace host

// The presets' names and the automatic choice of the PC an adapter was sold with.
#include "screen/pace.hpp"

namespace screen {

Pace PaceFor(Pace pace, Adapter adapter) {
  if (pace != Pace::Automatic) return pace;
  switch (adapter) {
    case Adapter::Mda:
    case Adapter::Hercules:
    case Adapter::Cga: return Pace::Xt;
    case Adapter::Ega:
    case Adapter::Ega64:
    case Adapter::EgaMono: return Pace::At;
    case Adapter::Mcga:
    case Adapter::Vga: return Pace::Pc386;
  }
  // An adapter value that no case lists also gets the 386.
  return Pace::Pc386;
}

const PaceInfo& InfoOf(Pace pace) {
  for (const PaceInfo& info : kPaces)
    if (info.pace == pace) return info;
  // Automatic has no row in the table, so it ends here with the Instant row, whose costs are all
  // zero.
  return kPaces.front();
}

std::optional<Pace> PaceNamed(std::string_view name) {
  if (name == kPaceNames.front()) return Pace::Automatic;
  for (const PaceInfo& info : kPaces)
    if (info.name == name) return info.pace;
  // Matching is exact, so "XT" finds nothing.
  return std::nullopt;
}

std::string_view NameOf(Pace pace) {
  // Automatic is caught first because InfoOf would fall back to the first row and yield "instant".
  return pace == Pace::Automatic ? kPaceNames.front() : InfoOf(pace).name;
}

}  // namespace screen

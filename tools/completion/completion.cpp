// halvo-completion, a build step: writes the bash completion of halvo or halvo-capture from the
// same table of options their command lines are read with, so the two cannot drift apart.
//   halvo-completion halvo|halvo-capture > FILE
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/kit/cli/settings.hpp"
#include "tools/capture/options.hpp"

namespace {

// One option as the completion offers it.
struct Completed {
  host::OptionInfo option;
  std::vector<std::string> words;  // the values it takes; empty: anything
};

// The shared options come first, then for the capture program its own; this order is kept in the
// names and case branches Write prints.
std::vector<Completed> OptionsOf(host::Program program) {
  std::vector<Completed> options;
  for (const host::SettingOption& entry : host::SettingOptionsOf(program))
    options.push_back({entry.option, host::ValueWords(entry.setting)});
  // These carry no value list, so one that takes an argument ends up in Write as a file option or
  // a free one.
  if (program == host::Program::Capture)
    for (const host::OptionInfo& own : tools::CaptureOwnOptions()) options.push_back({own, {}});
  return options;
}

void Write(std::string_view command, const std::vector<Completed>& options) {
  // "halvo-capture" gives the function name _halvo_capture; the closing complete line still names
  // the command with its hyphen.
  std::string function = std::string("_").append(command);
  for (char& c : function)
    if (c == '-') c = '_';
  // Every option goes into `names`, but one without an argument stops there: after it the script
  // offers option names again.
  std::vector<std::string> names, files, free;
  for (const Completed& entry : options) {
    names.emplace_back(entry.option.name);
    if (entry.option.argument.empty()) continue;
    if (entry.option.file) files.emplace_back(entry.option.name);
    else if (entry.words.empty()) free.emplace_back(entry.option.name);
  }
  const auto alternatives = [](const std::vector<std::string>& words) {
    return host::Joined(words, "|");
  };
  // The $ expressions are plain text here and expand only when bash completes. For --option=value
  // the words are "--option", "=" and "value", so prev is taken two words back; right after the
  // "=", prev is already the option and only cur is emptied.
  std::cout
      << "# Bash completion for " << command
      << ", made at build time from the table its options are read with.\n"
      << function << "() {\n"
      << "  local cur=${COMP_WORDS[COMP_CWORD]} prev=\n"
      << "  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
      << "  # bash splits --option=value at the '='\n"
      << "  if [[ $cur == = ]]; then\n"
      << "    cur=\n"
      << "  elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then\n"
      << "    prev=${COMP_WORDS[COMP_CWORD - 2]}\n"
      << "  fi\n"
      << "  # one reply a line, never split at spaces nor expanded as a pattern: a file name\n"
      << "  # with spaces stays whole\n"
      << "  COMPREPLY=()\n"
      << "  case $prev in\n";
  // Printed before the file branch because bash runs the first matching case: an option with both
  // a value list and the file flag completes its values.
  for (const Completed& entry : options)
    if (!entry.words.empty())
      std::cout << "    " << entry.option.name << ")\n      mapfile -t COMPREPLY < <(compgen -W \""
                << host::Joined(entry.words, " ") << "\" -- \"$cur\")\n      return ;;\n";
  // With no names the branch would be a bare ")", a syntax error in bash.
  if (!files.empty())
    std::cout << "    " << alternatives(files) << ")\n"
              << "      compopt -o filenames 2>/dev/null\n"
              << "      mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n      return ;;\n";
  // Returning with COMPREPLY empty keeps option names from being offered as the value.
  if (!free.empty()) std::cout << "    " << alternatives(free) << ")\n      return ;;\n";
  std::cout << "  esac\n"
            << "  mapfile -t COMPREPLY < <(compgen -W \"" << host::Joined(names, " ")
            << "\" -- \"$cur\")\n"
            << "}\n"
            << "complete -F " << function << " " << command << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  // A wrong argument count becomes an empty command, which fails the check below and ends in the
  // usage line.
  const std::string_view command = argc == 2 ? argv[1] : "";
  if (command != "halvo" && command != "halvo-capture") {
    std::cerr << "usage: halvo-completion halvo|halvo-capture > FILE\n";
    return 2;
  }
  Write(command, OptionsOf(command == "halvo" ? host::Program::Halvo : host::Program::Capture));
  return 0;
}

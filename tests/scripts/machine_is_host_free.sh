#!/usr/bin/env bash
# The emulated machine and the program on it reach the world only through screen::Host: no clock,
# thread, stream, file, environment, SDL or POSIX call may appear in their folders.
set -euo pipefail
cd "$(dirname "$0")/../.."
pattern='#include *<(chrono|thread|iostream|cstdio|stdio\.h|fstream|ctime|time\.h|unistd\.h|SDL|sys/|termios|signal|csignal|random|filesystem)|std::getenv|getenv\(|\bprintf\(|std::cout|std::cerr|\bsleep\(|usleep|nanosleep'
if hits=$(grep -nE "$pattern" screen/ state/ driver/ surface/ render/ mouse/ -r --include='*.cpp' --include='*.hpp'); then
  echo "The machine calls the host directly here; go through screen::Host instead:"
  echo "$hits"
  exit 1
fi
echo "machine folders are free of host calls"

#include "diskette/progress_display.h"

#include "diskette/console_output.h"

// Each value reaches the console as it is shown: the percentage moves
// while the file is read.
void ProgressBegin(void) {
  ConsolePrintf(" %02d%%", 0);
  ConsoleFlush();
}

void ProgressShow(std::int16_t percent) {
  ConsolePrintf("\b\b\b%02d%%", percent);
  ConsoleFlush();
}

void ProgressEnd(void) {
  ConsolePrint("\b\b\b\b100% ");
  ConsoleFlush();
}

std::int16_t ProgressPercent(std::uint32_t counter, std::uint32_t length) {
  if (length == 0) return 99;
  std::uint64_t percent = static_cast<std::uint64_t>(counter) * 100u / length;
  // 300 of 200 gives 150, held to 99.
  return percent >= 100 ? 99 : static_cast<std::int16_t>(percent);
}

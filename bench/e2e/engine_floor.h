// The web engine's floors: what no page of the program can beat, measured with
// the same screen reader in the same run as the program.
#pragma once

#include <vector>

namespace glass {

// `count` blank 1920x1080 windows side by side, each in its own web process, the
// first focused; runs until the program is ended.
void blank_windows(int count);

// A blank 1920x1080 window with one text field: each key until its letter shows.
std::vector<double> field_floor(int count);

// The live path: a key in a first window goes to the host as a page message, the
// host calls into a second window (its own web process) which changes its text;
// each key is timed until that text changes on the screen, the next sent gap_ms
// after. The second window's top-left corner is at x, y.
// Besides the screen's times, when the host got each message and when the second
// page ran the call that changed its text (its own clock, within a millisecond),
// when it had painted that change, and when the host had drawn that window after it.
struct FloorTimes {
  std::vector<double> screen, host, ran, painted, drawn;
};
FloorTimes live_floor(int count, int x, int y, int gap_ms);

}  // namespace glass

#pragma once

namespace plinkstone {
/// Parses the command line and runs the game (window or headless). Returns the exit status.
int RunApp(int argc, char** argv);
}  // namespace plinkstone

#include "app/app.h"

namespace plinkstone {
int RunApp(int, char**) { return 0; }
}  // namespace plinkstone

#include "launcher/spike_tint.h"

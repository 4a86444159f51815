// The installed-copy types now live with the install engines; this name stays for
// code that still includes it from here.
#pragma once

#include "native/install/install_origin.hpp"

// SPDX-License-Identifier: MIT
// Identifiers of the program's resources, for the resource script and the code.
#pragma once

#define TARNWICK_ICON 1

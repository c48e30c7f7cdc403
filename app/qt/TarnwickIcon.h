// SPDX-License-Identifier: MIT
// The program's icon, 32 x 32 in 16 colours, for the application and the window,
// decoded at its first use.
#pragma once

#include <QIcon>

QIcon TarnwickIcon();

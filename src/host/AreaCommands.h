#pragma once
// The scenario commands of the shared widgets, sharing surfaces and outside
// services, each area in its own file. They register themselves with the host;
// tests add them to a scenario of their own.

#include "host/Host.h"

namespace tovimar::host {

// row, type, key, swipe, longpress, web (WidgetCommands.cpp).
void addWidgetCommands(Scenario& s);
// share, open-in, facebook (SharingCommands.cpp).
void addSharingCommands(Scenario& s);
// serve, reply (OutsideServiceCommands.cpp).
void addOutsideServiceCommands(Scenario& s);

}  // namespace tovimar::host

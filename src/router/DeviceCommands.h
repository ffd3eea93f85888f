#pragma once
// Handlers of the commands that act on the device or on the main screen itself:
// web addresses and other apps (`scheme`, `deeplinking`, the five messaging
// apps), the pasteboard (`coupanforqr`, `coupan`), phone and mail (`dirtell`,
// `tell`, `mail`, `mailto`, `mailwithrecipientsubjectbodyccbcc`), a new contact
// (`contactaddd`), the barcode scanner (`scanner`), the torch (`torch`,
// `torchstatus`), the status bar, the splash and the stored switches
// (`enableaudioautoplay`, `updatecountappforlock`, `performupdate`,
// `showlogoutbutton`, `hidelogoutbutton`, `removesplashscreen`,
// `setbottomlayout`, `hidestatusbar`). Each runs inside the router call; the
// router refuses the URL after it.

#include <span>

#include "router/CommandTable.h"

namespace tovimar::router::device {

// This area's handlers by command name; the command table takes them from here.
std::span<const NamedHandler> handlers();

}  // namespace tovimar::router::device

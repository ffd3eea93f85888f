#pragma once
// Handlers of the commands that act on the device or on the main screen itself:
// web addresses and other apps, the pasteboard, phone and mail, a new contact,
// the barcode scanner, the torch, the status bar, the splash and the stored
// switches. Each runs inside the router call; the router refuses the URL after it.

#include "router/CommandTable.h"

namespace tovimar::router::device {

void scheme(MainViewController& main, const CommandRequest& command);
void enableaudioautoplay(MainViewController& main, const CommandRequest& command);
void coupanforqr(MainViewController& main, const CommandRequest& command);
void updatecountappforlock(MainViewController& main, const CommandRequest& command);
void coupan(MainViewController& main, const CommandRequest& command);
void dirtell(MainViewController& main, const CommandRequest& command);
void tell(MainViewController& main, const CommandRequest& command);
void mail(MainViewController& main, const CommandRequest& command);
void mailto(MainViewController& main, const CommandRequest& command);
void mailwithrecipientsubjectbodyccbcc(MainViewController& main, const CommandRequest& command);
void contactaddd(MainViewController& main, const CommandRequest& command);
void performupdate(MainViewController& main, const CommandRequest& command);
void showlogoutbutton(MainViewController& main, const CommandRequest& command);
void hidelogoutbutton(MainViewController& main, const CommandRequest& command);
void removesplashscreen(MainViewController& main, const CommandRequest& command);
void setbottomlayout(MainViewController& main, const CommandRequest& command);
void scanner(MainViewController& main, const CommandRequest& command);
void hidestatusbar(MainViewController& main, const CommandRequest& command);
void torch(MainViewController& main, const CommandRequest& command);
void torchstatus(MainViewController& main, const CommandRequest& command);
void deeplinking(MainViewController& main, const CommandRequest& command);
// The five messaging apps: the whole URL to the app, else its store page.
void messagingApp(MainViewController& main, const CommandRequest& command);

}  // namespace tovimar::router::device

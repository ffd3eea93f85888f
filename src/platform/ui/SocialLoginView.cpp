/*
 * Gives the login button view its own fixed size, both when it is made and on sizeToFit.
 */
#include "platform/ui/SocialLoginView.h"

namespace platform::ui {

SocialLoginView::SocialLoginView() : View(Rect(0, 0, kWidth, kHeight)) {}

void SocialLoginView::sizeToFit() { setFrame(Rect(frame().x(), frame().y(), kWidth, kHeight)); }

}  // namespace platform::ui

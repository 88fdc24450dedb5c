/*
 * Passes the caption on to the native button and leads clicks and Return presses alike through
 * Click(), which hands OnClick and the button itself to CallEventHandler().
 */
#include "platform/button.h"

#include "platform/application.h"
#include "platform/internal/backend.h"

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner, backend::MakeButton(*this)) {
  SetDefaultBounds(0, 0, 75, 25);
}

void TButton::SetCaption(std::string value) {
  caption_ = std::move(value);
  static_cast<backend::NativeButton&>(Native()).SetCaption(caption_);
}

void TButton::Click() { CallEventHandler(OnClick, this); }

bool TButton::ReturnPressed() {
  Click();
  return true;
}

void backend::InputClicked(TButton& button) { button.Click(); }

// A push button: shows Caption and calls OnClick when clicked with the mouse, or when Space,
// Return or Enter is pressed while it has the focus. The handler is called through the
// application's dispatch point, so an exception from it reaches the default handler.
#pragma once

#include <string>

#include "platform/control.h"

class TButton : public TWinControl {
 public:
  explicit TButton(TComponent* AOwner);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string value);

  // What a click does; the controls' event from the windowing side comes here.
  void Click();
  bool ReturnPressed() override;

  TNotifyEvent OnClick;

 private:
  std::string caption_;
};

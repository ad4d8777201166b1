// The button layouts of the standard dialog and the callbacks its buttons call.
#pragma once

#include <functional>
#include <string>

enum class DialogType {
  OK = 0,
  OK_CANCEL = 1,
  YES_NO = 2,
  YES_NO_CANCEL = 3,
  YES_VIEW_CANCEL = 4,
  CANCEL = 5,
  NO_BUTTONS = 6,
};

// A button's callback; may be empty.
using GenericDialogMessage = std::function<void()>;
// Checks the text entered in an input dialog: an empty answer accepts it, any other answer is the message
// shown in place of the prompt while the player corrects the text.
using StringDialogMessageValidate = std::function<std::string(const std::string& enteredText)>;
// Called with the value chosen on the rating dialog's slider.
using GenericRatingDialogMessage = std::function<void(float value)>;

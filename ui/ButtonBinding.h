// Makes a screen's handler the only click listener of one of its buttons. A missing object or one without a
// UIButton is skipped, so screens whose scenes leave a button out need no checks of their own.
//
//   BindClick(okButton.Get(), this, "onClickOK", &VantorScreen_GenericDialog::onClickOK);
//   BindClick(cancelButton.Get(), this, "Cancel", [this](engine::SceneObject*) { Cancel(); });
#pragma once

#include <utility>

#include "engine/scene/SceneObject.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UIDelegate.h"

inline void BindClick(engine::SceneObject* button, const void* owner, const char* key, engine::UIDelegate::Fn fn) {
  auto* ui = button ? button->GetComponent<engine::UIButton>() : nullptr;
  if (!ui) return;
  engine::UIDelegates::Set(ui->onClick, engine::UIDelegate(owner, key, std::move(fn)));
}

template <class T>
void BindClick(engine::SceneObject* button, T* owner, const char* key, void (T::*handler)(engine::SceneObject*)) {
  BindClick(button, static_cast<const void*>(owner), key,
            [owner, handler](engine::SceneObject* sender) { (owner->*handler)(sender); });
}

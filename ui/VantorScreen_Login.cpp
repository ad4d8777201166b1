/*
 * Shows a login form and hands what was typed to callbacks supplied by the caller; no sign-in is
 * done here. DoLoginDialog stores the callbacks, binds the buttons and fills the fields, and
 * SignIn then passes the name and password on with two replies: success hides the dialog, failure
 * shows the reason and leaves it open for another try.
 */
#include "ui/VantorScreen_Login.h"

#include "ui/ButtonBinding.h"

#include "core/GameState.h"
#include "engine/io/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/widgets/UIButton.h"
#include "ui/UIInput.h"
#include "ui/VantorManager.h"
#include "ui/VelkoraHUD.h"

using engine::Log;
using engine::SceneObject;

ENGINE_REGISTER_COMPONENT(VantorScreen_Login)

namespace {
const bool sMessages = [] {
  engine::Messages::Inherit<VantorScreen_Login, VantorScreen_Base>();
  return true;
}();

// Looks the field up by object name in the world on each call; null without a world, an object of
// that name or a text field on it.
engine::UITextField* Field(const char* name) {
  engine::World* w = engine::World::TryGet();
  SceneObject* o = w ? w->Find(name) : nullptr;
  return o ? o->GetComponent<engine::UITextField>() : nullptr;
}

}  // namespace

void VantorScreen_Login::Reflect(engine::FieldVisitor& v) {
  VantorScreen_Base::Reflect(v);
  engine::Visit(v, "user", user);
  engine::Visit(v, "login_btn", login_btn);
  engine::Visit(v, "offline_btn", offline_btn);
  engine::Visit(v, "register_btn", register_btn);
  engine::Visit(v, "passwordInput", passwordInput);
  engine::Visit(v, "registerPageUrl", registerPageUrl);
}

// With either callback missing it logs an error and leaves the dialog closed. The object is made
// active before the fields are looked up, because a search by name does not find hidden objects.
void VantorScreen_Login::DoLoginDialog(const std::string& defaultUsername, const std::string& defaultPassword,
                                       SignInCallback onSignIn, std::function<void()> onCancel) {
  if (!onSignIn || !onCancel) {
    Log::Error("Bad function call to DoLoginDialog");
    return;
  }
  Log::Info("Show Login Dialog");
  gameObject().SetActive(true);
  UIInput::SetDisabled(false);
  signInCallback = std::move(onSignIn);
  cancelSignInCallback = std::move(onCancel);
  SetMessage("Please Login:");
  BindClick(login_btn.Get(), this, "SignIn", [this](engine::SceneObject*) { SignIn(); });
  BindClick(offline_btn.Get(), this, "Cancel", [this](engine::SceneObject*) { Cancel(); });
  BindClick(register_btn.Get(), this, "Register",
            [this](engine::SceneObject*) { VelkoraHUD::DoOpenURL(registerPageUrl); });
  engine::UITextField* name = Field("Login_Username");
  engine::UITextField* password = Field("Login_Password");
  if (name && password) {
    password->inputType = engine::UIInputType::Password;
    name->SetValue(defaultUsername);
    password->SetValue(defaultPassword);
  }
  if (!defaultUsername.empty() && !defaultPassword.empty()) SignIn();
}

void VantorScreen_Login::SignIn() {
  if (!signInCallback) return;
  engine::UITextField* name = Field("Login_Username");
  const std::string userName = name ? name->value() : std::string();
  const std::string password = passwordInput ? passwordInput->value() : std::string();
  SetMessage("Logging in...");
  // The reply may come long after this call returns, so both replies go through a Ref and do
  // nothing if the dialog has been destroyed meanwhile.
  engine::Ref<VantorScreen_Login> self(this);
  signInCallback(
      userName, password,
      [self] {
        if (VantorScreen_Login* s = self.Get()) s->gameObject().SetActive(false);
      },
      [self](const std::string& reason) {
        if (VantorScreen_Login* s = self.Get()) s->SetMessage(reason);
      });
}

void VantorScreen_Login::Cancel() {
  Log::Info("HideLoginDialog");
  VantorManager::ActivateCodeEvent("DeactivateLoginDialog");
  // Calls a copy, so the callback may open the dialog again and replace the stored one while it
  // runs.
  if (const std::function<void()> cb = cancelSignInCallback) cb();
}

void VantorScreen_Login::SetMessage(const std::string& text) { VantorManager::UpdateLabel("Login_Msg", text); }

// While the load sequence runs, closing the dialog takes back the input that DoLoginDialog
// switched on; afterwards the input is left as it is.
void VantorScreen_Login::OnScreenDisabled() {
  // The launch screen switches the input on again when its splash ends.
  if (!GameState::loadSequenceDone) UIInput::SetDisabled(true);
}

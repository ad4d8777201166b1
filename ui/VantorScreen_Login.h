// The login dialog: user name and password fields, and log-in, play-offline and register buttons. Nothing in
// the game opens it (the platform signs in by itself). It holds no credentials of its own: the caller passes
// the defaults, and the fields keep only what the player typed.
#pragma once

#include <functional>
#include <string>

#include "engine/widgets/UILabel.h"
#include "engine/widgets/UITextField.h"
#include "ui/VantorScreen_Base.h"

class VantorScreen_Login : public VantorScreen_Base {
  ENGINE_COMPONENT(VantorScreen_Login)
  VantorScreen_Login() = default;
  VantorScreen_Login(const VantorScreen_Login&) = default;

  // Signs in with a user name and password; calls onSuccess, or onFailure with the reason to show.
  using SignInCallback = std::function<void(const std::string& user, const std::string& password,
                                            std::function<void()> onSuccess,
                                            std::function<void(const std::string& reason)> onFailure)>;

  engine::Ref<engine::UILabel> user;
  engine::Ref<engine::SceneObject> login_btn;
  engine::Ref<engine::SceneObject> offline_btn;
  engine::Ref<engine::SceneObject> register_btn;
  engine::Ref<engine::UITextField> passwordInput;
  // The maker's account page, opened by the register button (a setting; empty opens nothing).
  std::string registerPageUrl;

  SignInCallback signInCallback;
  std::function<void()> cancelSignInCallback;

  // Both callbacks are required. Signs in at once when both defaults are given and the name is not empty.
  void DoLoginDialog(const std::string& defaultUsername, const std::string& defaultPassword, SignInCallback onSignIn,
                     std::function<void()> onCancel);
  engine::SceneObject* GetDefaultSelectedButton() override { return login_btn.Get(); }
  void OnScreenDisabled() override;

  void Reflect(engine::FieldVisitor& v) override;

private:
  void SignIn();
  void Cancel();
  void SetMessage(const std::string& text);
};

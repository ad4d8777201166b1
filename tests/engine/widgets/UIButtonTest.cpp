// [Widgets][Button] The state a button shows: a button that is the selection as it starts taking input (a
// dialog's default button, picked while the dialog opens) shows it as hover under the controller scheme.
#include <gtest/gtest.h>

#include "UIFixture.h"

namespace engine::test {
namespace {

// Selects its target as its object shows, before the children show (as a screen picks its default button).
class SelectOnShow final : public Component {
  ENGINE_COMPONENT(SelectOnShow)
  SelectOnShow() = default;
  SelectOnShow(const SelectOnShow&) = default;
  Ref<SceneObject> target;
  void OnEnable() override { UICamera::SetSelectedObject(target.Get()); }
};

using WidgetsButton = UIFixture;

TEST_F(WidgetsButton, SelectedAsItIsEnabledShowsTheSelection) {
  enum class Way { FirstShow, ShownAgain, ColliderTurnedOn };
  for (Way way : {Way::FirstShow, Way::ShownAgain, Way::ColliderTurnedOn}) {
    SCOPED_TRACE(way == Way::FirstShow ? "first show" : way == Way::ShownAgain ? "shown again" : "collider turned on");
    UICamera::ResetState();
    UICamera::SetCurrentScheme(UIControlScheme::Controller);
    SceneObject* dialog = Child(screen, "Dialog");
    dialog->SetActive(false);
    UIButton* yes = MakeButton(dialog, "Yes", {});
    yes->duration = 0;  // the state's colour lands at once, so the frame it lands in is the one checked
    const Color normal = yes->gameObject().GetComponent<UISprite>()->color();
    auto* picker = dialog->AddComponent<SelectOnShow>();
    picker->target = &yes->gameObject();

    if (way == Way::ShownAgain) {
      dialog->SetActive(true);
      Step();
      UICamera::SetSelectedObject(nullptr);
      dialog->SetActive(false);
      Step();
    }
    if (way == Way::ColliderTurnedOn) {
      dialog->SetActive(true);
      Step();
      UICamera::SetSelectedObject(nullptr);
      yes->SetIsEnabled(false);
      UICamera::SetSelectedObject(&yes->gameObject());
      ASSERT_EQ(yes->state(), UIButton::State::Disabled);
      yes->SetIsEnabled(true);
    } else {
      dialog->SetActive(true);
    }
    Step();

    ASSERT_EQ(UICamera::selectedObject(), &yes->gameObject());
    EXPECT_EQ(yes->state(), UIButton::State::Hover);
    EXPECT_EQ(yes->gameObject().GetComponent<UISprite>()->color(), yes->hover);
    std::vector<Color32> drawn = DrawnColors();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn, std::vector<Color32>(drawn.size(), Color32::FromColor(yes->hover))) << "drawn as it shows";

    // Moving the selection away takes the highlight with it.
    UICamera::SetSelectedObject(nullptr);
    Step();
    EXPECT_EQ(yes->state(), UIButton::State::Normal);
    EXPECT_EQ(yes->gameObject().GetComponent<UISprite>()->color(), normal);
    world.DestroyImmediate(dialog);
  }
}

}  // namespace
}  // namespace engine::test

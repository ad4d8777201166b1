// One row of a data-driven list: values by key, each value's type deciding what it does to the row's part
// of that name (a text fills its label, a bool shows or hides it, a texture fills its picture, an int is
// carried along for the screen). A click handler under "OnClick" is added to the row's click listeners.
//
//   ListRow row{{"label", std::string("Play")}, {"Size", int32_t{45}}, {"OnClick", ListRowClick(handler)}};
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace engine {
class SceneObject;
class Texture;
}  // namespace engine

// Called with the row object that was clicked.
using ListRowClick = std::function<void(engine::SceneObject*)>;
using ListRowValue =
    std::variant<std::monostate, std::string, int32_t, bool, std::shared_ptr<engine::Texture>, ListRowClick>;
using ListRow = std::map<std::string, ListRowValue>;

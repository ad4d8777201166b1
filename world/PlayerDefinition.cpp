/*
 * Lists the craft's flight and camera settings for reflection. Each number has its own attribute
 * name in world files, often worded differently from the member, such as strafe_friction for
 * strafeBrakeFriction; the two camera vectors are visited without one.
 */
#include "world/PlayerDefinition.h"

#include "world/WorldFileFields.h"

using namespace worldfile;

void PlayerDefinition::Reflect(engine::FieldVisitor& v) {
  engine::Visit(v, "maxSpeed", maxSpeed, Attr("max_speed"));
  engine::Visit(v, "acceleration", acceleration, Attr("acceleration"));
  engine::Visit(v, "strafeAccel", strafeAccel, Attr("strafe_acceleration"));
  engine::Visit(v, "maxStrafeSpeed", maxStrafeSpeed, Attr("strafe_max_speed"));
  engine::Visit(v, "strafeBrakeFriction", strafeBrakeFriction, Attr("strafe_friction"));
  engine::Visit(v, "playerScale", playerScale, Attr("player_scale"));
  engine::Visit(v, "floatHeight", floatHeight, Attr("float_height"));
  engine::Visit(v, "speedIncreasePerRegion", speedIncreasePerRegion, Attr("speed_increase_per_region"));
  engine::Visit(v, "cameraOffset", cameraOffset);
  engine::Visit(v, "cameraRotation", cameraRotation);
}

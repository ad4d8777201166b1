// What a platform attaches to a world catalogue entry (WorldInfo::platformDetails). Nothing on this
// platform attaches anything; a platform with a world service derives its own details from it.
#pragma once

class PlatformWorldInfoDetails {
public:
  virtual ~PlatformWorldInfoDetails() = default;
};

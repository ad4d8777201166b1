// The base of records exchanged with the score service. Records made on this machine leave objectId empty.
#pragma once

#include <string>

class ParseClass {
public:
  virtual ~ParseClass() = default;
  std::string objectId;
};

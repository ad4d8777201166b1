// A cell of a spawn pattern by row (along x) and column (along z), each 0 to 63.
#pragma once

#include <cstdint>

class GridPoint {
public:
  int32_t row = 0;
  int32_t col = 0;

  GridPoint() = default;
  GridPoint(int32_t row_, int32_t col_) : row(row_), col(col_) {}
};

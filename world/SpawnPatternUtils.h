// The spawn-pattern grid: a chunk of 960 units is 64 by 64 cells of 15 units. Rows run along x, columns
// along z; a cell index is row * 64 + column. These operations keep a pattern's objects sorted by cell index
// (a new object goes before those already in its cell) and count its objects per class.
//
//   SpawnPatternUtils::AddObjectToPattern(pattern, SpawnPatternUtils::GetSpaceIndex(row, col), classIdx, "");
//   engine::Vector3 p = SpawnPatternUtils::GetWorldPosition(cell, chunkCorner);   // the cell's centre
//
// No conversion checks its range: callers pass cells 0 to 4095.
#pragma once

#include <cstdint>
#include <string>

#include "engine/math/Vector.h"
#include "world/ChunkSpawnPattern.h"
#include "world/SpawnPatternCollection.h"
#include "world/WorldObj.h"

class WorldDefinition;

class SpawnPatternUtils {
public:
  // Edge of a chunk in world units, and cells per edge for geometry.
  static constexpr float mGridSize = 960;
  static constexpr float mGridSubdivisions = 64;
  // The editor refuses to add an object once a pattern's summed complexity reaches this.
  static constexpr int32_t maxComplexity = 100;

  // The cell size, 15.
  static float GetSubdivSize();
  static int32_t GetSpaceIndex(int32_t row, int32_t col);
  static void GetSpaceRowCol(int32_t spaceIndex, int32_t& row, int32_t& col);
  // The centre of a cell of the chunk whose corner is basePosition. The spawner, load completion and the
  // editor all place cells with it.
  static engine::Vector3 GetWorldPosition(int32_t gridIdx, engine::Vector3 basePosition);

  // Where an object for gridIndex goes: after every object of a lower cell, before those of its own cell.
  static int32_t FindInsertIndex(const ChunkSpawnPattern& p, int32_t gridIndex);
  // eventID is accepted and ignored.
  static void AddObjectToPattern(ChunkSpawnPattern& p, int32_t gridIdx, int32_t objectValue,
                                 const std::string& eventID);
  // Removes that very object (by address) if it is one of the pattern's.
  static void RemoveObjectFromPattern(ChunkSpawnPattern& p, const WorldObj* objToRemove);
  // Removes the first object (lowest position) in the cell, if any.
  static void RemoveObjectFromPatternAtIdx(ChunkSpawnPattern& p, int32_t gridIdx);
  // Position of the first object in the cell, or -1.
  static int32_t GetObjectIndexAtGridIndex(const ChunkSpawnPattern& p, int32_t gridIndex);
  static bool IsSpaceTaken(int32_t rootRow, int32_t rootCol, const ChunkSpawnPattern& pattern);
  // Position of the first object in the row, or -1; stops as soon as the walk passes the row.
  static int32_t FindRowStartIdx(const ChunkSpawnPattern& p, int32_t row);
  // The editor's paint (add) and erase (remove); world is not consulted.
  static void UpdateBuildingState(int32_t classIdx, int32_t gridIdx, ChunkSpawnPattern& pattern, bool remove,
                                  const WorldDefinition* world);
  static ChunkSpawnPattern GetNewSpawnPattern();
  // Fills every pattern's mClassCounts: one entry per definition of the world, counting the objects whose
  // class index is in range, whose definition has a template and which are not disabled.
  static void CalculatePatternMetadata(SpawnPatternCollection& patterns, const WorldDefinition& world);
};

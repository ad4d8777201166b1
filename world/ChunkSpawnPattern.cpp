/*
 * Passes a spawn pattern's stored fields to the visitor, the single values with attribute
 * settings. mClassCounts is left out because it is derived at run time.
 */
#include "world/ChunkSpawnPattern.h"

#include "world/WorldFileFields.h"

using namespace worldfile;

void ChunkSpawnPattern::Reflect(engine::FieldVisitor& v) {
  engine::Visit(v, "spawnObjects", spawnObjects);
  engine::Visit(v, "mMinStage", mMinStage, Attr());
  engine::Visit(v, "mMaxStage", mMaxStage, Attr());
  engine::Visit(v, "mNextPatternUserInput", mNextPatternUserInput, Attr("NextPattern"));
  engine::Visit(v, "mStageFrequency", mStageFrequency, Attr("StageFrequency"));
}
